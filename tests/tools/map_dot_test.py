#!/usr/bin/env python3
"""The map of both example games, as DOT that Graphviz's dot draws as SVG,
and as SVG drawn by qgfdump --map=svg; and --map=svg without dot.
Exit status 77 (skipped) when dot is not installed, after the checks that
need no dot."""
import argparse, os, shutil, subprocess, sys, tempfile

def run(cmd, cwd, env=None, stdin=None):
    return subprocess.run(cmd, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=120)

def compile_game(qgfc, work, src, name):
    if src != work:
        shutil.copytree(src, work, dirs_exist_ok=True)
    p = run([qgfc, "--symbols", name], work)
    if p.returncode != 0 or not os.path.exists(os.path.join(work, name + ".qgf")):
        raise SystemExit("FAIL: qgfc --symbols %s: %s" % (name, p.stdout.decode("latin-1")))

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--examples", required=True)
    a = ap.parse_args()
    qgfc = os.path.join(a.bin, "qgfc")
    qgfdump = os.path.join(a.bin, "qgfdump")
    failures = []
    with tempfile.TemporaryDirectory(prefix="qgf_map_") as tmp:
        games = []
        adv = os.path.join(tmp, "adventure")
        os.mkdir(adv)
        shutil.copy(os.path.join(a.examples, "adventure.agt"), adv)
        compile_game(qgfc, adv, adv, "adventure")
        games.append((adv, "adventure", [b"Sunny Meadow", b"[meadow]"]))
        castle = os.path.join(tmp, "castle")
        compile_game(qgfc, castle, os.path.join(a.examples, "castle"), "castle")
        games.append((castle, "castle", [b"Drawbridge", b"[m_no_retreat]"]))

        # Without dot on the path, --map=svg says so and fails.
        p = run([qgfdump, "--map=svg", "adventure"], adv, env={"PATH": tmp})
        want = b"qgfdump: cannot run dot (Graphviz): No such file or directory\n"
        if p.returncode != 1 or p.stderr != want or p.stdout != b"":
            failures.append("--map=svg without dot: rc %d, stderr %r" % (p.returncode, p.stderr))

        dot = shutil.which("dot")
        if dot is None:
            for f in failures:
                print("FAIL", f)
            print("dot (Graphviz) is not installed: the drawing checks are skipped")
            return 1 if failures else 77
        for work, name, texts in games:
            p = run([qgfdump, "--map", name], work)
            if p.returncode != 0 or not p.stdout.startswith(b"digraph map {\n"):
                failures.append("%s: --map gave rc %d" % (name, p.returncode))
                continue
            d = run([dot, "-Tsvg"], work, stdin=p.stdout)
            if d.returncode != 0 or b"<svg" not in d.stdout or d.stderr != b"":
                failures.append("%s: dot -Tsvg refused the map: %r" % (name, d.stderr))
            s = run([qgfdump, "--map=svg", name], work)
            if s.returncode != 0 or b"<svg" not in s.stdout or s.stderr != b"":
                failures.append("%s: --map=svg gave rc %d: %r" % (name, s.returncode, s.stderr))
            for t in texts:
                if t not in s.stdout:
                    failures.append("%s: the SVG lacks %r" % (name, t))
    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
