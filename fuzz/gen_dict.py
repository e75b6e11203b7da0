#!/usr/bin/env python3
"""Writes the fuzzing dictionary of the source language to stdout.

The words come from the compiler's own tables, so the dictionary follows
them: the keyword table (src/source/keyword.cpp) and the metacommand token
table (src/gamedata/optable.cpp). Each keyword is also given in the forms in
which a source line uses it: as a section end ("END_ROOM") and as a compiler
directive ("#include").
"""
import os, re, sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

def read(rel):
    with open(os.path.join(ROOT, rel), encoding="latin-1") as f:
        return f.read()

def keywords():
    text = read("src/source/keyword.cpp")
    m = re.search(r"keyword_list\[[^\]]*\]\s*=\s*\{(.*?)\};", text, re.S)
    if not m:
        sys.exit("gen_dict: keyword_list not found in keyword.cpp")
    words = re.findall(r'"([^"]*)"', m.group(1))
    # The empty kEOL text and the never-matched IllKey text are no words.
    return [w for w in words if w and " " not in w]

def tokens():
    text = read("src/gamedata/optable.cpp")
    names = re.findall(r'\{\s*"([^"]+)"\s*,\s*-?\d+\s*,', text)
    if not names:
        sys.exit("gen_dict: no token names found in optable.cpp")
    return [n for n in names if n != "ILLEGAL"]

def escape(word):
    out = []
    for b in word.encode("latin-1"):
        if b in (0x22, 0x5C) or b < 0x20 or b > 0x7E:
            out.append("\\x%02X" % b)
        else:
            out.append(chr(b))
    return "".join(out)

def main():
    kws, toks = keywords(), tokens()
    entries = []
    seen = set()
    def add(word):
        if word not in seen:
            seen.add(word)
            entries.append(word)
    for k in kws:
        add(k)
    for k in kws:
        add("END_" + k.upper())
    for k in ("include", "define", "options", "comment", "end_comment"):
        add("#" + k)
    for t in toks:
        add(t)
    # Line structure: line ends, labels, quotes, in-line comments, format
    # code brackets, and the part separator and file names of the
    # multi-file harness (fuzz/multi_main.cpp).
    for s in ("\n", "\r\n", "\r", "\x1a", "\x00", "\t", "[", "]", "\"", "\\",
              "(*", "*)", "!", "\n%%\n", "#INCLUDE a", "#INCLUDE b",
              "#INCLUDE sub/c", "#INCLUDE dir", "#INCLUDE none"):
        add(s)
    for i, w in enumerate(entries):
        print('w%d="%s"' % (i, escape(w)))

if __name__ == "__main__":
    main()
