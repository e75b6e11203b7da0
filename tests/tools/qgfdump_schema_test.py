#!/usr/bin/env python3
"""The JSON of qgfdump -j (dump, summary, hex view) of both examples and of a
few end-to-end games validates against docs/qgfdump.schema.json; texts
round-trip (valid UTF-8 as its text, other bytes as Latin-1); command heads,
redirect targets and exits carry what the game holds.

Needs Python's jsonschema: the test runs under the first interpreter that
has it (this one, /usr/bin/python3, python3 on the path) and exits with 77
(skipped) when none has."""
import argparse, json, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def with_jsonschema():
    try:
        import jsonschema  # noqa: F401
        return True
    except ImportError:
        pass
    if os.environ.get("QGF_SCHEMA_REEXEC"):
        return False
    for py in ("/usr/bin/python3", shutil.which("python3")):
        if py is None or os.path.realpath(py) == os.path.realpath(sys.executable):
            continue
        ok = subprocess.run([py, "-c", "import jsonschema"], capture_output=True).returncode == 0
        if ok:
            env = dict(os.environ, QGF_SCHEMA_REEXEC="1")
            sys.exit(subprocess.run([py, os.path.abspath(__file__)] + sys.argv[1:], env=env).returncode)
    return False


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, timeout=120)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    a = ap.parse_args()
    if not with_jsonschema():
        print("SKIP: no Python interpreter here has the jsonschema module "
              "(install python3-jsonschema)")
        return 77
    import jsonschema
    qgfc = os.path.join(a.bin, "qgfc")
    qgfdump = os.path.join(a.bin, "qgfdump")
    with open(os.path.join(a.root, "docs", "qgfdump.schema.json")) as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    cases = os.path.join(a.root, "tests", "e2e", "cases")
    failures = []
    docs = {}
    with tempfile.TemporaryDirectory(prefix="qgf_schema_") as tmp:
        games = [("adventure", os.path.join(a.root, "examples", "adventure.agt"), "adventure"),
                 ("castle", os.path.join(a.root, "examples", "castle"), "castle")]
        for case in ("symbols/exits_checks", "symbols/summary_checks", "qgfdump/json_encoding",
                     "cmdhead/stored_headers", "vocab/created_verb"):
            games.append((case, os.path.join(cases, case, "in"), None))
        for key, src, name in games:
            work = os.path.join(tmp, key.replace("/", "_"))
            if os.path.isdir(src):
                shutil.copytree(src, work)
            else:
                os.mkdir(work)
                shutil.copy(src, work)
            if name is None:
                name = [f[:-4] for f in os.listdir(work) if f.endswith(".agt")][0]
            p = run([qgfc, "--symbols", name], work)
            if not os.path.exists(os.path.join(work, name + ".qgf")):
                failures.append("%s: qgfc made no game file: %s" % (key, p.stdout[-500:]))
                continue
            for view in (["-j"], ["-j", "--summary"], ["-j", "-x", "2"], ["-j", "-s", "texts"]):
                p = run([qgfdump] + view + [name], work)
                try:
                    doc = json.loads(p.stdout)
                except ValueError as e:
                    failures.append("%s %s: not JSON: %s" % (key, view, e))
                    continue
                if p.returncode != 0:
                    failures.append("%s %s: rc %d" % (key, view, p.returncode))
                for e in validator.iter_errors(doc):
                    failures.append("%s %s: %s at %s" % (key, " ".join(view), e.message[:200],
                                                        list(e.absolute_path)))
                docs[(key, " ".join(view))] = doc

    # A document of the old form, with "symbol" for the label, is refused.
    adv = docs.get(("adventure", "-j"))
    if adv is not None:
        old = json.loads(json.dumps(adv))
        old["rooms"][0]["symbol"] = old["rooms"][0].pop("label")
        if validator.is_valid(old):
            failures.append("the schema takes a room with a 'symbol' member")
        # Heads as words; RedirectTo names the REDIRECT header it runs.
        heads = {c["index"]: c["head"] for c in adv["commands"]}
        give = [h for h in heads.values() if h.get("verb") == "give"]
        if not give or give[0].get("noun") != "bone" or give[0].get("prep") != "to" \
                or give[0].get("object") != "troll" or give[0]["actor"] != "player":
            failures.append("the head of 'give bone to troll': %r" % give)
        targets = [(c["index"], t["target"]) for c in adv["commands"] for t in c["tokens"]
                   if t["name"] == "RedirectTo"]
        if not targets or any(heads[t].get("redirect") != 1 or t != i + 1 for i, t in targets):
            failures.append("RedirectTo targets: %r" % targets)
        meadow = adv["rooms"][0]
        if meadow["name"] != "Sunny Meadow" or meadow["label"] != "meadow" or \
                meadow["fields"]["path"].get("N") != {"target": 3, "kind": "room", "label": "porch"}:
            failures.append("the meadow: %r" % {k: meadow[k] for k in ("name", "label")})
        key = [n for n in adv["nouns"] if n.get("label") == "key"]
        if not key or key[0]["fields"].get("name_word") != "key" or key[0]["name"] != "iron key":
            failures.append("the key's words: %r" % key[:1])
        verbs = {v["code"]: (v["kind"], v["name"]) for v in adv["verbs"]}
        if verbs.get(77) != ("author", "give"):
            failures.append("author verb 77: %r" % (verbs.get(77),))

    # Texts: a run of valid UTF-8 is its text, any other byte Latin-1.
    enc = docs.get(("qgfdump/json_encoding", "-j"))
    if enc is not None:
        want_room = "Caf\u00e9 \u00e9t\u00e9"
        want_line = ("Na\u00efve \u20ac \U0001F600 \r\u00ff end \u00e9 \u00c3 "
                     "\u00ed\u00a0\u0080 \u00c2\u0085")
        if enc["rooms"][0]["name"] != want_room:
            failures.append("room name %r, expected %r" % (enc["rooms"][0]["name"], want_room))
        if enc["messages"][0]["lines"] != [want_line]:
            failures.append("message %r, expected %r" % (enc["messages"][0]["lines"], [want_line]))
        if enc["nouns"][0]["name"] != "caf\u00c9 caf\u00e9":
            failures.append("noun words %r" % enc["nouns"][0]["name"])
    for f in failures:
        print("FAIL", f)
    print("%d documents validated, %d failures" % (len(docs), len(failures)))
    return 1 if failures or not docs else 0


if __name__ == "__main__":
    sys.exit(main())
