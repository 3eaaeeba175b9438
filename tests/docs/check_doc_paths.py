#!/usr/bin/env python3
"""Fails when the developer pages under docs/ name code that is not there.

Three checks, so that a page cannot fall behind the tree silently:

- Every repository path written as inline code in docs/*.md exists. Inline
  code counts as a path when it has no blanks and holds a "/" or ends in a
  source extension (.cpp, .h, .py, .cmake); paths are read from the
  repository root, a trailing "/" names a folder. Absolute and home paths,
  addresses and URLs are not repository paths and are left alone (so the
  pages write the application folder's files, "Log", "CallLog.db", in
  quotes, not as code).
- Every relative link target of docs/*.md and of README.md exists.
- In a table whose header has a "where" column, every name written as code
  in the name column (the column headed "in the code", else the first one)
  occurs as a whole word in one of the files or folders that the row's
  "where" cells name. "clsTapi::InitTAPI" and "ClsScript.SaveScript" are
  checked part by part. So a class or member that moves to another file
  fails its glossary row instead of pointing at a file that no longer
  holds it.

usage: check_doc_paths.py <repository root>
"""
import os
import re
import sys

SOURCE_EXTENSIONS = (".cpp", ".h", ".py", ".cmake")
SEARCHED_EXTENSIONS = (".cpp", ".h", ".py", ".cmake", ".txt", ".md", ".sh", ".cfg", ".xml")
CODE_SPAN = re.compile(r"`([^`\n]+)`")
LINK = re.compile(r"\[[^\]\n]*\]\(([^)\s]+)\)")
NAME_PART = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def is_repository_path(text):
    if any(c.isspace() for c in text) or "://" in text or "@" in text:
        return False
    if text.startswith(("/", "~", "$", "-", "sip:", "<")):
        return False
    return "/" in text or text.endswith(SOURCE_EXTENSIONS)


def path_exists(root, text):
    full = os.path.join(root, text)
    return os.path.isdir(full) if text.endswith("/") else os.path.exists(full)


def name_parts(text):
    """The identifiers of a name written as code, or None when it is no name."""
    if text.endswith("()"):
        text = text[:-2]
    parts = re.split(r"::|\.", text)
    if all(NAME_PART.match(part) for part in parts):
        return parts
    return None


def strip_fences(lines):
    """The lines with fenced code blocks blanked, keeping line numbers."""
    inside = False
    kept = []
    for line in lines:
        if line.lstrip().startswith("```"):
            inside = not inside
            kept.append("")
            continue
        kept.append("" if inside else line)
    return kept


def table_cells(line):
    stripped = line.strip()
    if not stripped.startswith("|"):
        return None
    return [cell.strip() for cell in stripped.strip("|").split("|")]


def is_separator(cells):
    return all(re.fullmatch(r":?-{3,}:?", cell) for cell in cells if cell)


class FileWords:
    """The text of the files and folders rows name, read once each."""

    def __init__(self, root):
        self.root = root
        self.texts = {}

    def text_of(self, path):
        if path not in self.texts:
            full = os.path.join(self.root, path)
            chunks = []
            if os.path.isdir(full):
                for folder, _, files in os.walk(full):
                    for name in sorted(files):
                        if name.endswith(SEARCHED_EXTENSIONS):
                            chunks.append(self.read(os.path.join(folder, name)))
            elif os.path.isfile(full):
                chunks.append(self.read(full))
            self.texts[path] = "\n".join(chunks)
        return self.texts[path]

    @staticmethod
    def read(path):
        with open(path, encoding="utf-8", errors="replace") as handle:
            return handle.read()

    def holds(self, paths, word):
        pattern = re.compile(r"(?<![A-Za-z0-9_])" + re.escape(word) + r"(?![A-Za-z0-9_])")
        return any(pattern.search(self.text_of(path)) for path in paths)


def check_links(root, page, lines, problems):
    folder = os.path.dirname(page)
    for number, line in enumerate(lines, 1):
        for target in LINK.findall(line):
            if target.startswith(("http:", "https:", "mailto:", "#")):
                continue
            target = target.split("#", 1)[0]
            if not os.path.exists(os.path.join(root, folder, target)):
                problems.append(f"{page}:{number}: the link to {target} leads nowhere")


def check_paths(root, page, lines, problems):
    for number, line in enumerate(lines, 1):
        for span in CODE_SPAN.findall(line):
            if is_repository_path(span) and not path_exists(root, span):
                problems.append(f"{page}:{number}: {span} is not in the repository")


def check_tables(root, page, lines, words, problems):
    header = None
    for number, line in enumerate(lines, 1):
        cells = table_cells(line)
        if cells is None:
            header = None
            continue
        if header is None:
            header = [cell.lower() for cell in cells]
            continue
        if is_separator(cells) or "where" not in header:
            continue
        name_column = header.index("in the code") if "in the code" in header else 0
        where_column = header.index("where")
        if max(name_column, where_column) >= len(cells):
            problems.append(f"{page}:{number}: the row has fewer cells than its header")
            continue
        paths = [span for span in CODE_SPAN.findall(cells[where_column])
                 if is_repository_path(span) and path_exists(root, span)]
        if not paths:
            continue
        for span in CODE_SPAN.findall(cells[name_column]):
            parts = name_parts(span)
            for part in parts or []:
                if not words.holds(paths, part):
                    problems.append(f"{page}:{number}: {part} is not in {', '.join(paths)}")


def check(root):
    """The problems found, one text each (empty when the pages hold)."""
    problems = []
    docs = os.path.join(root, "docs")
    pages = []
    for folder, _, files in os.walk(docs):
        pages += [os.path.relpath(os.path.join(folder, name), root)
                  for name in files if name.endswith(".md")]
    if not pages:
        return ["docs/ holds no page"]
    words = FileWords(root)
    for page in sorted(pages):
        with open(os.path.join(root, page), encoding="utf-8") as handle:
            lines = strip_fences(handle.read().splitlines())
        check_paths(root, page, lines, problems)
        check_links(root, page, lines, problems)
        check_tables(root, page, lines, words, problems)
    readme = os.path.join(root, "README.md")
    if os.path.isfile(readme):
        with open(readme, encoding="utf-8") as handle:
            check_links(root, "README.md", strip_fences(handle.read().splitlines()), problems)
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s): update the pages under docs/ to the tree")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
