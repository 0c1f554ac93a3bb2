"""The game module's style of generated bindings (module files with
style = "game").

Its wrappers are written against the game's GameCall (game/bindings/
GameScriptCall.h): each argument is read by the type word of its C++ type
(integers clamp, booleans refuse numbers, strings take nil, objects take
nil), every argument is read before the invalid-arguments error is raised,
static functions report a wrong count with their own text, plain objects
are pushed under the script type of their run-time class, and "new" gives
the script value the object it made. Classes register with their bare
names, together with the hand-written functions the module file lists.
"""

import os

from bindgen_convert import Converter, Unbindable, _spelling
from bindgen_emit import BANNER, _c_string, _order_for_registration, _split_parts
from bindgen_config import RESULT_WORDS
from bindgen_functions import signature_text
from bindgen_model import ModelError, ci

CALL = "::e2d::gamescript::GameCall"

# canonical spelling -> GameCall reader (argument) / nothing
RECORD_READERS = {
    "std::basic_string<char>": "readString",
    "e2d::Vec2": "readVec2",
    "e2d::Color3B": "readColor3B",
    "e2d::BlendFunc": "readBlendFunc",
    "e2d::Value": "readValue",
}
# canonical spelling of results GameCall::result pushes
RECORD_RESULTS = {
    "std::basic_string<char>",
    "e2d::Vec2",
    "e2d::Color3B",
    "e2d::Color4B",
    "e2d::Value",
    "std::vector<e2d::Value>",
    "std::unordered_map<std::basic_string<char>, e2d::Value>",
    "std::vector<std::basic_string<char>>",
    "std::unordered_map<int, e2d::Value>",
}

# type word ([types] of the module file) -> GameCall reader
WORD_READERS = {
    "int": "readInt",
    "unsigned": "readUnsigned",
    "short": "readShort",
    "ushort": "readUShort",
    "byte": "readByte",
    "char": "readChar",
    "number": "readNumber",
    "bool": "readBool",
}
# words of values read and not used ([types] "unused <word>")
UNUSED_READERS = dict(WORD_READERS, string="readString", Vec2="readVec2")


def _direct_types():
    if ci is None:
        return {}
    TK = ci.TypeKind
    return {
        TK.BOOL: "bool",
        TK.SCHAR: "int8_t",
        TK.UCHAR: "uint8_t",
        TK.SHORT: "int16_t",
        TK.USHORT: "uint16_t",
        TK.INT: "int32_t",
        TK.UINT: "uint32_t",
        TK.FLOAT: "float",
        TK.DOUBLE: "double",
    }


DIRECT_TYPES = _direct_types()


class GameArg:
    def __init__(self, statement, pass_expr, headers=None):
        self.statement = statement  # reads one argument; {c} = the call, {v} = the local
        self.pass_expr = pass_expr  # {v} = the local
        self.headers = headers or set()


class GameResult:
    def __init__(self, push, headers=None, ffi_type=None):
        self.push = push  # returns from the wrapper; {c} = the call, {r} = the native call
        self.headers = headers or set()
        self.ffi_type = ffi_type  # C type a direct call returns (numbers and booleans up to 32 bits)
        self.owned_class = None  # the script class whose object the script value then owns


def _reader(name, cast=None):
    value = "{c}." + name + "()"
    return GameArg("auto {v} = " + value + ";", f"static_cast<{cast}>({{v}})" if cast else "{v}")


