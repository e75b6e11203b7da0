#!/usr/bin/env python3
"""A compile that fails at any open of either pass unwinds cleanly.

For each game, the opens and the allocations of one compile are counted;
then, in one inprocess_runner process, the compile is failed at each of
those opens in each way the runner can inject (a file that cannot be read,
an internal error, the provider out of memory, a cancel) and at allocations
spread over the whole compile (every one of a small game), and each failed
compile is followed by a plain one of the same game. A failed compile must end with
status 1, say what failed (nothing for a cancel) and leave no game file, no
symbol file and no temporary file; the plain compile after it must give
what a separate qgfc run gives, byte for byte (status, standard output and
error, every file). With --valgrind the whole runner runs under valgrind,
which must find no memory lost.
"""
import argparse, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

INCLUDES = {
    "game.agt": "ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE rooms.agt\nSTARTING_ROOM [hall]\n"
                "MESSAGE 1\nHello.\nEND_MESSAGE\n",
    "rooms.agt": "ROOM [cellar]\nCellar\nEND_ROOM\n#INCLUDE sub/nouns.agt\n",
    "sub/nouns.agt": "NOUN [lamp]\nlamp\nbrass\nA brass lamp\nLOCATION [cellar]\nEND_NOUN\n",
}

# What the failed compile's output must hold, by kind of failure.
SAYS = {
    "fatal": b"Permission denied",
    "internal": b"INTERNAL ERROR: injected at an open.",
    "alloc": b"Memory allocation error: Out of memory.",
    "cancel": None,
    "oom": b"Out of memory.",
}
# Allocations failed per game at most (spread evenly over the compile).
MAX_OOM = 1500


def fill(game, work):
    src, files = game
    if src:
        shutil.copytree(src, work, ignore=shutil.ignore_patterns("*.qgf", "*.sym"))
    else:
        os.makedirs(work)
    for name, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(work, name)), exist_ok=True)
        with open(os.path.join(work, name), "w") as f:
            f.write(text)


