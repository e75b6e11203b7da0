#!/usr/bin/env python3
"""Times qgfc on hostile sources at two sizes, to show that the work grows
with the size of the input and no faster.

  hostile.py --bin DIR [--size N] [--reps R] [--work DIR]

Each shape is compiled at N and 2N (default N = 100000) and the best of R
runs is printed with the ratio of the two times: about 2 for linear work, 4
for quadratic. The shapes:
  open run      one line of N label starts without an end
  closed run    N label starts and one end
  run at define N label starts, then the label of a define and its end
  define levels #DEFINE levels that double an empty text, used at a level
                of log2(N) (the replacement limit ends the larger ones)
  include fan   files that include the next one sqrt(N)/10 times, four
                levels deep (the include limit ends the larger ones)
"""
import argparse, math, os, shutil, subprocess, time

SMALL = b"ROOM [hall]\nHall\nEND_ROOM\n"


def shapes(n):
    run = b"[" * n
    levels = int(math.log2(n))
    fan = max(2, int(math.sqrt(n) / 10))
    return {
        "open run": {"game.agt": SMALL + run + b"\n"},
        "closed run": {"game.agt": SMALL + run + b"]\n"},
        "run at define": {"game.agt": b"#DEFINE [d] x\n" + SMALL + run + b"d]\n"},
        "define levels": {"game.agt": b"#DEFINE [d0]\n" + b"".join(
            b"#DEFINE [d%d] [d%d][d%d]\n" % (k, k - 1, k - 1) for k in range(1, levels + 1))
            + b"ROOM [hall]\nHall[d%d]\nEND_ROOM\n" % levels},
        "include fan": dict([("game.agt", SMALL + b"#INCLUDE f1\n")] +
                            [("f%d" % k, b"#INCLUDE f%d\n" % (k + 1) * fan) for k in range(1, 5)] +
                            [("f5", b"! end\n")]),
    }


def best_time(qgfc, d, reps):
    best = None
    for _ in range(reps):
        t0 = time.monotonic()
        r = subprocess.run([qgfc, "game"], cwd=d, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600)
        t = time.monotonic() - t0
        best = t if best is None or t < best else best
    return best, r.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--size", type=int, default=100000)
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--work", default="/tmp/qgf-hostile")
    a = ap.parse_args()
    qgfc = os.path.join(os.path.abspath(a.bin), "qgfc")
    print("%-14s %10s %10s %8s %6s" % ("shape", "t(N) s", "t(2N) s", "ratio", "exit"))
    for name in shapes(a.size):
        times = []
        for n in (a.size, 2 * a.size):
            d = os.path.join(a.work, name.replace(" ", "_"), str(n))
            shutil.rmtree(d, ignore_errors=True)
            os.makedirs(d)
            for fn, data in shapes(n)[name].items():
                with open(os.path.join(d, fn), "wb") as f:
                    f.write(data)
            times.append(best_time(qgfc, d, a.reps))
        (t1, _), (t2, rc) = times
        print("%-14s %10.4f %10.4f %8.2f %6d" % (name, t1, t2, t2 / max(t1, 1e-4), rc))


if __name__ == "__main__":
    main()
