#!/usr/bin/env python3
"""The catalogue of diagnostics against the sources and the author docs.

Every message text that src/ reports (the format of reporterror, the text of
agtwarn, fatal and the allocator's failures, and the texts of the tables
that the few indirect calls pick from) must be a text of
`qgfc --list-diagnostics`, at the level the call reports it; every name
listed there must be unique, kebab-case, and keyed in docs/diagnostics.md.
"""
import argparse, os, re, subprocess, sys

CALLS = re.compile(r'\b(reporterror|agtwarn|agtnwarn|fatal|fatal_free|fatal_not_found|'
                   r'alloc_failure|internal_error)\s*\(')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')

# Calls whose message is no literal, by file and argument text, with the
# literals they may receive: where those literals stand in the same file.
INDIRECT = {
    ("symbol/operand.cpp", "msg"): r'check_object_word\([^;]*?("(?:[^"\\]|\\.)*")\)',
    ("symbol/replace.cpp", "t.msg"): r"\{'[a-z]', AGT_[A-Z]+, (\"(?:[^\"\\\\]|\\\\.)*\")\}",
    ("objects/objects.cpp", "msg"): r'("[^"]*may only reference previous objects\.")',
    ("objects/objects.cpp", "kind.wrong"): r'line_kind_rec \w+ = \{("[^"]*")',
    ("objects/objects.cpp", "dup_msg"): r'object_defined\(rec, again, ("[^"]*")\)',
    ("objects/objects.cpp", "m.empty"): r'head_msgs \w+ = \{\s*"\w+", ("[^"]*")',
    ("objects/objects.cpp", "m.no_adj"): r'head_msgs \w+ = \{\s*"\w+", "[^"]*",\s*("[^"]*")',
    ("objects/objects.cpp", "m.no_short"): r'head_msgs \w+ = \{\s*"\w+", "[^"]*",\s*"[^"]*",\s*("[^"]*")',
}
# fatal() calls that pass on a text made at run time: a file error ("Cannot
# %s file %s: %s.") or the system's own words (strerror), caught by
# file-error and system-error.
RUNTIME = {"msg", "err", "errstr", "strerror(errno)"}
LEVELS = {"E_NOTE": "note", "E_WARNING": "warning", "E_ERROR": "error", "E_FATAL": "fatal error"}

def unescape(body):
    return bytes(body, "latin-1").decode("unicode_escape")

def call_args(text, start):
    depth, i = 1, start
    while depth:
        c = text[i]
        if c == '"':
            i += 1
            while text[i] != '"':
                i += 2 if text[i] == '\\' else 1
        elif c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        i += 1
    return text[start:i - 1]

def split_args(args):
    out, depth, cur, i = [], 0, "", 0
    while i < len(args):
        c = args[i]
        if c == '"':
            j = i + 1
            while args[j] != '"':
                j += 2 if args[j] == '\\' else 1
            cur += args[i:j + 1]
            i = j + 1
            continue
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        if c == ',' and depth == 0:
            out.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    out.append(cur.strip())
    return out

def literals(expr):
    """The texts of expr: adjacent literals joined, the two sides of ?: apart."""
    out, end = [], None
    for m in LITERAL.finditer(expr):
        if end is not None and expr[end:m.start()].strip() == "":
            out[-1] += unescape(m.group(1))
        else:
            out.append(unescape(m.group(1)))
        end = m.end()
    return out

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--src", required=True)
    ap.add_argument("--docs", required=True)
    a = ap.parse_args()
    out = subprocess.run([os.path.join(a.bin, "qgfc"), "--list-diagnostics"],
                         capture_output=True, check=True).stdout.decode()
    errors = []
    names, texts, levels = [], set(), {}
    for line in out.splitlines():
        parts = line.split("\t")
        if len(parts) != 3:
            errors.append("malformed line: %r" % line)
            continue
        name, level, text = parts
        if not re.fullmatch(r"[a-z0-9]+(-[a-z0-9]+)*", name):
            errors.append("name not kebab-case: %s" % name)
        if level not in ("note", "warning", "error", "fatal error"):
            errors.append("%s: unknown level %s" % (name, level))
        if name in names:
            errors.append("name given twice: %s" % name)
        names.append(name)
        texts.add(text)
        levels.setdefault(text, set()).add(level)
    if len(names) < 150:
        errors.append("only %d diagnostics listed" % len(names))

    found = 0
    for root, _, files in os.walk(a.src):
        rel_root = os.path.relpath(root, a.src)
        if rel_root.startswith("tools"):
            continue
        for fn in sorted(files):
            if not fn.endswith(".cpp"):
                continue
            rel = os.path.normpath(os.path.join(rel_root, fn))
            src = open(os.path.join(root, fn), encoding="latin-1").read()
            for m in CALLS.finditer(src):
                before = src[max(0, m.start() - 40):m.start()]
                if re.search(r"(void|char \*)\s*$", before) or "[[noreturn]]" in before[-20:]:
                    continue  # a definition or declaration
                where = "%s:%d" % (rel, src.count("\n", 0, m.start()) + 1)
                args = split_args(call_args(src, m.end()))
                if m.group(1) == "internal_error" and len(args) == 3:
                    continue  # an assertion: "Assertion failed: WHAT, ..."
                msg = args[2] if m.group(1) == "reporterror" else args[0]
                if msg.startswith('"') or '?' in msg:
                    got = literals(msg)
                elif (rel, msg) in INDIRECT:
                    got = []
                    for g in re.finditer(INDIRECT[(rel, msg)], src, re.M):
                        got += [unescape(x[1:-1]) for x in g.groups() if x]
                    if not got:
                        errors.append("%s: no texts found for %s" % (where, msg))
                elif msg.split("(")[0] == "file_error" or (msg in RUNTIME and
                                                           m.group(1) in ("fatal", "fatal_free")):
                    continue
                else:
                    errors.append("%s: message %s is not known to this test" % (where, msg))
                    continue
                # The level a report gives, where the call names it.
                level = None
                if m.group(1) == "reporterror":
                    level = LEVELS.get(args[1])
                elif m.group(1) in ("agtwarn", "agtnwarn"):
                    level = "warning"
                else:
                    level = "fatal error"  # fatal, internal_error, the allocator
                for t in got:
                    found += 1
                    t = t.rstrip("\n")
                    if t not in texts:
                        errors.append("%s: %r is not in the catalogue" % (where, t))
                    elif level is not None and level not in levels[t]:
                        errors.append("%s: %r is reported as %s, listed as %s"
                                      % (where, t, level, "/".join(sorted(levels[t]))))
    if found < 170:
        errors.append("only %d report texts found in the sources" % found)

    docs = open(a.docs, encoding="utf-8").read()
    index = docs.split("\n## Diagnostics by name\n", 1)
    if len(index) != 2:
        errors.append("docs: no section 'Diagnostics by name'")
    else:
        keyed = set(re.findall(r"^\| `([a-z0-9-]+)` \|", index[1], re.M))
        for n in names:
            if n not in keyed:
                errors.append("docs: no entry for %s" % n)
        for n in sorted(keyed - set(names)):
            errors.append("docs: entry for unknown name %s" % n)
    for e in errors:
        print(e)
    print("%d names, %d report texts checked" % (len(names), found))
    return 1 if errors else 0

if __name__ == "__main__":
    sys.exit(main())
