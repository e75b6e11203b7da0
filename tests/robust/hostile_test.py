#!/usr/bin/env python3
"""Hostile environments and files: signals, lost output, long names, devices
and game files shaped to make the tools do far more work than their size.

  hostile_test.py --bin DIR [unittest options]

DIR holds the built qgfc and qgfdump. Each test works in a fresh temporary
directory; a hang is guarded by the timeout of each run.
"""
import argparse, os, resource, shutil, signal, struct, subprocess, sys, tempfile, time
import unittest

BIN = None
TIMEOUT = 120
EXAMPLES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "examples")


def prog(name):
    return os.path.join(BIN, name)


def sanitized():
    with open(prog("qgfc"), "rb") as f:
        return b"__asan_init" in f.read()


def warning_game(n):
    """n rooms, each with an unknown keyword: n warnings in pass 2 (output
    flows while the game file is being written), and enough description text
    that pass 2 lasts a while."""
    out = []
    for i in range(n):
        out.append("ROOM [r%d]\nRoom %d\nZORK\nEND_ROOM\nROOM_DESCR [r%d]\n" % (i, i, i))
        out.append("A line of the description of this room.\n" * 20)
        out.append("END_ROOM_DESCR\n")
    return "".join(out).encode()


SMALL_GAME = b"ROOM [hall]\nHall\nEND_ROOM\n"


def peak_kb(cmd, cwd, **kw):
    """Runs cmd in a child of its own and returns (result, peak resident KB)."""
    helper = ("import resource, subprocess, sys\n"
              "r = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)\n"
              "sys.stderr.buffer.write(r.stderr)\n"
              "print(r.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    r = subprocess.run([sys.executable, "-c", helper] + cmd, cwd=cwd, capture_output=True,
                       timeout=TIMEOUT, **kw)
    rc, kb = r.stdout.split()
    return int(rc), r.stderr, int(kb)


class Workdir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qgf_hostile_")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def put(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def files(self):
        return sorted(os.listdir(self.dir))

    def run_prog(self, name, *args, **kw):
        return subprocess.run([prog(name)] + list(args), cwd=self.dir, capture_output=True,
                              timeout=TIMEOUT, **kw)

    def run_on_full_fs(self, inodes, prepare, qgfc_args):
        """Runs qgfc QGFC_ARGS with its output directory "full" on a tmpfs of
        INODES inodes, after the shell command PREPARE; leaves out.txt,
        rc.txt and ls.txt (the directory listing). Skips where no user
        namespace can mount one."""
        if shutil.which("unshare") is None:
            self.skipTest("no unshare")
        os.mkdir(self.path("full"))
        script = ('mount -t tmpfs -o size=1m,nr_inodes=%d none full || exit 77\n'
                  '%s\n'
                  '"$0" %s > out.txt\n'
                  'echo $? > rc.txt\n'
                  'ls -a full > ls.txt\n') % (inodes, prepare, qgfc_args)
        r = subprocess.run(["unshare", "-rm", "sh", "-c", script, prog("qgfc")], cwd=self.dir,
                           capture_output=True, timeout=TIMEOUT)
        if r.returncode != 0 or not os.path.exists(self.path("rc.txt")):
            self.skipTest("cannot mount a small file system here: %r" % r.stderr[-200:])


# ---------------------------------------------------------------------------
# Source names, unreadable parts and what diagnostics echo

def as_nobody(test):
    """preexec_fn that runs a program as the user nobody when running as
    root (permissions do not stop root); None otherwise."""
    if os.geteuid() != 0:
        return None
    import pwd
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        test.skipTest("no user nobody")
    drop = lambda: (os.setgroups([]), os.setgid(nobody.pw_gid), os.setuid(nobody.pw_uid))
    try:
        subprocess.run([prog("qgfc"), "-h"], preexec_fn=drop, capture_output=True)
    except OSError:
        test.skipTest("nobody cannot run qgfc where it was built")
    return drop


