"""The engine's declarations as the generator sees them: configured classes
found in the parsed headers, their script bases, and the overload sets of
the functions each class answers for in scripts.

Name lookup follows C++: a name declared in a class hides the same name in
its bases, and a using-declaration brings the base's overloads back in. So
the overload set of a generated function is exactly what a call on the class
would choose from, and the call written into the binding always compiles to
the same overload the dispatcher picked.
"""

import glob
import os
from dataclasses import dataclass, field

from bindgen_config import ConfigError

try:
    import clang.cindex as ci
except ImportError:  # reported by load_libclang
    ci = None

K = ci.CursorKind if ci else None
A = ci.AccessSpecifier if ci else None


class ModelError(ConfigError):
    pass


def load_libclang(library=None):
    if ci is None:
        raise ModelError("the Python module 'clang' is missing: install the Debian package python3-clang-14")
    candidates = [library] if library else []
    candidates += ["/usr/lib/llvm-14/lib/libclang.so.1", "/usr/lib/llvm-14/lib/libclang.so"]
    for path in candidates:
        if path and os.path.exists(path):
            ci.Config.set_library_file(path)
            return
    raise ModelError("libclang 14 not found: install the Debian package libclang-14-dev")


@dataclass
class Param:
    name: str
    type: object  # clang Type
    has_default: bool


@dataclass
class Overload:
    cursor: object
    owner: object  # class cursor that declares it
    static: bool
    virtual: bool
    const: bool
    params: list
    result: object  # clang Type

    @property
    def min_args(self):
        n = len(self.params)
        while n and self.params[n - 1].has_default:
            n -= 1
        return n

    @property
    def max_args(self):
        return len(self.params)

    def signature(self):
        return tuple(p.type.get_canonical().spelling for p in self.params)

    def location(self):
        loc = self.cursor.location
        return f"{loc.file.name if loc.file else '?'}:{loc.line}"


@dataclass
class ScriptClass:
    config: object  # ClassConfig
    module: object  # ModuleConfig
    cursor: object
    header: str  # relative to the engine root
    is_ref: bool
    script_base: object = None  # ScriptClass or None
    depth: int = 0  # script bases above it
    functions: list = field(default_factory=list)  # [Function], filled by the generator
    answers: dict = field(default_factory=dict)  # name -> ('generated' | 'hand', [Overload])

    @property
    def script_name(self):
        return self.config.script_name

    @property
    def cpp_name(self):
        return self.config.cpp_name


def qualified_name(cursor):
    parts = []
    c = cursor
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.kind in (K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.ENUM_DECL):
            if c.spelling:
                parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


def _has_default(param_cursor):
    return any(t.spelling == "=" for t in param_cursor.get_tokens())


def _is_deleted(cursor):
    tokens = [t.spelling for t in cursor.get_tokens()]
    for i in range(len(tokens) - 1):
        if tokens[i] == "=" and tokens[i + 1] == "delete":
            return True
    return False


class Headers:
    """One parse of every header under the configured folders.

    roots: source root name -> folder ("engine" -> .../engine); folders:
    (root name, folder or header glob relative to that root). Every root is
    an include folder of the parse.
    """

    def __init__(self, roots, folders, include_dirs, extra_args=()):
        self.roots = {name: os.path.realpath(d) for name, d in roots.items()}
        self.headers = []
        for root, folder in folders:
            if root not in self.roots:
                raise ModelError(f"header folder '{folder}' is under the root '{root}', which was not given (--root)")
            base = self.roots[root]
            pattern = os.path.join(base, folder)
            matches = sorted(glob.glob(pattern))
            if not matches:
                raise ModelError(f"header folder '{folder}' matches nothing under {base}")
            for d in matches:
                if os.path.isdir(d):
                    self.headers += sorted(glob.glob(os.path.join(d, "*.h")))
                elif d.endswith(".h"):
                    self.headers.append(d)
        self.headers = sorted(set(self.headers))
        source = "".join(f'#include "{self._relative(h)}"\n' for h in self.headers)
        args = ["-x", "c++", "-std=c++17", "-fsyntax-only"] + ["-I" + d for d in self.roots.values()]
        args += ["-I" + d for d in include_dirs] + list(extra_args)
        index = ci.Index.create()
        self.tu = index.parse(
            "luabindgen_headers.cpp",
            args=args,
            unsaved_files=[("luabindgen_headers.cpp", source)],
            options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES | ci.TranslationUnit.PARSE_INCOMPLETE,
        )
        errors = [d for d in self.tu.diagnostics if d.severity >= ci.Diagnostic.Error]
        if errors:
            shown = "\n".join(f"  {d.location.file}:{d.location.line}: {d.spelling}" for d in errors[:10])
            raise ModelError(f"the headers do not parse:\n{shown}")
        self.classes = {}  # qualified name -> definition cursor
        self._index(self.tu.cursor)

    def _relative(self, path):
        path = os.path.realpath(path)
        for base in self.roots.values():
            if path.startswith(base + os.sep):
                return os.path.relpath(path, base)
        return None

    def _index(self, cursor):
        for c in cursor.get_children():
            if c.kind == K.NAMESPACE:
                self._index(c)
            elif c.kind in (K.CLASS_DECL, K.STRUCT_DECL) and c.is_definition():
                name = qualified_name(c)
                self.classes.setdefault(name, c)
                self._index(c)

    def included_files(self):
        files = {os.path.realpath(h) for h in self.headers}
        for inc in self.tu.get_includes():
            if inc.include:
                files.add(os.path.realpath(inc.include.name))
        return sorted(files)

    def relative_header(self, cursor):
        loc = cursor.location
        if not loc.file:
            return None
        return self._relative(loc.file.name)


