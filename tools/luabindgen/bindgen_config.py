"""Module configuration files of the script binding generator.

One TOML file per script module (modules/<name>.toml). Every error names the
file, so a broken line is found at once.
"""

import fnmatch
import os
import re
import tomllib
from dataclasses import dataclass, field


# Type words a game-style parameter may be read as instead of its own C++
# type ([types]); the value read is then converted to the parameter's type.
TYPE_WORDS = {"int", "unsigned", "short", "ushort", "byte", "char", "number", "bool"}


# Type words a game-style number result may be pushed as ([results]): the
# native number converted to that C type first.
RESULT_WORDS = {
    "int": "int32_t",
    "unsigned": "uint32_t",
    "short": "int16_t",
    "ushort": "uint16_t",
    "byte": "uint8_t",
    "char": "int8_t",
}


class ConfigError(Exception):
    """A configuration that cannot be used; the message says what and where."""


# The count error of generated functions: script name, given, expected.
DEFAULT_COUNT_ERROR = "%s has wrong number of arguments: %d, was expecting %d \n"

_SCRIPT_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*$")
_OBJECT_WORD = re.compile(r"^object [A-Za-z_][A-Za-z0-9_.]*$")
_UNUSED_WORD = re.compile(r"^unused (int|unsigned|short|ushort|byte|char|number|bool|string|Vec2)$")
_IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
# Where a script reaches a table of functions: "_G" (the globals), "gl",
# "cc.WebSocket", "package.preload".
_SCRIPT_PATH = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$")
# A function bound by hand: its name ("socket.core" for a module loader),
# then what a script needs to know of it after a colon.
_BY_HAND_ENTRY = re.compile(r"^([A-Za-z_][A-Za-z0-9_.]*)(?:: (.+))?$", re.S)
_QUALIFIED = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")


@dataclass
class ClassConfig:
    script_name: str  # "cc.Node"
    module: str  # "cc"
    bare_name: str  # "Node"
    cpp_name: str  # "e2d::Node"
    source: str  # "modules/cc.toml, classes[3]" for messages


@dataclass
class ModuleConfig:
    path: str
    stem: str  # file stem: "cc" -> LuaBindingsCc
    module: str  # script module of the classes ("cc")
    register: str  # registration function ("register_all_e2d")
    prefix: str  # C names: <prefix>_<Class>_<method>
    namespace: str  # C++ namespace of bare class names
    headers: list  # folders searched, relative to the engine root (globs allowed)
    parts: int  # translation units the functions are spread over
    count_error: str
    static_count_error: str  # static functions (the class table as argument 1)
    native_names: bool  # C names and error names use the C++ function name, renames only the script name
    root: str = "engine"  # source root the header folders are under (--root NAME=DIR)
    style: str = "engine"  # "engine": the bridge's conversions; "game": the game module's type words
    bare_names: bool = False  # script type names without the module ("SvrerData")
    manual: dict = field(default_factory=dict)  # script name -> hand-written functions registered with it
    bind: dict = field(default_factory=dict)  # script name -> the only functions it binds (game style)
    direct_getters: bool = False  # game style: methods without arguments returning numbers are called directly
    types: dict = field(default_factory=dict)  # game style: script name -> {function: [type word per parameter]}
    adopts: dict = field(default_factory=dict)  # game style: script name -> {function: argument position}
    results: dict = field(default_factory=dict)  # game style: script name -> {function: result type word}
    methods: dict = field(default_factory=dict)  # game style: script name -> [static functions called on objects]
    classes: list = field(default_factory=list)  # [ClassConfig], in file order
    skip: dict = field(default_factory=dict)  # script name or "*" -> [name patterns]
    rename: dict = field(default_factory=dict)  # script name -> {C++ name: script name}
    by_hand: dict = field(default_factory=dict)  # script path -> [(function, note)] registered by hand
    notes: dict = field(default_factory=dict)  # script path -> {function: note} on generated functions

    @property
    def file_stem(self):
        return "LuaBindings" + "".join(p[:1].upper() + p[1:] for p in re.split(r"[_\-]", self.stem))

    @property
    def class_register_prefix(self):
        # lua_e2d -> lua_register_e2d (one registration function per class)
        if self.prefix.startswith("lua_"):
            return "lua_register_" + self.prefix[len("lua_"):]
        return self.prefix + "_register"

    def skip_patterns(self, script_name):
        return list(self.skip.get("*", [])) + list(self.skip.get(script_name, []))

    def is_skipped(self, script_name, function):
        if function in self.manual.get(script_name, []):
            return True
        if script_name in self.bind and function not in self.bind[script_name]:
            return True
        return any(fnmatch.fnmatchcase(function, p) for p in self.skip_patterns(script_name))

    def exact_skips(self, script_name):
        """Skip entries of one class that name a function exactly (no wildcard)."""
        return [p for p in self.skip.get(script_name, []) if not any(ch in p for ch in "*?[")]

    def script_function_name(self, script_name, cpp_function):
        return self.rename.get(script_name, {}).get(cpp_function, cpp_function)


