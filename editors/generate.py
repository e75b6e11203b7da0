#!/usr/bin/env python3
"""Writes the word lists of the editor packages: the whole TextMate grammar
of editors/vscode, and the generated parts of the Vim syntax file and the
Emacs mode. The token names come from the listing that `tokcat` prints; the
other words are the compiler's keywords, sorted here by where they act.

    editors/generate.py --tokcat build/tokcat           rewrite the files
    editors/generate.py --tokcat build/tokcat --check   exit 1 when a file
                                                        differs from it
"""
import argparse, difflib, json, os, re, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Heads of sections whose lines are text, kept as written.
TEXT_SECTIONS = """room_descr help special noun_descr text push_descr pull_descr
    turn_descr play_descr creature_descr talk_descr ask_descr message standard
    intro introduction title instructions""".split()
# Heads of the object sections and of the command sections.
OBJECT_SECTIONS = ["room", "noun", "creature"]
COMMAND_SECTIONS = ["command", "after"]
# Heads of the other sections: a word, a label or a setting a line.
LIST_SECTIONS = """verb verbs synonyms subroutines vocabulary global_nouns
    flag_nouns objflag prop strings pictures sounds fonts room_pix
    config""".split()
# Top-level lines that are complete in themselves.
SETTINGS = """version starting_room resurrection_room treasure_room max_lives
    maximum_score score_option status_option status_line starting_time
    delta_time random_time hours minutes am_time pm_time military_time
    no_debug freeze long_string intro_first title_box no_title_box flag
    variable counter label preposition prep question answer""".split()
# A line that every parser passes over.
REM = ["rem"]
# Words behind "#"; end_comment closes a #COMMENT block.
DIRECTIVES = ["comment", "define", "include", "options"]
DIRECTIVE_END = "end_comment"

# The exits of a room (special is also a section head at the top level).
DIRECTIONS = """north south east west northeast northwest southeast southwest
    up down enter exit n s e w ne nw se sw u d in out""".split()
ROOM_EXITS = DIRECTIONS + ["special"]
ROOM_ATTRIBUTES = """game_end game_win not_game_end not_game_win key light
    locked_door points score player_dead killplayer no_player_dead
    no_killplayer picture room_synonyms room_synonym flags pix initial
    autoexec not class""".split()
NOUN_ATTRIBUTES = """flag game_win not_game_win key points score picture
    initial not location size weight unmovable readable closable open lockable
    locked edible drinkable poisonous on off closed movable unlocked
    unlockable unclosable uncloseable pushable pullable playable turnable
    is_light can_shoot num_shots wearable position singular noun_synonyms
    noun_synonym plural related_name closeable openable unopenable inedible
    undrinkable nonpoisonous not_pushable not_playable not_pullable
    not_turnable not_is_light not_can_shoot moveable unreadable unwearable
    unmoveable class global not_global""".split()
CREATURE_ATTRIBUTES = """flag points score picture initial not location
    noun_synonyms noun_synonym class global not_global weapon hostile friendly
    threshold threshhold time_thresh time_thres timethresh groupmember
    not_groupmember gender creature_synonyms creature_synonym thing man woman
    male female""".split()
# Words of an object's head line after ROOM, NOUN or CREATURE.
HEAD_WORDS = ["default", "class", "like", "is-a", "clear"]
# Words of a command head that stand for any actor or any word.
COMMAND_HEAD_WORDS = ["anybody", "any"]
# Statement words of a command body, beside the tokens.
STATEMENTS = ["next", "prev", "set", "add", "subtract", "multiply", "divide", "remainder"]
# Replacement codes of texts: $word[label]$ and #word[label]#.
DOLLAR_CODES = ["str", "open", "on", "locked", "flag"]
HASH_CODES = ["var", "cnt"]
# Format codes of texts, \name\.
FORMAT_CODES = """bold nobold bf nobf black blue green cyan red magenta brown
    normal blink white fixed nofixed""".split()

