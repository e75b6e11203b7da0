#!/usr/bin/env python3
"""Robustness of qgfc under signals, resource limits and odd input.

  robust_test.py --bin DIR [unittest options]

DIR holds the built qgfc. Each test works in a fresh temporary directory.
"""
import argparse, os, pwd, resource, shutil, signal, subprocess, sys, tempfile, time
import unittest

QGFC = None


def big_game(n):
    """A game of n rooms, n nouns, n - 1 messages and n commands, with many
    description lines, so that pass 2 writes the game file for a while."""
    out = ["STARTING_ROOM [r0]\n"]
    for i in range(n):
        out.append("ROOM [r%d]\nRoom %d\nNORTH [r%d]\nSOUTH [r%d]\nEND_ROOM\n"
                   % (i, i, (i + 1) % n, (i - 1) % n))
        out.append("ROOM_DESCR [r%d]\n" % i)
        out.extend("This is line %d of the description of room %d.\n" % (j, i)
                   for j in range(20))
        out.append("END_ROOM_DESCR\n")
    for i in range(n):
        out.append("NOUN [n%d]\nthing%d\nred\nA red thing numbered %d\n"
                   "LOCATION [r%d]\nEND_NOUN\n" % (i, i, i, i))
        out.append("NOUN_DESCR [n%d]\nIt is thing %d, and it is red.\n"
                   "END_NOUN_DESCR\n" % (i, i))
    for i in range(1, n):
        out.append("MESSAGE %d\nMessage %d says hello.\nEND_MESSAGE\n" % (i, i))
    for i in range(n):
        out.append("COMMAND get thing%d\nPresent [n%d]\nPrintMessage %d\n"
                   "DoneWithTurn\nEND_COMMAND\n" % (i, i, i % (n - 1) + 1))
    return "".join(out).encode()


SMALL_GAME = (b"ROOM [hall]\nHall\nEND_ROOM\n"
              b"ROOM_DESCR [hall]\nA long hall.\nEND_ROOM_DESCR\n"
              b"NOUN [lamp]\nlamp\nbrass\nA brass lamp\nLOCATION [hall]\nEND_NOUN\n"
              b"MESSAGE 1\nHello.\nEND_MESSAGE\n"
              b"COMMAND get lamp\nPresent [lamp]\nPrintMessage 1\nEND_COMMAND\n")