def _require(table, key, kind, path, default=None):
    if key not in table:
        if default is not None:
            return default
        raise ConfigError(f"{path}: missing key '{key}'")
    value = table[key]
    if not isinstance(value, kind):
        raise ConfigError(f"{path}: '{key}' must be a {kind.__name__}")
    return value


def _parse_class_line(line, module, namespace, source, bare_names=False):
    # "cc.Node" or "ccexp.FrameBuffer = e2d::experimental::FrameBuffer";
    # in a module of bare names "SvrerData" (script type = class name).
    script, _, cpp = (part.strip() for part in line.partition("="))
    if bare_names:
        if not _IDENTIFIER.match(script):
            raise ConfigError(f"{source}: '{line}' is not a bare class name like \"SvrerData\"")
        cpp = cpp or (f"{namespace}::{script}" if namespace else script)
        if not _QUALIFIED.match(cpp):
            raise ConfigError(f"{source}: '{cpp}' is not a C++ class name")
        return ClassConfig(script, module, script, cpp, source)
    if not _SCRIPT_NAME.match(script):
        raise ConfigError(f"{source}: '{line}' is not a script class name like \"{module}.Node\"")
    script_module, bare = script.split(".")
    if script_module != module:
        raise ConfigError(f"{source}: '{script}' is not in the module \"{module}\" of this file")
    if not cpp:
        cpp = f"{namespace}::{bare}" if namespace else bare
    if not _QUALIFIED.match(cpp):
        raise ConfigError(f"{source}: '{cpp}' is not a C++ class name")
    return ClassConfig(script, module, bare, cpp, source)


