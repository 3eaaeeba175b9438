#!/usr/bin/env python3
"""Fails on any use of one folder by another that the layering forbids.

Reads every C++ file's #include lines and every CMakeLists.txt's
target_link_libraries (and the LIBRARIES of the test functions), maps both
ends to folders and checks each edge against MAY_USE, and each include of a
library's internals (a "detail" folder) from outside its folder. It also
fails on the two ways around the include roots of the build: an include that
climbs out of its folder ("../x.h") or reaches into a subfolder by a relative
path, and a source folder put on a target's include path. In the folders of
NO_INCLUDE_CIRCLES it fails on files that include each other in a circle, and
a subfolder of a folder of COMPOSITION_ROOTS including one of its root files.

usage: check_layering.py <repository root>
"""
import os
import re
import sys

ANYTHING = "*"

# Who uses whom. A folder may always use itself and the parts listed inside
# it (its subfolders with entries of their own); a part uses only what its
# entry names. An entry is a folder (with
# everything under it) or one interface: a header's path without extension,
# which covers that header, its source and a library built from just those.
MAY_USE = {
    "flowcore": [],
    # The script object model's parts, each above the ones it uses; all may
    # use the library's error type and constants at its root.
    "flowcore/properties": ["flowcore/FlowcoreError", "flowcore/clsGeneral"],
    "flowcore/query": ["flowcore/FlowcoreError", "flowcore/clsGeneral", "flowcore/properties"],
    "flowcore/modules": ["flowcore/FlowcoreError", "flowcore/clsGeneral", "flowcore/properties",
                         "flowcore/query"],
    "flowcore/script": ["flowcore/FlowcoreError", "flowcore/clsGeneral", "flowcore/properties",
                        "flowcore/query", "flowcore/modules"],
    "lineconf": ["platform/telephony"],
    "platform/telephony": [],
    # Voices play into the call's playout queue through its interface only.
    "platform/speech": ["platform/telephony/AudioPlayout"],
    "platform/mail": [],
    "platform/remote": [],
    # callrunner's root is the composition root (the program, the server, the
    # line object): it may use its subfolders, and none of them uses it.
    "callrunner": ["flowcore", "lineconf", "platform"],
    # The kernel every part of the server stands on: the step coroutine and
    # its machine, the step error, the call's record and the line's files,
    # the flow path and the input timer's rule.
    "callrunner/kernel": ["flowcore"],
    # The interpreter works on a call through its call interface only, never
    # on the line object; the actions of the module kinds work through the
    # interpreter, which knows them only by its action table.
    "callrunner/interpreter": ["flowcore", "platform/speech", "callrunner/kernel",
                               "callrunner/placeholders", "callrunner/speaking",
                               "callrunner/database", "callrunner/email"],
    "callrunner/actions": ["flowcore", "lineconf", "platform/speech", "callrunner/interpreter",
                           "callrunner/kernel", "callrunner/placeholders",
                           "callrunner/database", "callrunner/email"],
    # The line is what lasts across calls (address, registration, rings,
    # status row): it knows nothing of a call's session, the interpreter or
    # the line object that wires them together.
    "callrunner/line": ["lineconf", "platform/telephony", "platform/remote",
                        "callrunner/kernel"],
    # The call session serves the caller on the line: it uses the line, runs
    # the interpreter with the standard actions, and is wired to the line by
    # the line object, which it never uses.
    "callrunner/call": ["flowcore", "lineconf", "platform", "callrunner/line",
                        "callrunner/interpreter", "callrunner/actions", "callrunner/kernel",
                        "callrunner/placeholders", "callrunner/calllog",
                        "callrunner/scripts", "callrunner/database", "callrunner/email",
                        "callrunner/recording"],
    # Never callrunner's code: the console talks to the server through
    # platform/remote only.
    "linedeck": ["lineconf", "platform"],
    "flowblocks": ["flowcore"],
    "flowsmith": ["flowcore", "flowblocks", "lineconf", "platform/speech"],
    # The sample prompts are spoken by the speech layer at build time.
    "data": ["platform/speech"],
    "tests": ANYTHING,
    "bench": ANYTHING,
}

# A folder's own tests (any "tests" folder inside it) may use, besides what
# the folder may use, the shared test support.
TEST_SUPPORT = "tests"

# The headers in a folder of this name are the internals of the library of
# the folder above it: only that folder (its sources, tests and fuzzers) may
# include them. The build does not export them either.
PRIVATE_FOLDER = "detail"

# Folders whose own files (not those of their subfolders) compose the program:
# none of the folder's subfolders may include them, only its own files and tests.
COMPOSITION_ROOTS = ["callrunner"]

# Folders whose files may not include each other in a circle, however long.
# A header and the source of the same name are one unit: a source that
# includes a header whose unit includes the source's header back closes a
# circle, though no header includes itself.
NO_INCLUDE_CIRCLES = ["flowsmith/shell"]

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE",
                 "LINK_INTERFACE_LIBRARIES", "debug", "optimized", "general"}
