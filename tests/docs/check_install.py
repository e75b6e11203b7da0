#!/usr/bin/env python3
"""Installs the build into a temporary prefix and runs the installed
programs: the compiler on an installed example game, the dump tool on the
game file it wrote, the token lister; the manual pages render cleanly."""
import argparse, os, shutil, subprocess, sys, tempfile

PROGRAMS = ["qgfc", "qgfdump", "tokcat"]
MANS = ["qgfc.1", "qgfdump.1", "tokcat.1"]
DOCS = ["README.md", "CHANGELOG.md", "guide.md", "reference.md", "tokens.md", "diagnostics.md"]

def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=120, **kw)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", default="cmake")
    a = ap.parse_args()
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        p = run([a.cmake, "--install", a.build, "--prefix", prefix])
        if p.returncode != 0:
            print("FAIL cmake --install: %s" % p.stderr.decode())
            return 1
        bindir = os.path.join(prefix, "bin")
        mandir = os.path.join(prefix, "share", "man", "man1")
        docdir = os.path.join(prefix, "share", "doc", "qgfc")
        for name in PROGRAMS:
            if not os.access(os.path.join(bindir, name), os.X_OK):
                fail.append("bin/%s not installed" % name)
        for name in MANS:
            if not os.path.isfile(os.path.join(mandir, name)):
                fail.append("share/man/man1/%s not installed" % name)
        for name in DOCS:
            if not os.path.isfile(os.path.join(docdir, name)):
                fail.append("share/doc/qgfc/%s not installed" % name)
        for name in ["adventure.agt", "castle/castle.dat", "castle/castle.cmd"]:
            if not os.path.isfile(os.path.join(docdir, "examples", name)):
                fail.append("share/doc/qgfc/examples/%s not installed" % name)
        if fail:
            for f in fail:
                print("FAIL " + f)
            return 1

        # The installed compiler on a copy of each installed example game.
        work = os.path.join(tmp, "work")
        shutil.copytree(os.path.join(docdir, "examples"), work)
        for game in ["adventure", os.path.join("castle", "castle")]:
            p = run([os.path.join(bindir, "qgfc"), game], cwd=work)
            out = p.stdout.decode("latin-1")
            if p.returncode != 0 or "Writing game data file...done." not in out:
                fail.append("installed qgfc %s: status %d\n%s" % (game, p.returncode, out))
                continue
            p = run([os.path.join(bindir, "qgfdump"), "-c", game], cwd=work)
            want = (game + ".qgf: OK\n").encode()
            if p.returncode != 0 or p.stdout != want:
                fail.append("installed qgfdump -c %s: status %d, %r" % (game, p.returncode, p.stdout))
        p = run([os.path.join(bindir, "qgfdump"), "-s", "rooms", "adventure"], cwd=work)
        if p.returncode != 0 or b"Sunny Meadow" not in p.stdout:
            fail.append("installed qgfdump -s rooms: status %d" % p.returncode)

        p = run([os.path.join(bindir, "tokcat")])
        lines = p.stdout.decode().split("\n")
        if p.returncode != 0 or lines[0] != "CONDITIONS" or "    0: AtLocation(Room)" not in lines:
            fail.append("installed tokcat: status %d, %r" % (p.returncode, lines[:3]))
        p = run([os.path.join(bindir, "tokcat"), "--markdown"])
        with open(os.path.join(docdir, "tokens.md"), "rb") as f:
            if p.returncode != 0 or p.stdout != f.read():
                fail.append("installed tokens.md is not what the installed tokcat prints")

        # The manual pages: groff finds nothing to warn about and man renders them.
        groff, man = shutil.which("groff"), shutil.which("man")
        for name in MANS:
            page = os.path.join(mandir, name)
            if groff:
                p = run([groff, "-man", "-ww", "-z", page])
                if p.returncode != 0 or p.stdout or p.stderr:
                    fail.append("groff -man -ww -z %s: %r" % (name, p.stderr))
            if man:
                p = run([man, "-l", page], env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
                title = name.split(".")[0]
                if p.returncode != 0 or ("%s -" % title).encode() not in p.stdout.replace(b"\xe2\x80\x90", b"-"):
                    fail.append("man -l %s: status %d" % (name, p.returncode))
        if not groff or not man:
            print("note: groff or man not found; manual pages not rendered")
    for f in fail:
        print("FAIL " + f)
    print("installed and ran %s" % ", ".join(PROGRAMS))
    return 1 if fail else 0

if __name__ == "__main__":
    sys.exit(main())
