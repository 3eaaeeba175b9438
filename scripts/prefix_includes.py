#!/usr/bin/env python3
"""Rewrites the project's #include "..." lines to the include rule of the build.

The rule: a header in the including file's own folder is included by its bare
name ("clsModules.h" within flowcore/); every other project header by its path
from the repository root ("lineconf/clsGeneral.h", "platform/telephony/
TelephonyCall.h"). Relative paths ("../../lineconf/clsGeneral.h") become the
path from the root. Each run of quoted includes that changed is sorted again.

Idempotent, so it can be run again after merging files written to the old
rule: python3 scripts/prefix_includes.py [--check] [repository root]
With --check it changes nothing and exits 1 if some file would change.

A bare name that matches headers in several folders is resolved to the one
nearest the including file; where no folder is nearer, AMBIGUOUS_CHOICES
names the one a folder means (the call server uses flowcore's script
names; the console, which does not use flowcore, lineconf's).
"""
import os
import re
import sys

# The layering check owns the list of the project's files (build folders and
# hidden folders left out); this script rewrites the sources among them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "layering"))
sys.dont_write_bytecode = True  # no cache folder left in the source tree
from check_layering import SOURCE_EXTENSIONS, project_files  # noqa: E402

INCLUDE = re.compile(r'^(\s*#\s*include\s*)"([^"]+)"(.*)$')

# (folder of the including file, bare name) -> the header meant, for names
# that are equally near in two folders.
AMBIGUOUS_CHOICES = {
    ("callrunner", "clsGeneral.h"): "flowcore/clsGeneral.h",
    ("linedeck", "clsGeneral.h"): "lineconf/clsGeneral.h",
}


def source_files(root):
    return (path for path in project_files(root) if path.endswith(SOURCE_EXTENSIONS))


def headers_by_name(files):
    index = {}
    for path in files:
        if path.endswith((".h", ".hpp")):
            index.setdefault(os.path.basename(path), []).append(path)
    return index


def shared_depth(a, b):
    depth = 0
    for x, y in zip(a.split("/"), b.split("/")):
        if x != y:
            break
        depth += 1
    return depth


def choose(including, candidates):
    folder = os.path.dirname(including)
    best = max(shared_depth(folder, os.path.dirname(c)) for c in candidates)
    nearest = [c for c in candidates if shared_depth(folder, os.path.dirname(c)) == best]
    if len(nearest) == 1:
        return nearest[0]
    name = os.path.basename(candidates[0])
    for (prefix, bare), choice in AMBIGUOUS_CHOICES.items():
        if bare == name and (folder == prefix or folder.startswith(prefix + "/")):
            return choice
    raise SystemExit(f"{including}: \"{name}\" is one of {sorted(nearest)}; "
                     "add the one meant to AMBIGUOUS_CHOICES")


def resolve(root, including, written, index, files):
    """The repository path of the header an include means, or None if not ours."""
    folder = os.path.dirname(including)
    if "/" in written:
        beside = os.path.normpath(os.path.join(folder, written))
        if beside in files:
            return beside
        if written in files:
            return written
        return None
    beside = os.path.join(folder, written) if folder else written
    if beside in files:
        return beside
    candidates = index.get(written)
    return choose(including, candidates) if candidates else None


def spelled(including, header):
    if os.path.dirname(header) == os.path.dirname(including):
        return os.path.basename(header)
    return header


def sort_changed_runs(lines, changed):
    """Sorts each run of adjacent quoted includes that holds a changed line."""
    i = 0
    while i < len(lines):
        if not INCLUDE.match(lines[i]):
            i += 1
            continue
        j = i
        while j < len(lines) and INCLUDE.match(lines[j]):
            j += 1
        if any(k in changed for k in range(i, j)):
            lines[i:j] = sorted(lines[i:j], key=lambda l: INCLUDE.match(l).group(2))
        i = j


def rewrite(root, path, index, files):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    changed = set()
    for n, line in enumerate(lines):
        m = INCLUDE.match(line)
        if not m:
            continue
        header = resolve(root, path, m.group(2), index, files)
        if header is None:
            continue
        wanted = spelled(path, header)
        if wanted != m.group(2):
            lines[n] = f'{m.group(1)}"{wanted}"{m.group(3)}'
            changed.add(n)
    if not changed:
        return False
    sort_changed_runs(lines, changed)
    text = "\n".join(lines)
    return text if text != original else False


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    files = set(source_files(root))
    index = headers_by_name(files)
    touched = []
    for path in sorted(files):
        text = rewrite(root, path, index, files)
        if text is False:
            continue
        touched.append(path)
        if not check:
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
    for path in touched:
        print(("would rewrite " if check else "rewrote ") + path)
    return 1 if check and touched else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