class Workdir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qgf_robust_")

    def tearDown(self):
        subprocess.run(["chmod", "-R", "u+rwx", self.dir])
        shutil.rmtree(self.dir, ignore_errors=True)

    def put(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def get(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def files(self):
        return sorted(os.listdir(self.dir))

    def qgfc(self, *args, **kw):
        return subprocess.run([QGFC] + list(args), cwd=self.dir, capture_output=True,
                              timeout=300, **kw)


class KillAtAnyMoment(Workdir):
    """The game file is never partial under its own name: a run killed at
    any moment leaves it absent or complete."""

    def test_sigkill_at_increasing_delays(self):
        self.put("game.agt", big_game(5000))
        t0 = time.monotonic()
        r = self.qgfc("game")
        full = time.monotonic() - t0
        self.assertEqual(r.returncode, 0, r.stdout[-2000:])
        self.assertTrue(r.stdout.endswith(b"Writing game data file...done.\n\n"))
        reference = self.get("game.qgf")
        self.assertGreater(len(reference), 1000000)
        qgfdump = os.path.join(os.path.dirname(QGFC), "qgfdump")
        if os.path.exists(qgfdump):
            v = subprocess.run([qgfdump, "-c", "game.qgf"], cwd=self.dir, capture_output=True)
            self.assertEqual((v.returncode, v.stdout), (0, b"game.qgf: OK\n"), v.stderr)

        # Kill points spread over the run and past its end (a loaded machine
        # runs slower than the measured run).
        points = 30
        mid_write = 0
        for k in range(points + 1):
            delay = 1.5 * full * k / points
            if "game.qgf" in self.files():
                os.remove(os.path.join(self.dir, "game.qgf"))
            p = subprocess.Popen([QGFC, "game"], cwd=self.dir, stdout=subprocess.DEVNULL)
            time.sleep(delay)
            p.send_signal(signal.SIGKILL)
            p.wait()
            if "game.qgf" in self.files():
                got = self.get("game.qgf")
                self.assertTrue(got == reference,
                                "partial game file (%d of %d bytes) after a kill at %.3fs"
                                % (len(got), len(reference), delay))
            # SIGKILL leaves the temporary file, never a file under the name.
            for fn in self.files():
                if fn not in ("game.agt", "game.qgf"):
                    self.assertTrue(fn.startswith(".game.qgf."), fn)
                    os.remove(os.path.join(self.dir, fn))
                    mid_write += 1
        self.assertGreater(mid_write, 0, "no kill landed while the game file was written")

    def test_sigterm_leaves_no_temporary_file(self):
        self.put("game.agt", big_game(5000))
        t0 = time.monotonic()
        self.assertEqual(self.qgfc("game").returncode, 0)
        full = time.monotonic() - t0
        os.remove(os.path.join(self.dir, "game.qgf"))
        stopped = 0
        for frac in (0.3, 0.5, 0.7, 0.9):
            p = subprocess.Popen([QGFC, "game"], cwd=self.dir, stdout=subprocess.DEVNULL)
            time.sleep(full * frac)
            p.send_signal(signal.SIGTERM)
            rc = p.wait()
            if rc == -signal.SIGTERM:
                stopped += 1
                self.assertEqual(self.files(), ["game.agt"])
            else:
                self.assertEqual(rc, 0)
                os.remove(os.path.join(self.dir, "game.qgf"))
        self.assertGreater(stopped, 0, "no SIGTERM landed during a run")


class ResourceFaults(Workdir):
    def test_file_size_limit_ends_the_run_with_a_message(self):
        self.put("game.agt", big_game(300))
        self.put("game.qgf", b"an earlier game file")
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (50000, 50000))
        r = self.qgfc("game", preexec_fn=limit)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stdout.endswith(
            b"\nFatal error: Cannot write file game.qgf: File too large.\n"), r.stdout[-300:])
        self.assertEqual(self.files(), ["game.agt"])

    def test_output_directory_not_writable(self):
        self.put("game.agt", SMALL_GAME)
        out = os.path.join(self.dir, "ro")
        os.mkdir(out, 0o555)
        os.chmod(self.dir, 0o755)
        os.chmod(os.path.join(self.dir, "game.agt"), 0o644)
        drop = None
        if os.geteuid() == 0:
            # Permissions do not stop root: run as an ordinary user.
            try:
                nobody = pwd.getpwnam("nobody")
            except KeyError:
                self.skipTest("no user nobody")
            drop = lambda: (os.setgroups([]), os.setgid(nobody.pw_gid),
                            os.setuid(nobody.pw_uid))
            try:
                subprocess.run([QGFC, "-h"], preexec_fn=drop, capture_output=True)
            except OSError:
                self.skipTest("nobody cannot run qgfc where it was built")
        r = self.qgfc("-o", "ro/game", "game", preexec_fn=drop)
        self.assertEqual(r.returncode, 1, r.stdout[-500:])
        self.assertTrue(r.stdout.endswith(
            b"\nFatal error: Cannot open file ro/game.qgf: Permission denied.\n"),
            r.stdout[-300:])
        self.assertEqual(os.listdir(out), [])


class ErrorsLeaveNothing(Workdir):
    """A run with errors leaves neither a game file nor a temporary file."""

    def test_errors_in_pass_2(self):
        self.put("game.agt", SMALL_GAME + b"STARTING_ROOM [nowhere]\n")
        self.put("game.qgf", b"an earlier game file")
        r = self.qgfc("game")
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"Second pass: Compiling game...\nError in game.agt", r.stdout)
        self.assertTrue(r.stdout.endswith(b"Errors found; no game file created.\n\n"))
        self.assertEqual(self.files(), ["game.agt"])


class LineEnds(Workdir):
    """Every kind of line end gives the same game file and the same output."""

    def test_line_end_forms_compile_alike(self):
        self.put("game.agt", SMALL_GAME)
        base = self.qgfc("game")
        self.assertEqual(base.returncode, 0)
        self.assertIn(b"Errors:    0", base.stdout)
        want = self.get("game.qgf")
        lf_lines = SMALL_GAME.split(b"\n")
        forms = {
            "crlf": b"\r\n".join(lf_lines),
            "cr": b"\r".join(lf_lines),
            "mixed": b"".join(l + (b"\n", b"\r\n", b"\r")[i % 3]
                              for i, l in enumerate(lf_lines[:-1])),
            "no final line end": SMALL_GAME.rstrip(b"\n"),
            "ctrl-z ends the source": SMALL_GAME + b"\x1aROOM [junk]\nJunk\n",
        }
        for name, text in forms.items():
            with self.subTest(form=name):
                os.remove(os.path.join(self.dir, "game.qgf"))
                self.put("game.agt", text)
                r = self.qgfc("game")
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stdout, base.stdout)
                self.assertEqual(self.get("game.qgf"), want)


