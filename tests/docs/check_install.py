#!/usr/bin/env python3
"""Installs the build into a temporary prefix and runs the installed
programs: the compiler on an installed example game, the dump tool on the
game file it wrote, the token lister; the manual pages render cleanly, and
every relative link of the installed documents leads to an installed file
(and, with a #fragment into a Markdown file, to one of its headings)."""
import argparse, os, re, shutil, subprocess, sys, tempfile

PROGRAMS = ["qgfc", "qgfc-lsp", "qgfdump", "tokcat"]
MANS = ["qgfc.1", "qgfc-lsp.1", "qgfdump.1", "tokcat.1"]
DOCS = ["README.md", "CHANGELOG.md", "docs/guide.md", "docs/reference.md", "docs/tokens.md",
        "docs/diagnostics.md", "docs/cheatsheet.md", "docs/man/qgfc.1", "docs/man/qgfc-lsp.1",
        "docs/man/qgfdump.1", "docs/man/tokcat.1"]

def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, timeout=120, **kw)

INLINE_LINK = re.compile(r"\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REF_DEF = re.compile(r"^ {0,3}\[[^\]]+\]:[ \t]*<?([^\s>]+)>?.*$", re.M)
CODE_SPAN = re.compile(r"(`+).*?\1")

def prose(text):
    """A Markdown text with its fenced code blocks and inline code spans
    blanked out (line breaks kept): links are only looked for in the rest."""
    out, fence = [], None
    for line in text.split("\n"):
        m = re.match(r"^ {0,3}(```+|~~~+)", line)
        if m and fence is None:
            fence = m.group(1)
            out.append("")
        elif fence is not None:
            if line.strip().startswith(fence):
                fence = None
            out.append("")
        else:
            out.append(CODE_SPAN.sub(lambda c: " " * len(c.group(0)), line))
    return "\n".join(out)

def slug(heading):
    """The anchor that a Markdown renderer gives a heading: lower case,
    punctuation dropped, blanks as hyphens."""
    h = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return h.replace(" ", "-")

def anchors(path):
    with open(path, encoding="utf-8") as f:
        text = prose(f.read())
    return set(slug(m.group(1)) for m in re.finditer(r"^#{1,6}\s+(.*?)\s*#*\s*$", text, re.M))

def link_problems(docdir):
    """Every relative link of the Markdown files under docdir that leads to
    no installed file or heading, as "FILE:LINE: TARGET: why"; and how many
    relative links there are."""
    problems, count = [], 0
    for root, _, files in os.walk(docdir):
        for name in sorted(files):
            if not name.endswith(".md"):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, docdir)
            with open(path, encoding="utf-8") as f:
                text = prose(f.read())
            found = [(m.start(), m.group(1)) for m in INLINE_LINK.finditer(text)]
            found += [(m.start(), m.group(1)) for m in REF_DEF.finditer(text)]
            for pos, t in sorted(found):
                if re.match(r"^[a-z][a-z0-9+.-]*:", t, re.I):
                    continue  # http:, mailto: and the like
                count += 1
                file_part, _, frag = t.partition("#")
                dest = os.path.normpath(os.path.join(root, file_part)) if file_part else path
                where = "%s:%d: %s" % (rel, text.count("\n", 0, pos) + 1, t)
                if not os.path.isfile(dest):
                    problems.append(where + ": no such installed file")
                elif frag and dest.endswith(".md") and frag not in anchors(dest):
                    problems.append(where + ": no such heading")
    return problems, count

