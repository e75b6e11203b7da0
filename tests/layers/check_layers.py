#!/usr/bin/env python3
"""The folders of src/ are layers: a file includes headers of its own folder
and of folders below it only, and each library's link line in CMakeLists.txt
lists exactly the libraries below it whose headers its files include. With
every arrow between folders pointing down, no circle of includes can leave a
folder.

  check_layers.py ROOT
"""
import os
import re
import sys


def lib_order(cmake):
    m = re.search(r"set\(QGF_LIB_DIRS([^)]*)\)", cmake)
    return m.group(1).split()


def link_lines(cmake):
    links = {}
    for m in re.finditer(r"target_link_libraries\(qgf_(\w+) PUBLIC([^)]*)\)", cmake):
        links[m.group(1)] = [x[len("qgf_"):] for x in m.group(2).split()]
    return links


def includes(src, order):
    used = {d: set() for d in order}
    faults = []
    rank = {d: i for i, d in enumerate(order)}
    for d in order:
        folder = os.path.join(src, d)
        for fn in sorted(os.listdir(folder)):
            path = os.path.join(folder, fn)
            with open(path, encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = re.match(r'#include "(\w+)/[\w.]+"', line)
                    if not m or m.group(1) == d or m.group(1) not in rank:
                        continue
                    other = m.group(1)
                    used[d].add(other)
                    if rank[other] > rank[d]:
                        faults.append(f"src/{d}/{fn}:{n}: includes {line.strip()[9:]}, "
                                      f"a folder above {d}/")
    return used, faults


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "CMakeLists.txt")) as f:
        cmake = f.read()
    order = lib_order(cmake)
    used, faults = includes(os.path.join(root, "src"), order)
    links = link_lines(cmake)
    rank = {d: i for i, d in enumerate(order)}
    for d in order:
        listed = links.get(d, [])
        for lib in listed:
            if lib not in rank or rank[lib] >= rank[d]:
                faults.append(f"CMakeLists.txt: qgf_{d} links qgf_{lib}, not a library below it")
        if set(listed) != used[d]:
            want = " ".join("qgf_" + x for x in sorted(used[d], key=rank.get))
            faults.append(f"CMakeLists.txt: qgf_{d} should link exactly: {want}")
    for fault in faults:
        print(fault)
    print(f"{len(order)} layers, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
