#!/usr/bin/env python3
"""Generates the engine's script bindings from its public headers.

Reads every module file in --modules (one per script module: its classes by
script name, the functions to skip and the renames), parses the engine
headers once with libclang and writes, per module, the C++ sources of the
generated functions and their registration into --out. Files whose content
is unchanged are not rewritten, so an edit that does not change the bindings
recompiles nothing.

A configured class or function that the headers no longer declare stops the
run with a message naming the module file and the entry.
"""

import argparse
import os
import sys
import time

# The tool runs from the source tree; keep it free of byte-code caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from bindgen_config import ConfigError, load_modules  # noqa: E402


def _write_if_changed(path, text):
    try:
        with open(path, "r", encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def _depfile_escape(path):
    return path.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#").replace("$", "$$")


def parse_arguments(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--engine-root", required=True, help="the engine folder (include root of the headers)")
    p.add_argument("--root", action="append", default=[], metavar="NAME=DIR",
                   help="a further source root that module files name with 'root' (game=.../game)")
    p.add_argument("--write-root", help="write only the modules of this root (default: every module)")
    p.add_argument("--header-prefix", default="scripting/lua-bindings/generated",
                   help="include path of the generated headers (under the include root of the outputs)")
    p.add_argument("--modules", required=True, help="folder of the module files (*.toml)")
    p.add_argument("--out", help="output folder of the generated sources")
    p.add_argument("--include", action="append", default=[], help="further include folder for parsing")
    p.add_argument("--depfile", help="write the headers read, as a Makefile rule for the outputs")
    p.add_argument("--libclang", help="path of libclang.so (default: LLVM 14 of the system)")
    p.add_argument("--list-outputs", action="store_true", help="print the output files (;-separated) and exit")
    p.add_argument("--quiet", action="store_true")
    return p.parse_args(argv)


def run(argv):
    args = parse_arguments(argv)
    roots = {"engine": args.engine_root}
    for entry in args.root:
        name, _, folder = entry.partition("=")
        if not name or not folder:
            raise ConfigError(f"--root '{entry}' is not NAME=DIR")
        roots[name] = folder
    all_modules = load_modules(args.modules)
    if args.write_root:
        written_modules = [m for m in all_modules if m.root == args.write_root]
        # Engine modules never name classes of other roots: an engine run
        # reads only the engine's modules and headers.
        modules = all_modules if args.write_root != "engine" else written_modules
    else:
        written_modules = modules = all_modules
    for m in modules:
        if m.root not in roots:
            raise ConfigError(f"{m.path}: 'root' names '{m.root}', which was not given (--root {m.root}=DIR)")
    if not args.out:
        raise ConfigError("--out is required")
    out_dir = os.path.abspath(args.out)

    from bindgen_emit import ModuleWriter, module_outputs

    outputs = [f for m in written_modules for f in module_outputs(m, out_dir)]
    if args.list_outputs:
        print(";".join(outputs))
        return 0

    from bindgen_model import Headers, Lookup, load_libclang, resolve_classes
    from bindgen_convert import Converter
    from bindgen_functions import build_functions

    started = time.monotonic()
    load_libclang(args.libclang)
    folders = []
    for m in modules:
        for h in m.headers:
            if (m.root, h) not in folders:
                folders.append((m.root, h))
    headers = Headers(roots, folders, args.include)
    classes, by_cpp = resolve_classes(modules, headers)
    lookup = Lookup()
    from bindgen_game import GameConverter, GameModuleWriter

    converters = {"engine": Converter(by_cpp, headers), "game": GameConverter(by_cpp, headers)}
    reports = build_functions(classes, lookup, converters, by_cpp)

    os.makedirs(out_dir, exist_ok=True)
    written = 0
    functions = 0
    for m in written_modules:
        label = os.path.relpath(m.path, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
        writer = ModuleWriter(m, classes, out_dir, label, args.header_prefix)
        if m.style == "game":
            report = writer.report(reports)
            writer = GameModuleWriter(m, classes, out_dir, label, args.header_prefix)
            files = writer.files(reports, report)
        else:
            files = writer.files(reports)
        for path, text in files.items():
            written += _write_if_changed(path, text)
        functions += sum(len(sc.functions) for sc in writer.classes)

    if args.depfile:
        deps = headers.included_files()
        deps += [os.path.abspath(m.path) for m in all_modules]
        here = os.path.dirname(os.path.abspath(__file__))
        deps += sorted(os.path.join(here, f) for f in os.listdir(here) if f.endswith(".py"))
        rule = " ".join(_depfile_escape(o) for o in outputs) + ": " + " \\\n  ".join(_depfile_escape(d) for d in deps)
        _write_if_changed(args.depfile, rule + "\n")

    if not args.quiet:
        print(
            f"luabindgen: {len(classes)} classes, {functions} functions in {len(modules)} modules; "
            f"{written} files changed ({time.monotonic() - started:.1f} s)"
        )
    return 0


def main():
    try:
        return run(sys.argv[1:])
    except ConfigError as e:
        print(f"luabindgen: error: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
