#!/usr/bin/env python3
"""What the author documentation says the compiler does, where an example
block cannot show it: which lines keep their comments, what LOCATION, LIGHT
and TIME_THRESH store, which numbers draw no labels warning, which messages
name no file. Each case compiles a small source and compares the compiler's
messages, and the fields that qgfdump shows, with the documents' words.

  check_claims.py --bin DIR
"""
import argparse, os, re, subprocess, sys, tempfile

OBJECTS = """
ROOM [quay]
Stone Quay ! the quay
END_ROOM
"""

# (what the docs say, source, diagnostics exactly (None: not compared),
#  [(dump field, value as the dump shows it), ...] in dump order)
CASES = [
    ("guide 2: a room's name line and a short description keep their comments;"
     " name and adjective lines and attribute lines lose theirs",
     "VERSION QGFC\n" + OBJECTS + """
NOUN [rope]
! a comment line before the name is skipped
rope ! the name
coiled ; the adjective
a coiled rope ! kept
LOCATION [quay] ! where
WEIGHT 2 (* kilograms *)
END_NOUN

ROOM_DESCR [quay]
! the first line of a text
END_ROOM_DESCR
""", [],
     [("name", '"Stone Quay ! the quay" (offset 1)'),
      ("shortdesc", '"a coiled rope ! kept" (offset 23)'),
      ("name", '216 "rope"'), ("adj", '217 "coiled"'), ("weight", "2"),
      ("location", "room 2 (Stone Quay ! the quay)")]),
    ("guide 3, reference: LOCATION 1 is carried, 1000 worn; LIGHT 1 any light;"
     " 0, 1 and 1000 draw no labels warning outside QGFC",
     "VERSION CLASSIC\n" + """
ROOM [cellar]
Cellar
LIGHT 1
END_ROOM

NOUN [knife]
knife
pocket
a pocket knife
LOCATION 1
END_NOUN

NOUN [cap]
cap
woollen
a woollen cap
LOCATION 1000
KEY 0
END_NOUN
""", [],
     [("light", "1 (any light)"), ("location", "1 (player)"), ("location", "1000 (worn)")]),
    ("reference (Creatures): TIME_THRESH -1 stores 1; left out, after CLEAR and"
     " through LIKE it is -1",
     "VERSION QGFC\n" + OBJECTS + """
CREATURE [cat]
cat
grey
a grey cat
END_CREATURE

CREATURE [dog]
dog
brown
a brown dog
TIME_THRESH -1
END_CREATURE

CREATURE DEFAULT
TIME_THRESH 5
END_CREATURE

CREATURE [owl]
owl
tawny
a tawny owl
END_CREATURE

CREATURE [rat] CLEAR
rat
black
a black rat
END_CREATURE

CREATURE [bat] LIKE [cat]
bat
small
a small bat
END_CREATURE
""", None,
     [("timethresh", "-1"), ("timethresh", "1"), ("timethresh", "5"),
      ("timethresh", "-1"), ("timethresh", "-1")]),
    ("diagnostics, reference: in VERSION QGFC text after a complete value is"
     " warned about; the value is used",
     "VERSION QGFC\n" + OBJECTS + """
STARTING_ROOM [quay] at once

NOUN [rope]
rope
coiled
a coiled rope
LOCATION [quay] for now
WEIGHT 2 kg
END_NOUN
""", ['Warning in game.agt line 7: Ignoring extra text on line: "at once".',
      " >> STARTING_ROOM [quay] at once",
      'Warning in game.agt line 13: Ignoring extra text on line: "for now".',
      " >> LOCATION [quay] for now",
      'Warning in game.agt line 14: Ignoring extra text on line: "kg".',
      " >> WEIGHT 2 kg"],
     [("weight", "2"), ("location", "room 2 (Stone Quay ! the quay)")]),
    ("reference: outside VERSION QGFC (without +warn_extratext) it is not looked at",
     "VERSION CLASSIC\n" + OBJECTS + """
STARTING_ROOM [quay] at once

NOUN [rope]
rope
coiled
a coiled rope
LOCATION [quay] for now
WEIGHT 2 kg
END_NOUN
""", [], [("weight", "2"), ("location", "room 2 (Stone Quay ! the quay)")]),
    ("tokens.md: where a kind has labels its numbers warn; Num and Dir never,"
     " flag 0 and message exits only in VERSION QGFC",
     "VERSION QGFC\n" + """
FLAG [f]
MESSAGE [m]
Hello.
END_MESSAGE

ROOM [quay]
Stone Quay
SOUTH 1001
END_ROOM

COMMAND wait
DirectionIs 3
PlusScore 7
TurnFlagOn 0
PrintMessage 1
END_COMMAND
""", ["Warning in game.agt line 10: Expect labels instead of numbers for exits.",
      " >> SOUTH 1001",
      "Warning in game.agt line 16: Expect labels instead of numbers for flags.",
      " >> TurnFlagOn 0",
      "Warning in game.agt line 17: Expect labels instead of numbers for messages.",
      " >> PrintMessage 1"], []),
    ("tokens.md: the same outside VERSION QGFC",
     "VERSION CLASSIC\n" + """
FLAG [f]
MESSAGE [m]
Hello.
END_MESSAGE

ROOM [quay]
Stone Quay
SOUTH 1001
END_ROOM

COMMAND wait
DirectionIs 3
PlusScore 7
TurnFlagOn 0
PrintMessage 1
END_COMMAND
""", ["Warning in game.agt line 17: Expect labels instead of numbers for messages.",
      " >> PrintMessage 1"], []),
    ("guide 14: messages after the whole source name no file",
     "VERSION QGFC\n" + OBJECTS + """
FLAG_NOUNS
[nets] nets
END_FLAG_NOUNS
#COMMENT
""", ["Warning: #COMMENT block begun in game.agt line 10 not closed by #END_COMMENT.",
      "Note: Label [nets] declared but not used."], None),
    ("guide 14: so do the checks of object numbers between the passes",
     "VERSION CLASSIC\n\nROOM 1\nCellar\nEND_ROOM\n",
     ["Error: Found room number smaller than 2.", "Error: Found noun number less than 3.",
      "Error: Found creature number less than 3.",
      "Warning: Invalid value for STARTING_ROOM; set to first room."], None),
]


