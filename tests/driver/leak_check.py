#!/usr/bin/env python3
"""100 compiles in one process lose no memory, and the memory in use does
not grow from compile to compile.

Four games are compiled 25 times each by inprocess_runner: the castle (split
form, companion files), the adventure (one file), a game with errors and one
that ends with a fatal error. Under valgrind (--valgrind) no block may be
lost, and what is in use at the exit after 25 rounds is what is in use
after 2 (nothing piles up from compile to compile); in a sanitizer build
LeakSanitizer checks the losses at the exit.
"""
import re
import argparse, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ROUNDS = 25

GAMES = {
    "errors": {"game.agt": "ROOM 2\nNowhere\nEND_ROOM\nCOMMAND frob\nGoToRoom 99\nFlurble\nEND_COMMAND\n"},
    "fatal": {"game.agt": "ROOM 2\nHall\nEND_ROOM\n#INCLUDE missing.agt\n"},
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runner", required=True)
    ap.add_argument("--valgrind", action="store_true")
    a = ap.parse_args()
    runner = os.path.abspath(a.runner)
    top = tempfile.mkdtemp(prefix="qgf_leak_")
    try:
        dirs = []
        castle = os.path.join(top, "castle")
        shutil.copytree(os.path.join(ROOT, "examples", "castle"), castle,
                        ignore=shutil.ignore_patterns("*.qgf", "*.sym"))
        dirs.append((castle, "castle"))
        adv = os.path.join(top, "adventure")
        os.makedirs(adv)
        shutil.copy(os.path.join(ROOT, "examples", "adventure.agt"), adv)
        dirs.append((adv, "adventure"))
        for name, files in GAMES.items():
            d = os.path.join(top, name)
            os.makedirs(d)
            for fn, text in files.items():
                with open(os.path.join(d, fn), "w") as f:
                    f.write(text)
            dirs.append((d, "game"))
        jobs = os.path.join(top, "jobs")
        with open(jobs, "w") as f:
            for i, (d, game) in enumerate(dirs):
                out = os.path.join(top, "%d.out" % i)
                f.write("\t".join([d, "disk" if i % 2 == 0 else "memory", out, out + ".err",
                                   game]) + "\n")
        failed = False
        in_use = []
        for rounds in (ROUNDS, 2):
            cmd = [runner, "--repeat", str(rounds), jobs]
            if a.valgrind:
                cmd = ["valgrind", "--leak-check=full",
                       "--errors-for-leak-kinds=definite,indirect", "--error-exitcode=99"] + cmd
            p = subprocess.run(cmd, capture_output=True, timeout=600)
            err = p.stderr.decode("latin-1")
            if p.returncode != 0:
                print("memory lost or runner failed (status %d):\n%s" % (p.returncode, err[-6000:]))
                failed = True
            m = re.search(r"in use at exit: ([0-9,]+) bytes in ([0-9,]+) blocks", err)
            if m:
                in_use.append(m.group(0))
            for i, (d, _) in enumerate(dirs):
                with open(os.path.join(top, "%d.out.rc" % i)) as f:
                    rc = int(f.read().split()[0])
                want = 1 if os.path.basename(d) in GAMES else 0
                if rc != want:
                    print("%s: status %d, expected %d" % (d, rc, want))
                    failed = True
            if not a.valgrind:
                break
        if a.valgrind and (len(in_use) != 2 or in_use[0] != in_use[1]):
            print("memory in use grows with the compiles: %s" % in_use)
            failed = True
        print("%d compiles in one process; %s" % (ROUNDS * len(dirs),
                                                   "; ".join(in_use) or "no losses at the exit"))
        return 1 if failed else 0
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
