#!/usr/bin/env python3
"""The word lists of the editor packages are the compiler's own:

- the generated files (the TextMate grammar, the generated parts of the Vim
  syntax file and the Emacs mode) are what editors/generate.py writes from
  the token listing that the built tokcat prints;
- every keyword of the compiler's keyword table stands in the generator's
  classes, and no class holds a word that is not in it;
- each class of ROOM, NOUN and CREATURE attributes is exactly the set of
  keywords that the section's line parser and its attribute map act on;
  the top-level classes are exactly the keywords that the top-level parser
  acts on; the directives are those of the preprocessor;
- the statement words, format codes, replacement codes and head words are
  those of the compiler's tables."""
import argparse, os, re, subprocess, sys


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def keyword_table(root):
    """key_type enumerator -> keyword text, from the table and its enum."""
    cpp = read(root, "src/source/keyword.cpp")
    body = cpp[cpp.index("keyword_list[NUM_KEYWORDS] = {"):]
    words = re.findall(r'"([^"]*)"', body[:body.index("};")])
    h = read(root, "src/source/keyword.h")
    enum = h[h.index("enum key_type"):]
    names = re.findall(r"\b(k\w+|IllKey)\b", enum[enum.index("{"):enum.index("};")])
    if len(names) != len(words):
        raise SystemExit("FAIL keyword table: %d enumerators, %d texts" % (len(names), len(words)))
    return dict(zip(names, words)), names


def function_body(text, head):
    a = text.index(head)
    b = text.index("\n}\n", a)
    return text[a:b]


def keys_in(text, table, names):
    """The keywords that text names: enumerators, and kA..kB ranges of
    comparisons (k >= kA && k <= kB)."""
    found = {table[n] for n in re.findall(r"\b(k[A-Z]\w*)\b", text) if n in table}
    for lo, hi in re.findall(r">= (k\w+) && \w+ <= (k\w+)", text):
        found |= {table[n] for n in names[names.index(lo):names.index(hi) + 1]}
    return found - {""}


def attr_map(text, name, table):
    body = text[text.index("const attr_map %s[]" % name):]
    body = body[:body.index("};")]
    return {table[n] for n in re.findall(r"\b(k[A-Z]\w*)\b", body)} - {""}