class SourceFiles(Workdir):
    def test_include_names_are_taken_as_written(self):
        """../x, .x and /abs/x open those files, not others beside the game."""
        os.makedirs(self.path("game/common"))
        os.makedirs(self.path("common"))
        clean = b"ROOM [%s]\nRoom\nEND_ROOM\n"
        decoy = b"ZORK\n"
        self.put("common/defs.agt", clean % b"up")
        self.put("game/common/defs.agt", decoy)
        self.put("game/.defs.agt", clean % b"dot")
        self.put("game/defs.agt", decoy)
        self.put("abs.agt", clean % b"abs")
        self.put("game/abs.agt", decoy)
        absolute = self.path("abs.agt").encode()
        for name in (b"../common/defs.agt", b".defs.agt", absolute):
            with self.subTest(name=name):
                self.put("game/game.agt", b"ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE  " + name + b"\n")
                r = self.run_prog("qgfc", "-q", "game/game")
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        self.put("game/game.agt", b"#INCLUDE ../nowhere.agt\n")
        r = self.run_prog("qgfc", "-q", "game/game")
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Fatal Error in game.agt line 1: Couldn't open include file "
                             b"../nowhere.agt.\n >> #INCLUDE ../nowhere.agt\n"))

    def test_unreadable_part_or_include_is_fatal(self):
        """Only "no such file" is absent: a .cmd part or an include that
        exists but cannot be opened ends the run naming it and the reason."""
        for name in ("castle.dat", "castle.cmd", "castle.msg", "castle.std", "castle.ttl",
                     "castle.voc", "castle.def"):
            shutil.copy(os.path.join(EXAMPLES, "castle", name), self.path(name))
        os.chmod(self.dir, 0o755)
        # A link that loops: any user, root as well, fails to open it.
        os.rename(self.path("castle.cmd"), self.path("real.cmd"))
        os.symlink("castle.cmd", self.path("castle.cmd"))
        r = self.run_prog("qgfc", "-q", "castle")
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Fatal Error: Cannot open file castle.cmd: "
                             b"Too many levels of symbolic links.\n"))
        self.assertNotIn("castle.qgf", self.files())
        os.remove(self.path("castle.cmd"))
        os.rename(self.path("real.cmd"), self.path("castle.cmd"))
        # A companion file likewise.
        os.rename(self.path("castle.ttl"), self.path("real.ttl"))
        os.symlink("castle.ttl", self.path("castle.ttl"))
        r = self.run_prog("qgfc", "-q", "castle")
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Fatal Error: Cannot open file castle.ttl: "
                             b"Too many levels of symbolic links.\n"))
        self.assertNotIn("castle.qgf", self.files())
        os.remove(self.path("castle.ttl"))
        os.rename(self.path("real.ttl"), self.path("castle.ttl"))
        # No permission to read the part.
        drop = as_nobody(self)
        os.chmod(self.path("castle.cmd"), 0)
        for f in self.files():
            if f != "castle.cmd":
                os.chmod(self.path(f), 0o644)
        r = self.run_prog("qgfc", "-q", "-o", "/tmp/qgf_never_written", "castle", preexec_fn=drop)
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Fatal Error: Cannot open file castle.cmd: Permission denied.\n"))
        self.assertFalse(os.path.exists("/tmp/qgf_never_written.qgf"))
        # An include that cannot be opened for want of descriptors (a
        # sanitizer needs descriptors of its own).
        if sanitized():
            return
        self.put("game.agt", b"ROOM [hall]\nHall\nEND_ROOM\n#INCLUDE inc.agt\n")
        self.put("inc.agt", b"ROOM [cellar]\nCellar\nEND_ROOM\n")
        limit = lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))
        r = self.run_prog("qgfc", "-q", "game", preexec_fn=limit)
        self.assertEqual((r.returncode, r.stdout),
                         (1, b"Fatal Error in game.agt line 4: Cannot open file inc.agt: "
                             b"Too many open files.\n >> #INCLUDE inc.agt\n"))
        self.assertNotIn("game.qgf", self.files())

    def test_control_bytes_are_escaped_in_diagnostics(self):
        """OSC, BEL, CSI and DEL from a source line, and a newline in a file
        name, reach the console escaped; bytes from 0x80 up stay."""
        line = b"ZORK \x1b]0;pwned\x07 \x1b[31mred\x7f caf\xc3\xa9\ttab"
        shown = b"ZORK \\x1B]0;pwned\\x07 \\x1B[31mred\\x7F caf\xc3\xa9"
        self.put("ev\nil.agt", b"ROOM [hall]\nHall\n" + line + b"\nEND_ROOM\n")
        r = self.run_prog("qgfc", "-q", "ev\nil")
        self.assertEqual(r.stdout.split(b"\n")[0],
                         b"Warning in ev\\x0Ail.agt line 3: Unrecognized keyword.")
        self.assertTrue(r.stdout.split(b"\n")[1].startswith(b" >> " + shown), r.stdout)
        r = self.run_prog("qgfc", "-q", "--error-format=gnu", "ev\nil")
        self.assertEqual(r.stderr.split(b"\n")[0],
                         b"ev\\x0Ail.agt:3:1: warning: Unrecognized keyword. "
                         b"[-Wunrecognized-keyword]")
        self.assertTrue(r.stderr.split(b"\n")[1].startswith(b"    " + shown), r.stderr)
        self.assertEqual(r.stderr.split(b"\n")[2], b"    ^~~~")
        self.assertNotIn(b"\x1b", r.stdout + r.stderr)
        self.assertNotIn(b"\x07", r.stdout + r.stderr)


# ---------------------------------------------------------------------------
# Signals and lost output

