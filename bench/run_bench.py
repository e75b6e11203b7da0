#!/usr/bin/env python3
"""Compile benchmark for qgfc.

Generates game sources of several sizes (gen_game.py), compiles each one a
few times, each run paired with a run of the I/O floor (floor.cpp: reading
every source file twice and writing a file of the game file's size, then
fsync and rename, timed apart), and prints, per size: source size, game
file size, median wall time, the best CPU time (user and system), median
milliseconds per MB of source, the median floor and its durable part, the
ratio of the compile time to the floor and to the floor with its fsync and
rename, peak memory of the compiler and its ratio to the game file size.
With qgfdump built, each game file is verified by it too. Peak memory is
measured with /usr/bin/time where it exists. At the end: the ratio of the
time per byte of the last size to the first of each series.

  run_bench.py --bin DIR [--sizes 1,4,16,max] [--reps 5]
               [--work DIR] [--qgfc-args ARGS]
Sizes are gen_game.py scales of the standard mix (1..16), "max",
"typical:S" (the typical mix at scale S, 1..64) and "SHAPE:N" (a shape of
N MB: labels, words, verbs, brackets). Exit status 1 if a compile failed
or a game file did not verify.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def gen_args(size):
    """gen_game.py options of a size: a scale of the standard mix ("16"),
    "max", a scale of the typical mix ("typical:64") or a shape and its
    size in MB ("labels:8")."""
    if size == "max":
        return ["--preset", "max"]
    if ":" in size:
        kind, n = size.split(":", 1)
        if kind == "typical":
            return ["--mix", "typical", "--scale", n]
        return ["--shape", kind, "--mb", n]
    return ["--scale", size]


def generate(size, work):
    out = os.path.join(work, "size-" + size.replace(":", "-"))
    args = [sys.executable, os.path.join(HERE, "gen_game.py"), "--out", out]
    args += gen_args(size)
    stamp = os.path.join(out, "gen.txt")
    want = " ".join(args[2:])
    # Regenerate only when the generator or its options changed.
    gen_mtime = os.path.getmtime(os.path.join(HERE, "gen_game.py"))
    if os.path.exists(stamp) and os.path.getmtime(stamp) > gen_mtime:
        with open(stamp) as f:
            lines = f.read().split("\n", 1)
        if lines[0] == want:
            return out, lines[1].strip()
    info = subprocess.run(args, check=True, capture_output=True,
                          text=True).stdout.strip()
    with open(stamp, "w") as f:
        f.write(want + "\n" + info + "\n")
    return out, info


def sources(d):
    return sorted(os.path.join(d, f) for f in os.listdir(d)
                  if f.endswith(".agt"))


def build_floor(work):
    exe = os.path.join(work, "floor")
    src = os.path.join(HERE, "floor.cpp")
    if not os.path.exists(exe) or os.path.getmtime(exe) < os.path.getmtime(src):
        subprocess.run(["c++", "-O2", "-o", exe, src], check=True)
    return exe


def floor_once(exe, files, out_bytes, d):
    """The I/O floor (floor.cpp): seconds to read the sources twice and
    write a file of the game file's size, and seconds to make it durable."""
    out = subprocess.run([exe, str(out_bytes), os.path.join(d, "floor.qgf")]
                         + files, check=True, capture_output=True,
                         text=True).stdout.split()
    return float(out[0]), float(out[1])


TIME = "/usr/bin/time"


