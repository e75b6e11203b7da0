#!/usr/bin/env python3
"""End-to-end runner: runs the built programs on fixture directories.

A case is a directory holding:
  args     the command line: program name (qgfc, tokcat, qgfdump) and its
           arguments, split like a shell would
  in/      files copied into a fresh working directory before the run
  stdout   expected standard output, exactly (optional: not checked if absent)
  stderr   expected standard error, exactly (absent: must be empty)
  rc       expected exit status (absent: 0)
  out/     files that must exist after the run with exactly these bytes
  absent   names of files that must not exist after the run, one per line
  exists   names of files that must exist after the run (any content)
  then/    an optional second step with the same layout (args, stdout, ...),
           run in the same working directory, e.g. qgfdump on the result;
           then2/ .. then9/ further steps, run in order after it
Cases are found recursively: any directory with an args file is a case.
"""
import argparse, os, shlex, shutil, subprocess, sys, tempfile, difflib

def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()

def show_diff(what, want, got):
    w = want.decode("latin-1").splitlines(keepends=True)
    g = got.decode("latin-1").splitlines(keepends=True)
    d = "".join(difflib.unified_diff(w, g, "expected " + what, "actual " + what))
    return d[:6000]

def run_step(case, step, work, binaries, update):
    errors = []
    args = shlex.split(read(os.path.join(step, "args"), "r"))
    prog = args[0]
    exe = os.path.join(binaries, prog)
    try:
        p = subprocess.run([exe] + args[1:], cwd=work, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return ["timed out"]
    want_rc = 0
    if os.path.exists(os.path.join(step, "rc")):
        want_rc = int(read(os.path.join(step, "rc"), "r").strip())
    if p.returncode != want_rc:
        errors.append("exit status %d, expected %d" % (p.returncode, want_rc))
    for name, got in (("stdout", p.stdout), ("stderr", p.stderr)):
        path = os.path.join(step, name)
        if update and (got or os.path.exists(path)):
            with open(path, "wb") as f:
                f.write(got)
            continue
        if os.path.exists(path):
            want = read(path)
        elif name == "stderr":
            want = b""
        else:
            continue
        if want != got:
            errors.append(show_diff(name, want, got))
    outdir = os.path.join(step, "out")
    if os.path.isdir(outdir):
        for root, _, files in os.walk(outdir):
            for fn in files:
                rel = os.path.relpath(os.path.join(root, fn), outdir)
                got_path = os.path.join(work, rel)
                if not os.path.exists(got_path):
                    errors.append("missing output file " + rel)
                    continue
                got = read(got_path)
                if update:
                    with open(os.path.join(outdir, rel), "wb") as f:
                        f.write(got)
                elif got != read(os.path.join(outdir, rel)):
                    errors.append("output file %s differs" % rel)
    absent = os.path.join(step, "absent")
    if os.path.exists(absent):
        for fn in read(absent, "r").split():
            if os.path.exists(os.path.join(work, fn)):
                errors.append("file %s should not exist" % fn)
    exists = os.path.join(step, "exists")
    if os.path.exists(exists):
        for fn in read(exists, "r").split():
            if not os.path.exists(os.path.join(work, fn)):
                errors.append("file %s should exist" % fn)
    return errors

def run_case(case, binaries, update):
    work = tempfile.mkdtemp(prefix="qgf_e2e_")
    try:
        indir = os.path.join(case, "in")
        if os.path.isdir(indir):
            shutil.copytree(indir, work, dirs_exist_ok=True)
        errors = run_step(case, case, work, binaries, update)
        for step in ["then"] + ["then%d" % n for n in range(2, 10)]:
            then = os.path.join(case, step)
            if errors or not os.path.isdir(then):
                break
            errors = run_step(case, then, work, binaries, update)
        return errors
    finally:
        shutil.rmtree(work, ignore_errors=True)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="directory of the built programs")
    ap.add_argument("--update", action="store_true",
                    help="rewrite expected outputs from the actual ones (review the diff!)")
    ap.add_argument("--filter", default="", help="run only cases whose path contains this")
    ap.add_argument("cases")
    a = ap.parse_args()
    cases = []
    for root, dirs, files in os.walk(a.cases):
        dirs.sort()
        if "args" in files and not os.path.basename(root).startswith("then"):
            cases.append(root)
    cases = [c for c in sorted(cases) if a.filter in c]
    failed = 0
    for c in cases:
        errs = run_case(c, os.path.abspath(a.bin), a.update)
        name = os.path.relpath(c, a.cases)
        if errs:
            failed += 1
            print("FAIL", name)
            for e in errs:
                print("   ", e.replace("\n", "\n    "))
        else:
            print("ok  ", name)
    print("%d cases, %d failed" % (len(cases), failed))
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