OVERSIZE = b"Memory allocation error: Over-sized structure requested.\n"


class HugeLines(Workdir):
    """Lines of tens of megabytes: read whole, no crash, no quadratic time."""

    def test_long_lines(self):
        cases = {
            "comment": b"! " + b"x" * 30000000 + b"\n" + SMALL_GAME,
            "room name": b"ROOM [big]\n" + b"H" * 20000000 + b"\nEND_ROOM\n",
            "quoted texts": b"MESSAGE 1\n" + b'"ab" ' * 4000000 + b"\nEND_MESSAGE\n",
            "long description line": b"MESSAGE 1\n" + b"ab " * 7000000 + b"\nEND_MESSAGE\n",
            "unknown keyword": b"Z" * 20000000 + b"\n",
        }
        for name, text in cases.items():
            with self.subTest(line=name):
                self.put("game.agt", text)
                t0 = time.monotonic()
                r = self.qgfc("game")
                self.assertLess(time.monotonic() - t0, 60)
                # A description over 65535 bytes is one over-size request:
                # the run ends with the allocator's message and no file.
                if name == "long description line":
                    self.assertEqual(r.returncode, 1, r.stdout[-300:])
                if r.returncode == 1:
                    self.assertTrue(r.stdout.endswith(OVERSIZE), r.stdout[-300:])
                    self.assertEqual(os.listdir(self.dir), ["game.agt"])
                    continue
                self.assertEqual(r.returncode, 0, r.stdout[-500:])
                self.assertTrue(r.stdout.endswith(b"done.\n\n") or
                                r.stdout.endswith(b"Errors found; no game file created.\n\n"),
                                r.stdout[-300:])
                if os.path.exists(os.path.join(self.dir, "game.qgf")):
                    os.remove(os.path.join(self.dir, "game.qgf"))

    def test_long_lines_in_companion_files(self):
        self.put("game.agt", SMALL_GAME)
        self.put("game.ttl", b"T" * 30000000 + b"\n")
        self.put("game.ins", b"I" * 30000000 + b"\n")
        self.put("game.voc", b"look " * 6000000 + b"\n")
        t0 = time.monotonic()
        r = self.qgfc("game")
        self.assertLess(time.monotonic() - t0, 60)
        # The 30 MB title is one description: over the single-request cap.
        self.assertEqual(r.returncode, 1, r.stdout[-500:])
        self.assertTrue(r.stdout.endswith(OVERSIZE), r.stdout[-300:])
        self.assertFalse(os.path.exists(os.path.join(self.dir, "game.qgf")))