# The lines of the listing that name a token: " 1083: PrintMessage(Msg)".
TOKEN_LINE = re.compile(r"^ +(\d+): (\w+)(?:\(([^)]*)\))?$")


def read_tokens(tokcat):
    """The tokens of the listing, in its order, as (code, name, [types])."""
    out = subprocess.run([tokcat], capture_output=True, check=True, timeout=60).stdout.decode()
    tokens = []
    for line in out.splitlines():
        m = TOKEN_LINE.match(line)
        if m:
            args = m.group(3).split(",") if m.group(3) else []
            tokens.append((int(m.group(1)), m.group(2), args))
    if not tokens:
        raise SystemExit("generate.py: %s listed no tokens" % tokcat)
    return tokens


def text_block_tokens(tokens):
    """Tokens that, with nothing after them, take the lines up to END_ as
    their message: those whose last argument is a message (Msg), split by
    the number of arguments. RandomMessage takes labels only."""
    one = [n for c, n, a in tokens if a == ["Msg"]]
    two = [n for c, n, a in tokens if len(a) == 2 and a[1] == "Msg" and n != "RandomMessage"]
    return one, two


def alt(words):
    """A regex alternation of words, longest first so that a prefix never
    wins over its longer word."""
    return "|".join(re.escape(w) for w in sorted(set(words), key=lambda w: (-len(w), w)))


def kw(words):
    """Words as whole words, without regard to case; "-" (IS-A) and "_"
    belong to the word."""
    return r"(?i:%s)(?![\w-])" % alt(words)


# ---------------------------------------------------------------- TextMate

