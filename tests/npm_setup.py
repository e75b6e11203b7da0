#!/usr/bin/env python3
"""The node packages that some tests need (the VS Code grammar test, the
scripted language-server client, the SARIF schema), installed from each
folder's package-lock.json with `npm ci` where they are not installed yet.
Runs first, as the set-up of those tests; where npm is missing or the
registry cannot be reached it says so and the tests that need the packages
skip themselves.

  npm_setup.py DIR...
"""
import os
import shutil
import subprocess
import sys


def installed(folder):
    lock = os.path.join(folder, "package-lock.json")
    done = os.path.join(folder, "node_modules", ".package-lock.json")
    return os.path.exists(done) and os.path.getmtime(done) >= os.path.getmtime(lock)


def main():
    npm = shutil.which("npm")
    for folder in sys.argv[1:]:
        if installed(folder):
            print(f"{folder}: node packages installed")
            continue
        if npm is None:
            print(f"{folder}: npm not found; the tests that need its packages skip")
            continue
        r = subprocess.run([npm, "ci", "--no-audit", "--no-fund"], cwd=folder,
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        status = "installed" if r.returncode == 0 else "not installed"
        print(f"{folder}: npm ci: {status}\n{r.stdout.decode(errors='replace')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
