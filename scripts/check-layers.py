#!/usr/bin/env python3
"""Checks the direction of the #include lines of the libraries and the executable.

Usage: check-layers.py [ROOT]   (ROOT: the repository's top folder, by default the one above
this script's folder)

A file may include only from its own target or from a target below it:
    foundation <- contracts <- TessarontRunner <- TessarontKit <- TessarontScreens <- Tessaront
and no library or the executable includes from tests/ or bench/. Inside the runner the folders
follow their own order:
    process <- agents <- jobs <- loop
    process <- connectors <- mcp, schema (beside each other) <- discovery <- guard <- jobs
and inside the kit (TessarontKit/):
    frame <- service <- subsystem folders (account, computers, hosting, inbox, ...) <- composition
Every folder of TessarontScreens but controls/ is named for the kit folder of the models its
screens show. Qt headers (<Q...>) are refused below TessarontScreens. A cycle between folders (a
folder is the directory a file is in) fails too, with the includes that form it.

Every problem is printed as "file:line: ..." and the exit status is 1 when there is any.
"""

import os
import re
import sys

# Targets from the bottom up; a target's folder is matched by its longest prefix.
TARGETS = [
    "foundation",
    "contracts",
    "TessarontRunner",
    "TessarontKit",
    "TessarontScreens",
    "Tessaront",
]
DIRECTION = " <- ".join(TARGETS)
OFF_LIMITS = ["tests", "bench"]
QT_FROM = TARGETS.index("TessarontScreens")

# Each runner folder with every runner folder it may include from.
RUNNER = "TessarontRunner"
# The connector clients: what they share (connectors), the MCP client (mcp) and the tools read
# from schema documents (schema) beside each other, and the discovery of a connection's tools over
# both.
CONNECTORS = {"connectors", "mcp", "schema", "discovery"}
RUNNER_BELOW = {
    "process": set(),
    "agents": {"process"},
    "connectors": {"process"},
    "mcp": {"connectors", "process"},
    "schema": {"connectors", "process"},
    "discovery": {"mcp", "schema", "connectors", "process"},
    "guard": CONNECTORS | {"process"},
    "jobs": {"agents", "guard", "process"} | CONNECTORS,
    "loop": {"jobs", "agents", "guard", "process"} | CONNECTORS,
}
RUNNER_ORDER = ("process <- agents <- jobs <- loop, "
                "process <- connectors <- mcp, schema <- discovery <- guard <- jobs")

# The kit's folders by level; every folder not named here is a subsystem folder, between service
# and composition (the composition root). Subsystem folders may include each other as long as no
# two form a cycle.
KIT = "TessarontKit"
KIT_LEVELS = {"frame": 0, "service": 1, "composition": 3}
SUBSYSTEM_LEVEL = 2
KIT_ORDER = "frame <- service <- subsystem folders <- composition"

# Every folder of the screens holds the screens of the kit's folder of the same name, apart from
# the controls every screen shares.
SCREENS = "TessarontScreens"
SCREENS_OWN = {"controls"}

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".inc", ".ipp")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
QT = re.compile(r"^\s*#\s*include\s*<(Q[A-Za-z0-9_]*)(?:/[^>]*)?>")


def target_of(path):
    """The target a root-relative path belongs to, or None."""
    best = None
    for name in TARGETS:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def folder_in(target, path):
    """The first folder of a root-relative path inside a target's folder ("" for its top)."""
    rest = path[len(target) + 1:]
    return rest.split("/", 1)[0] if "/" in rest else ""


def runner_folder(path):
    """The runner folder of a root-relative path inside TessarontRunner/ ("" for its top)."""
    return folder_in(RUNNER, path)


def kit_level(folder):
    return KIT_LEVELS.get(folder, SUBSYSTEM_LEVEL)


