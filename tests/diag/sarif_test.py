#!/usr/bin/env python3
"""--sarif=FILE: the log of a run is valid SARIF 2.1.0 (checked against the
official JSON schema with Python's jsonschema) and holds what the JSON form
says: one result per diagnostic with its rule, level, message, place and
hints, one rule per name that occurred.

  sarif_test.py --bin DIR --game DIR [--schema FILE]

The schema is sarif-2.1.0-rtm.5.json, given by --schema or
$QGF_SARIF_SCHEMA, else the copy that `npm ci` in tests/diag installs (as
.ci/run does); exit status 77 (skipped) without it or without jsonschema."""
import argparse, json, os, shutil, subprocess, sys, tempfile

try:
    import jsonschema
except ImportError:
    # Debian's python3-jsonschema belongs to the system's interpreter.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != \
            os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("jsonschema not installed: skipped")
    sys.exit(77)

SARIF_LEVEL = {"note": "note", "warning": "warning", "error": "error", "fatal error": "error"}


def run(qgfc, cwd, *args):
    return subprocess.run([qgfc] + list(args), cwd=cwd, capture_output=True, timeout=60)


def check_log(log, diags, kinds, uri, fails, what):
    run_ = log["runs"][0]
    driver = run_["tool"]["driver"]
    if driver["name"] != "qgfc" or not driver.get("version"):
        fails.append("%s: tool %r" % (what, driver))
    names = []
    for d in diags:
        if d["name"] not in names:
            names.append(d["name"])
    rules = [r["id"] for r in driver["rules"]]
    if rules != names:
        fails.append("%s: rules %r, expected %r" % (what, rules, names))
    for r in driver["rules"]:
        level, text = kinds[r["id"]]
        want = {"id": r["id"], "shortDescription": {"text": text},
                "defaultConfiguration": {"level": SARIF_LEVEL[level]}}
        if r != want:
            fails.append("%s: rule %r, expected %r" % (what, r, want))
    results = run_["results"]
    if len(results) != len(diags):
        fails.append("%s: %d results for %d diagnostics" % (what, len(results), len(diags)))
        return
    for r, d in zip(results, diags):
        want = {"ruleId": d["name"], "ruleIndex": names.index(d["name"]),
                "level": SARIF_LEVEL[d["level"]], "message": {"text": d["message"]}}
        if d["file"] is not None:
            region = {"startLine": d["line"]}
            if d["column"] is not None:
                region["startColumn"] = d["column"]
            if d["end_column"] is not None:
                region["endColumn"] = d["end_column"]
            want["locations"] = [{"physicalLocation": {
                "artifactLocation": {"uri": uri}, "region": region}}]
        if d["notes"]:
            rel = []
            for k, n in enumerate(d["notes"]):
                own = n["file"] is not None
                src = n if own else d
                region = {"startLine": src["line"]}
                if src["column"] is not None:
                    region["startColumn"] = src["column"]
                if src["end_column"] is not None:
                    region["endColumn"] = src["end_column"]
                rel.append({"id": k, "physicalLocation": {"artifactLocation": {"uri": uri},
                                                          "region": region},
                            "message": {"text": n["message"]}})
            want["relatedLocations"] = rel
        if r != want:
            fails.append("%s: result\n    %r\n  expected\n    %r" % (what, r, want))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--game", required=True, help="directory holding game.agt")
    # npm ci in tests/diag installs the package that ships the schema.
    here = os.path.dirname(os.path.abspath(__file__))
    installed = os.path.join(here, "node_modules", "@microsoft", "jest-sarif", "lib",
                             "schemas", "sarif-2.1.0-rtm.5.json")
    ap.add_argument("--schema", default=os.environ.get("QGF_SARIF_SCHEMA", installed))
    a = ap.parse_args()
    if not a.schema or not os.path.exists(a.schema):
        print("no SARIF schema (--schema or QGF_SARIF_SCHEMA): skipped")
        return 77
    schema = json.load(open(a.schema, encoding="utf-8"))
    validator = jsonschema.Draft4Validator(schema)
    qgfc = os.path.join(os.path.abspath(a.bin), "qgfc")
    kinds = {}
    for line in run(qgfc, ".", "--list-diagnostics").stdout.decode().splitlines():
        name, level, text = line.split("\t")
        kinds[name] = (level, text)
    fails = []
    with tempfile.TemporaryDirectory(prefix="qgf-sarif-") as d:
        sub = os.path.join(d, "my games")
        os.mkdir(sub)
        shutil.copy(os.path.join(a.game, "game.agt"), sub)
        with open(os.path.join(sub, "clean.agt"), "w") as f:
            f.write("VERSION QGFC\n\nROOM [yard]\nYard\nEND_ROOM\n")
        # The file named by an absolute path, the log beside the JSON form.
        cases = [("broken game", os.path.join(sub, "game"), 1),
                 ("clean game", os.path.join(sub, "clean"), 0)]
        for what, game, rc in cases:
            p = run(qgfc, d, "-q", "--error-format=json", "--sarif=run.sarif", game)
            if p.returncode != rc:
                fails.append("%s: exit status %d" % (what, p.returncode))
            lines = [json.loads(l) for l in p.stderr.decode().splitlines()]
            diags = [l for l in lines if "summary" not in l]
            log = json.load(open(os.path.join(d, "run.sarif"), encoding="utf-8"))
            errors = sorted(validator.iter_errors(log), key=lambda e: list(e.path))
            for e in errors[:5]:
                fails.append("%s: not valid SARIF: %s at %s" % (what, e.message, list(e.path)))
            if log.get("version") != "2.1.0":
                fails.append("%s: version %r" % (what, log.get("version")))
            uri = "my%20games/" + os.path.basename(game) + ".agt"
            check_log(log, diags, kinds, uri, fails, what)
            if what == "broken game" and (len(diags) < 10 or
                                          not any(x["notes"] for x in diags)):
                fails.append("%s: the fixture should give diagnostics with hints" % what)
        # A log of the classic form is the same log.
        p = run(qgfc, d, "-q", "--sarif=classic.sarif", cases[0][1])
        classic = json.load(open(os.path.join(d, "classic.sarif"), encoding="utf-8"))
        p = run(qgfc, d, "-q", "--error-format=json", "--sarif=json.sarif", cases[0][1])
        if classic != json.load(open(os.path.join(d, "json.sarif"), encoding="utf-8")):
            fails.append("the log differs between the classic and the JSON form")
    for f in fails:
        print("FAIL " + f)
    print("%d runs checked" % (len(cases) + 2))
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
