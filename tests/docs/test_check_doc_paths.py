#!/usr/bin/env python3
"""The docs check against small trees, each with one way a page can rot."""
import contextlib
import io
import os
import tempfile
import unittest

import check_doc_paths

SOURCE = {
    "callrunner/clsTapi.h": "class clsTapi {\n  void InitTAPI();\n};\n",
    "flowcore/script/ClsScript.h": "class ClsScript { bool SaveScript(); };\n",
    "README.md": "See [the map](docs/map.md).\n",
}

# (case, the page docs/map.md, the problems expected: a text each must contain)
CASES = [
    ("paths, folders and names that are all there",
     "The line is `callrunner/clsTapi.h`, the model `flowcore/script/`.\n\n"
     "| name | what it is | where |\n|---|---|---|\n"
     "| `clsTapi::InitTAPI` | starts a line | `callrunner/clsTapi.h` |\n"
     "| `ClsScript.SaveScript` | writes a file | `flowcore/` |\n",
     []),
    ("a file that moved",
     "The events are in `callrunner/TapiEvents.cpp`.\n",
     ["docs/map.md:1", "callrunner/TapiEvents.cpp is not in the repository"]),
    ("a folder named with a slash that is a file",
     "See `callrunner/clsTapi.h/`.\n",
     ["callrunner/clsTapi.h/ is not in the repository"]),
    ("a source file named without its folder",
     "See `clsTapi.h`.\n",
     ["clsTapi.h is not in the repository"]),
    ("a name whose file no longer holds it",
     "| name | what it is | where |\n|---|---|---|\n"
     "| `clsTapi::ProcessModule` | runs a module | `callrunner/clsTapi.h` |\n",
     ["docs/map.md:3", "ProcessModule is not in callrunner/clsTapi.h"]),
    ("the name column headed as such",
     "| design name | in the code | where |\n|---|---|---|\n"
     "| `gobjTapi` | `clsTapi` | `callrunner/clsTapi.h` |\n"
     "| `gobjCall` | `call_` | `callrunner/clsTapi.h` |\n",
     ["docs/map.md:4", "call_ is not in callrunner/clsTapi.h"]),
    ("a word inside a longer word does not count",
     "| name | what it is | where |\n|---|---|---|\n"
     "| `Tapi` | part of a name | `callrunner/clsTapi.h` |\n",
     ["Tapi is not in callrunner/clsTapi.h"]),
    ("a link that leads nowhere",
     "See [the glossary](glossary.md) and [deploy](../docs/map.md).\n",
     ["docs/map.md:1", "the link to glossary.md leads nowhere"]),
    ("what is no repository path",
     "Log files in \"Log\", `~/.config/VexaIVRS/VexaIVRS.ini`, `/usr/sbin/sendmail`,\n"
     "`sip:ivr@127.0.0.1:5060`, `linedeck /path/x.qvs`, `Qt::QueuedConnection`, "
     "`https://example.org/a/b`.\n",
     []),
    ("paths inside fenced code are examples",
     "```\ncallrunner/Gone.cpp\n`callrunner/Gone.cpp`\n```\n",
     []),
]


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as handle:
            handle.write(text)


class CheckDocPathsTest(unittest.TestCase):
    def test_cases(self):
        for case, page, expected in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory() as root:
                make_tree(root, {**SOURCE, "docs/map.md": page})
                problems = check_doc_paths.check(root)
                if not expected:
                    self.assertEqual(problems, [])
                for text in expected:
                    self.assertTrue(any(text in problem for problem in problems),
                                    f"{text!r} not in {problems}")

    def test_a_tree_without_pages_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, SOURCE)
            self.assertEqual(check_doc_paths.check(root), ["docs/ holds no page"])

    def test_a_broken_readme_link_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**SOURCE, "README.md": "See [the map](docs/gone.md).\n",
                             "docs/map.md": "A page.\n"})
            self.assertEqual(check_doc_paths.check(root),
                             ["README.md:1: the link to docs/gone.md leads nowhere"])

    def test_the_command_fails_on_problems(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {**SOURCE, "docs/map.md": "`callrunner/Gone.cpp`\n"})
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(check_doc_paths.main(["check_doc_paths.py", root]), 1)
            self.assertIn("callrunner/Gone.cpp is not in the repository", output.getvalue())
            make_tree(root, {"docs/map.md": "`callrunner/clsTapi.h`\n"})
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(check_doc_paths.main(["check_doc_paths.py", root]), 0)


if __name__ == "__main__":
    unittest.main()
