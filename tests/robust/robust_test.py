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
        """SIGTERM at points spread over the run, and once while the game
        file is being written for certain: never a temporary file. A signal
        that lands after the game file is in place (the last moments of the
        run) leaves that complete file, as a kill there does."""
        self.put("game.agt", big_game(5000))
        t0 = time.monotonic()
        self.assertEqual(self.qgfc("game").returncode, 0)
        full = time.monotonic() - t0
        reference = self.get("game.qgf")
        os.remove(os.path.join(self.dir, "game.qgf"))
        for frac in (None, 0.3, 0.5, 0.7, 0.9):
            p = subprocess.Popen([QGFC, "game"], cwd=self.dir, stdout=subprocess.DEVNULL)
            if frac is None:
                # The temporary file exists from the start of pass 2 on.
                deadline = time.monotonic() + 60
                while p.poll() is None and time.monotonic() < deadline and \
                        not any(f.startswith(".game.qgf.") for f in self.files()):
                    time.sleep(0.001)
                self.assertIsNone(p.poll(), "the run ended before its temporary file was seen")
            else:
                time.sleep(full * frac)
            p.send_signal(signal.SIGTERM)
            rc = p.wait()
            self.assertIn(rc, (0, -signal.SIGTERM))
            files = self.files()
            if frac is None:
                self.assertEqual((rc, files), (-signal.SIGTERM, ["game.agt"]))
            if rc == 0:
                self.assertEqual(files, ["game.agt", "game.qgf"])
            else:
                self.assertIn(files, (["game.agt"], ["game.agt", "game.qgf"]))
            if "game.qgf" in files:
                self.assertTrue(self.get("game.qgf") == reference, "partial game file")
                os.remove(os.path.join(self.dir, "game.qgf"))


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
        self.assertEqual(r.returncode, 1)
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


class DiagnosticFlood(Workdir):
    """What one source line makes the compiler print is bounded: at most 25
    diagnostics per line and pass, a note counting the rest, and echoed
    texts cut after 200 characters; the summary counts everything."""

    def test_repeated_label_floods_are_capped_and_counted(self):
        self.put("game.agt", b"FLAG [a]" + b" [a]" * 1000 + b"\n")
        r = self.qgfc("game")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stdout.count(b"Error in game.agt line 1: Label [a] defined twice.\n"), 25)
        self.assertIn(b"\nNote in game.agt line 1: 975 more diagnostics on this line were left out.\n"
                      b"\n\nFirst Pass completed", r.stdout)
        self.assertIn(b"\tNotes:     1\n\tWarnings:  0\n\tErrors:  1000\n", r.stdout)
        self.assertIn(b" >> FLAG [a] [a]", r.stdout)
        self.assertIn(b" [cut: 3808 more characters]\n", r.stdout)

    def test_hostile_flood_prints_little(self):
        # 400 KB: 32,767 errors, each of which echoed the whole line before.
        self.put("game.agt", b"FLAG " + b"[a] " * 100000 + b"\n")
        r = self.qgfc("game")
        self.assertEqual(r.returncode, 1)
        self.assertLess(len(r.stdout), 10000)
        self.assertIn(b"Note in game.agt line 1: 32742 more diagnostics on this line were left out.\n"
                      b"Fatal Error in game.agt line 1: Too many flags.\n", r.stdout)
        self.assertEqual(self.files(), ["game.agt"])

    def test_long_line_and_long_argument_are_cut(self):
        self.put("game.agt", b"Z" * 20000000 + b"\n")
        r = self.qgfc("game")
        self.assertEqual(r.returncode, 0, r.stdout[-500:])
        self.assertLess(len(r.stdout), 2000)
        self.assertIn(b"Warning in game.agt line 1: Unrecognized directive.\n >> " + b"Z" * 200 +
                      b" [cut: 19999800 more characters]\n", r.stdout)
        label = b"y" * 30000
        self.put("game.agt", b"FLAG [" + label + b"] [" + label + b"]\n")
        r = self.qgfc("-e", "game")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"Error in game.agt line 1: Label [" + b"y" * 200 +
                         b" [cut: 29800 more characters]] defined twice.\n >> FLAG [" +
                         b"y" * 194 + b" [cut: 59810 more characters]\n")


