#!/usr/bin/env python3
"""Latency of qgfc-lsp: the time from a didChange to the diagnostics of that
edit, beside the time of the same compile from the command line.

For each game: a server is started on the game's folder, the game's largest
file is opened, and after the first diagnostics, REPS edits follow one at a
time (a comment line inserted at the top, sent as an incremental change);
each is timed from the didChange leaving the client to the
publishDiagnostics of its version arriving. The floor is qgfc compiling the
same game from the command line (-q, the game file into a scratch folder),
timed the same number of times. --server-args passes options to the
server (such as --qgfc PATH). Prints, per game: its size, the median and best latency, the
median and best command-line time, and their difference.

  lsp_latency.py --bin DIR [--games typical:64,small:50,typical:1] [--reps 15]
                 [--server-args "--qgfc DIR/qgfc"]
Games are "typical:S" (gen_game.py's typical mix at scale S) and
"small:K" (a plain game of about K KB written here).
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def small_game(out, kb):
    """A clean, labelled game of about kb KB in one file: a ring of rooms,
    each with a description, a noun, a message and a command."""
    lines = ["VERSION QGFC", "FLAG [seen]", "VARIABLE [moves]", ""]
    n = 0
    body = []
    while sum(len(x) + 1 for x in lines + body) < kb * 1024:
        body += [
            f"ROOM [room{n}]", f"Room Number {n}", f"NORTH [room{n + 1}]",
            f"SOUTH [room{n - 1 if n else 0}]", "END_ROOM", "",
            f"ROOM_DESCR [room{n}]",
            f"You stand in room {n}, a plain room with a door to the north and",
            "another to the south.  Dust lies thick on the floor.", "END_ROOM_DESCR", "",
            f"NOUN [stone{n}]", f"stone{n}", "grey", f"a grey stone number {n}",
            f"LOCATION [room{n}]", "WEIGHT 2", "END_NOUN", "",
            f"NOUN_DESCR [stone{n}]", f"A grey stone with the number {n} scratched on it.",
            "END_NOUN_DESCR", "",
            f"MESSAGE [msg{n}]", f"You turn stone {n} over.  Nothing lies beneath.", "END_MESSAGE", "",
            f"COMMAND turn stone{n}", f"Present [stone{n}]", "TurnFlagOn [seen]",
            "add [moves] 1", f"PrintMessage [msg{n}]", "DoneWithTurn", "END_COMMAND", "",
        ]
        n += 1
    body = [x.replace(f"[room{n}]", "[room0]") for x in body]  # close the ring
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "game.agt"), "w") as f:
        f.write("\n".join(lines + body) + "\n")


def make_game(game_name, work):
    kind, _, size = game_name.partition(":")
    out = os.path.join(work, game_name.replace(":", "_"))
    if kind == "typical":
        subprocess.run([sys.executable, os.path.join(HERE, "gen_game.py"), "--mix", "typical",
                        "--scale", size, "--out", out], check=True, stdout=subprocess.DEVNULL)
    elif kind == "small":
        small_game(out, int(size))
    else:
        sys.exit("unknown game " + game_name)
    return out


class Client:
    def __init__(self, server, root, args=()):
        self.p = subprocess.Popen([server] + list(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, cwd=root)
        self.next_id = 0

    def send(self, msg):
        body = json.dumps(msg).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def recv(self):
        length = None
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit("the server went away")
            line = line.strip()
            if not line:
                break
            k, v = line.split(b":", 1)
            if k.lower() == b"content-length":
                length = int(v)
        return json.loads(self.p.stdout.read(length))

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        while True:
            m = self.recv()
            if m.get("id") == self.next_id:
                return m

    def wait_version(self, uri, version):
        while True:
            m = self.recv()
            if m.get("method") == "textDocument/publishDiagnostics":
                p = m["params"]
                if p["uri"] == uri and p.get("version") == version:
                    return p

    def close(self):
        self.request("shutdown", None)
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.p.wait(timeout=30)


def measure(binary, game_dir, reps, server_args=()):
    files = [os.path.join(game_dir, f) for f in os.listdir(game_dir) if f.endswith(".agt")]
    size = sum(os.path.getsize(f) for f in files)
    edited = max(files, key=os.path.getsize)
    uri = "file://" + edited
    with open(edited, encoding="latin-1") as f:
        text = f.read()
    c = Client(os.path.join(binary, "qgfc-lsp"), game_dir, server_args)
    c.request("initialize", {"processId": None, "capabilities": {},
                             "workspaceFolders": [{"uri": "file://" + game_dir, "name": "game"}]})
    c.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    c.send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": uri, "languageId": "agt", "version": 1, "text": text}}})
    first = c.wait_version(uri, 1)
    if first["diagnostics"]:
        raise SystemExit("the game is not clean: %s" % first["diagnostics"][:3])
    lat = []
    for v in range(2, reps + 2):
        change = {"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 0}},
                  "text": "! edit %d\n" % v}
        t0 = time.perf_counter()
        c.send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
            "textDocument": {"uri": uri, "version": v}, "contentChanges": [change]}})
        c.wait_version(uri, v)
        lat.append(time.perf_counter() - t0)
    c.close()
    # The command line: the same compile the worker runs.
    cli = []
    scratch = tempfile.mkdtemp()
    try:
        for _ in range(reps):
            t0 = time.perf_counter()
            subprocess.run([os.path.join(binary, "qgfc"), "-q", "-o", os.path.join(scratch, "game"),
                            "game"], cwd=game_dir, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            cli.append(time.perf_counter() - t0)
    finally:
        shutil.rmtree(scratch)
    return size, lat, cli


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True, help="build directory with qgfc and qgfc-lsp")
    ap.add_argument("--games", default="typical:64,small:50,typical:1")
    ap.add_argument("--reps", type=int, default=15)
    ap.add_argument("--server-args", default="", help="options for qgfc-lsp, blank-separated")
    args = ap.parse_args()
    binary = os.path.abspath(args.bin)
    work = tempfile.mkdtemp(prefix="qgfc-lsp-bench-")
    try:
        print("%-12s %10s %12s %10s %12s %10s %10s" % (
            "game", "source", "edit->diag", "best", "qgfc", "best", "overhead"))
        for game_name in args.games.split(","):
            d = make_game(game_name, work)
            size, lat, cli = measure(binary, d, args.reps, args.server_args.split())
            ms = lambda x: "%.1f ms" % (x * 1000)
            print("%-12s %8.1f KB %12s %10s %12s %10s %10s" % (
                game_name, size / 1024, ms(statistics.median(lat)), ms(min(lat)),
                ms(statistics.median(cli)), ms(min(cli)),
                ms(statistics.median(lat) - statistics.median(cli))), flush=True)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