LIBRARY_KEYWORDS = {"STATIC", "SHARED", "OBJECT", "MODULE", "INTERFACE",
                    "EXCLUDE_FROM_ALL", "WIN32", "MACOSX_BUNDLE"}
TEST_FUNCTIONS = {"ivr_add_test", "e2e_add_test"}
TEST_FUNCTION_KEYWORDS = {"SOURCES", "LIBRARIES", "TIMEOUT", "GUI"}


def covers(entry, path):
    return (path == entry or path.startswith(entry + "/")
            or os.path.splitext(path)[0] == entry)


def folder_of(path):
    """The folder of the layering table that path lies in, or None."""
    units = [u for u in MAY_USE if path == u or path.startswith(u + "/")]
    return max(units, key=len) if units else None


def is_test_code(path):
    return "tests" in path.split("/")


def edge_problem(user, used):
    """Why the file or folder `user` may not use `used` (repository paths), or None."""
    user_folder, used_folder = folder_of(user), folder_of(used)
    if user_folder is None:
        return f"{user} is in no folder of the layering table"
    if used_folder == user_folder:
        return None
    if used_folder and used_folder.startswith(user_folder + "/"):
        return None
    allowed = MAY_USE[user_folder]
    if allowed == ANYTHING:
        return None
    if is_test_code(user):
        allowed = allowed + [TEST_SUPPORT]
    if any(covers(entry, used) for entry in allowed):
        return None
    return f"{user_folder} may not use {used_folder or used}"


def private_problem(user, used):
    """Why the file `user` may not include the header `used` of a private
    folder, or None."""
    parts = used.split("/")
    if PRIVATE_FOLDER not in parts[:-1]:
        return None
    owner = "/".join(parts[:parts.index(PRIVATE_FOLDER)])
    if user.startswith(owner + "/"):
        return None
    return f"{used} is private to {owner}"


def composition_problem(user, used):
    """Why the file `user` may not include the header `used` of a composition
    root, or None."""
    owner = os.path.dirname(used)
    if owner not in COMPOSITION_ROOTS or not user.startswith(owner + "/"):
        return None
    if os.path.dirname(user) == owner or is_test_code(user):
        return None
    return f"{used} is {owner}'s composition root, which its subfolders never include"


def is_build_folder(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def project_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".") and not is_build_folder(os.path.join(folder, d)))
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS) or name == "CMakeLists.txt":
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


# --- #include lines -------------------------------------------------------

def included_path(root, including, written):
    """(repository path of the header, how it was reached) or (None, None)."""
    if written.startswith("/"):
        return None, None
    folder = os.path.dirname(including)
    beside = os.path.normpath(os.path.join(folder, written)).replace(os.sep, "/")
    if written.startswith(".") or "/." in written:
        inside = not beside.startswith("..")
        return (beside if inside else None), "relative"
    if os.path.isfile(os.path.join(root, beside)):
        return beside, ("own folder" if "/" not in written else "relative")
    if folder_of(written) and os.path.isfile(os.path.join(root, written)):
        return written, "root"
    return None, None