def grammar(tokens):
    names = [n for c, n, a in tokens]
    msg_one, msg_two = text_block_tokens(tokens)
    end_line = {
        "match": r"^\s*((?i:end_)\w*)",
        "captures": {"1": {"name": "keyword.control.section.agt"}},
    }
    section_end = r"^\s*((?i:end_)\w*)"
    section_end_captures = {"1": {"name": "keyword.control.section.agt"}}

    def section(words, content, scope, head=None, text=False):
        rule = {
            "begin": r"^\s*(%s)" % kw(words) + (r"(.*)$" if head else ""),
            "beginCaptures": {"1": {"name": "keyword.control.section.agt"}},
            "end": section_end,
            "endCaptures": section_end_captures,
            "name": scope,
            "patterns": content,
        }
        if text:
            rule["contentName"] = "meta.text.agt"
        if head:
            rule["beginCaptures"]["2"] = {"patterns": head}
        return rule

    def text_block(begin, scope):
        # A message written in place: its lines, as in a text section.
        return {
            "begin": begin,
            "beginCaptures": {"1": {"name": scope}},
            "end": section_end,
            "endCaptures": section_end_captures,
            "contentName": "meta.text.agt",
            "patterns": [{"include": "#text-content"}],
        }

    def object_section(word, attributes, exits):
        content = [{"include": "#comment-block"}, {"include": "#directive"},
                   {"include": "#comment-line"}, {"include": "#rem"}]
        # A direction or INITIAL alone on its line opens a message in place.
        content.append(text_block(r"^\s*(%s)\s*$" % kw(["initial"]), "keyword.other.attribute.agt"))
        if exits:
            content.append(text_block(r"^\s*(%s)\s*$" % kw(exits), "keyword.other.direction.agt"))
            content.append({"match": r"^\s*(%s)" % kw(exits),
                            "captures": {"1": {"name": "keyword.other.direction.agt"}}})
        content.append({"match": r"^\s*(%s)" % kw(attributes),
                        "captures": {"1": {"name": "keyword.other.attribute.agt"}}})
        content.append({"include": "#operands"})
        return section([word], content, "meta.section.%s.agt" % word, head=[
            {"match": kw(HEAD_WORDS), "name": "keyword.other.head.agt"},
            {"include": "#operands"}])

    token_match = {"match": r"(?<!\w)(%s)(?!\w)" % ("(?i:%s)" % alt(names)),
                   "captures": {"1": {"name": "support.function.token.agt"}}}
    command_content = [
        {"include": "#comment-block"}, {"include": "#directive"},
        {"include": "#comment-line"},
        text_block(r"^\s*(?:\d+\s+)?(%s)\s*$" % kw(msg_one), "support.function.token.agt"),
        text_block(r"^\s*(?:\d+\s+)?(%s)\s+[^\s!;*>]+\s*$" % kw(msg_two),
                   "support.function.token.agt"),
        {"match": r"^\s*(\d+)(?!\w)", "captures": {"1": {"name": "constant.numeric.sequence.agt"}}},
        {"match": r"(?<!\w)(%s)" % kw(STATEMENTS),
         "captures": {"1": {"name": "keyword.control.statement.agt"}}},
        token_match,
        {"match": r"(\$)\w+(\$)", "name": "variable.parameter.substitution.agt"},
        {"include": "#operands"},
    ]
    command_head = [
        {"match": r"(?i:subroutine)(?=\[)", "name": "keyword.other.head.agt"},
        {"match": kw(COMMAND_HEAD_WORDS), "name": "keyword.other.head.agt"},
        {"include": "#operands"},
    ]
    repository = {
        "comment-block": {
            "begin": r"^\s*(#(?i:comment))\s*$",
            "beginCaptures": {"1": {"name": "keyword.control.directive.agt"}},
            "end": r"^\s*(#(?i:%s))(?!\w)" % DIRECTIVE_END,
            "endCaptures": {"1": {"name": "keyword.control.directive.agt"}},
            "name": "comment.block.directive.agt",
        },
        "directive": {"patterns": [
            {"match": r"^\s*(#(?i:comment))(?!\w)(.*)$",
             "captures": {"1": {"name": "keyword.control.directive.agt"},
                          "2": {"name": "comment.line.directive.agt"}}},
            {"match": r"^\s*(#(?i:include))(?!\w)\s*(\S*)(.*)$",
             "captures": {"1": {"name": "keyword.control.directive.agt"},
                          "2": {"name": "string.unquoted.include.agt"},
                          "3": {"name": "comment.line.agt"}},
             "name": "meta.preprocessor.include.agt"},
            {"match": r"^\s*(#(?i:define))(?!\w)\s*(\[[^\]]*\])?(.*)$",
             "captures": {"1": {"name": "keyword.control.directive.agt"},
                          "2": {"name": "entity.name.define.agt"},
                          "3": {"name": "string.unquoted.define.agt"}},
             "name": "meta.preprocessor.define.agt"},
            {"match": r"^\s*(#(?i:options))(?!\w)(.*)$",
             "captures": {"1": {"name": "keyword.control.directive.agt"},
                          "2": {"name": "string.unquoted.options.agt"}},
             "name": "meta.preprocessor.options.agt"},
        ]},
        "unknown-directive": {"match": r"^\s*#\w*", "name": "invalid.illegal.directive.agt"},
        "comment-line": {"match": r"^\s*[!;*>].*$", "name": "comment.line.agt"},
        "rem": {"match": r"^\s*(?i:rem)(?!\w).*$", "name": "comment.line.rem.agt"},
        "inline-comment": {"patterns": [
            {"match": r"\(\*.*?(?:\*\)|$)", "name": "comment.block.inline.agt"},
            {"match": r"[!;*>].*$", "name": "comment.line.agt"},
        ]},
        "label": {
            "match": r"(\[)[^\]]*(\])",
            "name": "variable.other.label.agt",
            "captures": {"1": {"name": "punctuation.definition.label.begin.agt"},
                         "2": {"name": "punctuation.definition.label.end.agt"}},
        },
        "string": {"patterns": [
            {"match": r'"[^\n]*"', "name": "string.quoted.double.agt"},
            {"match": r'"[^\n]*$', "name": "invalid.illegal.unclosed-string.agt"},
        ]},
        "number": {"match": r"(?<![\w.])-?\d+(?![\w])", "name": "constant.numeric.agt"},
        "operands": {"patterns": [
            {"include": "#label"},
            {"match": r"(?<=\])\.(?=\[)", "name": "punctuation.accessor.property.agt"},
            {"include": "#string"},
            {"include": "#number"},
            {"include": "#inline-comment"},
        ]},
        "text-content": {"patterns": [
            {"include": "#comment-block"},
            {"include": "#directive"},
            {"match": r"\$(?i:%s)(?:\d+|\[[^\]]*\])\$" % alt(DOLLAR_CODES),
             "name": "constant.other.placeholder.agt"},
            {"match": r"#(?i:%s)(?:\d+|\[[^\]]*\])#" % alt(HASH_CODES),
             "name": "constant.other.placeholder.agt"},
            {"match": r"\\(?i:%s)\\" % alt(FORMAT_CODES),
             "name": "constant.character.escape.format.agt"},
            {"match": r"\\\\", "name": "constant.character.escape.backslash.agt"},
        ]},
        "text-section": section(TEXT_SECTIONS, [{"include": "#text-content"}],
                                "meta.section.text.agt", head=[{"include": "#operands"}], text=True),
        "room-section": object_section("room", ROOM_ATTRIBUTES, ROOM_EXITS),
        "noun-section": object_section("noun", NOUN_ATTRIBUTES, []),
        "creature-section": object_section("creature", CREATURE_ATTRIBUTES, []),
        "command-section": section(COMMAND_SECTIONS, command_content,
                                   "meta.section.command.agt", head=command_head),
        "list-section": section(LIST_SECTIONS,
                                [{"include": "#comment-block"}, {"include": "#directive"},
                                 {"include": "#comment-line"}, {"include": "#operands"}],
                                "meta.section.list.agt", head=[{"include": "#operands"}]),
        "setting": {"match": r"^\s*(%s)" % kw(SETTINGS),
                    "captures": {"1": {"name": "keyword.other.setting.agt"}}},
        # An END_ line at the top level closes nothing but still reads as one.
        "stray-end": end_line,
    }
    return {
        "name": "AGT",
        "scopeName": "source.agt",
        "comment": "Generated by editors/generate.py from the compiler's keywords and "
                   "the token listing of tokcat; do not edit.",
        "fileTypes": ["agt", "dat", "cmd", "msg", "std"],
        "patterns": [{"include": "#" + r} for r in (
            "comment-block", "directive", "unknown-directive", "comment-line", "rem",
            "text-section", "room-section", "noun-section", "creature-section",
            "command-section", "list-section", "setting", "stray-end", "operands")],
        "repository": repository,
    }


