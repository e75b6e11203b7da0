#!/usr/bin/env python3
"""cmake --install puts the editor packages into share/qgfc/editors (every
file of editors/ but the generator) and docs/editors.md beside the other
documentation; Vim, given the installed folder as its runtime path, takes
an .agt file as AGT and highlights it."""
import argparse, filecmp, os, shutil, subprocess, sys, tempfile


def packaged(root):
    """The files of editors/ that are installed, relative to it."""
    out = []
    base = os.path.join(root, "editors")
    for d, dirs, files in os.walk(base):
        dirs[:] = [x for x in dirs if x not in ("node_modules", "__pycache__")]
        for f in files:
            rel = os.path.relpath(os.path.join(d, f), base)
            if rel != "generate.py" and f != ".gitignore":
                out.append(rel)
    return sorted(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf_editors_install_") as tmp:
        prefix = os.path.join(tmp, "prefix")
        p = subprocess.run([a.cmake, "--install", a.build, "--prefix", prefix],
                           capture_output=True, timeout=120)
        if p.returncode != 0:
            print("FAIL cmake --install: %s" % p.stderr.decode())
            return 1
        dest = os.path.join(prefix, "share", "qgfc", "editors")
        installed = []
        for d, dirs, files in os.walk(dest):
            installed += [os.path.relpath(os.path.join(d, f), dest) for f in files]
        want = packaged(a.root)
        if sorted(installed) != want:
            fail.append("share/qgfc/editors holds %s, want %s" % (sorted(installed), want))
        for rel in set(installed) & set(want):
            if not filecmp.cmp(os.path.join(dest, rel), os.path.join(a.root, "editors", rel), shallow=False):
                fail.append("share/qgfc/editors/%s differs from editors/%s" % (rel, rel))
        for name in ("vscode/package.json", "vscode/syntaxes/agt.tmLanguage.json",
                     "vim/syntax/agt.vim", "vim/compiler/qgfc.vim", "emacs/qgfc-mode.el"):
            if name not in installed:
                fail.append("share/qgfc/editors/%s not installed" % name)
        if not os.path.isfile(os.path.join(prefix, "share", "doc", "qgfc", "docs", "editors.md")):
            fail.append("share/doc/qgfc/docs/editors.md not installed")
        if shutil.which("vim"):
            game = os.path.join(tmp, "game.agt")
            open(game, "w").write("ROOM [hall]\nHall\nEND_ROOM\n")
            out = os.path.join(tmp, "vim.out")
            script = os.path.join(tmp, "check.vim")
            open(script, "w").write(
                "let &runtimepath = '%s,' . &runtimepath\nfiletype plugin on\nsyntax on\n"
                "edit %s\ncall writefile([&filetype, get(b:, 'current_syntax', ''), "
                "synIDattr(synID(1, 1, 0), 'name'), &makeprg], '%s')\nqall!\n"
                % (os.path.join(dest, "vim"), game, out))
            subprocess.run(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es", "-S", script],
                           capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
            got = open(out).read().splitlines() if os.path.exists(out) else []
            if got != ["agt", "agt", "agtSection", "qgfc --error-format=gnu -q %:r:S"]:
                fail.append("installed Vim package: %r" % got)
    for f in fail:
        print("FAIL " + f)
    print("%d files of editors/ installed" % len(want))
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