def include_problems(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            header, how = included_path(root, path, m.group(1))
            where = f'{path}:{number}: #include "{m.group(1)}"'
            if how == "relative":
                yield f"{where}: a relative path; include a header of another folder " \
                      "by its path from the repository root"
            if header:
                problem = (edge_problem(path, header) or private_problem(path, header)
                           or composition_problem(path, header))
                if problem:
                    yield f"{where}: {problem}"


# --- include circles --------------------------------------------------------

def unit_of(path):
    return os.path.splitext(path)[0]


def unit_includes(root, folder, files):
    """Each unit of folder (a header with its source) and the units of the
    same folder it includes."""
    uses = {}
    for path in files:
        if not path.startswith(folder + "/") or not path.endswith(SOURCE_EXTENSIONS):
            continue
        unit = unit_of(path)
        used = uses.setdefault(unit, set())
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                m = INCLUDE.match(line)
                header = m and included_path(root, path, m.group(1))[0]
                if header and header.startswith(folder + "/") and unit_of(header) != unit:
                    used.add(unit_of(header))
    return uses


def strongly_connected(uses):
    """The groups of units that reach each other (Tarjan's algorithm)."""
    order, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(unit):
        order[unit] = low[unit] = len(order)
        stack.append(unit)
        on_stack.add(unit)
        for used in sorted(uses.get(unit, ())):
            if used not in order:
                visit(used)
                low[unit] = min(low[unit], low[used])
            elif used in on_stack:
                low[unit] = min(low[unit], order[used])
        if low[unit] == order[unit]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == unit:
                    break
            groups.append(sorted(group))

    for unit in sorted(uses):
        if unit not in order:
            visit(unit)
    return groups


def shortest_circle(uses, group):
    """One circle through the group's first unit, as a list that ends where it began."""
    start, members = group[0], set(group)
    came_from, frontier = {}, [start]
    while frontier:
        following = []
        for unit in frontier:
            for used in sorted(uses.get(unit, ())):
                if used == start:
                    path = [unit]
                    while path[-1] != start:
                        path.append(came_from[path[-1]])
                    return [start] + path[::-1][1:] + [start]
                if used in members and used not in came_from:
                    came_from[used] = unit
                    following.append(used)
        frontier = following
    return group


def circle_problems(root, files):
    for folder in NO_INCLUDE_CIRCLES:
        uses = unit_includes(root, folder, files)
        for group in strongly_connected(uses):
            if len(group) > 1:
                circle = " -> ".join(shortest_circle(uses, group))
                yield f"{folder}: an include circle of {len(group)} files " \
                      f"(a header with its source is one): {circle}"


# --- CMakeLists.txt ---------------------------------------------------------

def cmake_commands(text):
    """(name, arguments, line) of each command; comments dropped, quotes kept whole."""
    commands, i, line = [], 0, 1
    token = re.compile(r'"(?:\\.|[^"\\])*"|#[^\n]*|[()]|[^\s()"#]+|\n|[ \t\r]+')
    name, args, depth, start = None, [], 0, 1
    pending = None
    for m in token.finditer(text):
        t = m.group(0)
        if t == "\n":
            line += 1
            continue
        if t.isspace() or t.startswith("#"):
            continue
        if name is None:
            if t == "(" and pending:
                name, args, depth, start = pending, [], 1, line
            else:
                pending = t if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", t) else None
            continue
        if t == "(":
            depth += 1
        elif t == ")":
            depth -= 1
            if depth == 0:
                commands.append((name.lower(), args, start))
                name, pending = None, None
                continue
        args.append(t.strip('"'))
    return commands


def expand(arg, root, folder):
    """An argument naming a path, as a repository path; None if not a path of the tree."""
    text = (arg.replace("${CMAKE_SOURCE_DIR}", root)
               .replace("${PROJECT_SOURCE_DIR}", root)
               .replace("${CMAKE_CURRENT_SOURCE_DIR}", os.path.join(root, folder)))
    if "${" in text or "$<" in text:
        return None
    full = os.path.normpath(os.path.join(root, folder, text))
    relative = os.path.relpath(full, root).replace(os.sep, "/")
    if relative.startswith(".."):
        return None
    return "" if relative == "." else relative


def library_sources(root, folder, args):
    sources = [expand(a, root, folder) for a in args[1:] if a not in LIBRARY_KEYWORDS]
    sources = [s for s in sources if s]
    return sources or [folder]


def read_cmake(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return cmake_commands(f.read())


def targets_of(root, cmake_files):
    """Each project target's name and the repository paths of its sources."""
    targets = {}
    for path in cmake_files:
        folder = os.path.dirname(path)
        for name, args, _ in read_cmake(root, path):
            if name in ("add_library", "add_executable") and args and "${" not in args[0]:
                targets[args[0]] = library_sources(root, folder, args)
    return targets


def linked_names(name, args):
    if name == "target_link_libraries":
        return [a for a in args[1:] if a not in LINK_KEYWORDS]
    if name in TEST_FUNCTIONS:
        names, taking = [], False
        for a in args[1:]:
            if a in TEST_FUNCTION_KEYWORDS:
                taking = a == "LIBRARIES"
            elif taking:
                names.append(a)
        return names
    return []


def cmake_problems(root, path, targets):
    folder = os.path.dirname(path)
    for name, args, line in read_cmake(root, path):
        where = f"{path}:{line}: {name}"
        for linked in linked_names(name, args):
            for source in targets.get(linked, []):
                problem = edge_problem(folder, source)
                if problem:
                    yield f"{where}({linked}): {problem}"
                    break
        if name == "target_include_directories":
            for arg in args[1:]:
                included = expand(arg, root, folder)
                if included is not None and os.path.isdir(os.path.join(root, included)):
                    yield f"{where}({arg}): a source folder on the include path; " \
                          "use ivr_export_headers or ivr_include_root"


def problems(root):
    files = list(project_files(root))
    cmake_files = [f for f in files if f.endswith("CMakeLists.txt")]
    targets = targets_of(root, cmake_files)
    for path in files:
        if path in cmake_files:
            yield from cmake_problems(root, path, targets)
        else:
            yield from include_problems(root, path)
    yield from circle_problems(root, files)


def main(argv):
    root = os.path.abspath(argv[0] if argv else ".")
    found = list(problems(root))
    for problem in found:
        print(problem)
    print(f"layering: {len(found)} forbidden uses" if found else "layering: clean")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
