#!/usr/bin/env python3
"""Compile benchmark for qgfc.

Generates game sources of several sizes (gen_game.py), compiles each one a
few times and prints, per size: source size, game file size, wall time
(best and median), the best CPU time (user and system), throughput in MB/s
of source, peak memory of the compiler, its ratio to the game file size, and
the ratio of the compile time to the input floor (floor.cpp: reading every
source file twice in 2048-byte blocks and copying each byte into a line
buffer). With qgfdump built, each game file is verified by it too. Peak
memory is measured with /usr/bin/time where it exists.

  run_bench.py --bin BUILD_DIR [--sizes 1,4,16,max] [--reps 3]
               [--work DIR] [--qgfc-args ARGS]
Sizes are gen_game.py scales (1..16) or "max". Exit status 1 if a compile
failed or a game file did not verify.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(size, work):
    out = os.path.join(work, "size-" + size)
    args = [sys.executable, os.path.join(HERE, "gen_game.py"), "--out", out]
    args += ["--preset", "max"] if size == "max" else ["--scale", size]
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


def floor_time(exe, files, reps):
    best = None
    for _ in range(max(reps, 3)):
        out = subprocess.run([exe] + files, check=True, capture_output=True,
                             text=True).stdout.split()
        t = float(out[0])
        best = t if best is None else min(best, t)
    return best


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


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True, help="build directory with qgfc")
    ap.add_argument("--sizes", default="1,4,16,max")
    ap.add_argument("--reps", type=int, default=3)
    ap.add_argument("--work", default="/tmp/qgf-bench")
    ap.add_argument("--qgfc-args", default="", help="extra qgfc options")
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    qgfdump = os.path.abspath(os.path.join(a.bin, "qgfdump"))
    os.makedirs(a.work, exist_ok=True)
    floor_exe = build_floor(a.work)

    print("load average before: %s" % load())
    hdr = ("%-5s %7s %7s %7s %7s %6s %6s %8s %6s %7s %5s %s"
           % ("size", "src MB", "qgf MB", "best s", "median", "cpu s",
              "MB/s", "floor ms", "x flr", "peak MB", "x qgf", "verify"))
    print(hdr)
    failed = False
    results = {}
    for size in a.sizes.split(","):
        d, info = generate(size, a.work)
        files = sources(d)
        src_bytes = sum(os.path.getsize(f) for f in files)
        flr = floor_time(floor_exe, files, a.reps)
        cmd = [qgfc] + shlex.split(a.qgfc_args) + ["game.agt"]
        times, cpus, peak, ok = [], [], 0, True
        for _ in range(a.reps):
            wall, cpu, rss, rc, out = run_once(cmd, d)
            times.append(wall)
            cpus.append(cpu)
            peak = max(peak, rss)
            if rc != 0 or "Errors:    0" not in out:
                ok = False
                tail = "\n".join(out.splitlines()[-12:])
                print("size %s: qgfc exit %d\n%s" % (size, rc, tail))
                break
        qgf = os.path.join(d, "game.qgf")
        qgf_bytes = os.path.getsize(qgf) if ok and os.path.exists(qgf) else 0
        verify = "-"
        if ok and os.path.exists(qgfdump):
            p = subprocess.run([qgfdump, "game.qgf"], cwd=d,
                               capture_output=True)
            verify = "ok" if p.returncode == 0 else "FAIL(%d)" % p.returncode
            if p.returncode != 0:
                failed = True
                sys.stdout.write(p.stderr.decode("latin-1")[-2000:])
        if not ok:
            failed = True
            print("%-5s %8.2f  compile failed" % (size, src_bytes / 1e6))
            continue
        best = min(times)
        med = statistics.median(times)
        results[size] = (src_bytes, best, min(cpus))
        print("%-5s %7.2f %7.2f %7.3f %7.3f %6.2f %6.1f %8.1f %6.1f %7.1f "
              "%5.2f %s"
              % (size, src_bytes / 1e6, qgf_bytes / 1e6, best, med,
                 min(cpus), src_bytes / 1e6 / best, flr * 1e3, best / flr,
                 peak / 1024, peak * 1024 / qgf_bytes if qgf_bytes else 0,
                 verify))
        print("      " + info)
    sizes = [s for s in results if s != "max"]
    if len(sizes) >= 2:
        lo, hi = sizes[0], sizes[-1]
        (b0, t0, c0), (b1, t1, c1) = results[lo], results[hi]
        print("scaling %s -> %s: source x%.1f, wall time x%.1f, CPU time "
              "x%.1f" % (lo, hi, b1 / b0, t1 / t0, c1 / max(c0, 1e-3)))
    print("load average after: %s" % load())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
