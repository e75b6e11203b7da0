#!/usr/bin/env python3
"""tokcat --help explains every argument type that the listing shows.

  tokcat_help_test.py --bin DIR
"""
import argparse, os, re, subprocess, sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    tokcat = os.path.join(os.path.abspath(ap.parse_args().bin), "tokcat")
    listing = subprocess.run([tokcat], capture_output=True, check=True, timeout=60).stdout.decode()
    help_text = subprocess.run([tokcat, "--help"], capture_output=True, check=True,
                               timeout=60).stdout.decode()
    # The explained names: the first word of each indented line of the help.
    explained = set(re.findall(r"^  (\S+) {2,}", help_text, re.M))
    used = set()
    for args in re.findall(r"^ +\d+: \w+\((.*)\)$", listing, re.M):
        for arg in args.split(","):
            inner = re.fullmatch(r"Var\[(.*)\]", arg)
            if inner:
                used.add("Var[T]")
                arg = inner.group(1)
            # Object kinds are joined by "/"; the one scalar name that holds
            # a "/" is explained whole.
            used.update([arg] if arg in explained else arg.split("/"))
    missing = sorted(used - explained)
    print("%d argument types in the listing, %d explained" % (len(used), len(used & explained)))
    if missing or len(used) < 20:
        print("not explained by tokcat --help:", " ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
