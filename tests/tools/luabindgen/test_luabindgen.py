#!/usr/bin/env python3
"""Checks of the script binding generator (tools/luabindgen), run by ctest.

Configurations it must refuse, each with a message naming the module file
and the entry; and its choices on a small header of its own: overload sets
by argument count, overrides left to the script base, hidden names, default
arguments, and what it cannot convert.
"""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TOOL = os.path.join(ROOT, "tools", "luabindgen", "luabindgen.py")

SHAPES_H = """\
#pragma once
#include <string>

namespace e2d {

class Ref {
public:
    void retain();
};

class Shape : public Ref {
public:
    static Shape* create();
    virtual void setSize(float width, float height);
    virtual void setSize(float side);
    void setName(const std::string& name, int tag = 0);
    virtual void draw(void* renderer);
    Shape* getParent() const;
};

class Box : public Shape {
public:
    static Box* create(int sides);
    void setSize(float width, float height) override;
    void setSize(float side) override;
    void setLabel(int number);
    void setLabel(const std::string& text);
};

class Circle : public Shape {
public:
    // Hides Shape::setName(name, tag) without a using-declaration.
    void setName(const std::string& name);
    void setRadius(float radius);
};

class Hidden : public Shape {
public:
    void setName(int id);
    using Shape::setName;
};

} // namespace e2d
"""


def module_file(classes, extra=""):
    lines = "\n".join(f'  "{c}",' for c in classes)
    return textwrap.dedent(
        """\
        module = "demo"
        register = "register_all_demo"
        prefix = "lua_demo"
        namespace = "e2d"
        headers = ["shapes"]
        parts = 2
        """
    ) + f"classes = [\n{lines}\n]\n" + extra