class Signals(Workdir):
    """No signal that ends a run leaves the temporary game file behind."""

    def start_and_wait_for_temp(self):
        p = subprocess.Popen([prog("qgfc"), "game"], cwd=self.dir, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline and p.poll() is None:
            if any(f.startswith(".game.qgf.") for f in os.listdir(self.dir)):
                return p
            time.sleep(0.001)
        p.kill()
        p.wait()
        self.fail("the run ended before its temporary game file was seen")

    def test_terminating_signals_remove_the_temporary_file(self):
        self.put("game.agt", warning_game(1500))
        sigs = [signal.SIGXCPU, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                signal.SIGVTALRM, signal.SIGPROF, signal.SIGPIPE, signal.SIGTERM,
                signal.SIGHUP, signal.SIGINT, signal.SIGRTMIN + 3]
        for sig in sigs:
            with self.subTest(signal=sig):
                p = self.start_and_wait_for_temp()
                p.send_signal(sig)
                rc = p.wait(timeout=TIMEOUT)
                left = self.files()
                for f in left:
                    if f != "game.agt":
                        os.remove(self.path(f))
                self.assertEqual(rc, -sig)
                self.assertEqual(left, ["game.agt"])

    def test_signal_while_the_symbol_file_is_written(self):
        """The game file is in place, the symbol file's temporary open: the
        signal leaves neither that temporary nor the earlier symbol file,
        whose labels may no longer be the game's."""
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is needed to stop the run at that moment")
        self.put("game.agt", SMALL_GAME)
        for sig in (signal.SIGTERM, signal.SIGPIPE, signal.SIGHUP):
            with self.subTest(signal=sig):
                self.put("game.sym", b"an earlier symbol file")
                # The second file made is the symbol file's temporary.
                r = subprocess.run([strace, "-o", "/dev/null", "-e", "trace=fchmod", "-e",
                                    "inject=fchmod:signal=%d:when=2" % sig, prog("qgfc"),
                                    "--symbols", "game"], cwd=self.dir, capture_output=True,
                                   timeout=TIMEOUT)
                if b"ptrace" in r.stderr:
                    self.skipTest("strace cannot trace here")
                self.assertEqual(r.returncode, -sig)
                self.assertEqual(self.files(), ["game.agt", "game.qgf"])

    def test_closed_pipe_on_standard_output(self):
        """qgfc game | head -1, with SIGPIPE at its default and ignored: the
        same lost output, the same failed run either way."""
        self.put("game.agt", warning_game(3000))
        for ignored in (False, True):
            with self.subTest(sigpipe_ignored=ignored):
                self.put("game.qgf", b"an earlier game file")
                pre = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None
                p = subprocess.Popen([prog("qgfc"), "game"], cwd=self.dir, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, preexec_fn=pre)
                self.assertEqual(p.stdout.readline(),
                                 b"qgfc: adventure game compiler producing game data files (.qgf)\n")
                p.stdout.close()
                err = p.stderr.read()
                rc = p.wait(timeout=TIMEOUT)
                # A failed run removes the earlier game file.
                self.assertEqual((rc, err),
                                 (1, b"Fatal error: Cannot write to standard output: Broken pipe.\n"))
                self.assertEqual(self.files(), ["game.agt"])

    def test_pipe_closed_around_the_rename(self):
        """qgfc game | true and qgfc game | head -c 10: output lost before or
        after the game file is in place fails the run and leaves no game file
        (nor a symbol file), whatever the caller's SIGPIPE; output the pipe
        took whole is a success with its files."""
        lost = (1, b"Fatal error: Cannot write to standard output: Broken pipe.\n")
        # The warnings of the larger game are more output than a pipe holds.
        for game in (SMALL_GAME, warning_game(1500)):
            self.put("game.agt", game)
            for ignored in (False, True):
                pre = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored \
                    else (lambda: signal.signal(signal.SIGPIPE, signal.SIG_DFL))
                with self.subTest(reader="true", size=len(game), sigpipe_ignored=ignored):
                    # The reader has gone before the first byte is written.
                    rd, wr = os.pipe()
                    os.close(rd)
                    p = subprocess.run([prog("qgfc"), "--symbols", "game"], cwd=self.dir,
                                       stdout=wr, stderr=subprocess.PIPE, preexec_fn=pre,
                                       timeout=TIMEOUT)
                    os.close(wr)
                    self.assertEqual((p.returncode, p.stderr), lost)
                    self.assertEqual(self.files(), ["game.agt"])
                with self.subTest(reader="head -c 10", size=len(game), sigpipe_ignored=ignored):
                    script = ('"$0" --symbols game 2> err.txt | head -c 10 > /dev/null; '
                              'echo "${PIPESTATUS[0]}" > rc.txt')
                    subprocess.run(["bash", "-c", script, prog("qgfc")], cwd=self.dir,
                                   preexec_fn=pre, timeout=TIMEOUT, check=True)
                    with open(self.path("rc.txt")) as f:
                        rc = int(f.read())
                    err = self.get("err.txt")
                    for f in ("rc.txt", "err.txt"):
                        os.remove(self.path(f))
                    if game != SMALL_GAME or rc != 0:
                        self.assertEqual((rc, err), lost)
                        self.assertEqual(self.files(), ["game.agt"])
                    else:
                        self.assertEqual(err, b"")
                        self.assertEqual(self.files(), ["game.agt", "game.qgf", "game.sym"])
                        for f in ("game.qgf", "game.sym"):
                            os.remove(self.path(f))

    def test_full_standard_output_in_each_form(self):
        """Lost output fails the run, reported in the form the run uses."""
        self.put("game.agt", SMALL_GAME)
        self.put("game.sym", b"an earlier symbol file")
        why = b"Cannot write to standard output: No space left on device.\n"
        for opts, head in (([], b"Fatal error: "), (["--error-format=gnu"], b"qgfc: fatal error: ")):
            with self.subTest(opts=opts), open("/dev/full", "wb") as full:
                r = subprocess.run([prog("qgfc"), "--symbols"] + opts + ["game"], cwd=self.dir,
                                   stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual((r.returncode, r.stderr), (1, head + why))
                self.assertEqual(self.files(), ["game.agt"])

    def test_lost_output_of_every_program_is_no_success(self):
        """Help, version, listings and dumps that cannot be written exit 1."""
        self.put("game.agt", SMALL_GAME)
        self.assertEqual(self.run_prog("qgfc", "game").returncode, 0)
        qgfc_err = b"Fatal error: Cannot write to standard output: No space left on device.\n"
        cases = [(["qgfc", "-h"], qgfc_err), (["qgfc", "--help"], qgfc_err),
                 (["qgfc", "--version"], qgfc_err)]
        for args in (["-h"], ["--help"], ["--version"], ["-c", "game"], ["game"], ["--map", "game"]):
            cases.append((["qgfdump"] + args, b"qgfdump: cannot write the output: No space left on device\n"))
        for args in ([], ["--help"], ["--version"], ["--markdown"]):
            cases.append((["tokcat"] + args, b"tokcat: cannot write the output: No space left on device\n"))
        for args, err in cases:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                r = subprocess.run([prog(args[0])] + args[1:], cwd=self.dir, stdout=full,
                                   stderr=subprocess.PIPE, timeout=TIMEOUT)
                self.assertEqual((r.returncode, r.stderr), (1, err))


# ---------------------------------------------------------------------------
# Temporary names and failed creation

class OutputNames(Workdir):
    def test_long_base_names_compile(self):
        """The temporary name is longer than the final one; the game file is
        written wherever its own name fits (255 bytes here)."""
        self.put("game.agt", SMALL_GAME)
        self.assertEqual(self.run_prog("qgfc", "game").returncode, 0)
        want = self.get("game.qgf")
        os.remove(self.path("game.qgf"))
        for n in (243, 244, 247, 248, 251):
            with self.subTest(length=n):
                base = "b" * n
                self.put(base + ".qgf", b"an earlier game file")
                r = self.run_prog("qgfc", "-o", base, "game")
                self.assertEqual(r.returncode, 0, r.stdout[-300:])
                self.assertTrue(r.stdout.endswith(b"Writing game data file...done.\n\n"))
                self.assertEqual(self.get(base + ".qgf"), want)
                self.assertEqual(self.files(), sorted([base + ".qgf", "game.agt"]))
                os.remove(self.path(base + ".qgf"))

    def test_failed_creation_removes_the_old_game_file(self):
        """No free inode on the output file system: the run fails and the
        old game file of that name goes, as after any failed run."""
        self.put("game.agt", SMALL_GAME)
        self.run_on_full_fs(2, "echo old > full/game.qgf", "-o full/game game")
        self.assertEqual(self.get("rc.txt"), b"1\n")
        self.assertTrue(self.get("out.txt").endswith(
            b"\nFatal error: Cannot open file full/game.qgf: No space left on device.\n"),
            self.get("out.txt")[-300:])
        self.assertEqual(self.get("ls.txt"), b".\n..\n")

    def test_symbol_file_with_long_names_and_failed_creation(self):
        """GAME.sym is made and removed like the game file: its temporary
        fits wherever its name fits, and a run whose game file cannot be
        created removes the earlier symbol file too."""
        self.put("game.agt", SMALL_GAME)
        for n in (244, 251):
            with self.subTest(length=n):
                base = "b" * n
                self.put(base + ".sym", b"an earlier symbol file")
                r = self.run_prog("qgfc", "-q", "--symbols", "-o", base, "game")
                self.assertEqual((r.returncode, r.stdout), (0, b""))
                self.assertEqual(self.files(), sorted([base + ".qgf", base + ".sym", "game.agt"]))
                self.assertTrue(self.get(base + ".sym").startswith(b'{\n  "format": '))
                os.remove(self.path(base + ".qgf"))
                os.remove(self.path(base + ".sym"))
        self.run_on_full_fs(3, "echo old > full/game.qgf; echo old > full/game.sym",
                            "-q --symbols -o full/game game")
        self.assertEqual(self.get("rc.txt"), b"1\n")
        self.assertEqual(self.get("out.txt"),
                         b"Fatal error: Cannot open file full/game.qgf: No space left on device.\n")
        self.assertEqual(self.get("ls.txt"), b".\n..\n")


# ---------------------------------------------------------------------------
# Companion files

class CompanionFiles(Workdir):
    def test_many_empty_lines(self):
        """10 MB of empty lines: the title keeps its first line, the
        instructions are one text too large; memory follows the file size."""
        self.put("game.agt", SMALL_GAME)
        cases = [("ttl", 0, b"Writing game data file...done.\n\n", 40000),
                 ("ins", 1, b"Memory allocation error: Over-sized structure requested.\n", 120000)]
        for ext, rc, tail, limit_kb in cases:
            with self.subTest(file=ext):
                self.put("game." + ext, b"\n" * 10000000)
                got_rc, _, kb = peak_kb([prog("qgfc"), "game"], self.dir)
                self.assertEqual(got_rc, rc)
                r = self.run_prog("qgfc", "game")
                self.assertTrue(r.stdout.endswith(tail), r.stdout[-300:])
                if not sanitized():
                    self.assertLess(kb, limit_kb)
                os.remove(self.path("game." + ext))
                if os.path.exists(self.path("game.qgf")):
                    os.remove(self.path("game.qgf"))

    def test_title_trailing_lines_after_many_empty_ones(self):
        """Empty lines followed by a longer one all stay: the same title as
        lines kept one by one."""
        self.put("game.agt", SMALL_GAME)
        self.put("game.ttl", b"Title\n" + b"\n" * 1000 + b"x\nEnd\n\n\n")
        self.assertEqual(self.run_prog("qgfc", "game").returncode, 0)
        r = self.run_prog("qgfdump", "-s", "info", "game")
        self.assertIn(b"title_ptr               start 0, size 1012\n    | Title\n", r.stdout)
        self.assertIn(b"\n    | \n    | x\n    | End\n  ins_ptr ", r.stdout)
        self.assertEqual(r.stdout.count(b"    | \n"), 1000)


# ---------------------------------------------------------------------------
# Game files

class GameImage:
    """A game file as its header, index and blocks, written back with the
    offsets recomputed in file order."""
    ORDER = [0, 11, 12] + list(range(1, 11)) + list(range(13, 34))

    def __init__(self, data):
        self.head = data[:16]
        self.index = [list(struct.unpack_from("<4I", data, 16 + 16 * b)) for b in range(34)]
        self.blocks = [data[o:o + s] for o, s, n, r in self.index]
        self.blocks[0] = b""

    def set(self, block, data, numrec):
        self.blocks[block] = data
        self.index[block][2] = numrec
        self.index[block][1] = len(data)

    def bytes(self, extra=b""):
        at = 16 + 34 * 16
        for b in self.ORDER[1:]:
            self.index[b][0] = at
            at += self.index[b][1]
        out = [self.head] + [struct.pack("<4I", *e) for e in self.index]
        out += [self.blocks[b] for b in self.ORDER[1:]]
        return b"".join(out) + extra


SONG_PLAYING = 3  # a condition without arguments
SCRAMBLE = 0xA5   # text bytes are stored xor this


def shared_stream_game(base, headers, cells):
    """headers command headers that all run one stream of cells tokens."""
    g = GameImage(base)
    g.set(12, struct.pack("<h", SONG_PLAYING) * cells, cells)
    head = struct.pack("<I8h", 0, 1, 0, 0, 0, 0, cells, 0, 0)
    g.set(5, head * headers, headers)
    return g.bytes()


def shared_word_game(base, words, length):
    """A dictionary whose index names one word of length bytes words times."""
    g = GameImage(base)
    g.set(20, bytes([0x41 ^ SCRAMBLE]) * length + bytes([SCRAMBLE]), length + 1)
    g.set(21, struct.pack("<i", 0) * words, words)
    return g.bytes()


def shared_text_game(base, messages, size):
    """messages messages that all show one text of size bytes."""
    g = GameImage(base)
    line = bytes(0x41 ^ SCRAMBLE for _ in range(63)) + bytes([SCRAMBLE])  # "AAA...A" and NUL
    text = (line * (size // 64 + 1))[:size - 1] + bytes([SCRAMBLE])
    g.set(11, text, size)
    g.set(7, struct.pack("<ii", 0, size) * messages, messages)
    return g.bytes()


class GameFiles(Workdir):
    def base_game(self):
        self.put("g.agt", SMALL_GAME)
        self.assertEqual(self.run_prog("qgfc", "g").returncode, 0)
        return self.get("g.qgf")

    def test_devices_pipes_and_sparse_files(self):
        base = self.base_game()
        os.symlink("/dev/zero", self.path("zero.qgf"))
        os.symlink("/dev/urandom", self.path("random.qgf"))
        os.mkfifo(self.path("fifo.qgf"))
        with open(self.path("sparse.qgf"), "wb") as f:
            f.truncate(4 << 30)
        with open(self.path("headed.qgf"), "wb") as f:
            f.write(base)
            f.truncate(4 << 30)
        cases = {
            "zero": b"qgfdump: zero.qgf: not a game file: not a regular file\n",
            "random": b"qgfdump: random.qgf: not a game file: not a regular file\n",
            "fifo": b"qgfdump: fifo.qgf: not a game file: not a regular file\n",
            "sparse": b"qgfdump: sparse.qgf: not a game file: file id 0x00000000, expected 0x51C1C758\n",
            "headed": b"qgfdump: headed.qgf: %d bytes after the last block\n" % ((4 << 30) - len(base)),
        }
        for name, err in cases.items():
            for opts in ([], ["-c"]):
                with self.subTest(file=name, opts=opts):
                    rc, got, kb = peak_kb([prog("qgfdump")] + opts + [name], self.dir)
                    self.assertEqual((rc, got), (1, err))
                    if not sanitized():
                        self.assertLess(kb, 20000)

    def test_symbol_files_that_are_not_regular_or_too_large(self):
        """A .sym is read like a game file: never blocking, never without end."""
        self.put("g.agt", SMALL_GAME)
        self.assertEqual(self.run_prog("qgfc", "--symbols", "g").returncode, 0)
        labelled = self.run_prog("qgfdump", "-s", "rooms", "g")
        self.assertIn(b"Room 2: Hall [hall]\n", labelled.stdout)
        plain = labelled.stdout.replace(b" [hall]", b"")
        os.symlink("/dev/zero", self.path("zero.sym"))
        os.mkfifo(self.path("fifo.sym"))
        with open(self.path("sparse.sym"), "wb") as f:
            f.truncate(4 << 30)
        tail = b"; dumping without labels\n"
        cases = [
            (["--symbols", "zero.sym"], b"zero.sym: not a symbol file (not a regular file)"),
            (["--symbols", "fifo.sym"], b"fifo.sym: not a symbol file (not a regular file)"),
            (["--symbols", "sparse.sym"],
             b"sparse.sym: not a symbol file (larger than any symbol file can be)"),
        ]
        os.remove(self.path("g.sym"))
        os.mkfifo(self.path("g.sym"))  # beside the game, found without --symbols
        cases.append(([], b"g.sym: not a symbol file (not a regular file)"))
        for opts, why in cases:
            for view in (["-s", "rooms"], ["--map"], ["--summary"]):
                with self.subTest(opts=opts, view=view):
                    rc, err, kb = peak_kb([prog("qgfdump")] + opts + view + ["g"], self.dir)
                    self.assertEqual((rc, err), (0, b"qgfdump: warning: " + why + tail))
                    if not sanitized():
                        self.assertLess(kb, 20000)
        r = self.run_prog("qgfdump", "--symbols", "zero.sym", "-s", "rooms", "g")
        self.assertEqual(r.stdout, plain)

    def test_what_the_compiler_never_writes_is_refused(self):
        base = self.base_game()
        shared = ("qgfdump: %s: command 1: tokens start at cell 0, not at cell %d where the "
                  "tokens of the commands before it end; each command has its own cells, in "
                  "command order\n")
        # Cells that no command runs.
        tail = GameImage(shared_stream_game(base, 1, 5))
        tail.set(12, tail.blocks[12] + struct.pack("<h", SONG_PLAYING) * 3, 8)
        cases = [
            ("stream", shared_stream_game(base, 1000, 32767), shared % ("stream.qgf", 32767)),
            ("headers", shared_stream_game(base, 400000, 1), shared % ("headers.qgf", 1)),
            ("texts", shared_text_game(base, 5000, 65535),
             "qgfdump: texts.qgf: message 2: text (start 0, size 65535) shares bytes with "
             "another text; a game file holds each text once\n"),
            ("tail", tail.bytes(), "qgfdump: tail.qgf: block 12 (Command Tokens(DA6)): 3 "
             "cells after the tokens of the last command\n"),
            ("words", shared_word_game(base, 100000, 60000),
             "qgfdump: words.qgf: block 21 (Dictionary Index) entry 1: word offset 0 does not "
             "start a word after word 0; the dictionary holds each word once, in word order\n"),
        ]
        self.assertTrue(85000 < len(cases[0][1]) < 100000)
        self.assertGreater(len(cases[1][1]), 8000000)
        for name, data, err in cases:
            self.put(name + ".qgf", data)
            for opts in ([], ["-c"], ["-j"], ["--map"], ["--summary"], ["--map=svg"]):
                with self.subTest(file=name, opts=opts):
                    r = self.run_prog("qgfdump", *opts, name)
                    self.assertEqual((r.returncode, r.stdout, r.stderr.decode()), (1, b"", err))

    def test_out_of_memory_is_reported_on_standard_error(self):
        """The dump's standard output holds only the dump, even when the
        allocator gives up."""
        if sanitized():
            self.skipTest("the sanitizers need more address space than the limit")
        g = GameImage(self.base_game())
        g.set(11, bytes(64 << 20), 64 << 20)  # a file too large for the limit below
        self.put("large.qgf", g.bytes())
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (32 << 20, 32 << 20))
        for opts in ([], ["-c"], ["-j"], ["--summary"]):
            with self.subTest(opts=opts):
                r = self.run_prog("qgfdump", *opts, "large", preexec_fn=limit)
                self.assertEqual((r.returncode, r.stdout, r.stderr),
                                 (1, b"", b"Memory allocation error: Out of memory.\n"))

    def test_commands_in_order_pass(self):
        """The same shapes as the compiler writes them verify and dump."""
        base = self.base_game()
        g = GameImage(base)
        cells = 3
        g.set(12, struct.pack("<h", SONG_PLAYING) * (cells * 4), cells * 4)
        g.set(5, b"".join(struct.pack("<I8h", cells * i, 1, 0, 0, 0, 0, cells, 0, 0)
                          for i in range(4)), 4)
        self.put("ok.qgf", g.bytes())
        r = self.run_prog("qgfdump", "-c", "ok")
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"ok.qgf: OK\n", b""))
        r = self.run_prog("qgfdump", "-s", "commands", "ok")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"Commands (4, 12 token cells)\n", r.stdout)
        self.assertIn(b"    tokens (cells 9..11 of block 12)\n", r.stdout)

    def test_dump_memory_follows_the_file_size(self):
        """A large game of many records and token streams: the dump is
        printed as it is made, text and JSON alike."""
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        from robust_test import big_game
        self.put("big.agt", big_game(3000))
        self.assertEqual(self.run_prog("qgfc", "big").returncode, 0)
        size = os.path.getsize(self.path("big.qgf"))
        self.assertGreater(size, 3000000)
        for opts in ([], ["-j"]):
            with self.subTest(opts=opts):
                rc, err, kb = peak_kb([prog("qgfdump")] + opts + ["big"], self.dir)
                self.assertEqual((rc, err), (0, b""))
                if not sanitized():
                    self.assertLess(kb * 1024, 2 * size + 16000000)


