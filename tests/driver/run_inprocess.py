#!/usr/bin/env python3
"""Many compiles in one process give what separate qgfc runs give.

Every end-to-end case that runs qgfc (its first step), both examples and the
generated games of the given sizes are compiled once by a separate qgfc run
each, and then by inprocess_runner in one process: in order, in reverse and
shuffled, first with the sources read from the disk, then with every source
served from memory buffers. Each in-process result must equal the separate
run's: exit status, standard output, standard error and every file left in
the working directory, byte for byte. Last, a check-only compile of each
case must write nothing and report what the full compile reports.
"""
import argparse, os, random, shlex, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from run_bench import generate  # noqa: E402

CASES = os.path.join(ROOT, "tests", "e2e", "cases")


def e2e_cases():
    out = []
    for root, dirs, files in os.walk(CASES):
        dirs.sort()
        if "args" not in files or os.path.basename(root).startswith("then"):
            continue
        with open(os.path.join(root, "args")) as f:
            args = shlex.split(f.read())
        if args[0] != "qgfc" or any("\t" in a or "\n" in a for a in args):
            continue
        src = os.path.join(root, "in")
        out.append(("e2e/" + os.path.relpath(root, CASES),
                    src if os.path.isdir(src) else None, {}, args[1:]))
    return out


def example_cases():
    ex = os.path.join(ROOT, "examples")
    return [("examples/adventure", None,
             {"adventure.agt": os.path.join(ex, "adventure.agt")}, ["adventure"]),
            ("examples/castle", os.path.join(ex, "castle"), {}, ["castle"])]


def game_cases(sizes, work):
    out = []
    for size in sizes:
        src, _ = generate(size, work)
        files = {fn: os.path.join(src, fn) for fn in os.listdir(src) if fn.endswith(".agt")}
        out.append(("game/" + size, None, files, ["game.agt"]))
    return out


def fill(case, work):
    _, tree, files, _ = case
    os.makedirs(work)
    if tree:
        shutil.copytree(tree, work, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("*.qgf", "*.sym")
                        if tree.startswith(os.path.join(ROOT, "examples")) else None)
    for name, path in files.items():
        shutil.copy(path, os.path.join(work, name))


def snapshot(work):
    got = {}
    for root, _, files in os.walk(work):
        for fn in files:
            p = os.path.join(root, fn)
            with open(p, "rb") as f:
                got[os.path.relpath(p, work)] = f.read()
    return got


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="directory with qgfc")
    ap.add_argument("--runner", required=True, help="the inprocess_runner program")
    ap.add_argument("--sizes", default="1,4,typical:8,max")
    ap.add_argument("--work", default=None)
    ap.add_argument("--keep", action="store_true", help="keep the working directories")
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    runner = os.path.abspath(a.runner)
    top = tempfile.mkdtemp(prefix="qgf_inproc_")
    gen_work = a.work or os.path.join(tempfile.gettempdir(), "qgf-inprocess-games")
    os.makedirs(gen_work, exist_ok=True)
    try:
        cases = e2e_cases() + example_cases() + game_cases(a.sizes.split(","), gen_work)
        want = []
        for i, case in enumerate(cases):
            work = os.path.join(top, "ref", str(i))
            fill(case, work)
            p = subprocess.run([qgfc] + case[3], cwd=work, capture_output=True, timeout=600)
            want.append((p.returncode, p.stdout, p.stderr, snapshot(work)))
        rng = random.Random(25)
        shuffled = list(range(len(cases)))
        rng.shuffle(shuffled)
        orders = [("in order", list(range(len(cases)))),
                  ("reversed", list(reversed(range(len(cases))))), ("shuffled", shuffled)]
        bad = 0
        runs = 0
        for provider in ("disk", "memory"):
            for oname, order in orders:
                tag = "%s-%s" % (provider, oname.replace(" ", "-"))
                base = os.path.join(top, tag)
                lines = []
                for i in order:
                    work = os.path.join(base, str(i))
                    fill(cases[i], work)
                    out = os.path.join(base, "%d.out" % i)
                    lines.append("\t".join([work, provider, out, out[:-4] + ".err"] + cases[i][3]))
                jobs = os.path.join(base, "jobs")
                with open(jobs, "w") as f:
                    f.write("\n".join(lines) + "\n")
                p = subprocess.run([runner, jobs], capture_output=True, timeout=1200)
                if p.returncode != 0:
                    print("runner failed (%s): %d\n%s" % (tag, p.returncode,
                                                          p.stderr.decode("latin-1")))
                    return 1
                for i in order:
                    runs += 1
                    out = os.path.join(base, "%d.out" % i)
                    with open(out + ".rc") as f:
                        rc, served = (int(x) for x in f.read().split())
                    # A game that compiles read its sources from the buffers.
                    if provider == "memory" and cases[i][0].startswith(("examples/", "game/")) \
                            and served == 0:
                        bad += 1
                        print("NOT FROM MEMORY %s (%s)" % (cases[i][0], tag))
                    with open(out, "rb") as f:
                        stdout = f.read()
                    with open(out[:-4] + ".err", "rb") as f:
                        stderr = f.read()
                    got = (rc, stdout, stderr, snapshot(os.path.join(base, str(i))))
                    if got != want[i]:
                        bad += 1
                        what = [n for n, x, y in zip(("status", "stdout", "stderr", "files"),
                                                     got, want[i]) if x != y]
                        print("DIFFERS %s (%s): %s" % (cases[i][0], tag, ", ".join(what)))
                        if "files" in what:
                            g, w = got[3], want[i][3]
                            print("   files differing: %s" % sorted(
                                k for k in set(g) | set(w) if g.get(k) != w.get(k)))
                        for n, x, y in zip(("stdout", "stderr"), got[1:3], want[i][1:3]):
                            if x != y:
                                print("   %s got %r\n   %s want %r" % (n, x[:300], n, y[:300]))
        # Check-only compiles report what full ones report, and write nothing.
        base = os.path.join(top, "check")
        lines = []
        for i in range(len(cases)):
            work = os.path.join(base, str(i))
            fill(cases[i], work)
            out = os.path.join(base, "%d.out" % i)
            lines.append("\t".join([work, "check", out, out[:-4] + ".err"] + cases[i][3]))
        jobs = os.path.join(base, "jobs")
        with open(jobs, "w") as f:
            f.write("\n".join(lines) + "\n")
        p = subprocess.run([runner, jobs], capture_output=True, timeout=1200)
        if p.returncode != 0:
            print("runner failed (check): %d" % p.returncode)
            return 1
        for i in range(len(cases)):
            check = os.path.join(base, "%d.out.check" % i)
            if not os.path.exists(check):
                continue  # the command line was all the run did
            with open(check, "rb") as f:
                said = f.read()
            if said:
                bad += 1
                print("CHECK-ONLY DIFFERS %s:\n%s" % (cases[i][0], said.decode("latin-1")[:2000]))
        print("%d cases, %d in-process compiles compared, %d differ; check-only compiles of "
              "every case compared with full ones" % (len(cases), runs, bad))
        return 1 if bad else 0
    finally:
        if a.keep:
            print("kept in", top)
        else:
            shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
