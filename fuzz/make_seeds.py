#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the repository.

  make_seeds.py source DIR   one seed per source file of the end-to-end cases
                             (tests/e2e/cases/**/in), the examples and
                             fuzz/seeds/source
  make_seeds.py multi DIR    the same sources, plus each case directory as one
                             input in the part format of fuzz/multi_main.cpp
  make_seeds.py gamefile DIR the expected game files of the cases
                             (tests/e2e/cases/**/out/*.qgf), fuzz/seeds/gamefile
                             and any *.qgf files given after DIR
Seeds are named by content hash, so identical files appear once.
"""
import hashlib, os, sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CASES = os.path.join(ROOT, "tests", "e2e", "cases")
MAX_SEED = 256 * 1024

# Part order of the multi-file harness; the main source may also be a case's
# only .agt/.dat file under another name.
PARTS = ["game.agt", "a", "b", "sub/c", "game.std", "game.ttl", "game.ins", "game.voc"]
SEP = b"\n%%\n"

def read(path):
    with open(path, "rb") as f:
        return f.read()

def files_under(top, want):
    out = []
    for root, dirs, files in os.walk(top):
        dirs.sort()
        for fn in sorted(files):
            p = os.path.join(root, fn)
            if want(p):
                out.append(p)
    return out

def in_file(p):
    return os.sep + "in" + os.sep in p

def source_files():
    srcs = files_under(CASES, in_file)
    srcs += files_under(os.path.join(ROOT, "examples"), lambda p: p.endswith(".agt"))
    srcs += files_under(os.path.join(ROOT, "fuzz", "seeds", "source"), lambda p: True)
    return srcs

def case_as_parts(indir):
    """One multi-harness input from a case's in/ directory."""
    files = {os.path.relpath(p, indir): read(p) for p in files_under(indir, lambda p: True)}
    main = files.pop("game.agt", None)
    if main is None:
        for name in sorted(files):
            if name.endswith((".agt", ".dat")):
                main = files.pop(name)
                break
    if main is None:
        return None
    parts = [main]
    for name in PARTS[1:]:
        parts.append(files.pop(name, files.pop(os.path.basename(name), b"")))
    while parts and parts[-1] == b"":
        parts.pop()
    return SEP.join(parts)

def put(outdir, data):
    if len(data) > MAX_SEED:
        return
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(outdir, name), "wb") as f:
        f.write(data)

def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("source", "multi", "gamefile"):
        sys.exit(__doc__)
    kind, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    if kind in ("source", "multi"):
        # Also all sources in one, so that sections of every kind meet.
        together = b""
        for p in source_files():
            data = read(p)
            put(outdir, data)
            if len(together) + len(data) < 64 * 1024:
                together += data + b"\n"
        put(outdir, together)
    if kind == "multi":
        indirs = sorted({p.split(os.sep + "in" + os.sep)[0] + os.sep + "in"
                         for p in files_under(CASES, in_file)})
        for d in indirs:
            data = case_as_parts(d)
            if data is not None:
                put(outdir, data)
        for p in files_under(os.path.join(ROOT, "fuzz", "seeds", "multi"), lambda p: True):
            put(outdir, read(p))
    if kind == "gamefile":
        games = files_under(CASES, lambda p: p.endswith(".qgf"))
        games += files_under(os.path.join(ROOT, "fuzz", "seeds", "gamefile"), lambda p: True)
        games += sys.argv[3:]
        for p in games:
            put(outdir, read(p))
    if not os.listdir(outdir):
        sys.exit("make_seeds: no seeds for " + kind)

if __name__ == "__main__":
    main()
