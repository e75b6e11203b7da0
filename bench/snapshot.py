#!/usr/bin/env python3
"""Output snapshots, to prove that a change of the compiler changes no byte
of its output.

  snapshot.py take --bin BUILD_DIR --out FILE [--sizes 1,2,4] [--work DIR]
                   [--mutants K] [--seed S]
  snapshot.py diff OLD NEW

`take` runs every end-to-end case (tests/e2e/cases, with its then/ steps)
and compiles the generated games of the given sizes (gen_game.py scales or
"max"); for each run it records the exit status and SHA-256 digests of
stdout, stderr and every file left in the working directory, and writes
them as a JSON manifest. `diff` lists every run whose record differs and
exits 1 if there is one.

`--mutants K` also compiles K mutants of each case's game: its source files
with lines deleted, repeated, swapped or cut, bytes and fragments of the
language put in (brackets, #DEFINE lines, section heads and ends, control
bytes, CR LF line ends), each compiled in one of five ways (classic form,
GNU form, JSON with a SARIF log, --symbols, -m). A mutant is a pure
function of the seed, the case's name and its number, so two takes with
the same seed compile the same sources, whatever cases were added between
them; its record also holds the digest of its sources.
"""
import argparse
import hashlib
import random
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

from run_bench import generate

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(os.path.dirname(HERE), "tests", "e2e", "cases")


def digest(data):
    return hashlib.sha256(data).hexdigest()


def files_of(work):
    out = {}
    for root, _, files in os.walk(work):
        for fn in sorted(files):
            path = os.path.join(root, fn)
            with open(path, "rb") as f:
                out[os.path.relpath(path, work)] = digest(f.read())
    return out


def run(binaries, args, work):
    exe = os.path.join(binaries, args[0])
    p = subprocess.run([exe] + args[1:], cwd=work, capture_output=True,
                       timeout=600)
    return {"rc": p.returncode, "stdout": digest(p.stdout),
            "stderr": digest(p.stderr), "files": files_of(work)}


