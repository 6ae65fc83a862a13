#!/usr/bin/env python3
"""Checks the libraries' link graph against docs/libraries.md.

Reads CMake's own target graph (the file-API codemodel that the build folder's configure
step writes) and the table of docs/libraries.md, whose rows run from the lowest library
upwards. Fails when a library links one the table does not list for it (an undeclared
edge), when it links one listed after itself, which sits above it (an upward edge), when
the table lists an edge CMake does not have, or when a library of the build is missing
from the table.

Usage: check_dependencies.py BUILD_DIR SOURCE_DIR DOCS_FILE
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile


def reply_folder(build_dir, source_dir, scratch):
    """The codemodel reply of the build folder; a build configured only once has none yet
    (CMake reads the query before the configure step writes it), so then a scratch
    configure of the sources makes one."""
    reply = pathlib.Path(build_dir) / ".cmake" / "api" / "v1" / "reply"
    if sorted(reply.glob("index-*.json")):
        return reply
    query = pathlib.Path(scratch) / ".cmake" / "api" / "v1" / "query"
    query.mkdir(parents=True)
    (query / "codemodel-v2").write_text("")
    subprocess.run(["cmake", "-S", source_dir, "-B", scratch, "-G", "Ninja", "-DQUILL_TESTS=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    return pathlib.Path(scratch) / ".cmake" / "api" / "v1" / "reply"


def codemodel_libraries(reply):
    """{library name: set of the library targets it links, directly or through others}."""
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        sys.exit(f"no CMake file-API reply in {reply}")
    index = json.loads(indexes[-1].read_text())
    codemodel = None
    for obj in index["objects"]:
        if obj["kind"] == "codemodel":
            codemodel = json.loads((reply / obj["jsonFile"]).read_text())
    if codemodel is None:
        sys.exit("the CMake file-API reply holds no codemodel")
    targets = {}
    for config in codemodel["configurations"][:1]:
        for ref in config["targets"]:
            targets[ref["id"]] = json.loads((reply / ref["jsonFile"]).read_text())
    libraries = {t["name"]: t for t in targets.values() if t["type"] == "STATIC_LIBRARY"}
    graph = {}
    for name, target in libraries.items():
        linked = set()
        for dep in target.get("dependencies", []):
            other = targets.get(dep["id"])
            if other and other["type"] == "STATIC_LIBRARY":
                linked.add(other["name"])
        graph[name] = linked
    return graph


def documented_libraries(docs_file):
    """[(library, set of libraries it links)] in the table's order, lowest first."""
    rows = []
    for line in pathlib.Path(docs_file).read_text().splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`quill"):
            continue
        name = cells[0].strip("`")
        links = set(re.findall(r"`(quill_[a-z0-9_]+)`", cells[2]))
        rows.append((name, links))
    return rows


def closure(direct):
    """Every library reached from each one through the direct links."""
    reached = {}
    def visit(name, path=()):
        if name in reached:
            return reached[name]
        if name in path:
            return set()  # a cycle: the order check reports it
        out = set()
        for dep in direct.get(name, ()):
            out.add(dep)
            out |= visit(dep, path + (name,))
        reached[name] = out
        return out
    for name in direct:
        visit(name)
    return reached


def main():
    build_dir, source_dir, docs_file = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as scratch:
        graph = codemodel_libraries(reply_folder(build_dir, source_dir, scratch))
    rows = documented_libraries(docs_file)
    order = {name: i for i, (name, _) in enumerate(rows)}
    direct = dict(rows)
    # CMake's graph holds what a library links through others as well.
    declared = closure(direct)
    problems = []
    # Test helpers and generators are not libraries of the program.
    program = {n: links for n, links in graph.items() if n.startswith("quill_")
               and n not in ("quill_test_support", "quill_test_main", "quill_test_x11", "quill_fuzz_replay")}
    for name in sorted(program):
        if name not in declared:
            problems.append(f"{name} links {sorted(program[name])} but is not in {docs_file}")
            continue
        for dep in sorted(program[name]):
            if dep not in declared[name]:
                problems.append(f"undeclared edge: {name} -> {dep}")
            if dep in order and order[dep] >= order[name]:
                problems.append(f"upward edge: {name} -> {dep} ({dep} is listed after {name}, "
                                f"so it sits above it)")
        for dep in sorted(direct[name] - program[name]):
            problems.append(f"{docs_file} lists {name} -> {dep}, which CMake does not link")
    for name in sorted(set(direct) - set(program)):
        if name.startswith("quill_"):
            problems.append(f"{docs_file} lists {name}, which the build does not make")
    for p in problems:
        print(p)
    print(f"{len(program)} libraries, {sum(len(v) for v in program.values())} edges, "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
