#!/usr/bin/env python3
"""Compiles the benchmark's unit game (bench/gen_game.py --scale 1, about
1.4 MB of source in seven files) and compares the result with the committed
record in unit_game.expected: the output after the banner, the record
count of every block of the game file, and the SHA-256 of the whole file.
With qgfdump built, the game file must also pass its verification.

  run_generated.py --bin BUILD_DIR [--update]
--update rewrites the record from the actual result (review the diff: a
change here is a change of the compiler's output).
"""
import argparse
import hashlib
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GEN = os.path.join(ROOT, "bench", "gen_game.py")
EXPECTED = os.path.join(HERE, "unit_game.expected")
BANNER_LINES = 4


def record(work, p):
    lines = ["exit status %d" % p.returncode]
    lines += ["|" + l for l in
              p.stdout.decode("latin-1").split("\n")[BANNER_LINES:]]
    qgf = os.path.join(work, "game.qgf")
    if os.path.exists(qgf):
        with open(qgf, "rb") as f:
            data = f.read()
        counts = [struct.unpack_from("<I", data, 16 + 16 * i + 8)[0]
                  for i in range(34)]
        lines.append("block records " + " ".join(map(str, counts)))
        lines.append("game file %d bytes, sha256 %s"
                     % (len(data), hashlib.sha256(data).hexdigest()))
    else:
        lines.append("no game file")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--update", action="store_true")
    a = ap.parse_args()
    binaries = os.path.abspath(a.bin)
    with tempfile.TemporaryDirectory(prefix="qgf-generated-") as work:
        subprocess.run([sys.executable, GEN, "--scale", "1", "--out", work],
                       check=True, capture_output=True)
        p = subprocess.run([os.path.join(binaries, "qgfc"), "game.agt"],
                           cwd=work, capture_output=True, timeout=300)
        got = record(work, p)
        failures = []
        if p.stderr:
            failures.append("stderr: %r" % p.stderr[:500])
        dump = os.path.join(binaries, "qgfdump")
        if os.path.exists(dump) and os.path.exists(
                os.path.join(work, "game.qgf")):
            d = subprocess.run([dump, "game.qgf"], cwd=work,
                               capture_output=True, timeout=300)
            if d.returncode != 0:
                failures.append("qgfdump exit %d: %s" % (
                    d.returncode, d.stdout.decode("latin-1")[-1000:] +
                    d.stderr.decode("latin-1")[-1000:]))
    if a.update:
        with open(EXPECTED, "w") as f:
            f.write(got)
        print("updated %s" % EXPECTED)
    else:
        with open(EXPECTED) as f:
            want = f.read()
        if got != want:
            failures.append("result differs from %s:\n--- expected\n%s"
                            "--- actual\n%s" % (EXPECTED, want, got))
    for msg in failures:
        print("FAIL " + msg)
    print("%d passed, %d failed" % (0 if failures else 1,
                                    1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
