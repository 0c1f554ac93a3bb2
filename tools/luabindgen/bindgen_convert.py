"""How each C++ parameter and result type crosses into scripts.

Arguments are read with the script bridge's conversion functions (readLua*),
objects through the generated-code helpers (luagen::readObject); results are
pushed with the matching pushers, reference-counted objects with object
tracking so that one native object keeps one script value. A type without a
conversion makes its overload unbindable; the report says why.
"""

from dataclasses import dataclass, field

from bindgen_model import K, ci, qualified_name, nearest_configured, derives_from


class Unbindable(Exception):
    pass


@dataclass
class ArgConv:
    local_type: str  # type of the local the reader fills
    read: str  # bool expression; {i} = stack index, {v} = local
    strict: str  # bool expression: the script value has exactly the expected kind
    pass_expr: str  # what the call receives; {v} = local
    headers: set = field(default_factory=set)
    describe: str = ""


@dataclass
class ResultConv:
    push: str  # statement pushing one value; {r} = the result
    headers: set = field(default_factory=set)
    describe: str = ""


T_NUMBER = "lua_type(L, {i}) == LUA_TNUMBER"
T_STRING = "lua_type(L, {i}) == LUA_TSTRING"
T_TABLE = "lua_type(L, {i}) == LUA_TTABLE"
T_BOOLEAN = "lua_type(L, {i}) == LUA_TBOOLEAN"

# Value types read from and pushed as script tables (or plain values).
# canonical spelling -> (local type, reader, pusher, strict test)
VALUE_TYPES = {
    "e2d::Vec2": ("e2d::Vec2", "e2d::readLuaVec2", "e2d::pushLuaVec2", T_TABLE),
    "e2d::Vec3": ("e2d::Vec3", "e2d::readLuaVec3", "e2d::pushLuaVec3", T_TABLE),
    "e2d::Vec4": ("e2d::Vec4", "e2d::readLuaVec4", "e2d::pushLuaVec4", T_TABLE),
    "e2d::Quaternion": ("e2d::Quaternion", "e2d::readLuaQuaternion", "e2d::pushLuaQuaternion", T_TABLE),
    "e2d::Size": ("e2d::Size", "e2d::readLuaSize", "e2d::pushLuaSize", T_TABLE),
    "e2d::Rect": ("e2d::Rect", "e2d::readLuaRect", "e2d::pushLuaRect", T_TABLE),
    "e2d::Color3B": ("e2d::Color3B", "e2d::readLuaColor3B", "e2d::pushLuaColor3B", T_TABLE),
    "e2d::Color4B": ("e2d::Color4B", "e2d::readLuaColor4B", "e2d::pushLuaColor4B", T_TABLE),
    "e2d::Color4F": ("e2d::Color4F", "e2d::readLuaColor4F", "e2d::pushLuaColor4F", T_TABLE),
    "e2d::AffineTransform": (
        "e2d::AffineTransform",
        "e2d::readLuaAffineTransform",
        "e2d::pushLuaAffineTransform",
        T_TABLE,
    ),
    "e2d::Mat4": ("e2d::Mat4", "e2d::readLuaMat4", "e2d::pushLuaMat4", T_TABLE),
    "e2d::BlendFunc": ("e2d::BlendFunc", "e2d::readLuaBlendFunc", "e2d::pushLuaBlendFunc", T_TABLE),
    "e2d::FontDefinition": (
        "e2d::FontDefinition",
        "e2d::readLuaFontDefinition",
        "e2d::pushLuaFontDefinition",
        T_TABLE,
    ),
    "e2d::TTFConfig": ("e2d::TTFConfig", "e2d::readLuaTTFConfig", "e2d::pushLuaTTFConfig", T_TABLE),
    "studio::timeline::AnimationInfo": (
        "studio::timeline::AnimationInfo",
        "e2d::readLuaAnimationInfo",
        "e2d::pushLuaAnimationInfo",
        T_TABLE,
    ),
    "e2d::Value": ("e2d::Value", "e2d::readLuaValue", "e2d::luagen::pushValue", "true"),
    "std::unordered_map<std::basic_string<char>, e2d::Value>": (
        "e2d::ValueMap",
        "e2d::readLuaValueMap",
        "e2d::pushLuaValueMap",
        T_TABLE,
    ),
    "std::unordered_map<int, e2d::Value>": (
        "e2d::ValueMapIntKey",
        "e2d::readLuaValueMapIntKey",
        "e2d::pushLuaValueMapIntKey",
        T_TABLE,
    ),
    "std::vector<e2d::Value>": ("e2d::ValueVector", "e2d::readLuaValueVector", "e2d::pushLuaValueVector", T_TABLE),
    "std::vector<std::basic_string<char>>": (
        "std::vector<std::string>",
        "e2d::readLuaStdVectorString",
        "e2d::pushLuaStdVectorString",
        T_TABLE,
    ),
    "std::vector<int>": ("std::vector<int>", "e2d::readLuaStdVectorInt", None, T_TABLE),
    "std::vector<float>": ("std::vector<float>", "e2d::readLuaStdVectorFloat", "e2d::pushLuaStdVectorFloat", T_TABLE),
    "std::map<std::basic_string<char>, std::basic_string<char>>": (
        "std::map<std::string, std::string>",
        "e2d::readLuaStdMapStringString",
        None,
        T_TABLE,
    ),
}

