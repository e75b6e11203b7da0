#!/usr/bin/env python3
"""The Emacs mode in emacs --batch: .agt files open in qgfc-mode, font-lock
gives words of each class their face, the compilation regexp reads the
GNU form with and without a column (warnings and notes as such), and eglot
learns to start qgfc-lsp for the mode.

Exit status 77 (skipped) where emacs is not installed."""
import argparse, json, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SOURCE = """VERSION QGFC
FLAG [door_open] ! a comment
ROOM [hall]
Hall
NORTH [cellar]
LOCATION [x]
END_ROOM
COMMAND look
AtLocation [hall]
PrintMessage "Hello!"
set [v] 5
END_COMMAND
"""

# (line, column from 0, face) at the first character of a word.
FACES = [
    (1, 0, "font-lock-builtin-face"),
    (2, 5, "font-lock-variable-name-face"),
    (2, 17, "font-lock-comment-face"),
    (3, 0, "font-lock-keyword-face"),
    (5, 0, "font-lock-constant-face"),
    (6, 0, "font-lock-type-face"),
    (7, 0, "font-lock-keyword-face"),
    (9, 0, "font-lock-function-name-face"),
    (10, 13, "font-lock-string-face"),
    (11, 0, "font-lock-keyword-face"),
    (11, 8, "font-lock-constant-face"),
]

ELISP = r'''
(require 'qgfc-mode)
(defun qgfc-test-out (fmt &rest args) (princ (concat (apply #'format fmt args) "\n")))
(find-file (car command-line-args-left))
(qgfc-test-out "mode %s" major-mode)
(font-lock-ensure)
(dolist (q '(@FACES@))
  (goto-char (point-min))
  (forward-line (1- (nth 0 q)))
  (forward-char (nth 1 q))
  (let ((face (get-text-property (point) 'face)))
    (qgfc-test-out "face %d %d %s" (nth 0 q) (nth 1 q) (if (consp face) (car face) face))))
(let ((rule (cdr (assq 'qgfc compilation-error-regexp-alist-alist))))
  (qgfc-test-out "listed %s" (if (memq 'qgfc compilation-error-regexp-alist) "yes" "no"))
  (dolist (line '(@LINES@))
    (if (not (string-match (car rule) line))
        (qgfc-test-out "nomatch")
      (let ((type (nth 4 rule)))
        (qgfc-test-out "match %s %s %s %s" (match-string (nth 1 rule) line)
                       (match-string (nth 2 rule) line)
                       (or (match-string (nth 3 rule) line) "-")
                       (cond ((match-beginning (car type)) "warning")
                             ((match-beginning (cdr type)) "note")
                             (t "error")))))))
(require 'eglot nil t)
(qgfc-test-out "eglot %s" (if (featurep 'eglot)
                              (prin1-to-string (cdr (assq 'qgfc-mode eglot-server-programs)))
                            "absent"))
'''


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    if shutil.which("emacs") is None:
        print("emacs is not installed; skipped")
        return 77
    with open(os.path.join(HERE, "fixtures", "gnu_samples.json"), encoding="utf-8") as f:
        samples = json.load(f)["lines"]
    lines = [l for l in samples if l["diagnostic"] is not None and l["diagnostic"]["file"] is not None]
    faces = " ".join("(%d %d)" % (l, c) for l, c, f in FACES)
    elisp = ELISP.replace("@FACES@", faces).replace(
        "@LINES@", " ".join(json.dumps(l["text"]) for l in lines))
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf_emacs_") as tmp:
        src = os.path.join(tmp, "game.agt")
        open(src, "w").write(SOURCE)
        test = os.path.join(tmp, "test.el")
        open(test, "w").write(elisp)
        p = subprocess.run(["emacs", "--batch", "-Q", "-L", os.path.join(a.root, "editors", "emacs"),
                            "-l", test, src], capture_output=True, timeout=120)
        out = p.stdout.decode().splitlines()
        want = ["mode qgfc-mode"]
        want += ["face %d %d %s" % f for f in FACES]
        want.append("listed yes")
        for l in lines:
            d = l["diagnostic"]
            want.append("match %s %d %s %s" % (d["file"], d["line"],
                                               d["column"] if d["column"] else "-", d["level"]))
        got = [o for o in out if not o.startswith("eglot ")]
        if got != want:
            fail.append("emacs: got %r, want %r; stderr %r" % (got, want, p.stderr.decode()[-800:]))
        eglot = [o for o in out if o.startswith("eglot ")]
        if eglot not in (['eglot ("qgfc-lsp")'], ["eglot absent"]):
            fail.append("eglot registration: %r" % eglot)
    for f in fail:
        print("FAIL " + f)
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