# --------------------------------------------------------------------- Vim

def vim_words(group, words, extra=""):
    """syn keyword lines of at most about 78 columns."""
    lines, cur = [], "syn keyword %s%s" % (group, extra)
    head = cur
    for w in words:
        if len(cur) + 1 + len(w) > 78 and cur != head:
            lines.append(cur)
            cur = head
        cur += " " + w
    lines.append(cur)
    return lines


def vim_region(tokens):
    """Vim patterns (very magic off) of each word list, as script variables;
    the tokens that take no message in place as a keyword list."""
    msg_one, msg_two = text_block_tokens(tokens)
    plain = [n for c, n, a in tokens if n not in msg_one + msg_two]

    def v(words):
        return r"\%(" + r"\|".join(w for w in sorted(set(words), key=lambda w: (-len(w), w))) + r"\)"

    out = ['" Generated by editors/generate.py; do not edit.']
    for name, words in (
            ("settings", SETTINGS), ("text_sections", TEXT_SECTIONS),
            ("list_sections", LIST_SECTIONS), ("room_exits", ROOM_EXITS),
            ("room_attributes", ROOM_ATTRIBUTES), ("noun_attributes", NOUN_ATTRIBUTES),
            ("creature_attributes", CREATURE_ATTRIBUTES), ("head_words", HEAD_WORDS),
            ("command_head_words", COMMAND_HEAD_WORDS), ("msg_tokens_one", msg_one),
            ("msg_tokens_two", msg_two), ("dollar_codes", DOLLAR_CODES),
            ("hash_codes", HASH_CODES), ("format_codes", FORMAT_CODES)):
        out.append("let s:%s = '%s'" % (name, v(words)))
    out.append("let s:statements = '%s'" % " ".join(STATEMENTS))
    out += vim_words("agtToken", plain, " contained")
    return out