STRING = "std::basic_string<char>"
PUSHED_RESULT = "e2d::LuaPushedResult"

# Integer kinds: (local type, reader)
_INT32 = ("std::int32_t", "e2d::readLuaInt32")
_UINT32 = ("std::uint32_t", "e2d::readLuaUint32")
_INT64 = ("std::int64_t", "e2d::readLuaLong")

INTEGER_KINDS = {}
FLOAT_KINDS = set()
if ci is not None:
    T = ci.TypeKind
    INTEGER_KINDS = {
        T.CHAR_S: _INT32,
        T.SCHAR: _INT32,
        T.CHAR_U: _INT32,
        T.UCHAR: _INT32,
        T.SHORT: _INT32,
        T.USHORT: _INT32,
        T.INT: _INT32,
        T.UINT: _UINT32,
        T.LONG: _INT64,
        T.ULONG: _INT64,
        T.LONGLONG: _INT64,
        T.ULONGLONG: _INT64,
    }
    FLOAT_KINDS = {T.FLOAT, T.DOUBLE}


def _spelling(t):
    s = t.get_canonical().spelling
    if s.startswith("const "):
        s = s[len("const "):]
    return s


class Converter:
    def __init__(self, by_cpp, headers):
        self.by_cpp = by_cpp  # qualified C++ name -> ScriptClass
        self.headers = headers

    def _header_of(self, cursor):
        h = self.headers.relative_header(cursor)
        return {h} if h else set()

    # --- arguments --------------------------------------------------------

    @staticmethod
    def is_script_state(t):
        """A lua_State* parameter: it receives the calling state, not a value."""
        c = t.get_canonical()
        if c.kind != ci.TypeKind.POINTER:
            return False
        decl = c.get_pointee().get_declaration()
        return decl is not None and decl.spelling == "lua_State"

    def argument(self, t):
        TK = ci.TypeKind
        if t.kind == TK.RVALUEREFERENCE:
            raise Unbindable(f"rvalue reference parameter '{t.spelling}'")
        if t.kind == TK.LVALUEREFERENCE:
            pointee = t.get_pointee()
            if not pointee.is_const_qualified():
                raise Unbindable(f"output parameter '{t.spelling}'")
            t = pointee
        c = t.get_canonical()
        if c.kind == TK.BOOL:
            return ArgConv("bool", "e2d::readLuaBoolean(L, {i}, &{v})", T_BOOLEAN, "{v}", describe="bool")
        if c.kind in INTEGER_KINDS:
            local, reader = INTEGER_KINDS[c.kind]
            target = _spelling(c)
            cast = "{v}" if target == local else f"static_cast<{target}>({{v}})"
            return ArgConv(local, reader + "(L, {i}, &{v})", T_NUMBER, cast, describe=target)
        if c.kind in FLOAT_KINDS:
            target = _spelling(c)
            cast = "{v}" if target == "double" else f"static_cast<{target}>({{v}})"
            return ArgConv("double", "e2d::luagen::readNumber(L, {i}, &{v})", T_NUMBER, cast, describe=target)
        if c.kind == TK.ENUM:
            decl = c.get_declaration()
            name = qualified_name(decl)
            if not name or "(" in name:
                raise Unbindable(f"unnamed enumeration parameter '{t.spelling}'")
            return ArgConv(
                "std::int32_t",
                "e2d::readLuaInt32(L, {i}, &{v})",
                T_NUMBER,
                f"static_cast<{name}>({{v}})",
                self._header_of(decl),
                describe=name,
            )
        if c.kind == TK.RECORD:
            return self._record_argument(c, t)
        if c.kind == TK.POINTER:
            return self._pointer_argument(c, t)
        raise Unbindable(f"parameter type '{t.spelling}'")

    def _record_argument(self, c, t):
        s = _spelling(c)
        if s == STRING:
            return ArgConv("std::string", "e2d::readLuaStdString(L, {i}, &{v})", T_STRING, "{v}", describe="string")
        if s in VALUE_TYPES:
            local, reader, _, strict = VALUE_TYPES[s]
            return ArgConv(local, reader + "(L, {i}, &{v})", strict, "{v}", describe=local)
        if s.startswith("e2d::Vector<") or (s.startswith("std::vector<") and s.endswith(" *>")):
            element = c.get_template_argument_type(0)
            if element.kind != ci.TypeKind.POINTER:
                raise Unbindable(f"parameter type '{t.spelling}'")
            sc = self._exact_class(element.get_pointee())
            if sc is None or (s.startswith("e2d::") and not sc.is_ref):
                raise Unbindable(f"vector of '{element.spelling}' (not a script class)")
            container = "e2d::Vector" if s.startswith("e2d::") else "std::vector"
            return ArgConv(
                f"{container}<{sc.cpp_name}*>",
                f'e2d::luagen::readObjectVector(L, {{i}}, "{sc.script_name}", &{{v}})',
                T_TABLE,
                "{v}",
                {sc.header},
                describe=f"{{{sc.script_name}}}",
            )
        if s.startswith("std::function<"):
            raise Unbindable("script callback parameter")
        raise Unbindable(f"parameter type '{t.spelling}'")

    def _pointer_argument(self, c, t):
        TK = ci.TypeKind
        pointee = c.get_pointee()
        pk = pointee.get_canonical().kind
        if pk in (TK.CHAR_S, TK.CHAR_U) and pointee.is_const_qualified():
            return ArgConv("std::string", "e2d::readLuaStdString(L, {i}, &{v})", T_STRING, "{v}.c_str()", describe="string")
        if pk == TK.RECORD:
            sc = self._exact_class(pointee)
            if sc is None:
                raise Unbindable(f"pointer to '{pointee.spelling}' (not a script class)")
            return ArgConv(
                f"{sc.cpp_name}*",
                f'e2d::luagen::readObject(L, {{i}}, "{sc.script_name}", &{{v}})',
                f'e2d::luagen::isObject(L, {{i}}, "{sc.script_name}")',
                "{v}",
                {sc.header},
                describe=sc.script_name,
            )
        raise Unbindable(f"pointer parameter '{t.spelling}'")

    def _exact_class(self, t):
        decl = t.get_canonical().get_declaration()
        if decl is None or decl.kind == K.NO_DECL_FOUND:
            return None
        return self.by_cpp.get(qualified_name(decl))

    # --- results ----------------------------------------------------------

    def result(self, t):
        TK = ci.TypeKind
        if t.kind == TK.RVALUEREFERENCE:
            raise Unbindable(f"rvalue reference result '{t.spelling}'")
        if t.kind == TK.LVALUEREFERENCE:
            t = t.get_pointee()
        c = t.get_canonical()
        if c.kind == TK.BOOL:
            return ResultConv("lua_pushboolean(L, {r} ? 1 : 0);", describe="bool")
        if c.kind in INTEGER_KINDS or c.kind in FLOAT_KINDS or c.kind == TK.ENUM:
            headers = self._header_of(c.get_declaration()) if c.kind == TK.ENUM else set()
            return ResultConv("lua_pushnumber(L, static_cast<lua_Number>({r}));", headers, describe=_spelling(c))
        if c.kind == TK.RECORD:
            s = _spelling(c)
            if s == STRING:
                return ResultConv("lua_pushlstring(L, {r}.data(), {r}.size());", describe="string")
            if s == PUSHED_RESULT:
                # The native function left its one result on the stack itself.
                return ResultConv("static_cast<void>({r});", self._pointee_header(c), describe="pushed")
            if s in VALUE_TYPES:
                local, _, pusher, _ = VALUE_TYPES[s]
                if pusher is None:
                    raise Unbindable(f"result type '{t.spelling}' (no pusher)")
                return ResultConv(pusher + "(L, {r});", describe=local)
            if s.startswith("e2d::Vector<") or (s.startswith("std::vector<") and s.endswith(" *>")):
                element = c.get_template_argument_type(0)
                if element.kind != ci.TypeKind.POINTER:
                    raise Unbindable(f"result type '{t.spelling}'")
                element = element.get_pointee()
                sc = self._result_class(element)
                if sc is None:
                    raise Unbindable(f"vector of '{element.spelling}' (not a script class)")
                return ResultConv(
                    f'e2d::luagen::pushObjectVector(L, "{sc.script_name}", {{r}});',
                    {sc.header} | self._pointee_header(element),
                    describe=f"{{{sc.script_name}}}",
                )
            raise Unbindable(f"result type '{t.spelling}'")
        if c.kind == TK.POINTER:
            pointee = c.get_pointee()
            pk = pointee.get_canonical().kind
            if pk in (TK.CHAR_S, TK.CHAR_U) and pointee.is_const_qualified():
                return ResultConv("e2d::luagen::pushCString(L, {r});", describe="string")
            if pk == TK.RECORD:
                sc = self._result_class(pointee)
                if sc is None:
                    raise Unbindable(f"result '{t.spelling}' (not a script class)")
                return ResultConv(
                    f'e2d::luagen::pushObject(L, "{sc.script_name}", {{r}});',
                    {sc.header} | self._pointee_header(pointee),
                    describe=sc.script_name,
                )
        raise Unbindable(f"result type '{t.spelling}'")

    def _pointee_header(self, t):
        decl = t.get_canonical().get_declaration()
        return self._header_of(decl) if decl is not None else set()

    def _result_class(self, t):
        """The script class an object result is pushed as: its own, or for a
        reference-counted class that scripts do not know, the nearest
        ancestor they do (tracking then refines it to the run-time class
        when that one is registered)."""
        decl = t.get_canonical().get_declaration()
        if decl is None or decl.kind == K.NO_DECL_FOUND:
            return None
        definition = decl.get_definition()
        if definition is None:
            return None
        sc = self.by_cpp.get(qualified_name(definition))
        if sc is not None:
            return sc
        if derives_from(definition, "e2d::Ref"):
            return nearest_configured(definition, self.by_cpp)
        return None
