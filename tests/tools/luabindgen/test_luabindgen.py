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


COUNTER_H = """\
#pragma once

struct lua_State;

namespace e2d {

struct LuaPushedResult {};

class Counter {
public:
    static Counter* get();
    void bump(lua_State* L, int by);
    LuaPushedResult table(lua_State* L) const;
    void setLevel(int level);
};

} // namespace e2d
"""

BAG_H = """\
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "shapes/Shapes.h"

namespace e2d {

class Bag {
public:
    Bag();
    explicit Bag(int capacity);
    static Bag* make();
    void put(unsigned short value, std::function<void()> done = nullptr);
    void label(const char* text);
    void label(const std::string& text);
    int count() const;
    Shape* owner() const;
    void internalOnly();
    void moveTo(int x, int y, float speed = 1);
    bool adopt(Bag* other, int slot);
    void merge(Bag& other, std::string* log = nullptr);
    static std::unique_ptr<Bag> take(int capacity);
    static int sum(int a, int b);
    void tick(bool fast = false);
};

class Pocket : public Bag {
public:
    Pocket();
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


def function_from(source, name):
    """The generated source from the definition of wrapper `name` on."""
    return source[source.index("int %s(lua_State* L)" % name):]


def function_body(source, name):
    """The definition of generated wrapper `name`, up to its closing brace."""
    text = function_from(source, name)
    return text[: text.index("\n}\n")]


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

    def write_game_root(self):
        """A game root holding items/Bag.h, beside the engine's demo module."""
        game = os.path.join(self.tmp.name, "game")
        os.makedirs(os.path.join(game, "items"))
        with open(os.path.join(game, "items", "Bag.h"), "w") as f:
            f.write(BAG_H)
        with open(os.path.join(self.modules, "demo.toml"), "w") as f:
            f.write(module_file(["demo.Ref", "demo.Shape"]))
        return game

    def run_game_tool(self, game):
        return subprocess.run(
            [sys.executable, TOOL, "--engine-root", self.engine, "--root", "game=" + game, "--write-root", "game",
             "--header-prefix", "items/generated", "--modules", self.modules, "--out", self.out, "--quiet"],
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

    def test_malformed_hand_lists_and_notes_fail(self):
        cases = [
            ('[by_hand]\n"demo..Box" = ["make"]\n', "[by_hand] 'demo..Box' is not a script path"),
            ('[by_hand]\n"demo.Box" = "make"\n', "[by_hand] 'demo.Box' must be a list"),
            ('[by_hand]\n"demo.Box" = ["make:no blank"]\n', "'make:no blank' is not \"name\" or \"name: note\""),
            ('[by_hand]\n"demo.Box" = ["make", "make: again"]\n', "[by_hand] 'demo.Box' lists 'make' twice"),
            ('[notes]\n"demo.Shape" = { setSize = "" }\n', "[notes] 'demo.Shape' must map function names to notes"),
            ('[notes]\n"demo.Shape" = { setColour = "red" }\n',
             "[notes] 'demo.Shape' names 'setColour', which is neither generated nor by hand"),
            ('[notes]\n"demo.Box" = { make = "x" }\n',
             "[notes] names 'demo.Box', which this module neither generates nor lists by hand"),
        ]
        for extra, expected in cases:
            with self.subTest(expected=expected):
                r = self.run_tool(module_file(["demo.Ref", "demo.Shape"], extra))
                self.assertEqual(r.returncode, 1, r.stderr)
                self.assertIn("demo.toml", r.stderr)
                self.assertIn(expected, r.stderr)

    def test_a_function_listed_by_hand_in_two_module_files_fails(self):
        with open(os.path.join(self.modules, "other.toml"), "w") as f:
            f.write(
                'module = "other"\nregister = "register_all_other"\nprefix = "lua_other"\nnamespace = "e2d"\n'
                'headers = ["shapes"]\nparts = 1\nclasses = []\n[by_hand]\n"demo.Socket" = ["create", "url"]\n'
            )
        r = self.run_tool(module_file(["demo.Ref", "demo.Shape"], '[by_hand]\n"demo.Socket" = ["send", "url"]\n'))
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("[by_hand] 'demo.Socket' lists 'url', also listed in", r.stderr)
        self.assertIn("other.toml", r.stderr)

    def test_hand_written_functions_and_notes_are_in_the_report(self):
        r = self.run_tool(
            module_file(
                ["demo.Ref", "demo.Shape"],
                '[by_hand]\n"demo.Shape" = ["onDraw: (function) called at each draw"]\n'
                '"demo.Socket" = ["create: (url) a new socket", "url"]\n"_G" = ["demo_print"]\n'
                '[notes]\n"demo.Shape" = { setSize = "(width, height) or (side)", onDraw = "replaces the last" }\n',
            )
        )
        self.assertEqual(r.returncode, 0, r.stderr)
        report = self.generated("LuaBindingsDemo.txt")
        # Under a generated class, after what the generator says of it.
        self.assertRegex(
            report,
            r"demo.Shape .*\n(  .*\n)*  by hand    onDraw: \(function\) called at each draw\n"
            r"  note       setSize: \(width, height\) or \(side\)\n  note       onDraw: replaces the last\n",
        )
        # Tables bound only by hand get blocks of their own.
        self.assertIn("demo.Socket (by hand)\n  by hand    create: (url) a new socket\n  by hand    url\n", report)
        self.assertIn("_G (by hand)\n  by hand    demo_print\n", report)
        # Nothing of it is generated code.
        self.assertNotIn("onDraw", self.generated("LuaBindingsDemo.h"))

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
        circle = function_from(sources, "lua_demo_Circle_setName")
        self.assertIn("if (argc != 1) {", circle[: circle.index("}\n")])
        # ...and a using-declaration brings the base's overloads back.
        hidden = function_from(sources, "lua_demo_Hidden_setName")
        self.assertIn("case 2:", hidden[: hidden.index("\n}\n")])
        # Renamed in scripts, same C++ call.
        self.assertIn('tolua_function(L, "radius", lua_demo_Circle_radius);', sources)
        # What has no conversion is reported, not generated.
        self.assertIn("unbindable draw(void *): pointer parameter 'void *'", report)
        # Bases are registered before the classes deriving from them.
        registration = self.generated("LuaBindingsDemo.cpp")
        self.assertLess(registration.index("lua_register_demo_Shape(L)"), registration.index("lua_register_demo_Box(L)"))
        self.assertIn('tolua_cclass(L, "Box", "demo.Box", "demo.Shape", nullptr);', sources)

    def test_header_files_script_state_and_native_names(self):
        with open(os.path.join(self.engine, "shapes", "Counter.h"), "w") as f:
            f.write(COUNTER_H)
        text = textwrap.dedent(
            """\
            module = "demo"
            register = "register_all_demo"
            prefix = "lua_demo"
            namespace = "e2d"
            headers = ["shapes/Counter.h"]
            native_names = true
            static_count_error = "%s static: %d, was expecting %d\\n "
            classes = ["demo.Counter"]
            [rename]
            "demo.Counter" = { setLevel = "level" }
            """
        )
        r = self.run_tool(text)
        self.assertEqual(r.returncode, 0, r.stderr)
        source = self.generated("LuaBindingsDemoPart1.cpp")
        # The script state goes to the native call and is not counted.
        bump = function_from(source, "lua_demo_Counter_bump")
        self.assertIn("if (argc != 1) {", bump)
        self.assertIn("self->bump(L, static_cast<int>(arg1));", bump)
        # A result the native function pushed itself: nothing more is pushed.
        table = function_body(source, "lua_demo_Counter_table")
        self.assertIn("auto&& result = self->table(L);\n    static_cast<void>(result);\n    return 1;", table)
        # Renamed for scripts; C name and error name keep the native name.
        self.assertIn('tolua_function(L, "level", lua_demo_Counter_setLevel);', source)
        self.assertIn('"demo.Counter:setLevel", argc, 1);', source)
        # Static functions report a wrong count with their own text.
        self.assertIn('wrongArgumentCount(L, kStaticCountError, "demo.Counter:get", argc, 0);', source)

    def test_game_style_module(self):
        game = self.write_game_root()
        with open(os.path.join(self.modules, "items.toml"), "w") as f:
            f.write(
                textwrap.dedent(
                    """\
                    module = "cc"
                    register = "register_all_items"
                    prefix = "lua_items"
                    namespace = "e2d"
                    root = "game"
                    style = "game"
                    bare_names = true
                    headers = ["items"]
                    static_count_error = "static %s: %d, %d\\n "
                    classes = ["Pocket", "Bag"]
                    [bind]
                    "Bag" = ["new", "make", "put", "label", "count", "owner", "moveTo", "adopt", "merge", "take", "sum", "tick"]
                    "Pocket" = ["count"]
                    [manual]
                    "Bag" = ["weigh"]
                    "Pocket" = ["new"]
                    [types.Bag]
                    moveTo = ["unsigned", "", "bool"]
                    tick = ["unused Vec2"]
                    [adopts.Bag]
                    adopt = 1
                    [results.Bag]
                    count = "byte"
                    [methods]
                    "Bag" = ["sum"]
                    """
                )
            )
        r = self.run_game_tool(game)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, "LuaBindingsDemo.cpp")), "only the game root is written")
        header = self.generated("LuaBindingsItems.h")
        source = self.generated("LuaBindingsItemsPart1.cpp")
        registration = self.generated("LuaBindingsItems.cpp")
        # Hand-written functions are declared for their definitions and
        # registered with the class, "new" first.
        self.assertIn("int lua_items_Bag_weigh(lua_State* L);", header)
        self.assertIn("int lua_items_Pocket_constructor(lua_State* L);", header)
        self.assertLess(registration.index("lua_register_items_Bag(L)"), registration.index("lua_register_items_Pocket(L)"))
        pocket = function_from(source, "lua_register_items_Pocket")
        self.assertIn('registerGameClass(L, "Pocket", "Bag", ::e2d::gamescript::collectObject<e2d::Pocket>', pocket)
        self.assertLess(pocket.index('{"new", lua_items_Pocket_constructor}'), pocket.index('{"count", lua_items_Pocket_count}'))
        # Only the listed functions, each class its own.
        self.assertNotIn("internalOnly", source)
        self.assertIn("int lua_items_Pocket_count(lua_State* L)", source)
        # Type words by C++ type; a native callback is not read from the script.
        put = function_body(source, "lua_items_Bag_put")
        self.assertIn("auto arg1 = call.readUShort();", put)
        self.assertIn("call.skipCallback();", put)
        self.assertIn("self->put(arg1, {});", put)
        # Constructors: "<Class>:<Class>" and an owned object; statics their own count text.
        bag = function_from(source, "lua_items_Bag_constructor")
        self.assertIn('GameCall::constructor(L, "Bag")', bag)
        self.assertIn('pushOwnedObject(L, new e2d::Bag(arg1), "Bag");', bag)
        self.assertIn("return call.wrongCountStatic(0);", source[source.index("int lua_items_Bag_make("):])
        # Two forms of one count: tried in order, then the count is reported.
        label = function_body(source, "lua_items_Bag_label")
        self.assertIn("if (form1.ok()) {", label)
        self.assertIn("return call.wrongCount(1);", label)
        # Objects of engine classes cross under their script names.
        self.assertIn('return call.object(self->owner(), "demo.Shape");', source)
        # Type words in place of the native ones, converted to the parameter's type.
        move = function_body(source, "lua_items_Bag_moveTo")
        self.assertIn("auto arg1 = call.readUnsigned();", move)
        self.assertIn("auto arg2 = call.readInt();", move)
        self.assertIn("auto arg3 = call.readBool();", move)
        self.assertIn("self->moveTo(static_cast<int>(arg1), arg2, static_cast<float>(arg3));", move)
        # An adopted object leaves its script value once native code took it.
        adopt = function_body(source, "lua_items_Bag_adopt")
        self.assertIn("const bool taken = self->adopt(arg1, arg2);", adopt)
        self.assertIn("releaseScriptOwnership(L, arg1);", adopt)
        # A reference refuses nil; a defaulted parameter without a conversion keeps its default.
        merge = function_body(source, "lua_items_Bag_merge")
        self.assertIn('readRequiredObject<e2d::Bag>("Bag")', merge)
        self.assertIn("self->merge(*arg1);", merge)
        self.assertNotIn("case 2:", merge)
        # A result by another type word; a static function called on an object.
        count = function_from(source, "lua_items_Bag_count")
        self.assertIn("return call.result(static_cast<uint8_t>(self->count()));", count)
        sum_ = function_body(source, "lua_items_Bag_sum")
        self.assertIn("return call.invalidSelf();", sum_)
        self.assertIn("return call.result(e2d::Bag::sum(arg1, arg2));", sum_)
        self.assertIn("return call.wrongCount(2);", sum_)
        # A value the native function does not take: read, counted, dropped.
        tick = function_body(source, "lua_items_Bag_tick")
        self.assertIn("case 1: {\n        call.readVec2();", tick)
        self.assertIn("self->tick();", tick)
        self.assertIn("self->tick(arg2);", tick)
        self.assertIn("return call.wrongCount(1);", tick)
        # A unique_ptr result is owned by its script value.
        self.assertIn('return call.owned(e2d::Bag::take(arg1).release(), "Bag");', source)

    def test_game_style_type_words_are_checked(self):
        game = self.write_game_root()
        base = textwrap.dedent(
            """\
            module = "cc"
            register = "register_all_items"
            prefix = "lua_items"
            namespace = "e2d"
            root = "game"
            style = "game"
            bare_names = true
            headers = ["items"]
            classes = ["Bag"]
            [bind]
            "Bag" = ["count", "moveTo", "adopt"]
            """
        )
        cases = [
            ('[types.Bag]\nmoveTo = ["long"]\n', "must be a list of type words"),
            ('[types.Bag]\nput = ["int"]\n', "which [bind] does not list"),
            ('[adopts.Bag]\nadopt = 2\n', "not a required object argument"),
            ('[adopts.Bag]\ncount = 0\n', "argument positions"),
            ('[results.Bag]\nadopt = "unsigned"\n', "has no number result"),
            ('[methods]\n"Bag" = ["count"]\n', "is not static"),
            ('[types.Bag]\nmoveTo = ["", "", "", "unused int"]\n', "before defaulted parameters"),
        ]
        for extra, message in cases:
            with open(os.path.join(self.modules, "items.toml"), "w") as f:
                f.write(base + extra)
            r = self.run_game_tool(game)
            self.assertNotEqual(r.returncode, 0, extra)
            self.assertIn(message, r.stderr, extra)
            self.assertIn("items.toml", r.stderr, extra)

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