# ------------------------------------------------------------------- Emacs

def elisp_list(name, words, doc):
    out = ["(defconst %s" % name, "  '("]
    cur = "    "
    for w in words:
        item = json.dumps(w)
        if len(cur) + len(item) + 1 > 78 and cur.strip():
            out.append(cur.rstrip())
            cur = "    "
        cur += item + " "
    out.append(cur.rstrip() + ")")
    out.append("  %s)" % json.dumps(doc))
    return out


def emacs_region(tokens):
    names = [n for c, n, a in tokens]
    out = [";; Generated by editors/generate.py; do not edit."]
    out += elisp_list("qgfc-section-keywords",
                      TEXT_SECTIONS + OBJECT_SECTIONS + COMMAND_SECTIONS + LIST_SECTIONS,
                      "Heads of the sections that end with an END_ line.")
    out += elisp_list("qgfc-setting-keywords", SETTINGS, "Top-level one-line keywords.")
    out += elisp_list("qgfc-attribute-keywords",
                      sorted(set(ROOM_ATTRIBUTES + NOUN_ATTRIBUTES + CREATURE_ATTRIBUTES)),
                      "Attribute keywords of ROOM, NOUN and CREATURE sections.")
    out += elisp_list("qgfc-direction-keywords", ROOM_EXITS, "Exits of a room.")
    out += elisp_list("qgfc-statement-keywords", STATEMENTS, "Statement words of command bodies.")
    out += elisp_list("qgfc-token-names", names, "Metacommand tokens, as tokcat lists them.")
    return out


# -------------------------------------------------------------------- main

def replace_region(text, begin, end, lines, path):
    a = text.find(begin)
    b = text.find(end)
    if a < 0 or b < a:
        raise SystemExit("generate.py: %s has no region %r .. %r" % (path, begin, end))
    a = text.index("\n", a) + 1
    return text[:a] + "".join(l + "\n" for l in lines) + text[b:]


def outputs(tokens):
    """Each generated file with the text it must hold."""
    files = {}
    files["vscode/syntaxes/agt.tmLanguage.json"] = json.dumps(grammar(tokens), indent=2) + "\n"
    for rel, begin, end, lines in (
            ("vim/syntax/agt.vim", '" BEGIN GENERATED', '" END GENERATED', vim_region(tokens)),
            ("emacs/qgfc-mode.el", ";; BEGIN GENERATED", ";; END GENERATED", emacs_region(tokens))):
        path = os.path.join(HERE, rel)
        with open(path, encoding="utf-8") as f:
            files[rel] = replace_region(f.read(), begin, end, lines, path)
    return files


def main():
    ap = argparse.ArgumentParser(description="Write the word lists of the editor packages.")
    ap.add_argument("--tokcat", default="tokcat", help="the tokcat program (default: from PATH)")
    ap.add_argument("--check", action="store_true", help="only compare; exit 1 on a difference")
    a = ap.parse_args()
    differ = 0
    for rel, text in outputs(read_tokens(a.tokcat)).items():
        path = os.path.join(HERE, rel)
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        if old == text:
            continue
        if a.check:
            differ += 1
            print("editors/%s is not what editors/generate.py writes:" % rel)
            diff = difflib.unified_diff(old.splitlines(), text.splitlines(), "committed",
                                        "generated", lineterm="")
            print("\n".join(list(diff)[:40]))
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote editors/%s" % rel)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