class NotRegularFiles(Workdir):
    """A source, include or companion file that is a FIFO, a device or a link
    to one is refused as if it were missing: the run never blocks on it nor
    reads it without end. A timeout guards against a hang."""

    def special(self, name, kind):
        path = os.path.join(self.dir, name)
        if kind == "fifo":
            os.mkfifo(path)
        else:
            os.symlink(kind, path)

    def clear(self):
        for fn in self.files():
            os.remove(os.path.join(self.dir, fn))

    def test_sources_and_includes(self):
        no_source = b"\nFatal error: Could not open source file.\n"
        for kind in ("fifo", "/dev/zero", "/dev/null"):
            with self.subTest(source=kind):
                self.special("game.agt", kind)
                r = self.qgfc("game")
                self.assertEqual(r.returncode, 1, r.stdout[-300:])
                self.assertTrue(r.stdout.endswith(no_source), r.stdout[-300:])
                self.assertEqual(self.files(), ["game.agt"])
            self.clear()  # a FIFO left behind would block the next put
            with self.subTest(include=kind):
                self.put("game.agt", SMALL_GAME + b"#INCLUDE inc\n")
                self.special("inc", kind)
                r = self.qgfc("game")
                self.assertEqual(r.returncode, 1, r.stdout[-300:])
                self.assertTrue(r.stdout.endswith(
                    b"\nFatal Error in game.agt line 20: Couldn't open include file inc.\n"
                    b" >> #INCLUDE inc\n"), r.stdout[-300:])
                self.assertEqual(self.files(), ["game.agt", "inc"])
            self.clear()

    def test_companion_files_count_as_missing(self):
        self.put("game.agt", SMALL_GAME)
        base = self.qgfc("game")
        self.assertEqual(base.returncode, 0, base.stdout[-300:])
        want = self.get("game.qgf")
        for ext in ("ttl", "ins", "voc"):
            for kind in ("fifo", "/dev/zero"):
                with self.subTest(companion=ext, kind=kind):
                    os.remove(os.path.join(self.dir, "game.qgf"))
                    self.special("game." + ext, kind)
                    r = self.qgfc("game")
                    self.assertEqual(r.returncode, 0, r.stdout[-300:])
                    self.assertEqual(r.stdout, base.stdout)
                    self.assertEqual(self.get("game.qgf"), want)
                    self.assertEqual(self.files(), sorted(["game." + ext, "game.agt", "game.qgf"]))
                    os.remove(os.path.join(self.dir, "game." + ext))


class LabelStartRuns(Workdir):
    """A line of 200,000 label starts is read in one scan, not one per start
    (that took 13 s). A timeout guards against a hang."""

    def test_runs_of_label_starts(self):
        run = b"[" * 200000
        done = b"Writing game data file...done.\n\n"
        failed = b"Errors found; no game file created.\n\n"
        cases = {
            "top level": (SMALL_GAME + run + b"\n", done),
            "closed run at top level": (SMALL_GAME + run + b"]\n", done),
            "run then a define": (b"#DEFINE [d] x\n" + SMALL_GAME + run + b"d]\n", done),
            "room name": (b"ROOM [big]\n" + run + b"\nEND_ROOM\n", done),
            "command argument": (SMALL_GAME + b"COMMAND look\nPrintMessage " + run +
                                 b"\nEND_COMMAND\n", failed),
        }
        for name, (text, tail) in cases.items():
            with self.subTest(line=name):
                self.put("game.agt", text)
                r = self.qgfc("game")
                self.assertEqual(r.returncode, 0, r.stdout[-300:])
                self.assertTrue(r.stdout.endswith(tail), r.stdout[-300:])
                if os.path.exists(os.path.join(self.dir, "game.qgf")):
                    os.remove(os.path.join(self.dir, "game.qgf"))


EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")


class Valgrind(Workdir):
    """Memcheck finds no error and no lost block in a whole run (the tables
    live to the end of the run: still reachable is fine)."""

    def memcheck(self, *args, rc=0):
        r = subprocess.run(["valgrind", "--error-exitcode=99", "--leak-check=full",
                            "--errors-for-leak-kinds=definite,indirect", "-q", QGFC] + list(args),
                           cwd=self.dir, capture_output=True, timeout=600)
        self.assertEqual(r.returncode, rc, r.stderr.decode("latin-1")[-3000:])
        return r

    def setUp(self):
        super().setUp()
        if not VALGRIND:
            self.skipTest("not asked for (--valgrind); a sanitizer build cannot run under it")

    def test_example_game(self):
        for fn in sorted(os.listdir(EXAMPLES)):
            if fn.endswith(".agt"):
                with self.subTest(example=fn):
                    r = self.memcheck("-o", os.path.join(self.dir, fn[:-4]),
                                      os.path.join(EXAMPLES, fn))
                    self.assertIn(b"Compilation Complete.", r.stdout)

    def test_big_game_and_fatal_exit(self):
        self.put("game.agt", big_game(200))
        r = self.memcheck("game")
        self.assertTrue(r.stdout.endswith(b"done.\n\n"))
        self.put("inc.agt", b"ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE nothere\n")
        r = self.memcheck("inc", rc=1)
        self.assertIn(b"Couldn't open include file nothere.", r.stdout)


VALGRIND = False


def main():
    global QGFC, VALGRIND
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--valgrind", action="store_true", help="also run the memcheck tests")
    a, rest = ap.parse_known_args()
    QGFC = os.path.join(os.path.abspath(a.bin), "qgfc")
    VALGRIND = a.valgrind
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
