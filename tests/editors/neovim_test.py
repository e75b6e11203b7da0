#!/usr/bin/env python3
"""The Neovim snippet of docs/editors.md, as written there, in a headless
Neovim with the Vim package on its runtime path: opening two AGT files of
one project (a folder with .git) starts one language server by the name
qgfc-lsp, rooted at the project, that hears of both files as language
"agt", and the diagnostics it publishes reach each buffer. The server here
is a small peer that logs what it is sent and answers as a language server
does; the real server's own tests drive it through Neovim too.

Exit status 77 (skipped) where nvim is not installed."""
import argparse, json, os, shutil, subprocess, sys, tempfile

# The peer: Content-Length framed JSON-RPC on stdin and stdout; every
# message it gets goes to the log; each opened file gets one diagnostic
# naming it.
PEER = r'''#!/usr/bin/env python3
import json, os, sys
log = open(os.environ["QGFC_TEST_LOG"], "a")
def read():
    length = None
    while True:
        line = sys.stdin.buffer.readline()
        if not line:
            sys.exit(0)
        line = line.strip()
        if not line:
            break
        k, v = line.split(b":", 1)
        if k.lower() == b"content-length":
            length = int(v)
    return json.loads(sys.stdin.buffer.read(length))
def send(msg):
    body = json.dumps(msg).encode()
    sys.stdout.buffer.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    sys.stdout.buffer.flush()
while True:
    msg = read()
    log.write(json.dumps({"argv": sys.argv[1:], "cwd": os.getcwd(), "msg": msg}) + "\n")
    log.flush()
    method = msg.get("method")
    if method == "initialize":
        send({"jsonrpc": "2.0", "id": msg["id"], "result": {
            "capabilities": {"textDocumentSync": 1}, "serverInfo": {"name": "peer"}}})
    elif method == "shutdown":
        send({"jsonrpc": "2.0", "id": msg["id"], "result": None})
    elif method == "exit":
        sys.exit(0)
    elif method == "textDocument/didOpen":
        doc = msg["params"]["textDocument"]
        send({"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {
            "uri": doc["uri"], "diagnostics": [{
                "range": {"start": {"line": 2, "character": 0}, "end": {"line": 2, "character": 5}},
                "severity": 2, "code": "unrecognized-keyword", "source": "qgfc",
                "message": "seen " + os.path.basename(doc["uri"])}]}})
'''

DRIVER = r'''
local out = {}
local function note(s) table.insert(out, s) end
local function wait_diag(buf)
  vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    note(string.format('diag %s %d %s %s', vim.fn.fnamemodify(vim.api.nvim_buf_get_name(buf), ':t'),
                       d.lnum, d.source or '', d.message))
  end
end
vim.cmd('edit @GAME@')
note('filetype ' .. vim.bo.filetype)
wait_diag(0)
vim.cmd('edit @OTHER@')
wait_diag(0)
note('clients ' .. #vim.lsp.get_active_clients())
for _, c in ipairs(vim.lsp.get_active_clients()) do note('client ' .. c.name) end
vim.fn.writefile(out, '@OUT@')
vim.lsp.stop_client(vim.lsp.get_active_clients())
vim.wait(2000, function() return #vim.lsp.get_active_clients() == 0 end, 20)
vim.cmd('qall!')
'''


def snippet(root):
    """The Lua block right after the neovim snippet mark of docs/editors.md."""
    lines = open(os.path.join(root, "docs", "editors.md"), encoding="utf-8").read().split("\n")
    i = lines.index("<!-- neovim snippet -->")
    if lines[i + 1] != "```lua":
        raise SystemExit("FAIL docs/editors.md: no lua block after the neovim snippet mark")
    j = lines.index("```", i + 2)
    return "\n".join(lines[i + 2:j]) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    if shutil.which("nvim") is None:
        print("nvim is not installed; skipped")
        return 77
    root = os.path.abspath(a.root)
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf_nvim_") as tmp:
        tmp = os.path.realpath(tmp)
        bindir, project = os.path.join(tmp, "bin"), os.path.join(tmp, "project")
        os.makedirs(os.path.join(project, ".git"))
        os.makedirs(os.path.join(project, "rooms"))
        os.mkdir(bindir)
        peer = os.path.join(bindir, "qgfc-lsp")
        with open(peer, "w") as f:
            f.write("#!%s\n" % sys.executable + PEER.split("\n", 1)[1])
        os.chmod(peer, 0o755)
        game = os.path.join(project, "game.agt")
        other = os.path.join(project, "rooms", "cellar.agt")
        open(game, "w").write("VERSION QGFC\n#INCLUDE rooms/cellar.agt\nNORHT [hall]\n")
        open(other, "w").write("ROOM [cellar]\nCellar\nEND_ROOM\n")
        init = os.path.join(tmp, "init.lua")
        result, log = os.path.join(tmp, "result"), os.path.join(tmp, "server.log")
        with open(init, "w") as f:
            f.write("vim.opt.runtimepath:prepend(%s)\n" % json.dumps(os.path.join(root, "editors", "vim")))
            f.write("vim.cmd('filetype plugin on')\nvim.cmd('syntax on')\n")
            f.write(snippet(root))
        driver = os.path.join(tmp, "driver.lua")
        with open(driver, "w") as f:
            f.write(DRIVER.replace("@GAME@", game).replace("@OTHER@", other).replace("@OUT@", result))
        env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""),
                   QGFC_TEST_LOG=log, XDG_CONFIG_HOME=os.path.join(tmp, "config"),
                   XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_STATE_HOME=os.path.join(tmp, "state"),
                   XDG_CACHE_HOME=os.path.join(tmp, "cache"))
        p = subprocess.run(["nvim", "--headless", "-i", "NONE", "-u", init, "-c", "luafile " + driver],
                           cwd=tmp, env=env, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
        got = open(result).read().splitlines() if os.path.exists(result) else []
        want = ["filetype agt",
                "diag game.agt 2 qgfc seen game.agt",
                "diag cellar.agt 2 qgfc seen cellar.agt",
                "clients 1", "client qgfc-lsp"]
        if got != want:
            fail.append("neovim: got %r, want %r; stderr %r" % (got, want, p.stderr[-800:]))
        msgs = [json.loads(l) for l in open(log)] if os.path.exists(log) else []
        inits = [m for m in msgs if m["msg"].get("method") == "initialize"]
        if len(inits) != 1:
            fail.append("the server was initialized %d times, not once" % len(inits))
        else:
            params = inits[0]["msg"]["params"]
            if params.get("rootUri") != "file://" + project:
                fail.append("rootUri %r, not the project %r" % (params.get("rootUri"), project))
            if inits[0]["argv"] != []:
                fail.append("the server got arguments %r" % inits[0]["argv"])
        opened = [(m["msg"]["params"]["textDocument"]["uri"], m["msg"]["params"]["textDocument"]["languageId"])
                  for m in msgs if m["msg"].get("method") == "textDocument/didOpen"]
        if opened != [("file://" + game, "agt"), ("file://" + other, "agt")]:
            fail.append("didOpen: %r" % opened)
    for f in fail:
        print("FAIL " + f)
    print("neovim %s: snippet of docs/editors.md checked" % (
        subprocess.run(["nvim", "--version"], capture_output=True).stdout.decode().split("\n")[0]))
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
