#!/usr/bin/env python3
"""qgfdump --map and --map=svg: opposite exits drawn as one edge with both
labels; dark, keyed and locked rooms marked; any text drawn exactly as
written, in SVG that an XML parser takes; the layout bounded for large maps
and when dot runs out of time, and said so in the drawing; and dot ended and
reaped when qgfdump is ended by SIGTERM, SIGINT or SIGHUP, also when dot
ignores them. Uses stand-ins for dot where the test needs a slow one; exit
status 77 (skipped) when dot is not installed, after the checks that need
no dot."""
import argparse, os, shutil, signal, subprocess, sys, tempfile, time
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"

# Room names that Graphviz would read as markup, escapes or references.
HOSTILE = (b"ROOM [hall]\nHall &#27;[31m \x1b[0m end\nNORTH [shop]\nKEY [lamp]\nEND_ROOM\n"
           b"ROOM [shop]\n&lt;script&gt; <b>x</b> & \"q\" a\\b \\N \\G\nSOUTH [hall]\n"
           b"LIGHT 1\nLOCKED_DOOR\nEND_ROOM\n"
           b"ROOM [cafe]\nCaf\xc3\xa9 \xe9t\xe9\nEND_ROOM\n"
           b"NOUN [lamp]\nlamp\nbrass\nA lamp\nLOCATION [hall]\nEND_NOUN\n")
HOSTILE_TEXTS = [
    "Hall &#27;[31m \\x1B[0m end", "[hall]", "room 2", "key: brass lamp",
    "&lt;script&gt; <b>x</b> & \"q\" a\\b \\N \\G", "[shop]", "room 3", "dark: needs a light",
    "locked door", "N (locked door)", "S (key)",
    "Caf\u00e9 \u00e9t\u00e9", "[cafe]", "room 4"]


def run(cmd, cwd, env=None, stdin=None, timeout=120):
    return subprocess.run(cmd, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=timeout)


def grid_source(n, cols=10):
    out = []
    for i in range(n):
        r, c = divmod(i, cols)
        out += ["ROOM [r%d]" % i, "Room %d" % i]
        if r > 0:
            out.append("NORTH [r%d]" % (i - cols))
        if i + cols < n:
            out.append("SOUTH [r%d]" % (i + cols))
        if c > 0:
            out.append("WEST [r%d]" % (i - 1))
        if c + 1 < cols and i + 1 < n:
            out.append("EAST [r%d]" % (i + 1))
        out.append("END_ROOM")
    return ("\n".join(out) + "\n").encode()


def compile_game(qgfc, work, name, source):
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, name + ".agt"), "wb") as f:
        f.write(source)
    p = run([qgfc, "--symbols", name], work)
    if not os.path.exists(os.path.join(work, name + ".qgf")):
        raise SystemExit("FAIL: qgfc %s: %s" % (name, p.stdout.decode("latin-1")[-1000:]))


def svg_texts(data):
    root = ET.fromstring(data)  # fails unless well-formed
    return [t.text for t in root.iter(SVG + "text")]


def svg_edges(data):
    root = ET.fromstring(data)
    edges = []
    for g in root.iter(SVG + "g"):
        if g.get("class") == "edge":
            edges.append((g.find(SVG + "title").text, sorted(t.text for t in g.iter(SVG + "text"))))
    return edges


