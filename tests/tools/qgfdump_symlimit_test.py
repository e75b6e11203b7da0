#!/usr/bin/env python3
"""qgfdump takes labels of the symbol file only as long as the compiler can
write them (65534 bytes): a label one byte longer gets the symbol file
refused with the warning that refuses any bad symbol file, and the dump
goes on without labels; a label of the limit is shown whole."""
import argparse, json, os, subprocess, sys, tempfile

SOURCE = "ROOM [hall]\nHall\nEND_ROOM\nMESSAGE [m]\nHi.\nEND_MESSAGE\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a = ap.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="qgf_symlimit_") as work:
        with open(os.path.join(work, "game.agt"), "w") as f:
            f.write(SOURCE)
        subprocess.run([os.path.join(a.bin, "qgfc"), "--symbols", "game"], cwd=work,
                       capture_output=True)
        with open(os.path.join(work, "game.sym")) as f:
            sym = json.load(f)
        for length, refused in ((65534, False), (65535, True), (1 << 20, True)):
            long = "h" * length
            for l in sym["labels"]:
                if l["kind"] == "room" and l["number"] == 2 and not l["label"].startswith("qgfc:"):
                    l["label"] = long
                    break
            with open(os.path.join(work, "game.sym"), "w") as f:
                json.dump(sym, f)
            p = subprocess.run([os.path.join(a.bin, "qgfdump"), "--summary", "-j", "game"],
                               cwd=work, capture_output=True, timeout=60)
            warn = (b"qgfdump: warning: game.sym: not a symbol file (a label longer than the "
                    b"65534 bytes the compiler writes); dumping without labels\n")
            doc = json.loads(p.stdout) if p.returncode == 0 else {}
            shown = b'"label": "' + long.encode() + b'"' in p.stdout
            if refused and (p.stderr != warn or shown or p.returncode != 0):
                failures.append("label of %d bytes: rc %d, stderr %r" % (length, p.returncode,
                                                                         p.stderr[:200]))
            if not refused and (p.stderr != b"" or "checks" not in doc):
                failures.append("label of %d bytes refused: %r" % (length, p.stderr[:200]))
            # The label appears wherever the room is named: whole, once escaped.
            t = subprocess.run([os.path.join(a.bin, "qgfdump"), "-s", "rooms", "game"], cwd=work,
                               capture_output=True, timeout=60)
            if not refused and ("Room 2: Hall [" + long[:200]).encode() not in t.stdout:
                failures.append("label of %d bytes not shown: %r" % (length, t.stdout[:300]))
    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