def lsp_check(server, game):
    """The diagnostics a language server publishes for game when it is
    opened, or the reason there are none."""
    import json
    p = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, cwd=os.path.dirname(game))
    def send(m):
        body = json.dumps(m).encode()
        p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        p.stdin.flush()
    def recv():
        n = None
        while True:
            line = p.stdout.readline()
            if not line:
                return None
            if not line.strip():
                break
            if line.lower().startswith(b"content-length:"):
                n = int(line.split(b":")[1])
        return json.loads(p.stdout.read(n))
    uri = "file://" + game
    with open(game, encoding="latin-1") as f:
        text = f.read()
    send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
          "params": {"processId": None, "rootUri": None, "capabilities": {}}})
    send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": uri, "languageId": "agt", "version": 1, "text": text}}})
    got = "no diagnostics published"
    while True:
        m = recv()
        if m is None:
            break
        if m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == uri:
            got = m["params"]["diagnostics"]
            break
    send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
    send({"jsonrpc": "2.0", "method": "exit"})
    try:
        p.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        p.kill()
        return "the server did not exit"
    return got if p.returncode == 0 else "exit status %d" % p.returncode

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", default="cmake")
    a = ap.parse_args()
    fail = []
    with tempfile.TemporaryDirectory(prefix="qgf-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        p = run([a.cmake, "--install", a.build, "--prefix", prefix])
        if p.returncode != 0:
            print("FAIL cmake --install: %s" % p.stderr.decode())
            return 1
        bindir = os.path.join(prefix, "bin")
        mandir = os.path.join(prefix, "share", "man", "man1")
        docdir = os.path.join(prefix, "share", "doc", "qgfc")
        for name in PROGRAMS:
            if not os.access(os.path.join(bindir, name), os.X_OK):
                fail.append("bin/%s not installed" % name)
        for name in MANS:
            if not os.path.isfile(os.path.join(mandir, name)):
                fail.append("share/man/man1/%s not installed" % name)
        for name in DOCS:
            if not os.path.isfile(os.path.join(docdir, name)):
                fail.append("share/doc/qgfc/%s not installed" % name)
        # qgfc(1) names the documents of the installed docs folder.
        with open(os.path.join(mandir, "qgfc.1"), encoding="utf-8") as f:
            named = re.findall(r"^\.BR? (\w+\.md)", f.read(), re.M)
        if len(named) < 4:
            fail.append("qgfc.1 names only %r of the documents" % named)
        for name in named:
            if not os.path.isfile(os.path.join(docdir, "docs", name)):
                fail.append("qgfc.1 names %s, not in share/doc/qgfc/docs" % name)
        problems, links = link_problems(docdir)
        fail += ["broken link in share/doc/qgfc/" + p for p in problems]
        if links < 20:
            fail.append("only %d relative links found in the installed documents" % links)
        for name in ["adventure.agt", "castle/castle.dat", "castle/castle.cmd"]:
            if not os.path.isfile(os.path.join(docdir, "examples", name)):
                fail.append("share/doc/qgfc/examples/%s not installed" % name)
        if fail:
            for f in fail:
                print("FAIL " + f)
            return 1

        # The installed compiler on a copy of each installed example game.
        work = os.path.join(tmp, "work")
        shutil.copytree(os.path.join(docdir, "examples"), work)
        for game in ["adventure", os.path.join("castle", "castle")]:
            p = run([os.path.join(bindir, "qgfc"), game], cwd=work)
            out = p.stdout.decode("latin-1")
            if p.returncode != 0 or "Writing game data file...done." not in out:
                fail.append("installed qgfc %s: status %d\n%s" % (game, p.returncode, out))
                continue
            p = run([os.path.join(bindir, "qgfdump"), "-c", game], cwd=work)
            want = (game + ".qgf: OK\n").encode()
            if p.returncode != 0 or p.stdout != want:
                fail.append("installed qgfdump -c %s: status %d, %r" % (game, p.returncode, p.stdout))
        p = run([os.path.join(bindir, "qgfdump"), "-s", "rooms", "adventure"], cwd=work)
        if p.returncode != 0 or b"Sunny Meadow" not in p.stdout:
            fail.append("installed qgfdump -s rooms: status %d" % p.returncode)

        p = run([os.path.join(bindir, "tokcat")])
        lines = p.stdout.decode().split("\n")
        if p.returncode != 0 or lines[0] != "CONDITIONS" or "    0: AtLocation(Room)" not in lines:
            fail.append("installed tokcat: status %d, %r" % (p.returncode, lines[:3]))
        p = run([os.path.join(bindir, "tokcat"), "--markdown"])
        with open(os.path.join(docdir, "docs", "tokens.md"), "rb") as f:
            if p.returncode != 0 or p.stdout != f.read():
                fail.append("installed tokens.md is not what the installed tokcat prints")

        # The installed language server checks an installed example with the
        # installed compiler beside it: clean, so an empty list.
        diags = lsp_check(os.path.join(bindir, "qgfc-lsp"), os.path.join(work, "adventure.agt"))
        if diags != []:
            fail.append("installed qgfc-lsp on adventure.agt: %r" % (diags,))

        # The manual pages: groff finds nothing to warn about and man renders them.
        groff, man = shutil.which("groff"), shutil.which("man")
        for name in MANS:
            page = os.path.join(mandir, name)
            if groff:
                p = run([groff, "-man", "-ww", "-z", page])
                if p.returncode != 0 or p.stdout or p.stderr:
                    fail.append("groff -man -ww -z %s: %r" % (name, p.stderr))
            if man:
                p = run([man, "-l", page], env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
                title = name.split(".")[0]
                if p.returncode != 0 or ("%s -" % title).encode() not in p.stdout.replace(b"\xe2\x80\x90", b"-"):
                    fail.append("man -l %s: status %d" % (name, p.returncode))
        if not groff or not man:
            print("note: groff or man not found; manual pages not rendered")
    for f in fail:
        print("FAIL " + f)
    print("installed and ran %s; %d relative links resolve" % (", ".join(PROGRAMS), links))
    return 1 if fail else 0

if __name__ == "__main__":
    sys.exit(main())