# ---------------------------------------------------------------------------
# Errors and what follows from them

NO_GAME = b"Errors found; no game file created.\n"
EXPECTED_NOTHING = b"Expected label or number, found nothing."


class FollowOnErrors(Workdir):
    """Each mistake is reported once, in the pass it is due in; the checks
    between the passes that a mistake's recovery explains stay silent
    (mutated sources of a few lines showed both)."""

    def test_each_diagnostic_once(self):
        extra = lambda n, text: (b"Warning in game.agt line %d: Ignoring extra text on line: \"%s\".\n"
                                 % (n, text))
        cases = [
            ("declaration without label", b"ROOM X\nHall\nEND_ROOM\n",
             b"Error in game.agt line 1: " + EXPECTED_NOTHING + b"\n >> ROOM X\n" + NO_GAME),
            ("text before the label", b"VERSION QGFC\nROOM <hall>\nHall\nEND_ROOM\n",
             extra(2, b"hall") + b" >> ROOM <hall>\n"
             b"Error in game.agt line 2: " + EXPECTED_NOTHING + b"\n >> ROOM <hall>\n" + NO_GAME),
            ("variable without its bracket",
             b"VERSION QGFC\nVARIABLE fv]\nROOM [hall]\nHall\nEND_ROOM\n",
             extra(2, b"fv]") + b" >> VARIABLE fv]\n"
             b"Error in game.agt line 2: " + EXPECTED_NOTHING + b"\n >> VARIABLE fv]\n" + NO_GAME),
            # The label delimiters changed: pass 1 reads less static text
            # than pass 2 would.
            ("label after other delimiters",
             b"NOUN [lamp]\nEND_NOUN\n#OPTIONS labels {}\nNOUN [box]\nbox\nold\nAn old box\n"
             b"END_NOUN\n",
             b"Error in game.agt line 2: Empty noun description.\n >> END_NOUN\n"
             b"Error in game.agt line 4: " + EXPECTED_NOTHING + b"\n >> NOUN [box]\n" + NO_GAME),
            ("label without its end",
             b"CREATURE [tro\nCOMMAND get lantern\nDoneWithTurn\n"
             b"COMMAND put red ball in wooden box\nEND_COMMAND\n",
             b"Error in game.agt line 1: Label 'tro' without end brace.\n >> CREATURE [tro\n"
             b"Warning in game.agt line 2: Multiple words treated as one word.\n"
             b" >> COMMAND get lantern\n"
             b"Warning in game.agt line 5: Nonstandard section end directive 'END_COMMAND'.\n"
             b" >> END_COMMAND\n"
             b"Note: Label [tro] declared but not used.\n" + NO_GAME),
            ("empty label", b"NOUN [\ngun\nCREATURE [troll]\nDoneWithTurn\nEND_COMMAND\n",
             b"Error in game.agt line 1: Label '' without end brace.\n >> NOUN [\n"
             b"Warning in game.agt line 3: Multiple words treated as one word.\n"
             b" >> CREATURE [troll]\n"
             b"Warning in game.agt line 5: Nonstandard section end directive 'END_COMMAND'.\n"
             b" >> END_COMMAND\n"
             b"Note: Label [] declared but not used.\n" + NO_GAME),
            # Object flags count from 0; a number declares the ones up to it.
            ("numbered object flags",
             b"OBJFLAG NOUN\n0\n2\nEND_OBJFLAG\nROOM [hall]\nHall\nEND_ROOM\n"
             b"NOUN [n]\nn\nm\na n\nLOCATION [hall]\nEND_NOUN\n"
             b"COMMAND look\nObjFlagON [n] 2\nEND_COMMAND\n", b""),
        ]
        for name, src, out in cases:
            with self.subTest(case=name):
                self.put("game.agt", src)
                r = self.run_prog("qgfc", "-q", "game")
                self.assertEqual((r.stdout, r.stderr), (out, b""))
                self.assertEqual(r.returncode, 1 if out.endswith(NO_GAME) else 0)