def public_bases(cls):
    out = []
    for c in cls.get_children():
        if c.kind == K.CXX_BASE_SPECIFIER and c.access_specifier == A.PUBLIC:
            decl = c.type.get_declaration()
            definition = decl.get_definition() if decl else None
            if definition is not None:
                out.append(definition)
    return out


def derives_from(cls, qualified):
    if qualified_name(cls) == qualified:
        return True
    return any(derives_from(b, qualified) for b in public_bases(cls))


class Lookup:
    """C++ member name lookup over class cursors, cached."""

    def __init__(self):
        self._members = {}
        self._cache = {}

    def members(self, cls):
        key = cls.hash
        if key not in self._members:
            names = {}
            for c in cls.get_children():
                if c.kind in (K.CXX_METHOD, K.USING_DECLARATION, K.FUNCTION_TEMPLATE):
                    names.setdefault(c.spelling, []).append(c)
            self._members[key] = names
        return self._members[key]

    def declared_names(self, cls):
        return list(self.members(cls).keys())

    def find(self, cls, name):
        """The overloads a call of `name` on `cls` chooses from, in declaration
        order; None when the name is ambiguous between bases."""
        key = (cls.hash, name)
        if key in self._cache:
            return self._cache[key]
        result = self._find(cls, name)
        self._cache[key] = result
        return result

    def _find(self, cls, name):
        decls = self.members(cls).get(name)
        if decls:
            own = []
            brought = []
            for d in decls:
                if d.kind == K.CXX_METHOD:
                    if d.access_specifier == A.PUBLIC and not _is_deleted(d):
                        own.append(_overload(d, cls))
                elif d.kind == K.USING_DECLARATION and d.access_specifier == A.PUBLIC:
                    base = None
                    for ch in d.get_children():
                        if ch.kind == K.TYPE_REF:
                            decl = ch.type.get_declaration()
                            base = decl.get_definition() if decl else None
                    if base is not None:
                        brought += self.find(base, name) or []
            signatures = {o.signature() for o in own}
            return own + [o for o in brought if o.signature() not in signatures]
        found = None
        for base in public_bases(cls):
            r = self.find(base, name)
            if r is None:
                return None
            if r:
                if found is not None and [o.cursor.hash for o in found] != [o.cursor.hash for o in r]:
                    return None
                found = r
        return found or []


def _overload(cursor, owner):
    params = [Param(p.spelling, p.type, _has_default(p)) for p in cursor.get_arguments()]
    return Overload(
        cursor=cursor,
        owner=owner,
        static=cursor.is_static_method(),
        virtual=cursor.is_virtual_method(),
        const=cursor.is_const_method(),
        params=params,
        result=cursor.result_type,
    )


def unique_by_signature(overloads):
    """Drops const twins (getChildren() const beside getChildren()): the
    non-const one is what a call on a non-const object picks."""
    out = []
    seen = {}
    for o in overloads:
        key = (o.static, o.signature())
        if key in seen:
            kept = seen[key]
            if kept.const and not o.const:
                out[out.index(kept)] = o
                seen[key] = o
            continue
        seen[key] = o
        out.append(o)
    return out


def resolve_classes(modules, headers):
    """Finds every configured class; fails on the first that is missing."""
    by_cpp = {}
    result = []
    for m in modules:
        for c in m.classes:
            cursor = headers.classes.get(c.cpp_name)
            if cursor is None:
                folders = ", ".join(f"{m.root}/{h}" for h in m.headers)
                raise ModelError(
                    f"{c.source}: class '{c.script_name}' ({c.cpp_name}) is not declared in the headers "
                    f"searched ({folders}); fix or remove its line"
                )
            header = headers.relative_header(cursor)
            if header is None:
                raise ModelError(f"{c.source}: {c.cpp_name} is not declared under a source root")
            sc = ScriptClass(config=c, module=m, cursor=cursor, header=header, is_ref=derives_from(cursor, "e2d::Ref"))
            if c.cpp_name in by_cpp:
                raise ModelError(f"{c.source}: {c.cpp_name} is already listed as '{by_cpp[c.cpp_name].script_name}'")
            by_cpp[c.cpp_name] = sc
            result.append(sc)
    for sc in result:
        sc.script_base = _nearest_script_base(sc.cursor, by_cpp)
    for sc in result:
        depth, b = 0, sc.script_base
        while b is not None:
            depth, b = depth + 1, b.script_base
        sc.depth = depth
    return result, by_cpp


def _nearest_script_base(cls, by_cpp):
    # Breadth first over public bases: the closest configured ancestor.
    level = public_bases(cls)
    while level:
        for b in level:
            sc = by_cpp.get(qualified_name(b))
            if sc is not None:
                return sc
        level = [bb for b in level for bb in public_bases(b)]
    return None


def nearest_configured(cls, by_cpp):
    sc = by_cpp.get(qualified_name(cls))
    return sc if sc is not None else _nearest_script_base(cls, by_cpp)


def candidate_names(sc, lookup, by_cpp):
    """Names a class may generate: declared in it, or in bases that are not
    script classes themselves (interfaces such as TextureProtocol)."""
    names = []
    seen = set()
    stack = [sc.cursor]
    visited = set()
    while stack:
        cls = stack.pop(0)
        if cls.hash in visited:
            continue
        visited.add(cls.hash)
        for n in lookup.declared_names(cls):
            if n not in seen:
                seen.add(n)
                names.append(n)
        for b in public_bases(cls):
            if qualified_name(b) not in by_cpp:
                stack.append(b)
    return names
