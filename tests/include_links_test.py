#!/usr/bin/env python3
"""Holds the include graph to the one links table of docs/DEVELOPING.md.

Every library exports the project root as its include folder, so the
compiler lets any folder include any header. This test reads each folder's
'#include "X/..."' lines and the CMake links, and fails where either leaves
the table:

- a folder includes a header of a folder that its row does not name;
- a row names a folder that none of its includes uses;
- a folder's CMake library links other folders' libraries than its row
  names;
- a folder with sources has no row, a row no folder, or the table's
  arrows make a cycle.

A folder's unit tests (*_test.cpp) may include the test helpers in tests/
as well. The programs around the libraries (tests/, bench/, fuzz/) may
include any folder.

Usage: include_links_test.py SOURCE_DIR
"""

import os
import re
import sys

TABLE_HEADER = re.compile(r"^\s+folder\s+library\s+links to\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
CONSUMERS = {"tests", "bench", "fuzz"}
TEST_HELPERS = "tests"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def links_table(root):
    """{folder: (library, {linked folders})}; "main.cpp" is a folder too."""
    lines = read(os.path.join(root, "docs", "DEVELOPING.md")).splitlines()
    starts = [i for i, line in enumerate(lines) if TABLE_HEADER.match(line)]
    if len(starts) != 1:
        sys.exit(f"docs/DEVELOPING.md: {len(starts)} links tables, not one")
    table = {}
    for line in lines[starts[0] + 1:]:
        if not line.strip():
            break
        folder, library, links = line.split(None, 2)
        # Only "name/" words are folders; the rest (the system's libraries,
        # libjpeg-turbo ...) are for the reader.
        linked = {word.rstrip("/,") for word in links.replace(",", " ").split()
                  if re.fullmatch(r"[a-z_]+/,?", word)}
        table[folder.rstrip("/")] = (library.strip("()"), linked)
    return table


def sources(root, folder):
    if folder == "main.cpp":
        return [os.path.join(root, folder)]
    found = []
    for directory, _, names in os.walk(os.path.join(root, folder)):
        found += [os.path.join(directory, n) for n in sorted(names)
                  if n.endswith((".h", ".cpp"))]
    return found


def cmake_links(root, folder, library, libraries):
    """The folders whose libraries |library| links, from its CMakeLists."""
    lists = os.path.join(root, "CMakeLists.txt" if folder == "main.cpp"
                         else os.path.join(folder, "CMakeLists.txt"))
    text = re.sub(r"#[^\n]*", "", read(lists))
    calls = re.findall(r"target_link_libraries\(\s*" + re.escape(library) +
                       r"\s([^)]*)\)", text)
    if not calls:
        return None
    words = " ".join(calls).split()
    return {libraries[w] for w in words if w in libraries and w != library}


def cycle(table):
    """A cycle of the table's arrows as a list of folders, or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for linked in sorted(table.get(folder, ("", set()))[1]):
            if state.get(linked) == "open":
                return path + [folder, linked]
            if linked not in state:
                found = visit(linked, path + [folder])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(table):
        if folder not in state:
            found = visit(folder, [])
            if found:
                return found
    return None


def check(root):
    table = links_table(root)
    libraries = {library: folder for folder, (library, _) in table.items()}
    faults = []

    with_sources = {entry for entry in os.listdir(root)
                    if os.path.isdir(os.path.join(root, entry))
                    and not entry.startswith((".", "build"))
                    and sources(root, entry)}
    for folder in sorted(with_sources - set(table) - CONSUMERS):
        faults.append(f"{folder}/: holds sources but has no row in the table")
    for folder, (_, linked) in sorted(table.items()):
        for name in sorted(linked - set(table)):
            faults.append(f"{folder}: links to {name}/, which has no row")

    for folder, (library, linked) in sorted(table.items()):
        if not os.path.exists(os.path.join(root, folder)):
            faults.append(f"{folder}: has a row but is not in the tree")
            continue
        used = set()
        for path in sources(root, folder):
            shown = os.path.relpath(path, root)
            for header in INCLUDE.findall(read(path)):
                if "/" not in header:
                    continue  # generated, from the build tree
                target = header.split("/", 1)[0]
                if target == folder:
                    continue
                if target == TEST_HELPERS and path.endswith("_test.cpp"):
                    continue
                if target not in linked:
                    faults.append(f"{shown}: includes {header}, but "
                                  f"{folder} does not link to {target}/")
                used.add(target)
        for name in sorted(linked - used):
            faults.append(f"{folder}: links to {name}/, but includes "
                          f"nothing of it")
        cmake = cmake_links(root, folder, library, libraries)
        if cmake is None:
            faults.append(f"{folder}: no target_link_libraries({library} ...)"
                          if linked else None)
        elif cmake != linked:
            faults.append(f"{folder}: CMake links {library} to "
                          f"{sorted(cmake)}, the table to {sorted(linked)}")

    found = cycle(table)
    if found:
        faults.append("the table's arrows make a cycle: " + " -> ".join(found))
    return [f for f in faults if f]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    faults = check(sys.argv[1])
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults against the links table of "
              "docs/DEVELOPING.md")
        return 1
    print("every include and CMake link follows the links table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
