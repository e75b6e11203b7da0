#!/usr/bin/env python3
"""tokcat --help explains exactly the argument types that the listing shows,
and lists them as the token reference (tokcat --markdown) does: the same
names in the same order.

  tokcat_help_test.py --bin DIR
"""
import argparse, os, re, subprocess, sys


def run(tokcat, *args):
    return subprocess.run([tokcat, *args], capture_output=True, check=True,
                          timeout=60).stdout.decode()


def listed_types(listing, names):
    """Every type name the listing uses; a combined name that is itself a
    known name stays whole, any other is split at "/"."""
    used = set()
    for args in re.findall(r"^ +\d+: \w+\((.*)\)$", listing, re.M):
        for arg in args.split(","):
            inner = re.fullmatch(r"Var\[(.*)\]", arg)
            if inner:
                used.add("Var[T]")
                arg = inner.group(1)
            used.update([arg] if arg in names else arg.split("/"))
    return used


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    tokcat = os.path.join(os.path.abspath(ap.parse_args().bin), "tokcat")
    listing = run(tokcat)
    help_text = run(tokcat, "--help")
    markdown = run(tokcat, "--markdown")
    fail = []
    # The help's types: the first word of each indented line up to the
    # options; the reference's: the rows of its argument type table.
    types_part = help_text.split("\nOptions:\n")[0]
    in_help = re.findall(r"^  (\S+) {2,}", types_part, re.M)
    legend = markdown.split("## Argument types\n")[1].split("\n## ")[0]
    in_reference = re.findall(r"^\| `([^`]+)` \| ", legend, re.M)
    if in_help != in_reference:
        fail.append("tokcat --help lists %s\nthe token reference lists %s" % (in_help, in_reference))
    if len(set(in_help)) != len(in_help):
        fail.append("tokcat --help names a type twice: %s" % in_help)
    used = listed_types(listing, set(in_help))
    missing = sorted(used - set(in_help))
    unused = sorted(set(in_help) - used)
    if missing:
        fail.append("not explained by tokcat --help: " + " ".join(missing))
    if unused:
        fail.append("explained by tokcat --help but used by no token: " + " ".join(unused))
    if len(used) < 20:
        fail.append("only %d argument types found in the listing" % len(used))
    print("%d argument types in the listing, %d in the help, %d in the reference"
          % (len(used), len(in_help), len(in_reference)))
    for f in fail:
        print("FAIL " + f)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