# ---------------------------------------------------------------------------
# Permissions of the files written

class FileModes(Workdir):
    def test_replaced_files_keep_their_mode(self):
        """A game or symbol file that replaces one keeps that file's
        permissions; a new one follows the umask."""
        self.put("game.agt", SMALL_GAME)
        cases = [  # (mode of the existing files or None, umask, mode after the run)
            (None, 0o022, 0o644),
            (None, 0o077, 0o600),
            (None, 0o002, 0o664),
            (0o600, 0o022, 0o600),
            (0o640, 0o077, 0o640),
            (0o666, 0o077, 0o666),
            (0o604, 0o000, 0o604),
        ]
        for before, mask, after in cases:
            with self.subTest(before=before, umask=mask):
                for ext in (".qgf", ".sym"):
                    if os.path.exists(self.path("game" + ext)):
                        os.remove(self.path("game" + ext))
                    if before is not None:
                        self.put("game" + ext, b"old")
                        os.chmod(self.path("game" + ext), before)
                r = subprocess.run([prog("qgfc"), "-q", "--symbols", "game"], cwd=self.dir,
                                   capture_output=True, timeout=TIMEOUT,
                                   preexec_fn=lambda: os.umask(mask))
                self.assertEqual((r.returncode, r.stdout), (0, b""))
                for ext in (".qgf", ".sym"):
                    st = os.stat(self.path("game" + ext))
                    self.assertEqual(oct(st.st_mode & 0o7777), oct(after), ext)
                    self.assertNotEqual(self.get("game" + ext), b"old")