def fake_dot(tmp, name, body):
    d = os.path.join(tmp, name)
    os.makedirs(d, exist_ok=True)
    path = os.path.join(d, "dot")
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)
    return d


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def wait_for_file(path, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            return True
        time.sleep(0.02)
    return False


def signal_checks(qgfdump, tmp, work, failures):
    """A dot that waits for ever (one that dies of the signal, one that
    ignores it): qgfdump ends of the signal, with no output, and no dot is
    left."""
    for ignoring in (False, True):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            pidfile = os.path.join(tmp, "dot.pid")
            if os.path.exists(pidfile):
                os.remove(pidfile)
            trap = "trap '' TERM INT HUP\n" if ignoring else ""
            d = fake_dot(tmp, "slow%d%d" % (ignoring, sig),
                         trap + "echo $$ > %s\nexec sleep 60\n" % pidfile)
            env = dict(os.environ, PATH=d + os.pathsep + os.environ["PATH"])
            p = subprocess.Popen([qgfdump, "--map=svg", "adventure"], cwd=work, env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            what = "%s%s" % (signal.Signals(sig).name, " (ignored by dot)" if ignoring else "")
            if not wait_for_file(pidfile, 10):
                p.kill()
                p.communicate()
                failures.append("%s: the stand-in dot never started" % what)
                continue
            with open(pidfile) as f:
                pid = int(f.read())
            time.sleep(0.1)
            p.send_signal(sig)
            try:
                out, err = p.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                out, err = p.communicate()
                failures.append("%s: qgfdump did not end" % what)
            if p.returncode != -sig or out != b"":
                failures.append("%s: rc %r, stdout %r, stderr %r" % (what, p.returncode, out[:80], err))
            time.sleep(0.2)
            if alive(pid):
                failures.append("%s: dot (pid %d) still runs after qgfdump ended" % (what, pid))
                os.kill(pid, signal.SIGKILL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--examples", required=True)
    a = ap.parse_args()
    qgfc = os.path.join(a.bin, "qgfc")
    qgfdump = os.path.join(a.bin, "qgfdump")
    failures = []
    with tempfile.TemporaryDirectory(prefix="qgf_svg_") as tmp:
        adv = os.path.join(tmp, "adventure")
        os.mkdir(adv)
        shutil.copy(os.path.join(a.examples, "adventure.agt"), adv)
        p = run([qgfc, "--symbols", "adventure"], adv)
        signal_checks(qgfdump, tmp, adv, failures)

        # dot that takes longer than its time: killed, and sfdp draws the map.
        pidfile = os.path.join(tmp, "late.pid")
        d = fake_dot(tmp, "late", 'case "$*" in *-Ksfdp*) cat >/dev/null; '
                     'printf \'<svg xmlns="http://www.w3.org/2000/svg"><text>%s</text></svg>\\n\' "$*";;\n'
                     '*) echo $$ > ' + pidfile + '; exec sleep 60;; esac\n')
        env = dict(os.environ, PATH=d + os.pathsep + os.environ["PATH"])
        t = time.monotonic()
        try:
            p = run([qgfdump, "--map=svg", "adventure"], adv, env=env, timeout=40)
        except subprocess.TimeoutExpired as e:
            p = subprocess.CompletedProcess(e.cmd, -1, b"<svg/>", b"timed out")
        took = time.monotonic() - t
        want = ["-Tsvg -Ksfdp -Goverlap=false -Glabelloc=t -Glabel=layout bounded: dot took more "
                "than 10 s; drawn by sfdp, without compass order"]
        if p.returncode != 0 or p.stderr != b"" or svg_texts(p.stdout) != want:
            failures.append("dot out of time: rc %d, %r, %r" % (p.returncode, p.stdout[:300], p.stderr))
        if took > 30:
            failures.append("dot out of time: qgfdump took %.1f s" % took)
        if os.path.exists(pidfile):
            with open(pidfile) as f:
                late = int(f.read())
            if alive(late):
                failures.append("the dot that ran out of time still runs")
                os.kill(late, signal.SIGKILL)

        if shutil.which("dot") is None:
            for f in failures:
                print("FAIL", f)
            print("dot (Graphviz) is not installed: the drawing checks are skipped")
            return 1 if failures else 77

        # Opposite exits: one edge with both labels, also in dot's own SVG.
        s = run([qgfdump, "--map=svg", "adventure"], adv)
        m = run([qgfdump, "--map", "adventure"], adv)
        d = run(["dot", "-Tsvg"], adv, stdin=m.stdout)
        for how, svg in (("--map=svg", s), ("--map | dot -Tsvg", d)):
            edges = sorted(svg_edges(svg.stdout))
            want = [("r3->r2", ["N", "S"]), ("r4->r3", ["N", "S"]), ("r4->r5", ["D", "U"]),
                    ("start->r2", [])]
            if svg.returncode != 0 or svg.stderr != b"" or edges != want:
                failures.append("%s: edges %r, stderr %r" % (how, edges, svg.stderr))
            if "dark: needs brass lamp" not in svg_texts(svg.stdout):
                failures.append("%s: the cellar is not marked dark" % how)

        # Hostile names are drawn as written, in well-formed XML.
        work = os.path.join(tmp, "hostile")
        compile_game(qgfc, work, "game", HOSTILE)
        s = run([qgfdump, "--map=svg", "game"], work)
        m = run([qgfdump, "--map", "game"], work)
        d = run(["dot", "-Tsvg"], work, stdin=m.stdout)
        for how, svg in (("--map=svg", s), ("--map | dot -Tsvg", d)):
            try:
                texts = svg_texts(svg.stdout)
            except ET.ParseError as e:
                failures.append("%s: not well-formed XML: %s" % (how, e))
                continue
            if svg.returncode != 0 or svg.stderr != b"" or texts != HOSTILE_TEXTS:
                failures.append("%s: texts %r, stderr %r" % (how, texts, svg.stderr))
            if b"\x1b" in svg.stdout:
                failures.append("%s: a raw ESC byte in the SVG" % how)

        # Large maps are laid out by sfdp, and the drawing says so.
        for n, bounded in ((200, False), (201, True)):
            work = os.path.join(tmp, "grid%d" % n)
            compile_game(qgfc, work, "grid", grid_source(n))
            s = run([qgfdump, "--map=svg", "grid"], work, timeout=60)
            note = ("layout bounded: %d rooms, more than 200; drawn by sfdp, without compass "
                    "order" % n)
            texts = svg_texts(s.stdout) if s.returncode == 0 else []
            if s.returncode != 0 or s.stderr != b"" or (note in texts) != bounded:
                failures.append("grid of %d: rc %d, bounded %r, stderr %r" %
                                (n, s.returncode, note in texts, s.stderr[:300]))
    for f in failures:
        print("FAIL", f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