def sources(root):
    for top in sorted({name.split("/")[0] for name in TARGETS}):
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for folder, subfolders, files in os.walk(base):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def resolve(root, including, written):
    """The root-relative path an include names, or None for a header from outside the tree.

    As the compiler does, a path next to the including file comes first (always for one that
    starts with "./" or "../"), then one from the repository root."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), written)).replace(os.sep, "/")
    if written.startswith(("./", "../")):
        return None if beside.startswith("../") else beside
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    from_root = os.path.normpath(written).replace(os.sep, "/")
    if from_root.startswith("../"):
        return None
    top = from_root.split("/", 1)[0]
    if target_of(from_root) or top in OFF_LIMITS or os.path.isfile(os.path.join(root, from_root)):
        return from_root
    return None


def direction_problem(source, included):
    """Why an include of root-relative path included from source breaks the order, or None."""
    top = included.split("/", 1)[0]
    own = target_of(source)
    if top in OFF_LIMITS:
        return f"{own} may not include from {top}/ (only the tests and benchmarks do)"
    target = target_of(included)
    if target is None:
        return None
    if TARGETS.index(target) > TARGETS.index(own):
        return f"{own} may not include {target} (includes go down only: {DIRECTION})"
    if own == RUNNER and target == RUNNER:
        here, there = runner_folder(source), runner_folder(included)
        if here == there:
            return None
        for folder in (here, there):
            if folder not in RUNNER_BELOW:
                where = f"{RUNNER}/{folder}" if folder else f"the top of {RUNNER}/"
                return f"{where} has no place in the runner's folder order ({RUNNER_ORDER})"
        if there not in RUNNER_BELOW[here]:
            return (f"{RUNNER}/{here} may not include {RUNNER}/{there} "
                    f"(inside the runner includes go down only: {RUNNER_ORDER})")
    if own == KIT and target == KIT:
        here, there = folder_in(KIT, source), folder_in(KIT, included)
        if here == there:
            return None
        for folder in (here, there):
            if not folder:
                return f"the top of {KIT}/ has no place in the kit's folder order ({KIT_ORDER})"
        if kit_level(there) > kit_level(here):
            return (f"{KIT}/{here} may not include {KIT}/{there} "
                    f"(inside the kit includes go down only: {KIT_ORDER})")
    return None


def strongly_connected(graph):
    """The strongly connected components of a graph {node: {successor, ...}} (Tarjan)."""
    index, low, stack, on_stack, components = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for successor in sorted(graph.get(node, ())):
            if successor not in index:
                visit(successor)
                low[node] = min(low[node], low[successor])
            elif successor in on_stack:
                low[node] = min(low[node], index[successor])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            components.append(sorted(component))

    sys.setrecursionlimit(max(1000, 4 * len(graph) + 100))
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return components


def cycle_in(component, graph):
    """One cycle through the first folder of a strongly connected component, as a list of
    folders that starts and ends with it (shortest by breadth-first search)."""
    members = set(component)
    start = component[0]
    previous = {}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for successor in sorted(graph.get(node, ())):
                if successor not in members:
                    continue
                if successor == start:
                    path = [node]
                    while path[-1] != start:
                        path.append(previous[path[-1]])
                    return list(reversed(path)) + [start]
                if successor not in previous:
                    previous[successor] = node
                    following.append(successor)
        frontier = following
    return [start, start]


def unmatched_screen_folders(root):
    """A problem for each folder of the screens without a kit folder of its name."""
    base = os.path.join(root, SCREENS)
    if not os.path.isdir(base):
        return []
    problems = []
    for name in sorted(os.listdir(base)):
        if name in SCREENS_OWN or not os.path.isdir(os.path.join(base, name)):
            continue
        if not os.path.isdir(os.path.join(root, KIT, name)):
            problems.append(f"{SCREENS}/{name}/: no folder {KIT}/{name}/ for these screens (each folder of the "
                            f"screens is named for the kit's folder of the models it shows; shared controls go "
                            f"in {SCREENS}/controls/)")
    return problems


def check(root):
    """All problems of the tree at root, as lines of text, and what was read."""
    problems = []
    edges = {}  # (from folder, to folder) -> ["file:line: #include ..."]
    files = 0
    includes = 0
    for source in sources(root):
        files += 1
        own = target_of(source)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            lines = text.read().splitlines()
        for number, line in enumerate(lines, start=1):
            qt = QT.match(line)
            if qt and TARGETS.index(own) < QT_FROM:
                problems.append(f"{source}:{number}: #include <{qt.group(1)}...>: {own} may not include Qt "
                                f"(Qt starts at TessarontScreens)")
                continue
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            includes += 1
            included = resolve(root, source, quoted.group(1))
            if included is None:
                continue
            why = direction_problem(source, included)
            if why:
                problems.append(f'{source}:{number}: #include "{quoted.group(1)}": {why}')
            here, there = os.path.dirname(source), os.path.dirname(included)
            if here != there:
                edges.setdefault((here, there), []).append(f'{source}:{number}: #include "{quoted.group(1)}"')

    problems += unmatched_screen_folders(root)

    graph = {}
    for here, there in edges:
        graph.setdefault(here, set()).add(there)
        graph.setdefault(there, set())
    for component in strongly_connected(graph):
        if len(component) < 2:
            continue
        cycle = cycle_in(component, graph)
        problems.append("cycle between folders: " + " -> ".join(cycle) +
                        (f" (all of {', '.join(component)} reach each other)" if len(component) > len(cycle) - 1 else ""))
        for here, there in zip(cycle, cycle[1:]):
            for include in edges[(here, there)]:
                problems.append("  " + include)
    return problems, files, includes


def main(arguments):
    if len(arguments) > 1:
        print("usage: check-layers.py [ROOT]", file=sys.stderr)
        return 2
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    if not os.path.isdir(root):
        print(f"check-layers.py: {root} is no folder", file=sys.stderr)
        return 2
    problems, files, includes = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check failed: {sum(1 for p in problems if not p.startswith('  '))} problem(s) "
              f"in {files} files")
        return 1
    print(f"layer check passed: {includes} includes in {files} files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
