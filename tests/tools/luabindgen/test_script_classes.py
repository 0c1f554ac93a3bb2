#!/usr/bin/env python3
"""Every class the scripts name is in a module file of tools/luabindgen, or
is one of the few classes written by hand on purpose.

The names are those the game's and the tests' scripts use ("cc.Sprite",
"ccui.Button", "cc.SvrerData" for the game's bare "SvrerData"), read from
the Lua files and the script snippets of the script and game tests. A class
that scripts use and no module file lists would reach the scripts without
its generated functions.
"""

import glob
import os
import re
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tools", "luabindgen"))

from bindgen_config import load_modules  # noqa: E402

# Written by hand as a whole: script callbacks, variable arguments or
# compatibility classes of older scripts.
HAND_WRITTEN = {
    "cc.GLNode",
    "cc.DrawPrimitives",
    "cc.XMLHttpRequest",
    "cc.WebSocket",
    "cc.LabelTTF",
    "cc.LabelBMFont",
    "cc.MsgManager",
    "ccs.CustomGUIReader",
}

NAME = re.compile(r"\b(cc|ccui|ccs|ccexp|sp)\.([A-Z][A-Za-z0-9]*)\b(?!\s*=)")
SOURCES = [
    ("res", "**/*.lua"),
    ("tests", "**/*.lua"),
    ("tests/scripting", "**/*.cpp"),
    ("tests/game", "**/*.cpp"),
]


def script_class_names():
    names = {}
    for folder, pattern in SOURCES:
        for path in glob.glob(os.path.join(ROOT, folder, pattern), recursive=True):
            with open(path, encoding="utf-8", errors="replace") as f:
                for module, name in NAME.findall(f.read()):
                    if name.isupper():  # constants such as cc.TEXT_ALIGNMENT
                        continue
                    names.setdefault(f"{module}.{name}", os.path.relpath(path, ROOT))
    return names


def configured_names():
    out = set()
    for m in load_modules(os.path.join(ROOT, "tools", "luabindgen", "modules")):
        for c in m.classes:
            out.add(f"{m.module}.{c.bare_name}" if m.bare_names else c.script_name)
    return out


class ScriptClasses(unittest.TestCase):
    def test_every_class_scripts_name_is_configured(self):
        names = script_class_names()
        self.assertIn("cc.Sprite", names, "the scan finds the scripts")
        self.assertIn("cc.MyByteArray", names, "the scan finds the game's classes")
        configured = configured_names()
        missing = sorted(f"{n} (named in {names[n]})" for n in names if n not in configured and n not in HAND_WRITTEN)
        self.assertEqual(missing, [], "script classes missing from tools/luabindgen/modules/*.toml")

    def test_hand_written_classes_are_not_configured_too(self):
        self.assertEqual(sorted(HAND_WRITTEN & configured_names()), [])


if __name__ == "__main__":
    unittest.main()