class ClosedStreams(Workdir):
    """A program started with descriptor 0, 1 or 2 closed finds /dev/null
    there: the game file can never take its place."""

    def run_closed(self, args, fds, exe=None):
        close = lambda: [os.close(fd) for fd in fds]
        return subprocess.run([exe or QGFC] + list(args), cwd=self.dir, preexec_fn=close,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)

    def test_game_file_is_never_a_standard_stream(self):
        self.put("game.agt", SMALL_GAME)
        self.assertEqual(self.qgfc("game").returncode, 0)
        want = self.get("game.qgf")
        for args, fds in ((["game"], [1]), (["-e", "game"], [2]), (["game"], [0]),
                          (["-e", "game"], [0, 1, 2]), (["--error-format=gnu", "game"], [1, 2])):
            with self.subTest(args=args, closed=fds):
                os.remove(os.path.join(self.dir, "game.qgf"))
                r = self.run_closed(args, fds)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(self.get("game.qgf"), want)
                self.assertEqual(self.files(), ["game.agt", "game.qgf"])

    def test_failed_run_with_closed_stdout(self):
        self.put("game.agt", SMALL_GAME + b"STARTING_ROOM [nowhere]\n")
        r = self.run_closed(["game"], [1])
        self.assertEqual(r.returncode, 1)
        self.assertEqual(self.files(), ["game.agt"])

    def test_tools_with_closed_streams(self):
        self.put("game.agt", SMALL_GAME)
        self.assertEqual(self.qgfc("game").returncode, 0)
        tools = os.path.dirname(QGFC)
        # Output to a closed stdout would fail to be written: /dev/null takes it.
        r = self.run_closed(["-c", "game.qgf"], [1], os.path.join(tools, "qgfdump"))
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        r = self.run_closed([], [0, 1], os.path.join(tools, "tokcat"))
        self.assertEqual((r.returncode, r.stderr), (0, b""))


class GnuForm(Workdir):
    """With --error-format=gnu the fatal messages of the shared modules and
    of the allocator go to standard error in the same form."""

    def test_allocator_message(self):
        self.put("game.agt", b"MESSAGE 1\n" + b"ab " * 30000 + b"\nEND_MESSAGE\n")
        r = self.qgfc("--error-format=gnu", "game")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr,
                         b"qgfc: fatal error: Memory allocation error: Over-sized structure requested.\n")
        self.assertNotIn(b"Memory", r.stdout)
        self.assertEqual(self.files(), ["game.agt"])

    def test_fatal_error_of_the_writer(self):
        self.put("game.agt", big_game(300))
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (50000, 50000))
        r = self.qgfc("-q", "--error-format=gnu", "game", preexec_fn=limit)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr, b"qgfc: fatal error: Cannot write file game.qgf: File too large.\n")
        self.assertEqual(r.stdout, b"")
        self.assertEqual(self.files(), ["game.agt"])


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
                self.assertEqual(r.returncode, 1 if tail == failed else 0, r.stdout[-300:])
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


class HostileSymbolFiles(Workdir):
    """A damaged or hostile symbol file is refused with a warning and the
    dump goes on without labels; nothing crashes or hangs."""

    def test_refused_and_dump_unchanged(self):
        self.put("game.agt", SMALL_GAME)
        self.assertEqual(self.qgfc("--symbols", "game").returncode, 0)
        good = self.get("game.sym")
        self.assertIn(b'"label": "lamp"', good)
        qgfdump = os.path.join(os.path.dirname(QGFC), "qgfdump")
        dump = lambda *a: subprocess.run([qgfdump] + list(a), cwd=self.dir,
                                         capture_output=True, timeout=60)
        labelled = dump("-s", "nouns", "game")
        self.assertIn(b"[lamp]", labelled.stdout)
        os.rename(os.path.join(self.dir, "game.sym"), os.path.join(self.dir, "keep.sym"))
        plain = dump("-s", "nouns", "game")
        self.assertEqual(plain.stderr, b"")
        self.assertNotIn(b"[lamp]", plain.stdout)
        head = good[:good.index(b'"labels"')]
        cases = [
            (b"", "not a symbol file (an object expected)"),
            (b"[" * 100000, "not a symbol file (an object expected)"),
            (head + b'"labels": [' + b"[" * 100000, "not a symbol file (an object expected)"),
            (head.replace(b'"format"', b'"x": ' + b"[" * 5000 + b'1' + b"]" * 5000 + b', "format"'),
             "not a symbol file (a value expected)"),
            (head + b'"labels": [{"label": "a\\u0000", "kind": "room", "number": 2}]}',
             "not a symbol file (a damaged string)"),
            (head + b'"labels": [{"label": "a\\u0100", "kind": "room", "number": 2}]}',
             "not a symbol file (a damaged string)"),
            (head + b'"labels": [{"label": "a", "kind": "room", "number": 99999999999}]}',
             "not a symbol file (a number out of range)"),
            (head + b'"labels": [{"label": "a", "kind": "rooms", "number": 2}]}',
             "not a symbol file (a label without its name, kind or number)"),
            (head + b'"labels": [{"kind": "room", "number": 2}]}',
             "not a symbol file (a label without its name, kind or number)"),
            (head + b'"labels": []} trailing', "not a symbol file (text after the end)"),
            (good.replace(b'"qgfc symbols"', b'"other"'),
             "not a symbol file (no format, signature or object ranges)"),
            (head + b'"labels": [{"label": "' + b"x" * 2000000 + b'", "kind": "room"',
             "not a symbol file (a damaged object)"),
        ]
        for data, why in cases:
            with self.subTest(why=why, start=data[:40]):
                self.put("bad.sym", data)
                r = dump("--symbols", "bad.sym", "-s", "nouns", "game")
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stderr, b"qgfdump: warning: bad.sym: " + why.encode() +
                                 b"; dumping without labels\n")
                self.assertEqual(r.stdout, plain.stdout)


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
