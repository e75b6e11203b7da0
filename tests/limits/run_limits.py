#!/usr/bin/env python3
"""The format's limits, reached exactly: each case writes a small source at
test time, compiles it and checks the exact output after the banner, the
exit status, whether the game file exists and counts read from its index.

  run_limits.py --bin BUILD_DIR
One case per limit and side: the largest game that fits compiles, one item
more ends the run with the limit's message and leaves no game file.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile

BUILTIN_WORDS = 216       # built-in verbs and parser words
BANNER_LINES = 4          # title, version, port line, empty line


def global_nouns(k):
    """A GLOBAL_NOUNS section adding k new dictionary words."""
    return ["GLOBAL_NOUNS"] + ["gn%d" % i for i in range(k)] + \
        ["END_GLOBAL_NOUNS"]


def synonym_nouns(last):
    """33 nouns: 32 with 1000 synonyms and one with `last`. With entry 0,
    each noun's list and its terminator the table holds 32034 + last."""
    src = []
    for i in range(33):
        k = 1000 if i < 32 else last
        src += ["NOUN [n%d]" % i, "thing", "plain", "a plain thing",
                "noun_synonyms " + " ".join(["aa"] * k), "END_NOUN"]
    return src


def message(n, lines=("hello",)):
    return ["MESSAGE %d" % n] + list(lines) + ["END_MESSAGE"]


def rooms(n, first_line):
    src = ["STARTING_ROOM [r0]"]
    for i in range(n):
        src += ["ROOM [r%d]" % i, "A room"]
        if i == 0:
            src.append(first_line)
        src.append("END_ROOM")
    return src


def text_of(size):
    """Lines of 63 characters (64 bytes with the NUL) and a last line that
    makes the description exactly `size` bytes."""
    full, rest = divmod(size, 64)
    lines = ["x" * 63] * full
    if rest:
        lines.append("y" * (rest - 1))
    return lines


RANGES_EMPTY = [
    "",
    "",
    "First Pass completed; ranges assigned:",
    "  Rooms:      2..  1 (  0)",
    "  Nouns:      3..  2 (  0)",
    "  Creatures:  3..  2 (  0)",
    "",
]
PASS1 = ["First pass: Building symbol table and dictionary..."]
CLEAN_END = [
    "Second pass: Compiling game...",
    "Finishing up...",
    "",
    "Compilation Complete.",
    "\tNotes:     %d",
    "\tWarnings:  %d",
    "\tErrors:    0",
    "",
    "Writing game data file...done.",
    "",
]


def clean(notes=0, warnings=0, ranges=RANGES_EMPTY):
    end = [l % notes if "Notes" in l else
           l % warnings if "Warnings" in l else l for l in CLEAN_END]
    return PASS1 + ranges + end


ROOMS_1200 = [
    "Note: More than 998 rooms; base for illegal direction messages "
    "shifted.",
    "",
    "",
    "First Pass completed; ranges assigned:",
    "  Rooms:    1001..2200 (1200)",
    "  Nouns:    2201..2200 (  0)",
    "  Creatures:2201..2200 (  0)",
    "",
]
FATAL_MSGS = ["Fatal Error: Too many rooms and messages."]
ROOM_RANGES = ["", "", "First Pass completed; ranges assigned:",
               "  Rooms:      2..  2 (  1)",
               "  Nouns:    300..299 (  0)",
               "  Creatures:500..499 (  0)", ""]

