#!/usr/bin/env python3
"""README's catalog reference names only keys the program reads: every key and section in
the first column and the "Where" column of its tables is spelt, in the program's own
sources (not its tests, not the catalog tool), as a wide string literal it reads by;
a backup key ("SoftUrl_2") counts when its address key does and the program builds
backup names from it.
Usage: tools/check-readme-keys.py [SOURCE_ROOT]"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
match = re.search(r"^## Catalog reference$(.*?)^## ", readme, re.M | re.S)
if not match:
    print("README.md has no section '## Catalog reference'")
    sys.exit(1)
reference = match.group(1)

literals = set()
for top in ("sys", "catalog", "download", "app"):
    for folder, dirs, names in os.walk(os.path.join(root, top)):
        dirs[:] = [d for d in dirs if d != "tests"]
        for name in names:
            if name.endswith((".cpp", ".h")):
                text = open(os.path.join(folder, name), encoding="utf-8").read()
                literals.update(re.findall(r'L"([^"\\]*)"', text))

names = []
for row in re.findall(r"^\|(.*)\|$", reference, re.M):
    cells = [c.strip() for c in row.split("|")]
    if len(cells) < 2 or set(cells[0]) <= set("-"):
        continue
    names += re.findall(r"`([A-Za-z0-9_]+)`", cells[0])
    names += re.findall(r"`\[([A-Za-z0-9_]+)\]`", cells[1])
names = [n for n in names if n != "Key"]

problems = []
for name in sorted(set(names)):
    backup = re.fullmatch(r"(\w+)_[2-9]", name)
    if backup:
        if backup.group(1) not in literals or "_" not in literals:
            problems.append(f"{name}: no backup key of {backup.group(1)} is read by the program")
    elif name not in literals:
        problems.append(f"{name}: README names it, the program reads no such key")
for p in problems:
    print(p)
if not names:
    print("README's catalog reference names no keys")
if names and not problems:
    print(f"{len(set(names))} keys of README's catalog reference, all read by the program")
sys.exit(1 if problems or not names else 0)