def e2e_records(binaries):
    recs = {}
    for root, dirs, files in os.walk(CASES):
        dirs.sort()
        if "args" not in files or os.path.basename(root).startswith("then"):
            continue
        work = tempfile.mkdtemp(prefix="qgf_snap_")
        try:
            if os.path.isdir(os.path.join(root, "in")):
                shutil.copytree(os.path.join(root, "in"), work,
                                dirs_exist_ok=True)
            name = os.path.relpath(root, CASES)
            steps = ["then"] + ["then%d" % n for n in range(2, 10)]
            for step in [root] + [os.path.join(root, s) for s in steps]:
                if not os.path.exists(os.path.join(step, "args")):
                    continue
                with open(os.path.join(step, "args")) as f:
                    args = shlex.split(f.read())
                if not os.path.exists(os.path.join(binaries, args[0])):
                    continue
                key = name if step == root else name + "/" + os.path.basename(step)
                recs["e2e/" + key] = run(binaries, args, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return recs


def game_records(binaries, sizes, work_root):
    recs = {}
    for size in sizes:
        src, _ = generate(size, work_root)
        work = tempfile.mkdtemp(prefix="qgf_snap_", dir=work_root)
        try:
            for fn in os.listdir(src):
                if fn.endswith(".agt"):
                    shutil.copy(os.path.join(src, fn), work)
            recs["game/" + size] = run(binaries, ["qgfc", "game.agt"], work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return recs


FRAGMENTS = [b"[", b"]", b"[x", b"#DEFINE [d] text", b"#DEFINE [e] [d] more", b"[d]",
             b"[e]", b"END_MESSAGE", b"MESSAGE 5", b"ROOM [r]", b"END_ROOM",
             b"COMMAND look", b"END_COMMAND", b"\r", b"\t", b"\x00", b"\xff", b"\x1a",
             b"!", b"{", b"}", b"\\", b"%", b"$", b"#INCLUDE missing.agt", b"VERSION QGFC",
             b"NOT ", b"OR ", b"Goto 3", b"PrintMessage [m]", b" ", b"ANSWER 1 yes",
             b"QUESTION 1 what", b"NOUN [n]", b"END_NOUN", b"SYNONYMS a b c",
             b"VERB jump hop", b"DONE"]
WAYS = [[], ["--error-format=gnu"], ["--error-format=json", "--sarif=out.sarif"],
        ["--symbols"], ["-m"]]


def mutate(rng, data):
    lines = data.split(b"\n")
    for _ in range(rng.randint(1, 4)):
        k = rng.randrange(7)
        if not lines:
            lines = [b""]
        i = rng.randrange(len(lines))
        if k == 0:
            del lines[i]
        elif k == 1:
            lines.insert(i, lines[rng.randrange(len(lines))])
        elif k == 2:
            p = rng.randint(0, len(lines[i]))
            lines[i] = lines[i][:p] + rng.choice(FRAGMENTS) + lines[i][p:]
        elif k == 3:
            p = rng.randint(0, len(lines[i]))
            lines[i] = lines[i][:p] + bytes([rng.randrange(256)]) + lines[i][p + 1:]
        elif k == 4:
            lines.insert(i, rng.choice(FRAGMENTS))
        elif k == 5:
            j = rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
        else:
            lines[i] = lines[i] * rng.randint(2, 40)
    out = b"\n".join(lines)
    if rng.random() < 0.1:
        out = out.replace(b"\n", b"\r\n")
    if rng.random() < 0.05:
        out = out[:rng.randrange(len(out) + 1)]
    return out


def mutant_records(binaries, count, seed):
    recs = {}
    for root, dirs, files in os.walk(CASES):
        dirs.sort()
        src = os.path.join(root, "in")
        if "args" not in files or not os.path.isdir(src):
            continue
        with open(os.path.join(root, "args")) as f:
            args = shlex.split(f.read())
        if args[0] != "qgfc":
            continue
        game = args[-1]
        sources = sorted(fn for fn in os.listdir(src)
                         if fn.endswith((".agt", ".dat", ".cmd", ".msg"))
                         and os.path.isfile(os.path.join(src, fn)))
        if not sources:
            continue
        name = os.path.relpath(root, CASES)
        for k in range(count):
            rng = random.Random("%s/%s/%d" % (seed, name, k))
            work = tempfile.mkdtemp(prefix="qgf_snap_")
            try:
                shutil.copytree(src, work, dirs_exist_ok=True)
                for _ in range(rng.randint(1, 2)):
                    victim = os.path.join(work, rng.choice(sources))
                    with open(victim, "rb") as f:
                        data = f.read()
                    with open(victim, "wb") as f:
                        f.write(mutate(rng, data))
                inputs = files_of(work)
                rec = run(binaries, ["qgfc"] + rng.choice(WAYS) + [game], work)
                rec["sources"] = inputs
                recs["mutant/%s/%d" % (name, k)] = rec
            finally:
                shutil.rmtree(work, ignore_errors=True)
    return recs


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    t = sub.add_parser("take")
    t.add_argument("--bin", required=True)
    t.add_argument("--out", required=True)
    t.add_argument("--sizes", default="1,2,4")
    t.add_argument("--work", default="/tmp/qgf-snapshot")
    t.add_argument("--mutants", type=int, default=0)
    t.add_argument("--seed", default="1")
    d = sub.add_parser("diff")
    d.add_argument("old")
    d.add_argument("new")
    a = ap.parse_args()
    if a.cmd == "take":
        binaries = os.path.abspath(a.bin)
        os.makedirs(a.work, exist_ok=True)
        recs = e2e_records(binaries)
        recs.update(game_records(binaries, a.sizes.split(","), a.work))
        recs.update(mutant_records(binaries, a.mutants, a.seed))
        with open(a.out, "w") as f:
            json.dump(recs, f, indent=1, sort_keys=True)
        print("%d runs recorded in %s" % (len(recs), a.out))
        return 0
    with open(a.old) as f:
        old = json.load(f)
    with open(a.new) as f:
        new = json.load(f)
    bad = 0
    for key in sorted(set(old) | set(new)):
        if old.get(key) != new.get(key):
            bad += 1
            what = ("only in the new record" if key not in old else
                    "only in the old record" if key not in new else
                    "differs")
            print("%s: %s" % (what, key))
    print("%d runs compared, %d differ" % (len(set(old) | set(new)), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
