#!/usr/bin/env python3
"""Compiles every game source shown in the author documentation.

Fenced code blocks in docs/*.md and README.md, by their info string:
  agt             a complete game file: compiled alone as game.agt, it must
                  give a game file with no error and no warning (notes are
                  allowed: they are advice).
  agt-error       a mistake shown on purpose: compiled alone as game.agt; the
                  next fenced block of the document must be an `output`
                  block, and each of its lines must appear in the compiler's
                  output, in that order.
  agt-file NAME   one file of a game split over several files: all blocks of
                  one document with the same base name are written side by
                  side and the game is compiled by that name; it must be clean
                  like an `agt` block.
Any other info string that begins with "agt" is a mistake in the docs.
A line `<!-- same as PATH -->` right before a fence means that the block is
the file PATH of the project, byte for byte.
"""
import argparse, glob, os, re, subprocess, sys, tempfile

FENCE = re.compile(r"^```(.*)$")
SAME_AS = re.compile(r"^<!-- same as (\S+) -->$")
SUMMARY = re.compile(r"^\t(Warnings|Errors):\s*(\d+)$")

def blocks(path):
    """(info, text, line number, same-as path) of every fenced block."""
    out, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        same = SAME_AS.match(lines[i - 1]) if i > 0 else None
        start, body = i + 1, []
        i += 1
        while i < len(lines) and lines[i] != "```":
            body.append(lines[i])
            i += 1
        if i == len(lines):
            raise SystemExit("%s:%d: fence not closed" % (path, start))
        out.append((m.group(1).strip(), "\n".join(body) + "\n", start,
                    same.group(1) if same else None))
        i += 1
    return out

def compile_game(qgfc, files, name):
    with tempfile.TemporaryDirectory(prefix="qgf-docs-") as d:
        for fname, text in files.items():
            with open(os.path.join(d, fname), "w", encoding="latin-1") as f:
                f.write(text)
        p = subprocess.run([qgfc, name], cwd=d, capture_output=True, timeout=60)
        made = os.path.exists(os.path.join(d, name.split(".")[0] + ".qgf"))
        return p.stdout.decode("latin-1") + p.stderr.decode("latin-1"), made

def clean_problems(out, made):
    """Why a compile that should be clean is not; empty when it is."""
    problems = []
    counts = dict((m.group(1), int(m.group(2)))
                  for m in map(SUMMARY.match, out.split("\n")) if m)
    if counts != {"Warnings": 0, "Errors": 0}:
        problems.append("summary %s" % counts)
    bad = [l for l in out.split("\n") if re.match(r"(Warning|Error|Fatal Error)\b", l)]
    problems += bad[:5]
    if not made:
        problems.append("no game file")
    return problems

def in_order(want, out):
    got = out.split("\n")
    pos = 0
    for w in want:
        while pos < len(got) and got[pos] != w:
            pos += 1
        if pos == len(got):
            return w
        pos += 1
    return None

def check_file(qgfc, root, path, failures):
    rel = os.path.relpath(path, root)
    bl = blocks(path)
    counted = {"agt": 0, "agt-error": 0, "agt-file": 0}
    split = {}
    for k, (info, text, line, same) in enumerate(bl):
        where = "%s:%d" % (rel, line)
        if same is not None:
            with open(os.path.join(root, same), encoding="latin-1") as f:
                if f.read() != text:
                    failures.append("%s: block differs from %s" % (where, same))
        word = info.split()[0] if info else ""
        if not word.startswith("agt"):
            continue
        if word == "agt" and info == "agt":
            counted["agt"] += 1
            out, made = compile_game(qgfc, {"game.agt": text}, "game")
            for p in clean_problems(out, made):
                failures.append("%s: %s" % (where, p))
        elif word == "agt-error" and info == "agt-error":
            counted["agt-error"] += 1
            nxt = bl[k + 1] if k + 1 < len(bl) else None
            if nxt is None or nxt[0] != "output":
                failures.append("%s: agt-error block not followed by an output block" % where)
                continue
            want = [l for l in nxt[1].split("\n") if l]
            if not any(re.match(r"(Note|Warning|Error|Fatal Error)\b", l) for l in want):
                failures.append("%s: the output block names no diagnostic" % where)
            out, _ = compile_game(qgfc, {"game.agt": text}, "game")
            missing = in_order(want, out)
            if missing is not None:
                failures.append("%s: expected %r in the output:\n%s" % (where, missing, out))
        elif word == "agt-file" and len(info.split()) == 2:
            counted["agt-file"] += 1
            fname = info.split()[1]
            split.setdefault(fname.split(".")[0], {})[fname] = (text, where)
        else:
            failures.append("%s: unknown block kind '%s'" % (where, info))
    for stem, files in sorted(split.items()):
        out, made = compile_game(qgfc, dict((n, t) for n, (t, _) in files.items()), stem)
        where = min(w for _, w in files.values())
        for p in clean_problems(out, made):
            failures.append("%s: split game %s: %s" % (where, stem, p))
    return counted

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    docs = sorted(glob.glob(os.path.join(a.root, "docs", "*.md"))) + [os.path.join(a.root, "README.md")]
    failures, total = [], {"agt": 0, "agt-error": 0, "agt-file": 0}
    for path in docs:
        for k, v in check_file(qgfc, a.root, path, failures).items():
            total[k] += v
    print("checked %d agt, %d agt-error and %d agt-file blocks" %
          (total["agt"], total["agt-error"], total["agt-file"]))
    for f in failures:
        print("FAIL " + f)
    # The documents are meant to hold examples: none at all means the
    # extraction is broken.
    if total["agt"] == 0 or total["agt-error"] == 0:
        print("FAIL no examples found")
        return 1
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
