#!/usr/bin/env python3
"""The Vim package, in a real vim run in Ex mode (vim -es):

- the syntax file gives every position of the grammar fixture the Vim group
  of the class that the fixture's assertions name (the same fixture and the
  same classes as the TextMate grammar), and none of a class it excludes;
- ftdetect takes .agt and .std files, and .cmd and .msg files only beside
  the split form's .dat;
- compiler/qgfc.vim's 'errorformat' reads the GNU form with and without a
  column, every level, names ending in " [-WNAME]", messages without a
  file, and passes over the echoed source and caret lines; and on what the
  built qgfc prints for two broken games (an error in an include file, an
  include file missing) it finds exactly the diagnostics that the GNU
  form's definition finds in the same text.

Exit status 77 (skipped) where vim is not installed."""
import argparse, json, os, re, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The Vim groups that stand for each class of the TextMate grammar; a
# position has a class when the group that highlights it is one of them, and
# a meta class (a section, a text) when one of them is on the stack there.
GROUPS = {
    "source.agt": None,
    "keyword.other.setting.agt": {"agtSetting"},
    "keyword.control.section.agt": {"agtSection", "agtStrayEnd"},
    "keyword.other.attribute.agt": {"agtRoomAttribute", "agtNounAttribute",
                                    "agtCreatureAttribute"},
    "keyword.other.direction.agt": {"agtRoomExit"},
    "keyword.other.head.agt": {"agtHeadWord", "agtCommandWord"},
    "support.function.token.agt": {"agtToken"},
    "keyword.control.statement.agt": {"agtStatement"},
    "constant.numeric.sequence.agt": {"agtSequence"},
    "constant.numeric.agt": {"agtNumber"},
    "variable.other.label.agt": {"agtLabel"},
    "punctuation.definition.label.begin.agt": {"agtLabel"},
    "punctuation.definition.label.end.agt": {"agtLabel"},
    "punctuation.accessor.property.agt": {"agtPropDot"},
    "string.quoted.double.agt": {"agtString"},
    "invalid.illegal.unclosed-string.agt": {"agtUnclosed"},
    "comment.line.agt": {"agtComment", "agtTopComment", "agtInlineComment", "agtIncludeRest"},
    "comment.block.inline.agt": {"agtInlineComment"},
    "comment.line.rem.agt": {"agtRem", "agtTopRem"},
    "comment.block.directive.agt": {"agtCommentBlock"},
    "comment.line.directive.agt": {"agtDirectiveComment"},
    "keyword.control.directive.agt": {"agtDirective"},
    "invalid.illegal.directive.agt": {"agtBadDirective"},
    "string.unquoted.include.agt": {"agtIncludeFile"},
    "entity.name.define.agt": {"agtDefineName"},
    "string.unquoted.define.agt": {"agtDefineText"},
    "string.unquoted.options.agt": {"agtOptions"},
    "constant.other.placeholder.agt": {"agtCode"},
    "constant.character.escape.format.agt": {"agtFormat"},
    "constant.character.escape.backslash.agt": {"agtFormat"},
    "variable.parameter.substitution.agt": {"agtSubstitution"},
    "meta.text.agt": {"agtTextBody", "agtExitText", "agtInitialText", "agtMessageText"},
    "meta.section.room.agt": {"agtRoomHead", "agtRoomBody"},
}

UP = re.compile(r"^!(\s*)((?:\^+\s*)+?)\s*([\w.\-\s]*)$")
LEFT = re.compile(r"^! <(~*)(-+)\s*([\w.\-\s]*)$")


def assertions(path):
    """(line number, first column, last column, required, excluded) of
    every assertion of the fixture, columns counted from 1 as Vim does."""
    out, target = [], None
    for n, line in enumerate(open(path, encoding="utf-8").read().split("\n")[1:], start=2):
        spans = []
        m = LEFT.match(line)
        if m:
            spans = [(len(m.group(1)) + 1, len(m.group(1)) + len(m.group(2)))]
            classes = m.group(3)
        elif line.startswith("!") and "^" in line and UP.match(line):
            classes = UP.match(line).group(3)
            spans = [(s.start() + 1, s.end()) for s in re.finditer(r"\^+", line)]
        if not spans:
            target = n
            continue
        required, _, excluded = classes.partition(" - ")
        if classes.strip().startswith("- "):
            required, excluded = "", classes.strip()[2:]
        for a, b in spans:
            out.append((target, a, b, required.split(), excluded.split()))
    return out