# ---------------------------------------------------------------------------
# The symbol file's digest

def fnv1a64(data):
    h = 14695981039346656037
    for b in data:
        h = ((h ^ b) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


class SymbolDigest(Workdir):
    def test_parallel_builds_of_one_output(self):
        """Two games built at once into the same output: a symbol file always
        carries the digest of the game file its own run wrote, so that a
        label file beside another run's game file is found out."""
        games = {}
        for name, label in (("a", b"alpha"), ("b", b"beta")):
            rooms = 3 if name == "a" else 400
            self.put(name + ".agt", b"ROOM [%s]\n%s room\nEND_ROOM\n" % (label, label) +
                     b"".join(b"ROOM [r%d]\nOther\nEND_ROOM\n" % i for i in range(rooms)))
            r = self.run_prog("qgfc", "-q", "--symbols", "-o", name, name)
            self.assertEqual(r.returncode, 0, r.stdout)
            games[label] = "%016x" % fnv1a64(self.get(name + ".qgf"))
            self.assertIn(b'"game_digest": "%s"' % games[label].encode(), self.get(name + ".sym"))
        self.assertNotEqual(games[b"alpha"], games[b"beta"])
        for _ in range(40):
            runs = [subprocess.Popen([prog("qgfc"), "-q", "--symbols", "-o", "out", name],
                                     cwd=self.dir, stdout=subprocess.DEVNULL)
                    for name in ("a", "b")]
            for p in runs:
                self.assertEqual(p.wait(timeout=TIMEOUT), 0)
            sym = self.get("out.sym")
            label = b"alpha" if b'"label": "alpha"' in sym else b"beta"
            self.assertIn(b'"game_digest": "%s"' % games[label].encode(), sym)


# ---------------------------------------------------------------------------
# Option -m: files of the earlier record revision

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
EXAMPLES = os.path.join(REPO, "examples")
E2E_CASES = os.path.join(REPO, "tests", "e2e", "cases")
LEFT_OUT = b"Warning: Option -m leaves out what the earlier record layout cannot hold: "
ATTR_USED = (b"Option -m: the earlier record layout cannot hold object flags and properties, "
             b"which this command uses.")


class EarlierLayout(Workdir):
    """qgfc -m writes only files the earlier revision can hold: what it cannot
    hold is left out with a warning naming it, or the run is refused where a
    command needs it; qgfdump -c accepts every file written."""

    def compile_m(self, *args):
        r = self.run_prog("qgfc", "-m", "-q", *args)
        return r.returncode, r.stdout

    def check_written(self, name):
        data = self.get(name + ".qgf")
        index = [struct.unpack_from("<4I", data, 16 + 16 * b) for b in range(34)]
        self.assertEqual([index[b][3] for b in (1, 3, 4)], [83, 87, 56])
        # No attribute blocks: always the reduced form.
        self.assertEqual(data[4:8], bytes([82, 1, 82, 7]))
        self.assertTrue(all(index[b][2] == 0 for b in range(30, 34)))
        r = self.run_prog("qgfdump", "-c", name)
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (0, name.encode() + b".qgf: OK\n", b""))

    def test_sources_and_what_is_left_out(self):
        flagged = (b"ROOM [hall]\nHall\nEND_ROOM\n"
                   b"NOUN [lamp]\nlamp\nbrass\na brass lamp\nFLAG 3\nLOCATION [hall]\nEND_NOUN\n"
                   b"CREATURE [cat]\ncat\nblack\na black cat\nFLAG 2\nLOCATION [hall]\n"
                   b"END_CREATURE\n")
        unused = b"OBJFLAG NOUN\n[shiny]\nEND_OBJFLAG\nPROP ROOM NOUN\n[mass]\n[size]\nEND_PROP\n"
        cases = [
            # (name, source, rc, output)
            ("objects", b"VERSION 1.83\n" + flagged, 0,
             LEFT_OUT + b"PURE_GRAMMAR 1, TWO_CYCLE 1, the flagnum of 1 noun, "
             b"the flagnum of 1 creature.\n"),
            ("unused_attributes", b"VERSION qgfc\n" + unused + SMALL_GAME, 0,
             LEFT_OUT + b"1 object flag and 2 object properties (no command uses them), "
             b"PURE_GRAMMAR 0, min_ver 1.\n"),
            ("property_in_arithmetic", b"VERSION qgfc\n" + unused + SMALL_GAME +
             b"COMMAND look\nset [hall].[mass] 4\nset [hall].[size] 5\nEND_COMMAND\n"
             b"COMMAND wait\nToggleObjFlag [hall] [shiny]\nEND_COMMAND\n", 1,
             b"Error in game.agt line 13: " + ATTR_USED + b"\n >> set [hall].[mass] 4\n"
             b"Error in game.agt line 17: " + ATTR_USED + b"\n >> ToggleObjFlag [hall] [shiny]\n"
             b"Errors found; no game file created.\n"),
        ]
        for name, src, rc, out in cases:
            with self.subTest(case=name):
                self.put("game.agt", src)
                self.assertEqual(self.compile_m("game"), (rc, out))
                if rc == 0:
                    self.check_written("game")
                else:
                    self.assertNotIn("game.qgf", self.files())
                # The full layout keeps all of it, silently.
                r = self.run_prog("qgfc", "-q", "game")
                self.assertEqual((r.returncode, r.stdout), (0, b""))

    def test_examples(self):
        castle = os.path.join(EXAMPLES, "castle")
        for fn in os.listdir(castle):
            shutil.copy(os.path.join(castle, fn), self.dir)
        for fn in ("adventure.agt", "lighthouse.agt"):
            shutil.copy(os.path.join(EXAMPLES, fn), self.dir)
        cases = [
            ("adventure", 1,
             b"Error in adventure.agt line 314: " + ATTR_USED + b"\n >> NOT ObjFlagON [coin] [polished]\n"
             b"Error in adventure.agt line 322: " + ATTR_USED + b"\n >> 1 ObjFlagON [coin] [polished]\n"
             b"Errors found; no game file created.\n"),
            ("castle", 1,
             b"Error in castle.cmd line 230: " + ATTR_USED + b"\n >> NOT ObjFlagON [portrait] [o_searched]\n"
             b"Errors found; no game file created.\n"),
            ("lighthouse", 0, LEFT_OUT + b"PURE_GRAMMAR 0, TWO_CYCLE 1.\n"),
        ]
        for name, rc, out in cases:
            with self.subTest(example=name):
                self.assertEqual(self.compile_m(name), (rc, out))
                if rc == 0:
                    self.check_written(name)
                else:
                    self.assertNotIn(name + ".qgf", self.files())

    def test_generated_games(self):
        for args in (["--scale", "1"], ["--preset", "max"]):
            with self.subTest(game=args):
                subprocess.run([sys.executable, os.path.join(REPO, "bench", "gen_game.py")] + args +
                               ["--out", self.dir], check=True, capture_output=True, timeout=TIMEOUT)
                rc, out = self.compile_m("game")
                self.assertEqual(rc, 0)
                self.assertTrue(out.endswith(
                    LEFT_OUT + b"3 object flags and 2 object properties (no command uses them), "
                    b"PURE_GRAMMAR 1, PURE_AFTER 1, min_ver 1.\n"), out[-400:])
                self.check_written("game")

    def test_every_e2e_game(self):
        """Each compiler case of the end-to-end suite, again with -m: every
        file written passes qgfdump -c."""
        written = 0
        for root, _, files in os.walk(E2E_CASES):
            src = os.path.join(root, "in")
            if "args" not in files or not os.path.isdir(src):
                continue
            with open(os.path.join(root, "args")) as f:
                args = f.read().split()
            if args[0] != "qgfc":
                continue
            work = tempfile.mkdtemp(dir=self.dir)
            shutil.copytree(src, work, dirs_exist_ok=True, symlinks=True)
            before = set(os.listdir(work))
            subprocess.run([prog("qgfc"), "-m"] + args[1:], cwd=work, capture_output=True,
                           timeout=TIMEOUT)
            for fn in sorted(set(os.listdir(work)) - before):
                path = os.path.join(work, fn)
                if fn.endswith(".qgf") and os.path.isfile(path):
                    with self.subTest(case=os.path.relpath(root, E2E_CASES)):
                        r = subprocess.run([prog("qgfdump"), "-c", path], capture_output=True,
                                           timeout=TIMEOUT)
                        self.assertEqual(r.returncode, 0, r.stderr)
                        written += 1
        self.assertGreater(written, 20)


def main():
    global BIN
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a, rest = ap.parse_known_args()
    BIN = os.path.abspath(a.bin)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