class Generator(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.engine = os.path.join(self.tmp.name, "engine")
        os.makedirs(os.path.join(self.engine, "shapes"))
        with open(os.path.join(self.engine, "shapes", "Shapes.h"), "w") as f:
            f.write(SHAPES_H)
        self.modules = os.path.join(self.tmp.name, "modules")
        os.makedirs(self.modules)
        self.out = os.path.join(self.tmp.name, "out")

    def tearDown(self):
        self.tmp.cleanup()

    def run_tool(self, module_text):
        with open(os.path.join(self.modules, "demo.toml"), "w") as f:
            f.write(module_text)
        return subprocess.run(
            [sys.executable, TOOL, "--engine-root", self.engine, "--modules", self.modules, "--out", self.out,
             "--quiet"],
            capture_output=True,
            text=True,
        )

    def generated(self, name):
        with open(os.path.join(self.out, name)) as f:
            return f.read()

    # --- refusals -------------------------------------------------------

    def test_missing_class_fails_naming_the_entry(self):
        r = self.run_tool(module_file(["demo.Shape", "demo.Triangle"]))
        self.assertEqual(r.returncode, 1)
        self.assertIn("demo.toml: classes[1]: class 'demo.Triangle' (e2d::Triangle) is not declared", r.stderr)
        self.assertIn("engine/shapes", r.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, "LuaBindingsDemo.cpp")))

    def test_missing_function_in_skip_list_fails(self):
        r = self.run_tool(module_file(["demo.Shape"], '[skip]\n"demo.Shape" = ["setColour"]\n'))
        self.assertEqual(r.returncode, 1)
        self.assertIn("[skip] \"demo.Shape\" names 'setColour', but e2d::Shape", r.stderr)

    def test_missing_function_in_renames_fails(self):
        r = self.run_tool(module_file(["demo.Shape"], '[rename]\n"demo.Shape" = { resize = "grow" }\n'))
        self.assertEqual(r.returncode, 1)
        self.assertIn("[rename] \"demo.Shape\" names 'resize'", r.stderr)

    def test_malformed_entries_fail(self):
        cases = [
            (module_file(["other.Shape"]), "is not in the module \"demo\""),
            (module_file(["Shape"]), "is not a script class name"),
            (module_file(["demo.Shape", "demo.Shape"]), "'demo.Shape' is listed twice"),
            (module_file(["demo.Shape"], '[skip]\n"demo.Box" = ["draw"]\n'), "which is not in 'classes'"),
            ("module = \n", "demo.toml"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                r = self.run_tool(text)
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn(expected, r.stderr)

    # --- choices ----------------------------------------------------------

    def test_bindings_of_a_small_hierarchy(self):
        r = self.run_tool(
            module_file(
                ["demo.Ref", "demo.Shape", "demo.Box", "demo.Circle", "demo.Hidden"],
                '[rename]\n"demo.Circle" = { setRadius = "radius" }\n',
            )
        )
        self.assertEqual(r.returncode, 0, r.stderr)
        report = self.generated("LuaBindingsDemo.txt")
        header = self.generated("LuaBindingsDemo.h")
        sources = self.generated("LuaBindingsDemoPart1.cpp") + self.generated("LuaBindingsDemoPart2.cpp")

        # Overrides of bound virtuals are reached through the base's function.
        self.assertIn("int lua_demo_Shape_setSize(lua_State* L);", header)
        self.assertNotIn("lua_demo_Box_setSize", header)
        self.assertRegex(report, r"demo.Box .*\n(.*\n)*?  inherited  setSize")
        # Static creators belong to each class.
        self.assertIn("int lua_demo_Box_create(lua_State* L);", header)
        # Two overloads of one count: exact kinds decide first.
        self.assertIn("case 1:\n        if (lua_type(L, 2) == LUA_TNUMBER) {", sources)
        # Default arguments: both counts, and the smallest in the count error.
        self.assertIn('"demo.Shape:setName", argc, 1);', sources)
        self.assertIn("case 2:", sources[sources.index("int lua_demo_Shape_setName(lua_State* L)"):])
        # A hiding declaration gets its own function with only what C++ sees.
        circle = sources[sources.index("int lua_demo_Circle_setName(lua_State* L)"):]
        self.assertIn("if (argc != 1) {", circle[: circle.index("}\n")])
        # ...and a using-declaration brings the base's overloads back.
        hidden = sources[sources.index("int lua_demo_Hidden_setName(lua_State* L)"):]
        self.assertIn("case 2:", hidden[: hidden.index("\n}\n")])
        # Renamed in scripts, same C++ call.
        self.assertIn('tolua_function(L, "radius", lua_demo_Circle_radius);', sources)
        # What has no conversion is reported, not generated.
        self.assertIn("unbindable draw(void *): pointer parameter 'void *'", report)
        # Bases are registered before the classes deriving from them.
        registration = self.generated("LuaBindingsDemo.cpp")
        self.assertLess(registration.index("lua_register_demo_Shape(L)"), registration.index("lua_register_demo_Box(L)"))
        self.assertIn('tolua_cclass(L, "Box", "demo.Box", "demo.Shape", nullptr);', sources)

    def test_unchanged_outputs_are_not_rewritten(self):
        text = module_file(["demo.Ref", "demo.Shape"])
        self.assertEqual(self.run_tool(text).returncode, 0)
        path = os.path.join(self.out, "LuaBindingsDemoPart1.cpp")
        before = os.stat(path).st_mtime_ns
        os.utime(path, ns=(before - 10**9, before - 10**9))
        self.assertEqual(self.run_tool(text).returncode, 0)
        self.assertEqual(os.stat(path).st_mtime_ns, before - 10**9)

    def test_lists_outputs_without_parsing(self):
        with open(os.path.join(self.modules, "demo.toml"), "w") as f:
            f.write(module_file(["demo.Shape"]))
        r = subprocess.run(
            [sys.executable, TOOL, "--engine-root", self.engine, "--modules", self.modules, "--out", self.out,
             "--list-outputs"],
            capture_output=True,
            text=True,
        )
        self.assertEqual(r.returncode, 0, r.stderr)
        names = [os.path.basename(p) for p in r.stdout.strip().split(";")]
        self.assertEqual(
            names,
            ["LuaBindingsDemo.h", "LuaBindingsDemo.cpp", "LuaBindingsDemo.txt", "LuaBindingsDemoPart1.cpp",
             "LuaBindingsDemoPart2.cpp"],
        )


if __name__ == "__main__":
    unittest.main()