def run_vim(script, cwd):
    p = subprocess.run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es", "-S", script],
                       cwd=cwd, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    return p


def vim_prelude(vimdir):
    return ("set nocompatible\n"
            "let &runtimepath = '%s,' . &runtimepath\n"
            "filetype plugin on\n"
            "syntax on\n" % vimdir)


def check_syntax(vimdir, fixture, tmp, fail):
    asserts = assertions(fixture)
    queries = sorted({(l, c) for l, a, b, r, e in asserts for c in range(a, b + 1)})
    qfile, ofile = os.path.join(tmp, "queries"), os.path.join(tmp, "stacks")
    with open(qfile, "w") as f:
        f.write("".join("%d %d\n" % q for q in queries))
    script = os.path.join(tmp, "syntax.vim")
    with open(script, "w") as f:
        f.write(vim_prelude(vimdir) + r"""
edit %s
let s:out = ['filetype ' . &filetype]
for s:q in readfile('%s')
  let [s:l, s:c] = split(s:q)
  let s:names = map(synstack(s:l, s:c), 'synIDattr(v:val, "name")')
  call add(s:out, s:l . ' ' . s:c . ' ' . synIDattr(synID(s:l, s:c, 0), 'name') . ' ' . join(s:names))
endfor
call writefile(s:out, '%s')
qall!
""" % (fixture, qfile, ofile))
    p = run_vim(script, tmp)
    if not os.path.exists(ofile):
        fail.append("vim wrote no syntax stacks: %r" % p.stderr[-500:])
        return
    lines = open(ofile).read().splitlines()
    if lines[0] != "filetype agt":
        fail.append("the fixture got %r, not filetype agt" % lines[0])
    # The group that highlights a position, and the stack of items there
    # (for the meta classes: the section or text a position lies in).
    shown, stacks = {}, {}
    for line in lines[1:]:
        l, c, group, *names = line.split(" ")
        shown[(int(l), int(c))] = {group}
        stacks[(int(l), int(c))] = set(names)
    src = open(fixture, encoding="utf-8").read().split("\n")
    for l, a, b, required, excluded in asserts:
        for c in range(a, b + 1):
            for cls in required + excluded:
                if cls not in GROUPS:
                    fail.append("line %d: class %s has no Vim group" % (l, cls))
            have = lambda cls: (stacks if cls.startswith("meta.") else shown)[(l, c)]
            missing = [r for r in required if GROUPS.get(r) and not GROUPS[r] & have(r)]
            unwanted = [e for e in excluded if GROUPS.get(e) and GROUPS[e] & have(e)]
            if missing or unwanted:
                fail.append("line %d col %d (%r): %s%s; groups there: %s" % (
                    l, c, src[l - 1][c - 1:c + 11], "missing " + " ".join(missing) if missing else "",
                    " unwanted " + " ".join(unwanted) if unwanted else "",
                    " ".join(sorted(shown[(l, c)] | stacks[(l, c)]))))
                break
    print("%d syntax assertions over %d positions" % (len(asserts), len(queries)))


def check_ftdetect(vimdir, tmp, fail):
    d = os.path.join(tmp, "ft")
    os.mkdir(d)
    files = {"game.agt": "agt", "agt.std": "agt", "castle.dat": "agt", "castle.cmd": "agt",
             "castle.msg": "agt", "other.cmd": "dosbatch"}
    for name in files:
        open(os.path.join(d, name), "w").write("! x\n")
    script = os.path.join(tmp, "ft.vim")
    with open(script, "w") as f:
        f.write(vim_prelude(vimdir))
        f.write("let s:out = []\n")
        for name in files:
            f.write("edit %s\ncall add(s:out, expand('%%:t') . ' ' . &filetype)\n" % name)
        f.write("call writefile(s:out, 'ft.out')\nqall!\n")
    run_vim(script, d)
    got = dict(l.split(" ", 1) for l in open(os.path.join(d, "ft.out")).read().splitlines())
    for name, want in files.items():
        if got.get(name) != want:
            fail.append("ftdetect: %s got filetype %r, want %r" % (name, got.get(name), want))