def dump_fields(qgfdump, d):
    """(field, value) of every field line of the plain dump."""
    p = subprocess.run([qgfdump, "game"], cwd=d, capture_output=True, timeout=60)
    return [(m.group(1), m.group(2)) for m in
            re.finditer(r"^    (\w+) {2,}(.*?)(?: \[\w+\])?$", p.stdout.decode("latin-1"), re.M)]


def in_order(want, got):
    """The first of want that got lacks, in want's order; None if none."""
    pos = 0
    for w in want:
        while pos < len(got) and got[pos] != w:
            pos += 1
        if pos == len(got):
            return w
        pos += 1
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    bindir = os.path.abspath(ap.parse_args().bin)
    qgfc, qgfdump = os.path.join(bindir, "qgfc"), os.path.join(bindir, "qgfdump")
    fail = []
    for claim, source, diags, fields in CASES:
        with tempfile.TemporaryDirectory(prefix="qgf-claims-") as d:
            with open(os.path.join(d, "game.agt"), "w", encoding="latin-1") as f:
                f.write(source)
            p = subprocess.run([qgfc, "-q", "game"], cwd=d, capture_output=True, timeout=60)
            out = [l for l in p.stdout.decode("latin-1").split("\n")
                   if l and l != "Errors found; no game file created."]
            if diags is not None and out != diags:
                fail.append("%s:\n  expected %r\n  got      %r" % (claim, diags, out))
            if fields is None:
                continue
            if not os.path.exists(os.path.join(d, "game.qgf")):
                fail.append("%s: no game file\n%s" % (claim, "\n".join(out)))
                continue
            missing = in_order(fields, dump_fields(qgfdump, d))
            if missing is not None:
                fail.append("%s: the dump lacks %s %s (in this order: %r)"
                            % (claim, missing[0], missing[1], fields))
    for f in fail:
        print("FAIL " + f)
    print("%d claims checked" % len(CASES))
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
