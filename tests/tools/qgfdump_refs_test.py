#!/usr/bin/env python3
"""qgfdump verifies every reference from one part of a game file to another:
a compiled game passes `-c`; the same file with one number changed to name
a message, picture, object, exit or variable that the game does not have is
refused, with what is wrong, by -c and by every view but the hex one.

The numbers are found by compiling two sources that differ in one value and
comparing the blocks; the message names the field and the value patched."""
import argparse, json, os, shutil, subprocess, sys, tempfile

BASE = """ROOM 2
Hall
SOUTH 1001
LIGHT 300
END_ROOM
ROOM 3
Cellar
END_ROOM
NOUN 300
lamp
brass
LOCATION 2
INITIAL 1
END_NOUN
MESSAGE 1
Hello.
END_MESSAGE
COMMAND look
PrintMessage 1
SetVariableTo 0 5
END_COMMAND
"""


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=60)


def compile_source(qgfc, work, text):
    with open(os.path.join(work, "game.agt"), "w") as f:
        f.write(text)
    p = run([qgfc, "game"], work)
    if p.returncode != 0:
        raise SystemExit("FAIL: qgfc: " + p.stdout.decode("latin-1"))
    with open(os.path.join(work, "game.qgf"), "rb") as f:
        return f.read()


def block(qgfdump, work, n):
    j = json.loads(run([qgfdump, "-x", str(n), "-j", "game.qgf"], work).stdout)
    return j["offset"], bytes.fromhex(j["bytes"])


def differing(qgfdump, work, qgfc, blockno, variant):
    """The file offset of the one 16-bit cell of block blockno that differs
    between the base game and the variant source."""
    compile_source(qgfc, work, variant)
    _, other = block(qgfdump, work, blockno)
    compile_source(qgfc, work, BASE)
    off, base = block(qgfdump, work, blockno)
    diff = [i for i in range(len(base)) if base[i] != other[i]]
    if not diff or diff[-1] - diff[0] > 1:
        raise SystemExit("FAIL: no single cell differs in block %d: %r" % (blockno, diff))
    return off + diff[0]  # little-endian: the low byte, where a cell starts, differs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a = ap.parse_args()
    qgfc = os.path.join(a.bin, "qgfc")
    qgfdump = os.path.join(a.bin, "qgfdump")
    failures = []
    with tempfile.TemporaryDirectory(prefix="qgf_refs_") as work:
        initdesc = differing(qgfdump, work, qgfc, 3, BASE.replace("INITIAL 1", "INITIAL 0"))
        light = differing(qgfdump, work, qgfc, 2, BASE.replace("LIGHT 300", "LIGHT 0"))
        exit_s = differing(qgfdump, work, qgfc, 2, BASE.replace("SOUTH 1001", "SOUTH 3"))
        message_arg = differing(qgfdump, work, qgfc, 12,
                                BASE.replace("PrintMessage 1", "PrintMessage 0"))
        var_arg = differing(qgfdump, work, qgfc, 12,
                            BASE.replace("SetVariableTo 0 5", "SetVariableTo 0 6")) - 2
        base = compile_source(qgfc, work, BASE)
        p = run([qgfdump, "-c", "game"], work)
        if p.returncode != 0 or p.stdout != b"game.qgf: OK\n":
            failures.append("the compiled game is refused: %r" % p.stderr)
        # (the part the JSON view shows, where, the value, the message)
        cases = [
            ("nouns", initdesc, -256,
             "noun 300: initdesc: message -256 is not one of the game's messages (1..1)"),
            ("nouns", initdesc + 2, 255,
             "noun 300: pict: picture 255 is not one of the game's pictures (none)"),
            ("rooms", light, 999, "room 2: light: 999 is not an object of the game"),
            ("rooms", exit_s, 1002,
             "room 2: path S (exit 1002): message 2 is not one of the game's messages (1..1)"),
            ("rooms", exit_s, 700,
             "room 2: path S: exit 700 leads to no room, object or message"),
            ("commands", message_arg, 40,
             "command 0: cell 0: PrintMessage argument 1: message 40 is not one of the game's "
             "messages (1..1)"),
            ("commands", var_arg, 4,
             "command 0: cell 2: SetVariableTo argument 1: variable 4 is not one of the game's "
             "variables (0..0)"),
        ]
        for part, at, value, want in cases:
            data = bytearray(base)
            data[at:at + 2] = (value & 0xFFFF).to_bytes(2, "little")
            with open(os.path.join(work, "game.qgf"), "wb") as f:
                f.write(data)
            # The hex view shows the bytes as stored, whatever they name.
            p = run([qgfdump, "-x", "1", "game"], work)
            if p.returncode != 0 or p.stderr != b"":
                failures.append("%s: the hex view refused the file: %r" % (want, p.stderr))
            for opts in (["-c"], ["-j", "-s", part], ["--summary"], ["--map"]):
                p = run([qgfdump] + opts + ["game"], work)
                exp = ("qgfdump: game.qgf: " + want + "\n").encode()
                if p.returncode != 1 or p.stderr != exp or p.stdout != b"":
                    failures.append("%s %s: rc %d, stderr %r, expected %r" %
                                    (" ".join(opts), want, p.returncode, p.stderr, exp))
    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
