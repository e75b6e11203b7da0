#!/usr/bin/env python3
"""Time of `qgfdump --map=svg` (the Graphviz layout) on grids of rooms, on
generated games and on the maximal game; a measurement, not a test: not run
by ctest or CI.

  map_bench.py --bin DIR [--grids 30,60,120] [--gen 1,2,4] [--max]
               [--reps 3] [--timeout 300]

A grid of N rooms has rows of ten rooms joined east-west and columns joined
north-south, every way with its way back, plus a few one-way diagonals. A
generated game is gen_game.py at that scale (75 rooms a unit, exits in all
directions to rooms anywhere in the game). Prints for each game the rooms,
the median wall time, whether the drawing says that its layout was bounded,
and the SVG's size.
"""
import argparse, json, os, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))


def grid_source(n):
    cols = 10
    lines = ["VERSION QGFC", ""]
    for i in range(n):
        r, c = divmod(i, cols)
        lines += ["ROOM [r%d]" % i, "Room %d (row %d, column %d)" % (i, r, c)]
        if r > 0:
            lines.append("NORTH [r%d]" % (i - cols))
        if i + cols < n:
            lines.append("SOUTH [r%d]" % (i + cols))
        if c > 0:
            lines.append("WEST [r%d]" % (i - 1))
        if c + 1 < cols and i + 1 < n:
            lines.append("EAST [r%d]" % (i + 1))
        if i % 7 == 3 and i + cols + 1 < n:
            lines.append("SOUTHEAST [r%d]" % (i + cols + 1))
        lines += ["END_ROOM", ""]
    return "\n".join(lines) + "\n"


def compile_game(qgfc, work, name, src=None):
    if src is not None:
        with open(os.path.join(work, name + ".agt"), "w") as f:
            f.write(src)
    p = subprocess.run([qgfc, name], cwd=work, capture_output=True)
    if p.returncode != 0 or not os.path.exists(os.path.join(work, name + ".qgf")):
        sys.exit("qgfc failed on %s: %s" % (name, p.stdout.decode("latin-1")[-2000:]))


def generated(qgfc, qgfdump, tmp, label, args):
    work = os.path.join(tmp, label.replace(" ", "_"))
    subprocess.run([sys.executable, os.path.join(HERE, "gen_game.py"), *args, "--out", work],
                   check=True, capture_output=True)
    compile_game(qgfc, work, "game")
    out = subprocess.run([qgfdump, "--summary", "-j", "game"], cwd=work, capture_output=True)
    return (label, json.loads(out.stdout)["counts"]["rooms"], work, "game")


def time_map(qgfdump, work, name, reps, timeout):
    times, bounded, size = [], False, 0
    for _ in range(reps):
        t = time.monotonic()
        try:
            p = subprocess.run([qgfdump, "--map=svg", name], cwd=work, capture_output=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, False, 0
        times.append(time.monotonic() - t)
        if p.returncode != 0:
            sys.exit("qgfdump --map=svg %s: rc %d: %r" % (name, p.returncode, p.stderr[-500:]))
        bounded = b"layout bounded" in p.stdout
        size = len(p.stdout)
    return statistics.median(times), bounded, size


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--grids", default="30,60,120")
    ap.add_argument("--gen", default="", help="gen_game.py scales, e.g. 1,2,4")
    ap.add_argument("--max", action="store_true", help="also the maximal game (gen_game.py --preset max)")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--timeout", type=float, default=300)
    a = ap.parse_args()
    qgfc = os.path.join(os.path.abspath(a.bin), "qgfc")
    qgfdump = os.path.join(os.path.abspath(a.bin), "qgfdump")
    games = []
    with tempfile.TemporaryDirectory(prefix="qgf_mapbench_") as tmp:
        for n in [int(x) for x in a.grids.split(",") if x]:
            work = os.path.join(tmp, "grid%d" % n)
            os.mkdir(work)
            compile_game(qgfc, work, "grid", grid_source(n))
            games.append(("grid %d" % n, n, work, "grid"))
        for s in [x for x in a.gen.split(",") if x]:
            games.append(generated(qgfc, qgfdump, tmp, "gen scale %s" % s, ["--scale", s]))
        if a.max:
            games.append(generated(qgfc, qgfdump, tmp, "max preset", ["--preset", "max"]))
        print("%-13s %6s %10s %8s %10s" % ("game", "rooms", "median s", "bounded", "SVG bytes"))
        for label, n, work, name in games:
            t, bounded, size = time_map(qgfdump, work, name, a.reps, a.timeout)
            shown = "> %.0f" % a.timeout if t is None else "%.2f" % t
            print("%-13s %6d %10s %8s %10d" % (label, n, shown, "yes" if bounded else "no", size))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
