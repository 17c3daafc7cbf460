#!/usr/bin/env python3
"""Checks that every #include in src/ follows the library dependency order.

Each folder of src/ is one library, launcher_<folder>; its CMakeLists.txt names the libraries it
links. A file may include headers of its own folder and of the libraries its library depends on,
directly or through others. Any other include goes against the order (upward, or sideways into a
library it does not depend on): it is printed, and the exit code is 1. A cycle among the
libraries' links is reported the same way.

Usage: scripts/include-graph.py [--graph]   (--graph also prints each library's direct links)
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
PREFIX = "launcher_"

LINK_CALL = re.compile(r"target_link_libraries\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.M)


def folder_links():
    """The launcher libraries each folder's library links, by folder name."""
    links = {}
    for cmake in sorted(SRC.glob("*/CMakeLists.txt")):
        folder = cmake.parent.name
        text = re.sub(r"#.*", "", cmake.read_text())
        links[folder] = set()
        for target, rest in LINK_CALL.findall(text):
            if target != PREFIX + folder:
                continue
            for word in rest.split():
                if word.startswith(PREFIX):
                    links[folder].add(word[len(PREFIX):])
    return links


def closure(links, folder, seen=None):
    seen = set() if seen is None else seen
    for dep in links.get(folder, ()):
        if dep not in seen:
            seen.add(dep)
            closure(links, dep, seen)
    return seen


def main():
    links = folder_links()
    problems = []
    for folder in sorted(links):
        for dep in sorted(links[folder]):
            if dep not in links:
                problems.append(f"{folder}: links {PREFIX}{dep}, which no folder of src/ defines")
        if folder in closure(links, folder):
            problems.append(f"{folder}: its links lead back to itself (a cycle)")
    reach = {folder: closure(links, folder) for folder in links}
    edges = 0
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(SRC).parts[0]
        for line_no, target in (
            (path.read_text().count("\n", 0, m.start()) + 1, m.group(1))
            for m in INCLUDE.finditer(path.read_text())
        ):
            if target == folder or not (SRC / target).is_dir():
                continue
            edges += 1
            if target not in reach.get(folder, set()):
                problems.append(
                    f"{path.relative_to(ROOT)}:{line_no}: includes {target}/, "
                    f"but {PREFIX}{folder} does not depend on {PREFIX}{target}")
    if "--graph" in sys.argv[1:]:
        for folder in sorted(links):
            print(f"{folder}: {' '.join(sorted(links[folder])) or '-'}")
    for problem in problems:
        print(problem)
    print(f"{len(links)} libraries, {edges} include lines across folders, "
          f"{len(problems)} against the dependency order")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
