#!/usr/bin/env python3
"""Keeps the layers looking down: sys -> draw -> form -> controls -> catalog ->
download -> app -> kqcatalog. A folder's code includes headers and links libraries of its own
folder and the folders below it only; the libraries form no cycle; the tree and
list view macros stay in form/ and controls/; the application state stays in app/.
The catalog and the downloads know no control: catalog/ and download/ include nothing
from controls/ and link no kq_controls; and they speak to the user only through their
views, so neither calls a message box nor shows a folder browser. The catalog ends no
process: its view ends the program. A window's procedure is taken in one place only,
form/subclass.cpp (comctl32's subclass chain), and no code is written at run time.
Usage: tools/check-layers.py [SOURCE_ROOT]"""
import os
import re
import sys

ORDER = ["sys", "draw", "form", "controls", "catalog", "download", "app", "kqcatalog"]
RANK = {name: i for i, name in enumerate(ORDER)}
# Folders that may not use a folder below them, and the folder they may not use.
SKIPS = {"catalog": {"controls"}, "download": {"controls"}}
SOURCES = (".h", ".cpp", ".c")
root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
problems = []


def files(top):
    for folder, dirs, names in os.walk(os.path.join(root, top)):
        dirs[:] = [d for d in dirs if not d.startswith(("build", "."))]
        for name in names:
            yield os.path.relpath(os.path.join(folder, name), root)


def check_includes():
    for top in ORDER:
        for path in files(top):
            if not path.endswith(SOURCES):
                continue
            for number, line in enumerate(open(os.path.join(root, path), encoding="utf-8"), 1):
                m = re.match(r'\s*#\s*include\s+"(\w+)/', line)
                if m and m.group(1) in RANK and RANK[m.group(1)] > RANK[top]:
                    problems.append(f"{path}:{number}: includes {m.group(1)}/, a folder above {top}/")
                elif m and m.group(1) in SKIPS.get(top, ()):
                    problems.append(f"{path}:{number}: includes {m.group(1)}/, which {top}/ does not use")


def check_libraries():
    owner, links = {}, {}
    for top in ORDER + ["tests", "bench"]:
        for path in files(top):
            if os.path.basename(path) != "CMakeLists.txt":
                continue
            text = open(os.path.join(root, path), encoding="utf-8").read()
            for m in re.finditer(r"add_library\((\w+)", text):
                owner[m.group(1)] = top
            for m in re.finditer(r"target_link_libraries\((\w+)([^)]*)\)", text):
                links.setdefault(m.group(1), set()).update(re.findall(r"\bkq_\w+", m.group(2)))
    for lib, deps in sorted(links.items()):
        top = owner.get(lib)
        if top not in RANK:
            continue
        for dep in sorted(deps):
            if owner.get(dep) in RANK and RANK[owner[dep]] > RANK[top]:
                problems.append(f"{lib} ({top}/) links {dep} ({owner[dep]}/), a folder above it")
            elif owner.get(dep) in SKIPS.get(top, ()):
                problems.append(f"{lib} ({top}/) links {dep} ({owner[dep]}/), which {top}/ does not use")
    # Depth-first search for a cycle among all libraries.
    state = {}

    def visit(lib, trail):
        state[lib] = "open"
        for dep in sorted(links.get(lib, ())):
            if state.get(dep) == "open":
                problems.append("libraries form a cycle: " + " -> ".join(trail[trail.index(dep):] + [dep]))
            elif dep not in state:
                visit(dep, trail + [dep])
        state[lib] = "done"

    for lib in sorted(links):
        if lib not in state:
            visit(lib, [lib])


def check_names():
    def outside(allowed, what):
        return allowed, f"uses {what} outside {', '.join(sorted(allowed))}/"

    rules = [
        (re.compile(r"\b(TreeView|ListView)_\w+\("), *outside({"form", "controls"}, "a tree or list view macro")),
        (re.compile(r"\bapp::State\(\)|\bState\(\)\."), *outside({"app"}, "the application state")),
        # What a flow tells the user goes through its view, which app/ implements.
        (re.compile(r'\bMessageBox(W|A|ExW|ExA|IndirectW|IndirectA)?\s*\(|\bShowMessage\s*\(|#\s*include\s+"form/message_box\.h"'),
         set(ORDER + ["tests", "bench"]) - {"catalog", "download"},
         "calls a message box: catalog/ and download/ speak through their views"),
        # Whether the program ends is the window's to say: the catalog asks its view.
        (re.compile(r"\b(exit|_exit|_Exit|quick_exit|abort|ExitProcess|TerminateProcess|FatalAppExit[AW]?"
                    r"|PostQuitMessage)\s*\("),
         set(ORDER + ["tests", "bench"]) - {"catalog"},
         "ends the process: catalog/ asks its view to end the program"),
        # Choosing a folder or a file is a question to the user, asked through a view.
        (re.compile(r"\b(SHBrowseForFolder[AW]?|GetOpenFileName[AW]?|GetSaveFileName[AW]?)\s*\(|"
                    r"\b(IFileDialog|IFileOpenDialog|IFileSaveDialog|CLSID_FileOpenDialog|CLSID_FileSaveDialog)\b"),
         set(ORDER + ["tests", "bench"]) - {"catalog", "download"},
         "shows a folder or file browser: catalog/ and download/ ask through their views"),
    ]
    for top in ORDER + ["tests", "bench"]:
        for path in files(top):
            if not path.endswith(SOURCES):
                continue
            text = open(os.path.join(root, path), encoding="utf-8").read()
            for pattern, allowed, message in rules:
                if top not in allowed and pattern.search(text):
                    problems.append(f"{path}: {message}")


def check_host():
    """One way into a window's messages: the subclass chain, in form/subclass.cpp alone;
    no window procedure set by hand and no memory made executable anywhere."""
    host = os.path.join("form", "subclass.cpp")
    rules = [
        (re.compile(r"\bSetWindowLong(Ptr)?[AW]?\s*\([^;]*\bGWLP?_WNDPROC\b|\bSetClassLong(Ptr)?[AW]?\s*\([^;]*\bGCLP?_WNDPROC\b"),
         "sets a window procedure by hand: windows are subclassed through form/subclass.h"),
        (re.compile(r"\b(SetWindowSubclass|RemoveWindowSubclass|DefSubclassProc)\b"),
         "uses the subclass chain outside form/subclass.cpp: derive from form::Subclass"),
        (re.compile(r"\bVirtual(Alloc|Protect)(Ex)?\s*\(|\bPAGE_EXECUTE\w*"), "makes memory executable"),
    ]
    for top in ORDER + ["tests", "bench"]:
        for path in files(top):
            if not path.endswith(SOURCES) or path == host:
                continue
            text = open(os.path.join(root, path), encoding="utf-8").read()
            for pattern, message in rules:
                if pattern.search(text):
                    problems.append(f"{path}: {message}")


check_includes()
check_libraries()
check_names()
check_host()
for p in problems:
    print(p)
print("layers look down" if not problems else f"{len(problems)} layer problems")
sys.exit(1 if problems else 0)