class GameConverter(Converter):
    # A defaulted parameter of a type scripts cannot give keeps its default.
    defaults_stand_in = True

    @staticmethod
    def is_script_state(t):
        return Converter.is_script_state(t)

    def unused(self, word):
        """A value the script gives that no native parameter takes: read by
        its word (a refused one still fails the call), then dropped."""
        arg = GameArg(f"{{c}}.{UNUSED_READERS[word]}();", None)
        arg.unused = True
        return arg

    def argument_as(self, t, word):
        """A number or boolean parameter read by another type word than its
        own; the value read is converted to the parameter's type. An object
        parameter read as "object <script class>" takes only that class (or
        a derived one)."""
        TK = ci.TypeKind
        if word.startswith("object "):
            name = word[len("object "):]
            sc = next((c for c in self.by_cpp.values() if c.script_name == name), None)
            if sc is None:
                raise ModelError(f"type word '{word}': no module lists the script class '{name}'")
            if t.get_canonical().kind != TK.POINTER:
                raise Unbindable(f"type word '{word}' for the parameter type '{t.spelling}'")
            return GameArg(
                f'auto* {{v}} = {{c}}.readObject<{sc.cpp_name}>("{sc.script_name}");', "{v}", {sc.header}
            )
        if t.kind == TK.LVALUEREFERENCE and t.get_pointee().is_const_qualified():
            t = t.get_pointee()
        c = t.get_canonical()
        numeric = (
            TK.BOOL, TK.CHAR_S, TK.SCHAR, TK.UCHAR, TK.SHORT, TK.USHORT, TK.INT, TK.UINT,
            TK.LONG, TK.LONGLONG, TK.ULONG, TK.ULONGLONG, TK.FLOAT, TK.DOUBLE, TK.ENUM,
        )
        if c.kind not in numeric:
            raise Unbindable(f"type word '{word}' for the parameter type '{t.spelling}'")
        arg = _reader(WORD_READERS[word], _spelling(c))
        if c.kind == TK.ENUM:
            arg.headers = self._header_of(c.get_declaration())
        return arg

    def argument(self, t):
        TK = ci.TypeKind
        if t.kind == TK.RVALUEREFERENCE:
            raise Unbindable(f"rvalue reference parameter '{t.spelling}'")
        if t.kind == TK.LVALUEREFERENCE:
            pointee = t.get_pointee()
            sc = self._exact_class(pointee) if pointee.get_canonical().kind == TK.RECORD else None
            if sc is not None:
                # An object the function works on: nil cannot stand for it.
                return GameArg(
                    f'auto* {{v}} = {{c}}.readRequiredObject<{sc.cpp_name}>("{sc.script_name}");',
                    "*{v}",
                    {sc.header},
                )
            if not pointee.is_const_qualified():
                raise Unbindable(f"output parameter '{t.spelling}'")
            t = pointee
        c = t.get_canonical()
        k = c.kind
        if k == TK.BOOL:
            return _reader("readBool")
        if k == TK.CHAR_S:
            return _reader("readChar")
        if k == TK.SCHAR:
            return _reader("readByte", "signed char")
        if k == TK.UCHAR:
            return _reader("readByte")
        if k == TK.SHORT:
            return _reader("readShort")
        if k == TK.USHORT:
            return _reader("readUShort")
        if k == TK.INT:
            return _reader("readInt")
        if k == TK.UINT:
            return _reader("readUnsigned")
        if k in (TK.LONG, TK.LONGLONG, TK.ULONG, TK.ULONGLONG):
            return _reader("readNumber", _spelling(c))
        if k == TK.FLOAT:
            return _reader("readFloat")
        if k == TK.DOUBLE:
            return _reader("readNumber")
        if k == TK.ENUM:
            decl = c.get_declaration()
            from bindgen_model import qualified_name

            name = qualified_name(decl)
            if not name or "(" in name:
                raise Unbindable(f"unnamed enumeration parameter '{t.spelling}'")
            arg = _reader("readInt", name)
            arg.headers = self._header_of(decl)
            return arg
        if k == TK.RECORD:
            s = _spelling(c)
            if s in RECORD_READERS:
                return _reader(RECORD_READERS[s])
            if s.startswith("std::function<"):
                # A native callback: whatever the script gives is not read.
                return GameArg("{c}.skipCallback();", "{{}}")
            raise Unbindable(f"parameter type '{t.spelling}'")
        if k == TK.POINTER:
            pointee = c.get_pointee()
            pk = pointee.get_canonical().kind
            if pk in (TK.CHAR_S, TK.CHAR_U) and pointee.is_const_qualified():
                return GameArg("auto {v} = {c}.readString();", "{v}.c_str()")
            if pk == TK.VOID:
                # No script value converts to an untyped pointer.
                return GameArg("{c}.refuseUntyped();", "nullptr")
            if pk == TK.RECORD:
                sc = self._exact_class(pointee)
                if sc is None:
                    raise Unbindable(f"pointer to '{pointee.spelling}' (not a script class)")
                return GameArg(
                    f'auto* {{v}} = {{c}}.readObject<{sc.cpp_name}>("{sc.script_name}");',
                    "{v}",
                    {sc.header},
                )
        raise Unbindable(f"parameter type '{t.spelling}'")

    def result(self, t):
        TK = ci.TypeKind
        if t.kind == TK.RVALUEREFERENCE:
            raise Unbindable(f"rvalue reference result '{t.spelling}'")
        if t.kind == TK.LVALUEREFERENCE:
            t = t.get_pointee()
        c = t.get_canonical()
        k = c.kind
        if k == TK.BOOL or k in (
            TK.CHAR_S, TK.SCHAR, TK.UCHAR, TK.SHORT, TK.USHORT, TK.INT, TK.UINT,
            TK.LONG, TK.LONGLONG, TK.ULONG, TK.ULONGLONG, TK.FLOAT, TK.DOUBLE,
        ):
            return GameResult("return {c}.result({r});", ffi_type=DIRECT_TYPES.get(k))
        if k == TK.ENUM:
            return GameResult("return {c}.result(static_cast<int>({r}));", self._header_of(c.get_declaration()))
        if k == TK.RECORD:
            s = _spelling(c)
            if s in RECORD_RESULTS:
                return GameResult("return {c}.result({r});")
            if s.startswith("std::unique_ptr<"):
                # The script value owns what the function hands over.
                pointee = c.get_template_argument_type(0)
                sc = self._exact_class(pointee)
                if sc is None or sc.is_ref:
                    raise Unbindable(f"result '{t.spelling}' (not a plain script class)")
                result = GameResult(
                    f'return {{c}}.owned({{r}}.release(), "{sc.script_name}");',
                    {sc.header} | self._pointee_header(pointee),
                )
                result.owned_class = sc
                return result
            raise Unbindable(f"result type '{t.spelling}'")
        if k == TK.POINTER:
            pointee = c.get_pointee()
            pk = pointee.get_canonical().kind
            if pk in (TK.CHAR_S, TK.CHAR_U) and pointee.is_const_qualified():
                return GameResult("{{ const char* text = {r}; return {c}.result(std::string(text ? text : \"\")); }}")
            if pk == TK.RECORD:
                sc = self._result_class(pointee)
                if sc is None:
                    raise Unbindable(f"result '{t.spelling}' (not a script class)")
                return GameResult(
                    f'return {{c}}.object({{r}}, "{sc.script_name}");',
                    {sc.header} | self._pointee_header(pointee),
                )
        raise Unbindable(f"result type '{t.spelling}'")


