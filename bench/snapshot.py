#!/usr/bin/env python3
"""Output snapshots, to prove that a change of the compiler changes no byte
of its output.

  snapshot.py take --bin BUILD_DIR --out FILE [--sizes 1,2,4] [--work DIR]
  snapshot.py diff OLD NEW

`take` runs every end-to-end case (tests/e2e/cases, with its then/ steps)
and compiles the generated games of the given sizes (gen_game.py scales or
"max"); for each run it records the exit status and SHA-256 digests of
stdout, stderr and every file left in the working directory, and writes
them as a JSON manifest. `diff` lists every run whose record differs and
exits 1 if there is one.
"""
import argparse
import hashlib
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


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    t = sub.add_parser("take")
    t.add_argument("--bin", required=True)
    t.add_argument("--out", required=True)
    t.add_argument("--sizes", default="1,2,4")
    t.add_argument("--work", default="/tmp/qgf-snapshot")
    d = sub.add_parser("diff")
    d.add_argument("old")
    d.add_argument("new")
    a = ap.parse_args()
    if a.cmd == "take":
        binaries = os.path.abspath(a.bin)
        os.makedirs(a.work, exist_ok=True)
        recs = e2e_records(binaries)
        recs.update(game_records(binaries, a.sizes.split(","), a.work))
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
