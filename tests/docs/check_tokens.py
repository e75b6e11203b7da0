#!/usr/bin/env python3
"""docs/tokens.md must be exactly what `tokcat --markdown` prints, and every
token of the plain listing must stand in it with the same code and types."""
import argparse, os, re, subprocess, sys, difflib

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    tokcat = os.path.abspath(os.path.join(a.bin, "tokcat"))
    gen = subprocess.run([tokcat, "--markdown"], capture_output=True, timeout=60)
    committed = open(os.path.join(a.root, "docs", "tokens.md"), "rb").read()
    fail = []
    if gen.returncode != 0 or gen.stderr:
        fail.append("tokcat --markdown: status %d, stderr %r" % (gen.returncode, gen.stderr))
    if gen.stdout != committed:
        diff = difflib.unified_diff(committed.decode().splitlines(), gen.stdout.decode().splitlines(),
                                    "docs/tokens.md", "tokcat --markdown", lineterm="")
        fail.append("docs/tokens.md is not what the generator prints "
                    "(regenerate it with: tokcat --markdown > docs/tokens.md)\n" +
                    "\n".join(list(diff)[:40]))
    # The plain listing and the reference name the same tokens and types.
    plain = subprocess.run([tokcat], capture_output=True, timeout=60).stdout.decode()
    rows = {}
    for m in re.finditer(r"^\| (\d+) \| `(\w+)` \| ([^|]*) \| ([^|]*) \|$", gen.stdout.decode(), re.M):
        args = [x.strip() for x in (m.group(3), m.group(4)) if x.strip()]
        rows[int(m.group(1))] = m.group(2) + ("(%s)" % ",".join(args) if args else "")
    listed = 0
    for m in re.finditer(r"^ +(\d+): (\S+)$", plain, re.M):
        listed += 1
        code, sig = int(m.group(1)), m.group(2)
        if rows.get(code) != sig:
            fail.append("token %d: listing says %s, reference says %s" % (code, sig, rows.get(code)))
    if listed != len(rows) or listed != 143 + 161 + 5:
        fail.append("listing has %d tokens, reference %d" % (listed, len(rows)))
    for f in fail:
        print("FAIL " + f)
    print("%d tokens compared" % listed)
    return 1 if fail else 0

if __name__ == "__main__":
    sys.exit(main())