def compare(fail, what, have, want):
    if set(have) != set(want):
        fail.append("%s: the editors have %s more, %s less than the compiler" % (
            what, sorted(set(have) - set(want)), sorted(set(want) - set(have))))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="directory of the built tokcat")
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    sys.path.insert(0, os.path.join(a.root, "editors"))
    import generate as g

    fail = []
    tokcat = os.path.abspath(os.path.join(a.bin, "tokcat"))
    p = subprocess.run([sys.executable, os.path.join(a.root, "editors", "generate.py"),
                        "--tokcat", tokcat, "--check"], capture_output=True, timeout=120)
    if p.returncode != 0:
        fail.append("generated files differ (regenerate with editors/generate.py "
                    "--tokcat BUILD/tokcat):\n" + p.stdout.decode() + p.stderr.decode())
    tokens = g.read_tokens(tokcat)
    if len(tokens) != 309 or len({n.lower() for c, n, x in tokens}) != len(tokens):
        fail.append("tokcat listed %d tokens, or names twice" % len(tokens))
    # The grammar names every token, in one alternation.
    grammar = g.grammar(tokens)
    token_rule = [r for r in grammar["repository"]["command-section"]["patterns"]
                  if r.get("captures", {}).get("1", {}).get("name") == "support.function.token.agt"
                  and "match" in r]
    alternation = re.search(r"\(\?i:([^()]*)\)", token_rule[0]["match"]).group(1).split("|")
    compare(fail, "token names of the grammar", alternation, [n for c, n, x in tokens])

    table, names = keyword_table(a.root)
    keywords = set(table.values()) - {"", "UNRECOGNIZED KEYWORD"}
    classes = {
        "sections": g.TEXT_SECTIONS + g.OBJECT_SECTIONS + g.COMMAND_SECTIONS + g.LIST_SECTIONS,
        "settings": g.SETTINGS, "rem": g.REM, "directives": g.DIRECTIVES,
        "room exits": g.ROOM_EXITS, "room attributes": g.ROOM_ATTRIBUTES,
        "noun attributes": g.NOUN_ATTRIBUTES, "creature attributes": g.CREATURE_ATTRIBUTES,
    }
    everything = set()
    for name, words in classes.items():
        if len(set(words)) != len(words):
            fail.append("class %s names a word twice" % name)
        everything |= set(words)
    compare(fail, "all keyword classes", everything, keywords)
    sections = set(classes["sections"])
    if set(g.TEXT_SECTIONS) & set(g.LIST_SECTIONS) or sections & set(g.SETTINGS):
        fail.append("a section head is in two classes")

    objects = read(a.root, "src/objects/objects.cpp")
    defaults = read(a.root, "src/objects/objdefaults.cpp")
    room = keys_in(function_body(objects, "static void room_line(") +
                   function_body(objects, "static int exit_index("), table, names)
    room |= attr_map(defaults, "am_room", table)
    compare(fail, "ROOM lines", g.ROOM_EXITS + g.ROOM_ATTRIBUTES + g.REM, room)
    noun = keys_in(function_body(objects, "static void noun_line("), table, names)
    noun |= attr_map(defaults, "am_noun", table)
    compare(fail, "NOUN lines", g.NOUN_ATTRIBUTES + g.REM, noun)
    creature = keys_in(function_body(objects, "static void creat_line(") +
                       function_body(objects, "static int gender_of(") +
                       function_body(objects, "static bool is_creat_syns("), table, names)
    creature |= attr_map(defaults, "am_creat", table)
    compare(fail, "CREATURE lines", g.CREATURE_ATTRIBUTES + g.REM, creature)

    game = read(a.root, "src/compile/game.cpp")
    top = keys_in(function_body(game, "static bool p_directive("), table, names)
    compare(fail, "top-level lines", classes["sections"] + g.SETTINGS + g.REM, top)

    preproc = read(a.root, "src/source/preproc.cpp")
    pre = function_body(preproc, "bool p_preproc(")
    compare(fail, "directives", g.DIRECTIVES, keys_in(pre, table, names))
    if 'keymatch("%s")' % g.DIRECTIVE_END not in pre:
        fail.append("the preprocessor does not close #COMMENT with %s" % g.DIRECTIVE_END)
    fmt = re.search(r"fmt_code\[14\] = \{([^}]*)\}", preproc).group(1)
    fmt_words = re.findall(r'"(\w+)"', fmt) + re.findall(r'strncasecmp\(fstr, "(\w+)"', preproc)
    compare(fail, "format codes", g.FORMAT_CODES, fmt_words)

    optable = read(a.root, "src/gamedata/optable.cpp")
    pseudo = optable[optable.index("psuedo_def["):]
    compare(fail, "statement words", g.STATEMENTS,
            re.findall(r'\{"(\w+)"', pseudo[:pseudo.index("};")]))
    replace = read(a.root, "src/symbol/replace.cpp")
    codes = re.findall(r"\{'([$#])', \"(\w+)\"\}", replace)
    compare(fail, "$ codes", g.DOLLAR_CODES, [w for c, w in codes if c == "$"])
    compare(fail, "# codes", g.HASH_CODES, [w for c, w in codes if c == "#"])
    compare(fail, "object head words", g.HEAD_WORDS,
            re.findall(r'head_word\("([\w-]+)"\)', defaults))
    cmdhead = read(a.root, "src/command/cmdhead.cpp")
    compare(fail, "command head words", g.COMMAND_HEAD_WORDS,
            {w for w in re.findall(r'strcmp\(w, "(\w+)"\) == 0', cmdhead)})

    for f in fail:
        print("FAIL " + f)
    print("%d keywords and %d tokens compared" % (len(keywords), len(tokens)))
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