def run_once(cmd, cwd):
    """Runs cmd; returns (wall seconds, CPU seconds, peak RSS in KiB, rc,
    stdout).

    The peak comes from /usr/bin/time when it exists: the rusage of a child
    forked from this interpreter would count the interpreter's own pages
    from before the exec. Without it, that upper bound is reported."""
    rss_file = os.path.join(cwd, "rss.txt")
    timed = os.path.exists(TIME)
    if timed:
        cmd = [TIME, "-f", "%M", "-o", rss_file] + cmd
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    rss = ru.ru_maxrss
    # The child's rusage includes its reaped children: the compiler under
    # /usr/bin/time, to the microsecond.
    cpu = ru.ru_utime + ru.ru_stime
    if timed:
        with open(rss_file) as f:
            rss = int(f.read().split()[-1])
    return wall, cpu, rss, p.returncode, out.decode("latin-1")


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def series(size):
    if size == "max":
        return "max"
    return size.split(":")[0] if ":" in size else "standard"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True, help="directory with qgfc")
    ap.add_argument("--sizes", default="1,4,16,max")
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--work", default="/tmp/qgf-bench")
    ap.add_argument("--qgfc-args", default="", help="extra qgfc options")
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    qgfdump = os.path.abspath(os.path.join(a.bin, "qgfdump"))
    os.makedirs(a.work, exist_ok=True)
    floor_exe = build_floor(a.work)

    print("load average before: %s" % load())
    print("%-11s %6s %6s %7s %6s %7s %7s %6s %6s %6s %7s %5s %s"
          % ("size", "src MB", "qgf MB", "median", "cpu s", "ms/MB",
             "flr ms", "+sync", "x flr", "x dur", "peak MB", "x qgf",
             "verify"))
    failed = False
    results = {}
    for size in a.sizes.split(","):
        d, info = generate(size, a.work)
        files = sources(d)
        src_bytes = sum(os.path.getsize(f) for f in files)
        cmd = [qgfc] + shlex.split(a.qgfc_args) + ["game.agt"]
        times, cpus, floors, syncs, peak, ok = [], [], [], [], 0, True
        # One run first: it makes the game file whose size the floor
        # writes, and warms the page cache for both.
        for rep in range(a.reps + 1):
            wall, cpu, rss, rc, out = run_once(cmd, d)
            if rc != 0 or "Errors:    0" not in out:
                ok = False
                tail = "\n".join(out.splitlines()[-12:])
                print("size %s: qgfc exit %d\n%s" % (size, rc, tail))
                break
            qgf_bytes = os.path.getsize(os.path.join(d, "game.qgf"))
            flr, sync = floor_once(floor_exe, files, qgf_bytes, d)
            if rep == 0:
                continue
            times.append(wall)
            cpus.append(cpu)
            floors.append(flr)
            syncs.append(sync)
            peak = max(peak, rss)
        floor_out = os.path.join(d, "floor.qgf")
        if os.path.exists(floor_out):
            os.unlink(floor_out)
        if not ok:
            failed = True
            print("%-11s %6.2f  compile failed" % (size, src_bytes / 1e6))
            continue
        verify = "-"
        if os.path.exists(qgfdump):
            p = subprocess.run([qgfdump, "game.qgf"], cwd=d,
                               capture_output=True)
            verify = "ok" if p.returncode == 0 else "FAIL(%d)" % p.returncode
            if p.returncode != 0:
                failed = True
                sys.stdout.write(p.stderr.decode("latin-1")[-2000:])
        med = statistics.median(times)
        flr = statistics.median(floors)
        sync = statistics.median(syncs)
        per_mb = med / (src_bytes / 1e6)
        results[size] = (src_bytes, med, per_mb)
        print("%-11s %6.2f %6.2f %7.3f %6.3f %7.1f %7.1f %6.1f %6.1f %6.1f "
              "%7.1f %5.2f %s"
              % (size, src_bytes / 1e6, qgf_bytes / 1e6, med, min(cpus),
                 per_mb * 1e3, flr * 1e3, sync * 1e3, med / flr,
                 med / (flr + sync), peak / 1024,
                 peak * 1024 / qgf_bytes if qgf_bytes else 0, verify))
        print("            " + info)
    # Time per byte from the first to the last size of each series.
    done = set()
    for size in results:
        key = series(size)
        if key in done or key == "max":
            continue
        done.add(key)
        group = [x for x in results if series(x) == key]
        if len(group) >= 2:
            lo, hi = group[0], group[-1]
            print("per byte %s -> %s: x%.2f (source x%.1f)"
                  % (lo, hi, results[hi][2] / results[lo][2],
                     results[hi][0] / results[lo][0]))
    print("load average after: %s" % load())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