def quickfix(vimdir, tmp, text, tag):
    """The quickfix entries that compiler qgfc makes of text."""
    src = os.path.join(tmp, tag + ".txt")
    open(src, "wb").write(text)
    out = os.path.join(tmp, tag + ".qf")
    script = os.path.join(tmp, tag + ".vim")
    with open(script, "w") as f:
        f.write(vim_prelude(vimdir) + r"""
compiler qgfc
execute 'cgetfile ' . fnameescape('%s')
let s:out = []
for s:e in getqflist()
  call add(s:out, join([s:e.valid, s:e.bufnr ? bufname(s:e.bufnr) : '', s:e.lnum, s:e.col, s:e.type, s:e.text], "\t"))
endfor
call writefile(s:out, '%s')
qall!
""" % (src, out))
    p = run_vim(script, tmp)
    if not os.path.exists(out):
        raise SystemExit("FAIL vim wrote no quickfix list: %r" % p.stderr[-500:])
    return [tuple(l.split("\t")) for l in open(out, encoding="utf-8").read().splitlines()]


def samples():
    """Lines of the GNU form, and the quickfix entry each must give (valid,
    file, line, column, type, text) or None: the messages keep their
    " [-WNAME]" or " [-Werror=NAME]"."""
    with open(os.path.join(HERE, "fixtures", "gnu_samples.json"), encoding="utf-8") as f:
        lines = json.load(f)["lines"]
    out = []
    for l in lines:
        d = l["diagnostic"]
        if d is None:
            out.append((l["text"], None))
            continue
        text = d["message"] + (" [%s]" % d["flag"] if d["flag"] else "")
        out.append((l["text"], ("1", d["file"] or "", str(d["line"] or 0), str(d["column"] or 0),
                                d["level"][0], text)))
    return out


# The GNU form as its definition gives it, to read what qgfc prints.
GNU = re.compile(r"^(?:(.+?):(\d+)(?::(\d+))?|qgfc): (fatal error|error|warning|note): (.*)$")


def check_errorformat(vimdir, qgfc, tmp, fail):
    cases = samples()
    text = "".join(l + "\n" for l, e in cases).encode()
    got = quickfix(vimdir, tmp, text, "samples")
    want = [e for l, e in cases if e is not None]
    if got != want:
        for g, w in zip(got + [None] * len(want), want + [None] * len(got)):
            if g != w:
                fail.append("errorformat: got %r, want %r" % (g, w))
    # What the built compiler prints.
    d = os.path.join(tmp, "game")
    os.mkdir(d)
    with open(os.path.join(d, "broken.agt"), "w") as f:
        f.write("VERSION QGFC\n#INCLUDE part.agt\nROOM [hall]\nHall\nNORHT [hall]\nEND_ROOM\n")
    with open(os.path.join(d, "part.agt"), "w") as f:
        f.write("COMMAND look\nPrintMessag \"x\"\nEND_COMMAND\n")
    with open(os.path.join(d, "lost.agt"), "w") as f:
        f.write("ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE nothere.agt\n")
    out = b""
    for game in ("broken", "lost"):
        p = subprocess.run([qgfc, "--error-format=gnu", "-q", game], cwd=d, capture_output=True, timeout=60)
        out += p.stdout + p.stderr
    want = []
    for line in out.decode("latin-1").splitlines():
        m = GNU.match(line)
        if m:
            file, lnum, col, level, msg = m.groups()
            want.append(("1", file or "", lnum or "0", col or "0",
                         "n" if level == "note" else level[0] if level != "fatal error" else "e", msg))
    if (len(want) < 3 or not any(w[1] == "part.agt" for w in want) or
            not any(w[1:3] == ("lost.agt", "4") for w in want)):
        fail.append("qgfc printed no diagnostics in part.agt or lost.agt in the GNU form: %r" % out)
    got = quickfix(vimdir, d, out, "qgfc")
    if got != want:
        fail.append("errorformat on qgfc's output: got %r, want %r" % (got, want))
    print("%d sample lines, %d diagnostics of qgfc read" % (len(cases), len(want)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="directory of the built qgfc")
    ap.add_argument("--root", required=True, help="the source tree")
    a = ap.parse_args()
    if shutil.which("vim") is None:
        print("vim is not installed; skipped")
        return 77
    vimdir = os.path.abspath(os.path.join(a.root, "editors", "vim"))
    fixture = os.path.join(HERE, "fixtures", "grammar.test.agt")
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf_vim_") as tmp:
        check_syntax(vimdir, fixture, tmp, fail)
        check_ftdetect(vimdir, tmp, fail)
        check_errorformat(vimdir, os.path.abspath(os.path.join(a.bin, "qgfc")), tmp, fail)
    for f in fail:
        print("FAIL " + f)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