def load_module(path):
    try:
        with open(path, "rb") as f:
            data = tomllib.load(f)
    except tomllib.TOMLDecodeError as e:
        raise ConfigError(f"{path}: {e}") from e
    except OSError as e:
        raise ConfigError(f"{path}: cannot read: {e.strerror}") from e

    module = _require(data, "module", str, path)
    namespace = _require(data, "namespace", str, path, "")
    config = ModuleConfig(
        path=path,
        stem=os.path.splitext(os.path.basename(path))[0],
        module=module,
        register=_require(data, "register", str, path),
        prefix=_require(data, "prefix", str, path),
        namespace=namespace,
        headers=_require(data, "headers", list, path),
        parts=_require(data, "parts", int, path, 1),
        count_error=_require(data, "count_error", str, path, DEFAULT_COUNT_ERROR),
        static_count_error="",
        native_names=_require(data, "native_names", bool, path, False),
    )
    config.static_count_error = _require(data, "static_count_error", str, path, config.count_error)
    config.root = _require(data, "root", str, path, "engine")
    config.style = _require(data, "style", str, path, "engine")
    config.bare_names = _require(data, "bare_names", bool, path, False)
    if config.style not in ("engine", "game"):
        raise ConfigError(f"{path}: 'style' must be \"engine\" or \"game\"")
    for key in ("register", "prefix"):
        if not _IDENTIFIER.match(getattr(config, key)):
            raise ConfigError(f"{path}: '{key}' must be a C identifier")
    if config.parts < 1:
        raise ConfigError(f"{path}: 'parts' must be at least 1")
    for key in ("count_error", "static_count_error"):
        text = getattr(config, key)
        if text.count("%") != 3 or "%s" not in text:
            raise ConfigError(f"{path}: '{key}' must hold %s, %d and %d (name, given, expected)")

    seen = {}
    for i, line in enumerate(_require(data, "classes", list, path)):
        source = f"{path}: classes[{i}]"
        if not isinstance(line, str):
            raise ConfigError(f"{source}: must be a string")
        entry = _parse_class_line(line, module, namespace, source, config.bare_names)
        if entry.script_name in seen:
            raise ConfigError(f"{source}: '{entry.script_name}' is listed twice")
        seen[entry.script_name] = entry
        config.classes.append(entry)

    for key, patterns in _require(data, "skip", dict, path, {}).items():
        if key != "*" and key not in seen:
            raise ConfigError(f"{path}: [skip] names '{key}', which is not in 'classes'")
        if not isinstance(patterns, list) or not all(isinstance(p, str) for p in patterns):
            raise ConfigError(f"{path}: [skip] '{key}' must be a list of function names")
        config.skip[key] = patterns

    for key, names in _require(data, "rename", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [rename] names '{key}', which is not in 'classes'")
        if not isinstance(names, dict) or not all(
            isinstance(v, str) and _IDENTIFIER.match(v) for v in names.values()
        ):
            raise ConfigError(f"{path}: [rename] '{key}' must map C++ names to script names")
        config.rename[key] = dict(names)

    for key, names in _require(data, "bind", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [bind] names '{key}', which is not in 'classes'")
        if not isinstance(names, list) or not all(isinstance(n, str) and _IDENTIFIER.match(n) for n in names):
            raise ConfigError(f"{path}: [bind] '{key}' must be a list of function names")
        config.bind[key] = list(names)

    config.direct_getters = _require(data, "direct_getters", bool, path, False)

    for key, names in _require(data, "manual", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [manual] names '{key}', which is not in 'classes'")
        if not isinstance(names, list) or not all(isinstance(n, str) and _IDENTIFIER.match(n) for n in names):
            raise ConfigError(f"{path}: [manual] '{key}' must be a list of script function names")
        config.manual[key] = list(names)
    for key, functions in _require(data, "types", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [types] names '{key}', which is not in 'classes'")
        if config.style != "game":
            raise ConfigError(f"{path}: [types] needs style = \"game\"")
        for name, words in functions.items() if isinstance(functions, dict) else [(None, None)]:
            if not isinstance(words, list) or not all(
                isinstance(w, str) and (w in TYPE_WORDS or w == "" or _OBJECT_WORD.match(w) or _UNUSED_WORD.match(w))
                for w in words
            ):
                raise ConfigError(
                    f"{path}: [types.{key}] '{name}' must be a list of type words "
                    f"({', '.join(sorted(TYPE_WORDS))}, \"object <script class>\", \"unused <word>\", or \"\" for the parameter's own)"
                )
        config.types[key] = dict(functions)

    for key, functions in _require(data, "adopts", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [adopts] names '{key}', which is not in 'classes'")
        if not isinstance(functions, dict) or not all(
            isinstance(v, int) and not isinstance(v, bool) and v >= 1 for v in functions.values()
        ):
            raise ConfigError(f"{path}: [adopts] '{key}' must map function names to argument positions (from 1)")
        config.adopts[key] = dict(functions)

    for key, functions in _require(data, "results", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [results] names '{key}', which is not in 'classes'")
        if not isinstance(functions, dict) or not all(w in RESULT_WORDS for w in functions.values()):
            raise ConfigError(
                f"{path}: [results] '{key}' must map function names to result type words "
                f"({', '.join(sorted(RESULT_WORDS))})"
            )
        config.results[key] = dict(functions)

    for key, names in _require(data, "methods", dict, path, {}).items():
        if key not in seen:
            raise ConfigError(f"{path}: [methods] names '{key}', which is not in 'classes'")
        if not isinstance(names, list) or not all(isinstance(n, str) and _IDENTIFIER.match(n) for n in names):
            raise ConfigError(f"{path}: [methods] '{key}' must be a list of static function names")
        config.methods[key] = list(names)

    for key, entries in _require(data, "by_hand", dict, path, {}).items():
        if not _SCRIPT_PATH.match(key):
            raise ConfigError(f"{path}: [by_hand] '{key}' is not a script path like \"cc.WebSocket\" or \"_G\"")
        if not isinstance(entries, list) or not all(isinstance(e, str) for e in entries):
            raise ConfigError(f"{path}: [by_hand] '{key}' must be a list of \"name\" or \"name: note\" texts")
        functions = []
        for entry in entries:
            match = _BY_HAND_ENTRY.match(entry)
            if not match:
                raise ConfigError(f"{path}: [by_hand] '{key}': '{entry}' is not \"name\" or \"name: note\"")
            if any(name == match.group(1) for name, _ in functions):
                raise ConfigError(f"{path}: [by_hand] '{key}' lists '{match.group(1)}' twice")
            functions.append((match.group(1), match.group(2) or ""))
        config.by_hand[key] = functions

    for key, functions in _require(data, "notes", dict, path, {}).items():
        if not _SCRIPT_PATH.match(key):
            raise ConfigError(f"{path}: [notes] '{key}' is not a script path like \"cc.Node\"")
        if not isinstance(functions, dict) or not all(
            _IDENTIFIER.match(k) and isinstance(v, str) and v for k, v in functions.items()
        ):
            raise ConfigError(f"{path}: [notes] '{key}' must map function names to notes")
        config.notes[key] = dict(functions)
    return config


def load_modules(config_dir):
    paths = sorted(os.path.join(config_dir, f) for f in os.listdir(config_dir) if f.endswith(".toml"))
    if not paths:
        raise ConfigError(f"{config_dir}: no module files (*.toml)")
    modules = [load_module(p) for p in paths]
    owners = {}
    hand = {}
    for m in modules:
        for key, functions in m.by_hand.items():
            for name, _ in functions:
                if (key, name) in hand:
                    raise ConfigError(f"{m.path}: [by_hand] '{key}' lists '{name}', also listed in {hand[(key, name)]}")
                hand[(key, name)] = m.path
        if m.register in owners:
            raise ConfigError(f"{m.path}: register function '{m.register}' is also used by {owners[m.register]}")
        owners[m.register] = m.path
        for c in m.classes:
            if c.script_name in owners:
                raise ConfigError(f"{c.source}: '{c.script_name}' is also listed in {owners[c.script_name]}")
            owners[c.script_name] = m.path
    return modules