# name, source, exit status, output after the banner, game file written,
# {block: numrec} read from the index, extra check on the file
CASES = [
    ("dictionary full", global_nouns(8191 - BUILTIN_WORDS), 0, clean(),
     True, {21: 8191}, None),
    ("dictionary overflow", global_nouns(8192 - BUILTIN_WORDS), 1,
     PASS1 + ["Fatal error: Hash table overflow"], False, {}, None),
    ("synonyms full", synonym_nouns(702), 0,
     clean(ranges=["", "", "First Pass completed; ranges assigned:",
                   "  Rooms:      2..  1 (  0)",
                   "  Nouns:    300..332 ( 33)",
                   "  Creatures:500..499 (  0)", ""]),
     True, {19: 32736}, None),
    ("synonyms overflow", synonym_nouns(703), 1,
     PASS1 + ["Fatal error: Too many synonyms."], False, {}, None),
    ("messages full", message(31767), 0, clean(), True, {7: 31767}, None),
    ("messages overflow", message(31768), 1, PASS1 + FATAL_MSGS, False, {},
     None),
    # 1200 labelled rooms move the exit-message base to 2201; the last
    # message is then the exit value 32767.
    ("rooms and messages full", rooms(1200, "north 32767") + message(30566),
     0, clean(1, 0, ROOMS_1200), True, {2: 1200, 7: 30566},
     ("room0 north", 32767)),
    ("rooms and messages overflow", rooms(1200, "north [r1]") +
     message(30567), 1, PASS1 + ROOMS_1200[:1] + FATAL_MSGS, False, {}, None),
    # A message written in place is numbered in pass 2, after the check of
    # pass 1; it must not wrap its 16-bit exit value either.
    ("message in place overflow",
     message(31767) + ["ROOM [r1]", "A room", 'north "You cannot."',
                       "END_ROOM"], 1,
     PASS1 + ["", "", "First Pass completed; ranges assigned:",
              "  Rooms:      2..  2 (  1)",
              "  Nouns:    300..299 (  0)",
              "  Creatures:500..499 (  0)", "",
              "Second pass: Compiling game...",
              "Fatal Error in game.agt line 6: Too many rooms and messages.",
              ' >> north "You cannot."'], False, {}, None),
    ("message in place at the limit",
     message(31766) + ["ROOM [r1]", "A room", 'north "You cannot."',
                       "END_ROOM"], 0,
     clean(ranges=["", "", "First Pass completed; ranges assigned:",
                   "  Rooms:      2..  2 (  1)",
                   "  Nouns:    300..299 (  0)",
                   "  Creatures:500..499 (  0)", ""]),
     True, {7: 31767}, ("room0 north", 32767)),
    # A label of 65534 characters is kept, one more is an error at its line.
    ("label of 65534 characters",
     ["ROOM [%s]" % ("a" * 65534), "A room", "END_ROOM"], 0,
     clean(ranges=ROOM_RANGES), True, {2: 1}, None),
    ("label of 65535 characters",
     ["ROOM [%s]" % ("a" * 65535), "A room", "END_ROOM"], 1,
     PASS1 + ["Error in game.agt line 1: Label too long (more than 65534 characters).",
              " >> ROOM [" + "a" * 194 + " [cut: 65342 more characters]"] + ROOM_RANGES +
     ["Second pass: Compiling game...", "Finishing up...", "", "Compilation Complete.",
      "\tNotes:     0", "\tWarnings:  0", "\tErrors:    1", "",
      "Errors found; no game file created.", ""], False, {}, None),
    # A description is one single request: 65535 bytes are stored, one
    # byte more ends the run with the allocator's over-size message.
    ("description of 65535 bytes", message(1, text_of(65535)), 0, clean(),
     True, {7: 1, 11: 65535}, ("message 1 size", 65535)),
    ("description of 65536 bytes", message(1, text_of(65536)), 1,
     PASS1 + RANGES_EMPTY + ["Second pass: Compiling game...",
              "Memory allocation error: Over-sized structure requested."],
     False, {}, None),
]


def index_entry(data, block):
    return struct.unpack_from("<IIII", data, 16 + 16 * block)


def extra_value(data, what):
    if what == "room0 north":           # path[0] of the first room record
        off = index_entry(data, 2)[0]
        return struct.unpack_from("<h", data, off + 42)[0]
    if what == "message 1 size":        # size of msg_ptr[0]
        off = index_entry(data, 7)[0]
        return struct.unpack_from("<i", data, off + 4)[0]
    raise ValueError(what)


def run_case(qgfc, case, work):
    name, src, want_rc, want_out, want_file, counts, extra = case
    with open(os.path.join(work, "game.agt"), "w") as f:
        f.write("\n".join(src) + "\n")
    p = subprocess.run([qgfc, "game.agt"], cwd=work, capture_output=True,
                       timeout=120)
    errors = []
    if p.returncode != want_rc:
        errors.append("exit status %d, expected %d" % (p.returncode, want_rc))
    got = p.stdout.decode("latin-1").split("\n")[BANNER_LINES:]
    want = want_out + [""]
    if got != want:
        errors.append("output after the banner:\n  got  %r\n  want %r"
                      % (got, want))
    if p.stderr:
        errors.append("stderr: %r" % p.stderr[:500])
    qgf = os.path.join(work, "game.qgf")
    exists = os.path.exists(qgf)
    if exists != want_file:
        errors.append("game file %s" % ("left behind" if exists else
                                        "missing"))
    if exists and want_file:
        with open(qgf, "rb") as f:
            data = f.read()
        for block, n in counts.items():
            got_n = index_entry(data, block)[2]
            if got_n != n:
                errors.append("block %d holds %d records, expected %d"
                              % (block, got_n, n))
        if extra:
            v = extra_value(data, extra[0])
            if v != extra[1]:
                errors.append("%s is %d, expected %d" % (extra[0], v,
                                                         extra[1]))
    if exists:
        os.remove(qgf)
    return errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--filter", default="")
    a = ap.parse_args()
    qgfc = os.path.abspath(os.path.join(a.bin, "qgfc"))
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="qgf-limits-") as work:
        for case in CASES:
            if a.filter not in case[0]:
                continue
            errors = run_case(qgfc, case, work)
            if errors:
                failed += 1
                print("FAIL %s" % case[0])
                for e in errors:
                    print("  " + e)
            else:
                passed += 1
                print("ok   %s" % case[0])
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