def snapshot(work):
    got = {}
    for root, _, files in os.walk(work):
        for fn in files:
            p = os.path.join(root, fn)
            with open(p, "rb") as f:
                got[os.path.relpath(p, work)] = f.read()
    return got


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run_jobs(runner, jobs, valgrind):
    path = jobs[0][2] + ".jobs"
    with open(path, "w") as f:
        for work, provider, out, args in jobs:
            f.write("\t".join([work, provider, out, out + ".err"] + args) + "\n")
    cmd = [runner, path]
    if valgrind:
        cmd = ["valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
               "--error-exitcode=99"] + cmd
    p = subprocess.run(cmd, capture_output=True, timeout=1200)
    if p.returncode != 0:
        print("runner failed (status %d):\n%s" % (p.returncode,
                                                  p.stderr.decode("latin-1")[-6000:]))
        # The job that did not finish.
        for work, provider, out, args in jobs:
            if not os.path.exists(out + ".rc"):
                print("in the job %s %s:\n%s" % (provider, work, (read(out) + read(out + ".err"))
                                                  .decode("latin-1")[-3000:]))
                break
    return p.returncode == 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="directory with qgfc")
    ap.add_argument("--runner", required=True)
    ap.add_argument("--valgrind", action="store_true")
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    runner = os.path.abspath(a.runner)
    games = {"castle": ((os.path.join(ROOT, "examples", "castle"), {}), ["--symbols", "castle"]),
             "includes": ((None, INCLUDES), ["--symbols", "game"])}
    top = tempfile.mkdtemp(prefix="qgf_unwind_")
    bad = 0
    try:
        want, opens, allocs = {}, {}, {}
        for name, (game, args) in games.items():
            work = os.path.join(top, "ref", name)
            fill(game, work)
            p = subprocess.run([qgfc] + args, cwd=work, capture_output=True, timeout=300)
            want[name] = (p.returncode, p.stdout, p.stderr, snapshot(work))
            if p.returncode != 0:
                print("%s does not compile:\n%s" % (name, p.stdout.decode("latin-1")))
                return 1
            # An injection that never fires counts the opens.
            work = os.path.join(top, "count", name)
            fill(game, work)
            out = os.path.join(top, "count", name + ".out")
            if not run_jobs(runner, [(work, "inject:none:0", out, args)], False):
                return 1
            opens[name] = int(read(out + ".rc").split()[1])
            work = os.path.join(top, "count", name + "-allocs")
            fill(game, work)
            out = os.path.join(top, "count", name + "-allocs.out")
            if not run_jobs(runner, [(work, "inject:oom:0", out, args)], False):
                return 1
            allocs[name] = int(read(out + ".rc").split()[1])
        jobs, checks = [], []
        for name, (game, args) in games.items():
            for kind in SAYS:
                if kind == "oom":
                    step = max(1, allocs[name] // MAX_OOM)
                    points = range(1, allocs[name] + 1, step)
                else:
                    points = range(1, opens[name] + 1)
                for n in points:
                    tag = "%s-%s-%d" % (name, kind, n)
                    for step in ("failed", "after"):
                        work = os.path.join(top, tag, step)
                        fill(game, work)
                        out = os.path.join(top, tag, step + ".out")
                        jobs.append((work, "inject:%s:%d" % (kind, n) if step == "failed"
                                     else "disk", out, args))
                    checks.append((name, kind, n, os.path.join(top, tag)))
        if not run_jobs(runner, jobs, a.valgrind):
            return 1
        unfired = 0
        for name, kind, n, base in checks:
            what = "%s, %s at %s %d of %d" % (name, kind, "allocation" if kind == "oom" else "open",
                                               n, allocs[name] if kind == "oom" else opens[name])
            rc, asked = (int(x) for x in read(os.path.join(base, "failed.out.rc")).split())
            # After other compiles, one may ask for fewer allocations (a
            # table that is large enough already): then none failed.
            fired = not (kind == "oom" and asked < n)
            unfired += not fired
            said = read(os.path.join(base, "failed.out")) + read(os.path.join(base, "failed.out.err"))
            sources = snapshot(os.path.join(top, "count", name))
            sources = {k: v for k, v in sources.items() if not k.endswith((".qgf", ".sym"))}
            left = snapshot(os.path.join(base, "failed"))
            if fired and rc != 1:
                bad += 1
                print("%s: status %d" % (what, rc))
            if fired and left != sources:
                bad += 1
                print("%s: files left: %s" % (what, sorted(set(left) - set(sources))))
            if fired and SAYS[kind] is not None and SAYS[kind] not in said:
                bad += 1
                print("%s: no %r in %r" % (what, SAYS[kind], said[-500:]))
            if SAYS[kind] is None and b"Fatal" in said:
                bad += 1
                print("%s: a cancel reported %r" % (what, said[-500:]))
            got = (int(read(os.path.join(base, "after.out.rc")).split()[0]),
                   read(os.path.join(base, "after.out")), read(os.path.join(base, "after.out.err")),
                   snapshot(os.path.join(base, "after")))
            if got != want[name]:
                bad += 1
                diff = [k for k, x, y in zip(("status", "stdout", "stderr", "files"),
                                             got, want[name]) if x != y]
                print("%s: the next compile differs from a separate run: %s" % (what, diff))
        if unfired > len(checks) // 10:
            bad += 1
            print("%d of the allocations to fail were never asked for" % unfired)
        print("%d failed compiles (%s), each followed by a plain one; %d faults%s"
              % (len(checks) - unfired, ", ".join("%s %d opens, %d allocations" % (k, opens[k], allocs[k])
                                        for k in opens), bad,
                 " (valgrind: no memory lost)" if a.valgrind and bad == 0 else ""))
        return 1 if bad else 0
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
