#!/usr/bin/env python3
"""qgfc-lsp in a real client: a headless Neovim (0.7's vim.lsp.start_client
and vim.lsp.buf_attach_client) opens a game whose include has an error,
receives the server's diagnostic for it, then jumps from a label's use in
the main file to its declaration in the include with
vim.lsp.buf.definition().

  neovim_test.py --server BUILD/qgfc-lsp

Exit status 77 (skipped) where nvim is not installed."""
import argparse, json, os, shutil, subprocess, sys, tempfile

GAME = """VERSION QGFC
#INCLUDE rooms.agt

COMMAND look
AtLocation [hall]
GoToRoom [cellar]
DoneWithTurn
END_COMMAND
"""
ROOMS = """ROOM [hall]
Great Hall
DOWN [cellar]
NORTH [garden]
END_ROOM

ROOM [cellar]
Dark Cellar
UP [hall]
END_ROOM
"""

# The client: attach the server to both files, wait for the include's
# diagnostic, then go to the definition of [cellar] on line 6 of game.agt.
LUA = r"""
local out = {}
local function finish()
  local f = io.open(vim.env.QGFC_RESULT, 'w')
  f:write(vim.fn.json_encode(out))
  f:close()
  vim.cmd('qall!')
end
local root = vim.env.QGFC_ROOT
local id = vim.lsp.start_client({ name = 'qgfc-lsp', cmd = { vim.env.QGFC_SERVER }, root_dir = root })
out.client = id ~= nil
vim.cmd('edit ' .. root .. '/rooms.agt')
local rooms = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(rooms, id)
vim.cmd('edit ' .. root .. '/game.agt')
local game = vim.api.nvim_get_current_buf()
vim.lsp.buf_attach_client(game, id)
out.got_diagnostic = vim.wait(15000, function() return #vim.diagnostic.get(rooms) > 0 end, 20)
local d = vim.diagnostic.get(rooms)[1]
if d then
  out.diagnostic = { lnum = d.lnum, col = d.col, end_col = d.end_col, severity = d.severity,
                     message = d.message, source = d.source }
end
out.game_diagnostics = #vim.diagnostic.get(game)
vim.api.nvim_set_current_buf(game)
vim.api.nvim_win_set_cursor(0, { 6, 12 })
vim.lsp.buf.definition()
out.jumped = vim.wait(10000, function() return vim.api.nvim_get_current_buf() ~= game end, 20)
out.file = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(0), ':t')
out.cursor = vim.api.nvim_win_get_cursor(0)
finish()
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--server", required=True)
    args = ap.parse_args()
    nvim = shutil.which("nvim")
    if nvim is None:
        print("nvim not installed: skipped")
        return 77
    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "game")
        os.mkdir(root)
        with open(os.path.join(root, "game.agt"), "w") as f:
            f.write(GAME)
        with open(os.path.join(root, "rooms.agt"), "w") as f:
            f.write(ROOMS)
        script = os.path.join(work, "client.lua")
        with open(script, "w") as f:
            f.write(LUA)
        result = os.path.join(work, "result.json")
        env = dict(os.environ, QGFC_ROOT=root, QGFC_SERVER=os.path.abspath(args.server),
                   QGFC_RESULT=result, HOME=work, XDG_CONFIG_HOME=work, XDG_DATA_HOME=work,
                   XDG_STATE_HOME=work)
        p = subprocess.run([nvim, "--headless", "-u", "NONE", "-i", "NONE", "-n",
                            "-c", "luafile " + script], cwd=work, env=env,
                           capture_output=True, timeout=60)
        if not os.path.exists(result):
            print("neovim wrote no result:", p.stdout.decode(errors="replace"),
                  p.stderr.decode(errors="replace"))
            return 1
        with open(result) as f:
            got = json.load(f)
    want = {
        "client": True,
        "got_diagnostic": True,
        "diagnostic": {"lnum": 3, "col": 6, "end_col": 14, "severity": 1,
                       "message": "Undefined label [garden].", "source": "qgfc"},
        "game_diagnostics": 0,
        "jumped": True,
        "file": "rooms.agt",
        "cursor": [7, 6],
    }
    failed = 0
    for k, v in want.items():
        if got.get(k) != v:
            print("%s: got %r, expected %r" % (k, got.get(k), v))
            failed += 1
    print("%d passed, %d failed" % (len(want) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