def sc_is_ref(sc):
    return sc.is_ref


class GameModuleWriter:
    """The sources of a module of style "game"."""

    def __init__(self, module, classes, out_dir, config_label, header_prefix):
        self.module = module
        self.classes = [sc for sc in classes if sc.module is module]
        self.out_dir = out_dir
        self.banner = BANNER.format(config=config_label)
        self.header_name = f"{header_prefix}/{module.file_stem}.h"
        self.namespace = module.namespace
        # Classes some function hands over to its script value: their
        # class collector deletes the object.
        self.owned_results = set()
        for sc in self.classes:
            adopts = module.adopts.get(sc.script_name, {})
            results = module.results.get(sc.script_name, {})
            methods = module.methods.get(sc.script_name, [])
            for f in sc.functions:
                f.adopted = adopts.get(f.cpp_name, 0)
                f.as_method = f.cpp_name in methods
                if f.as_method and not f.is_static:
                    raise ModelError(f"{module.path}: [methods.{sc.script_name}] {f.cpp_name} is not static")
                if f.cpp_name in results:
                    self._retype_result(f, results[f.cpp_name])
                for b in f.overloads:
                    if b.result is not None and b.result.owned_class is not None:
                        self.owned_results.add(b.result.owned_class.script_name)
                    if f.adopted:
                        self._check_adopted(f, b)

    def _retype_result(self, f, word):
        c_type = RESULT_WORDS[word]
        for b in f.overloads:
            if b.result is None or not b.result.push.startswith("return {c}.result({r});") or b.result.ffi_type in (
                None,
                "bool",
            ):
                raise ModelError(f"{self.module.path}: [results.{f.sc.script_name}] {f.cpp_name} has no number result")
            b.result = GameResult(f"return {{c}}.result(static_cast<{c_type}>({{r}}));", b.result.headers, c_type)

    def _check_adopted(self, f, b):
        where = f"{self.module.path}: [adopts.{f.sc.script_name}] {f.cpp_name}"
        if f.adopted > b.min_args or b.args[f.adopted - 1].pass_expr != "{v}" or "readObject" not in (
            b.args[f.adopted - 1].statement
        ):
            raise ModelError(f"{where}: argument {f.adopted} is not a required object argument")

    def class_register_name(self, sc):
        return f"{self.module.class_register_prefix}_{sc.config.bare_name}"

    def manual_c_name(self, sc, name):
        suffix = "constructor" if name == "new" else name
        return f"{self.module.prefix}_{sc.config.bare_name}_{suffix}"

    def files(self, reports, report_text):
        stem = os.path.join(self.out_dir, self.module.file_stem)
        out = {stem + ".h": self.header(), stem + ".cpp": self.registration(), stem + ".txt": report_text}
        for i, chunk in enumerate(_split_parts(self.classes, self.module.parts)):
            out[f"{stem}Part{i + 1}.cpp"] = self.part(chunk)
        return out

    def _open(self):
        return [f"namespace {self.namespace} {{", ""] if self.namespace else []

    def _close(self):
        return ["", f"}} // namespace {self.namespace}"] if self.namespace else []

    def header(self):
        m = self.module
        lines = [self.banner, "#pragma once", "", "struct lua_State;", ""] + self._open()
        lines.append(f'// Registers the game classes into the script module "{m.module}" under their bare')
        lines.append("// names, in the order of the module file. Leaves the stack as it was; returns 1.")
        lines.append(f"int {m.register}(lua_State* L);")
        lines.append("")
        lines.append("// One registration per class (bases are registered first by the module).")
        for sc in self.classes:
            lines.append(f"int {self.class_register_name(sc)}(lua_State* L);")
        lines.append("")
        lines.append("// Hand-written functions each class registers with its generated ones.")
        for sc in self.classes:
            for name in m.manual.get(sc.script_name, []):
                lines.append(f"int {self.manual_c_name(sc, name)}(lua_State* L);")
        lines.append("")
        lines.append("// Every generated function.")
        for sc in self.classes:
            for f in sc.functions:
                lines.append(f"int {f.c_name}(lua_State* L);")
        lines += self._close()
        return "\n".join(lines) + "\n"

    def registration(self):
        m = self.module
        lines = [
            self.banner,
            f'#include "{self.header_name}"',
            "",
            'extern "C" {',
            '#include "lua.h"',
            "}",
            '#include "tolua++.h"',
            "",
        ] + self._open()
        lines += [
            f"int {m.register}(lua_State* L)",
            "{",
            "    const int top = lua_gettop(L);",
            "    tolua_open(L);",
            "    tolua_module(L, nullptr, 0);",
            "    tolua_beginmodule(L, nullptr);",
            f'    tolua_module(L, "{m.module}", 0);',
            f'    tolua_beginmodule(L, "{m.module}");',
        ]
        lines += [f"    {self.class_register_name(sc)}(L);" for sc in _order_for_registration(self.classes)]
        lines += ["    tolua_endmodule(L);", "    tolua_endmodule(L);", "    lua_settop(L, top);", "    return 1;", "}"]
        lines += self._close()
        return "\n".join(lines) + "\n"

    # --- parts --------------------------------------------------------------

    def part(self, chunk):
        headers = set()
        for sc in chunk:
            headers.add(sc.header)
            for f in sc.functions:
                for b in f.overloads:
                    for a in b.args:
                        headers |= a.headers
                    if b.result is not None:
                        headers |= b.result.headers
        lines = [self.banner]
        lines.append('#include "bindings/GameScriptCall.h"')
        lines.append(f'#include "{self.header_name}"')
        lines.append("")
        lines += [f'#include "{h}"' for h in sorted(headers)]
        lines += ["", "#include <string>", "#include <typeinfo>", ""]
        lines += self._open()
        for sc in chunk:
            for f in sc.functions:
                lines += self._wrapper(f)
                t = self._direct(f)
                if t:
                    lines += self._direct_thunk(f, t)
            lines += self._class_registration(sc)
        lines += self._close()
        return "\n".join(lines) + "\n"

    @staticmethod
    def _counts(f):
        counts = {}
        for b in f.overloads:
            for argc in range(b.min_args, b.max_args + 1):
                counts.setdefault(argc, []).append(b)
        return counts

    def _call_expression(self, f, b, names):
        o = b.overload
        args = b.call_arguments(names)
        if f.constructor:
            return f"new {f.sc.cpp_name}({args})"
        if o.static:
            return f"{f.sc.cpp_name}::{o.cursor.spelling}({args})"
        return f"self->{o.cursor.spelling}({args})"

    def _body(self, f, b, argc, c, indent, checked):
        """Reads argc arguments with the call c, calls, returns the result.
        checked: a refused argument raises the invalid-arguments error;
        otherwise the block is left (the next overload is tried)."""
        pad = " " * indent
        lines = []
        names = []
        for i in range(argc):
            v = f"arg{i + 1}"
            names.append(v)
            lines.append(pad + b.args[i].statement.format(c=c, v=v))
        call = self._call_expression(f, b, names)
        if argc and checked:
            lines += [pad + f"if (!{c}.ok()) {{", pad + f"    return {c}.invalidArguments();", pad + "}"]
        inner = pad if checked or not argc else pad + "    "
        out = []
        if f.constructor:
            if f.sc.is_ref:
                out += [
                    inner + f"auto* object = {call};",
                    inner + "object->autorelease();",
                    inner + f'return {c}.object(object, "{f.sc.script_name}");',
                ]
            else:
                out += [
                    inner + f'::e2d::gamescript::pushOwnedObject(L, {call}, "{f.sc.script_name}");',
                    inner + "return 1;",
                ]
        elif f.adopted:
            # Native code takes the object over: its script value no longer
            # collects it. A boolean result only says whether it did (the
            # script gets argument 1 back); with another result it always does.
            release = f"::e2d::gamescript::releaseScriptOwnership(L, {names[f.adopted - 1]});"
            if b.result is None:
                out += [inner + f"{call};", inner + release, inner + f"return {c}.none();"]
            elif b.result.ffi_type != "bool":
                out += [inner + release, inner + b.result.push.format(c=c, r=call)]
            else:
                out += [
                    inner + f"const bool taken = {call};",
                    inner + "if (taken) {",
                    inner + "    " + release,
                    inner + "}",
                    inner + f"return {c}.none();",
                ]
        elif b.result is None:
            out += [inner + f"{call};", inner + f"return {c}.none();"]
        else:
            out += [inner + b.result.push.format(c=c, r=call)]
        if checked or not argc:
            return lines + out
        return lines + [pad + f"if ({c}.ok()) {{"] + out + [pad + "}"]

    def _wrapper(self, f):
        sc = f.sc
        method = f.script_method
        counts = self._counts(f)
        smallest = min(counts)
        static = f.is_static and not f.constructor and not f.as_method
        lines = [f"// {signature_text(b.overload)}" for b in f.overloads]
        lines += [f"int {f.c_name}(lua_State* L)", "{"]
        if f.constructor:
            lines.append(f'    auto call = {CALL}::constructor(L, "{sc.script_name}");')
        else:
            lines.append(f'    {CALL} call(L, "{sc.script_name}", "{method}");')
        if not f.is_static or f.as_method:
            lines += [
                f"    auto* self = call.self<{sc.cpp_name}>();",
                "    if (!self) {",
                "        return call.invalidSelf();",
                "    }",
            ]
        wrong = "call.wrongCountStatic" if static else "call.wrongCount"
        lines.append("    switch (call.argc()) {")
        for argc in sorted(counts):
            candidates = counts[argc]
            lines.append(f"    case {argc}: {{")
            if len(candidates) == 1:
                lines += self._body(f, candidates[0], argc, "call", 8, True)
            else:
                # Several native forms of one count: each in declaration order;
                # when none takes the values, the count is reported.
                for k, b in enumerate(candidates):
                    c = f"form{k + 1}"
                    lines.append("        {")
                    lines.append(f'            {CALL} {c}(L, "{sc.script_name}", "{method}");')
                    lines += self._body(f, b, argc, c, 12, False)
                    lines.append("        }")
                lines.append("        break;")
            lines.append("    }")
        lines += ["    default:", "        break;", "    }", f"    return {wrong}({smallest});", "}", ""]
        return lines

    def _direct(self, f):
        """A method without arguments returning a number or a boolean: called
        directly from compiled scripts (installDirectGetters)."""
        if not self.module.direct_getters or f.constructor or f.is_static or sc_is_ref(f.sc):
            return None
        if len(f.overloads) != 1:
            return None
        b = f.overloads[0]
        if b.max_args != 0 or b.state_positions or b.result is None or not b.result.ffi_type:
            return None
        return b.result.ffi_type

    def _direct_thunk(self, f, ffi_type):
        name = f"{f.c_name}_direct"
        method = f.overloads[0].overload.cursor.spelling
        return [
            f"static {ffi_type} {name}(void* self)",
            "{",
            f"    return static_cast<{ffi_type}>(static_cast<{f.sc.cpp_name}*>(self)->{method}());",
            "}",
            "",
        ]

    def _class_registration(self, sc):
        m = self.module
        base = sc.script_base.script_name if sc.script_base else ""
        manual = m.manual.get(sc.script_name, [])
        entries = []
        if "new" in manual:
            entries.append(("new", self.manual_c_name(sc, "new")))
        entries += [(f.script_method, f.c_name) for f in sc.functions]
        entries += [(n, self.manual_c_name(sc, n)) for n in manual if n != "new"]
        owned = (any(name == "new" for name, _ in entries) or sc.script_name in self.owned_results) and not sc.is_ref
        collector = f"::e2d::gamescript::collectObject<{sc.cpp_name}>" if owned else "nullptr"
        lines = [f"int {self.class_register_name(sc)}(lua_State* L)", "{"]
        lines.append(
            f'    ::e2d::gamescript::registerGameClass(L, "{sc.script_name}", "{base}", {collector}, '
            f"&typeid({sc.cpp_name}),"
        )
        lines.append("                                     {")
        for name, c_name in entries:
            lines.append(f'                                         {{"{name}", {c_name}}},')
        lines.append("                                     });")
        direct = [(f, self._direct(f)) for f in sc.functions]
        direct = [(f, t) for f, t in direct if t]
        if direct:
            lines.append(f'    ::e2d::gamescript::installDirectGetters(L, "{sc.script_name}",')
            lines.append("                                            {")
            for f, t in direct:
                lines.append(
                    f'                                                {{"{f.script_method}", "{t} (*)(void*)", '
                    f"reinterpret_cast<void*>(&{f.c_name}_direct)}},"
                )
            lines.append("                                            });")
        lines += ["    return 1;", "}", ""]
        return lines
