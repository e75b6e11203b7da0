#!/usr/bin/env python3
"""The GNU form in editors with their default settings: Vim's quickfix list
(vim -es, the default 'errorformat') and Emacs' compile-mode (emacs --batch
-Q) take every diagnostic and hint line of a real run to its file, line and
column, and Emacs gives each its level.

  editors_test.py --bin DIR --game DIR

Exit status 77 (skipped) where vim is not installed; the Emacs check is
left out where emacs is not."""
import argparse, os, re, shutil, subprocess, sys, tempfile

HEAD = re.compile(r"^([^:\s][^:]*):(\d+)(?::(\d+))?: (note|warning|error|fatal error): ",
                  re.M)

VIM_SCRIPT = """cfile errors.txt
let out = []
for e in getqflist()
  if e.valid
    call add(out, printf('%s:%d:%d', bufname(e.bufnr), e.lnum, e.col))
  endif
endfor
call writefile(out, 'vim.out')
qa!
"""

# A blank first line: compilation-next-error finds the messages after point.
EMACS_SCRIPT = """(require 'compile)
(find-file "errors.txt")
(let ((inhibit-read-only t)) (goto-char (point-min)) (insert "\\n"))
(compilation-mode)
(setq compilation-skip-threshold 0)
(goto-char (point-min))
(let (out)
  (condition-case nil
      (while t
        (compilation-next-error 1)
        (let* ((msg (get-text-property (point) 'compilation-message))
               (loc (compilation--message->loc msg)))
          (push (format "%s:%s:%s:%s"
                        ;; the file structure begins with (FILE DIRECTORY)
                        (caar (compilation--loc->file-struct loc))
                        (compilation--loc->line loc)
                        (or (compilation--loc->col loc) 0)
                        (compilation--message->type msg))
                out)))
    (error nil))
  (with-temp-file "emacs.out" (insert (mapconcat #'identity (nreverse out) "\\n") "\\n")))
"""

EMACS_TYPE = {"note": "0", "warning": "1", "error": "2", "fatal error": "2"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--game", required=True, help="directory holding game.agt")
    a = ap.parse_args()
    vim = shutil.which("vim")
    if vim is None:
        print("vim not installed: skipped")
        return 77
    fails = []
    with tempfile.TemporaryDirectory(prefix="qgf-editors-") as d:
        shutil.copy(os.path.join(a.game, "game.agt"), d)
        p = subprocess.run([os.path.join(os.path.abspath(a.bin), "qgfc"), "-q",
                            "--error-format=gnu", "game"], cwd=d, capture_output=True,
                           timeout=60)
        text = p.stderr.decode("latin-1")
        with open(os.path.join(d, "errors.txt"), "w", encoding="latin-1") as f:
            f.write(text)
        heads = [(m.group(1), int(m.group(2)), int(m.group(3) or 0), m.group(4))
                 for m in HEAD.finditer(text)]
        if len(heads) < 10 or not any(h[2] > 1 for h in heads) or not any(h[2] == 0 for h in heads):
            fails.append("the fixture should give diagnostics with and without columns:\n" + text)

        with open(os.path.join(d, "qf.vim"), "w") as f:
            f.write(VIM_SCRIPT)
        subprocess.run([vim, "-es", "-u", "NONE", "-i", "NONE", "-N", "-S", "qf.vim"], cwd=d,
                       capture_output=True, timeout=60)
        got = open(os.path.join(d, "vim.out")).read().split()
        want = ["%s:%d:%d" % h[:3] for h in heads]
        if got != want:
            fails.append("vim quickfix:\n  expected %r\n  got      %r" % (want, got))

        emacs = shutil.which("emacs")
        if emacs is None:
            print("emacs not installed: its check left out")
        else:
            with open(os.path.join(d, "cm.el"), "w") as f:
                f.write(EMACS_SCRIPT)
            subprocess.run([emacs, "--batch", "-Q", "-l", "cm.el"], cwd=d, capture_output=True,
                           timeout=120)
            got = open(os.path.join(d, "emacs.out")).read().split()
            # Moving to the next error passes over a hint at the same place.
            want = []
            for h in heads:
                loc = "%s:%d:%d" % h[:3]
                if want and want[-1].rsplit(":", 1)[0] == loc:
                    continue
                want.append(loc + ":" + EMACS_TYPE[h[3]])
            if got != want:
                fails.append("emacs compile-mode:\n  expected %r\n  got      %r" % (want, got))
    for f in fails:
        print("FAIL " + f)
    print("%d diagnostics checked" % len(heads))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
