"""Decides which functions each configured class generates.

A class generates a name when it (or an interface base that scripts do not
see) declares it and a call through its script base would not already reach
the same overloads: overrides of a virtual that the base binds, or that a
hand-written function of the base handles, are left to the base, so one
generated function serves a whole family of classes.
"""

from dataclasses import dataclass, field

from bindgen_convert import Unbindable
from bindgen_model import ModelError, candidate_names, unique_by_signature


@dataclass
class BoundOverload:
    overload: object  # Overload
    args: list  # [ArgConv]
    result: object  # ResultConv or None for void


@dataclass
class Function:
    sc: object  # ScriptClass
    cpp_name: str
    script_method: str
    c_name: str
    overloads: list  # [BoundOverload]

    @property
    def script_label(self):
        return f"{self.sc.script_name}:{self.script_method}"

    @property
    def headers(self):
        out = set()
        for b in self.overloads:
            for a in b.args:
                out |= a.headers
            if b.result is not None:
                out |= b.result.headers
        return out


@dataclass
class ClassReport:
    generated: list = field(default_factory=list)  # [Function]
    inherited: list = field(default_factory=list)  # names left to a script base
    skipped: list = field(default_factory=list)  # names skipped by the configuration
    unbindable: list = field(default_factory=list)  # (name, signature, reason)


def _answer(sc, name):
    while sc is not None:
        if name in sc.answers:
            return sc.answers[name]
        sc = sc.script_base
    return None


def _covered(o, answer):
    if answer is None:
        return False
    _, base_overloads = answer
    for b in base_overloads:
        if b.cursor.hash == o.cursor.hash and b.cursor == o.cursor:
            return True
        if (
            not o.static
            and not b.static
            and b.virtual
            and b.signature() == o.signature()
            and b.const == o.const
        ):
            return True
    return False


def _signature_text(o):
    params = ", ".join(p.type.spelling for p in o.params)
    prefix = "static " if o.static else ""
    return f"{prefix}{o.cursor.spelling}({params}){' const' if o.const else ''}"


def build_functions(classes, lookup, converter, by_cpp):
    """Fills sc.functions for every class, bases first; returns reports."""
    reports = {}
    for sc in sorted(classes, key=lambda c: c.depth):
        report = ClassReport()
        reports[sc.script_name] = report
        module = sc.module
        _validate_names(sc, lookup)
        for name in candidate_names(sc, lookup, by_cpp):
            if name.startswith("operator") or name.startswith("~"):
                continue
            overloads = lookup.find(sc.cursor, name)
            if overloads is None:
                report.unbindable.append((name, "", "ambiguous between bases"))
                continue
            overloads = unique_by_signature(overloads)
            if not overloads:
                continue
            if module.is_skipped(sc.script_name, name):
                sc.answers[name] = ("hand", overloads)
                report.skipped.append(name)
                continue
            bound = []
            for o in overloads:
                try:
                    if o.cursor.type.is_function_variadic():
                        raise Unbindable("variable argument list")
                    args = [converter.argument(p.type) for p in o.params]
                    result = None if o.result.kind.name == "VOID" else converter.result(o.result)
                    bound.append(BoundOverload(o, args, result))
                except Unbindable as e:
                    report.unbindable.append((name, _signature_text(o), str(e)))
            if not bound:
                continue
            answer = _answer(sc.script_base, name)
            if all(_covered(b.overload, answer) for b in bound):
                report.inherited.append(name)
                continue
            script_method = module.script_function_name(sc.script_name, name)
            f = Function(
                sc=sc,
                cpp_name=name,
                script_method=script_method,
                c_name=f"{module.prefix}_{sc.config.bare_name}_{script_method}",
                overloads=bound,
            )
            sc.functions.append(f)
            sc.answers[name] = ("generated", [b.overload for b in bound])
            report.generated.append(f)
    return reports


def _validate_names(sc, lookup):
    module = sc.module
    for name in module.exact_skips(sc.script_name):
        if not lookup.find(sc.cursor, name):
            raise ModelError(
                f"{module.path}: [skip] \"{sc.script_name}\" names '{name}', but {sc.cpp_name} "
                f"({sc.header}) has no public function of that name; remove the entry"
            )
    for name in module.rename.get(sc.script_name, {}):
        if not lookup.find(sc.cursor, name):
            raise ModelError(
                f"{module.path}: [rename] \"{sc.script_name}\" names '{name}', but {sc.cpp_name} "
                f"({sc.header}) has no public function of that name; remove the entry"
            )


def signature_text(o):
    return _signature_text(o)
