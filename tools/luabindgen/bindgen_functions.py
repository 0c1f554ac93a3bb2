"""Decides which functions each configured class generates.

A class generates a name when it (or an interface base that scripts do not
see) declares it and a call through its script base would not already reach
the same overloads: overrides of a virtual that the base binds, or that a
hand-written function of the base handles, are left to the base, so one
generated function serves a whole family of classes.
"""

from dataclasses import dataclass, field

from bindgen_convert import Unbindable
from bindgen_model import (
    A,
    K,
    ModelError,
    Overload,
    Param,
    _has_default,
    _is_deleted,
    candidate_names,
    unique_by_signature,
)


@dataclass
class BoundOverload:
    overload: object  # Overload
    args: list  # [ArgConv] of the values read from the script, in order
    result: object  # ResultConv or None for void
    state_positions: list = field(default_factory=list)  # parameters that receive the calling script state
    limit: int = -1  # parameters a call may give (-1: all); the rest keep their defaults

    @property
    def unused_count(self):
        return len([a for a in self.args if getattr(a, "unused", False)])

    @property
    def min_args(self):
        return self.overload.min_args - len(self.state_positions) + self.unused_count

    @property
    def max_args(self):
        given = self.overload.max_args if self.limit < 0 else self.limit
        return given - len([p for p in self.state_positions if p < given]) + self.unused_count

    def call_arguments(self, names):
        """The native call's arguments when the script gave len(names) values
        (values read but not used are left out)."""
        given = [a.pass_expr.format(v=n) for a, n in zip(self.args, names) if not getattr(a, "unused", False)]
        out = []
        read = 0
        for position in range(self.overload.max_args if self.limit < 0 else self.limit):
            if position in self.state_positions:
                out.append("L")
            elif read < len(given):
                out.append(given[read])
                read += 1
            else:
                break
        return ", ".join(out)


@dataclass
class Function:
    sc: object  # ScriptClass
    cpp_name: str
    script_method: str
    c_name: str
    overloads: list  # [BoundOverload]
    label_method: str = ""  # the function's name in error texts
    constructor: bool = False  # "new": the class's public constructors
    adopted: int = 0  # game style: the argument (from 1) whose object native code takes over
    as_method: bool = False  # game style: a static function scripts call on an object

    @property
    def script_label(self):
        return f"{self.sc.script_name}:{self.label_method or self.script_method}"

    @property
    def is_static(self):
        return all(b.overload.static for b in self.overloads)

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
    prefix = "static " if o.static and o.cursor.kind != K.CONSTRUCTOR else ""
    return f"{prefix}{o.cursor.spelling}({params}){' const' if o.const else ''}"


def _bind(o, converter, report, name, words=None):
    """words: type words the script values are read as, in order: one per
    parameter ("" or a missing entry: the parameter's own type), and
    "unused <word>" for a value the script gives that no parameter takes."""
    try:
        if o.cursor.type.is_function_variadic():
            raise Unbindable("variable argument list")
        queue = list(words or [])
        args = []
        state = []
        limit = -1

        def unused_before(position):
            while queue and queue[0].startswith("unused "):
                if position > o.min_args:
                    raise ModelError(f"{_signature_text(o)}: an unused value must come before defaulted parameters")
                args.append(converter.unused(queue.pop(0)[len("unused "):]))

        for position, p in enumerate(o.params):
            try:
                if converter.is_script_state(p.type):
                    state.append(position)
                    continue
                unused_before(position)
                word = queue.pop(0) if queue else ""
                if word:
                    args.append(converter.argument_as(p.type, word))
                else:
                    args.append(converter.argument(p.type))
            except Unbindable:
                # Scripts cannot give a value of this type: calls leave it,
                # and every later parameter, to its default.
                if not getattr(converter, "defaults_stand_in", False) or not p.has_default or position < o.min_args:
                    raise
                limit = position
                queue = []
                break
        unused_before(len(o.params))
        if queue:
            raise ModelError(f"{len(words)} type words for {_signature_text(o)}, which has {len(o.params)} parameters")
        result = None if o.result is None or o.result.kind.name == "VOID" else converter.result(o.result)
        return BoundOverload(o, args, result, state, limit)
    except Unbindable as e:
        report.unbindable.append((name, _signature_text(o), str(e)))
        return None


def _constructor(sc, converter, report):
    """"new" of a game class: its public constructors (not copies or moves)."""
    module = sc.module
    if module.is_skipped(sc.script_name, "new"):
        report.skipped.append("new")
        return None
    if sc.cursor.is_abstract_record():
        return None
    bound = []
    for c in sc.cursor.get_children():
        if c.kind != K.CONSTRUCTOR or c.access_specifier != A.PUBLIC or _is_deleted(c):
            continue
        if c.is_copy_constructor() or c.is_move_constructor():
            continue
        o = Overload(
            cursor=c,
            owner=sc.cursor,
            static=True,
            virtual=False,
            const=False,
            params=[Param(p.spelling, p.type, _has_default(p)) for p in c.get_arguments()],
            result=None,
        )
        b = _bind(o, converter, report, "new", module.types.get(sc.script_name, {}).get("new"))
        if b is not None:
            bound.append(b)
    if not bound:
        return None
    return Function(
        sc=sc,
        cpp_name="new",
        script_method="new",
        c_name=f"{module.prefix}_{sc.config.bare_name}_constructor",
        overloads=bound,
        label_method=sc.config.bare_name,
        constructor=True,
    )


def build_functions(classes, lookup, converters, by_cpp):
    """Fills sc.functions for every class, bases first; returns reports.
    converters: style name ("engine", "game") -> converter of that style."""
    reports = {}
    for sc in sorted(classes, key=lambda c: c.depth):
        report = ClassReport()
        reports[sc.script_name] = report
        module = sc.module
        converter = converters[module.style] if isinstance(converters, dict) else converters
        _validate_names(sc, lookup)
        if module.style == "game":
            f = _constructor(sc, converter, report)
            if f is not None:
                sc.functions.append(f)
                report.generated.append(f)
        # A class with a list of the functions it binds binds each of them as
        # its own, wherever the class or its bases declare it.
        own = module.style == "game" and sc.script_name in module.bind
        names = [n for n in module.bind[sc.script_name] if n != "new"] if own else candidate_names(sc, lookup, by_cpp)
        for name in names:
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
            words = module.types.get(sc.script_name, {}).get(name)
            try:
                bound = [b for b in (_bind(o, converter, report, name, words) for o in overloads) if b is not None]
            except ModelError as e:
                raise ModelError(f"{module.path}: [types.{sc.script_name}] {name}: {e}") from e
            if not bound:
                continue
            answer = _answer(sc.script_base, name)
            if not own and all(_covered(b.overload, answer) for b in bound):
                report.inherited.append(name)
                continue
            script_method = module.script_function_name(sc.script_name, name)
            named = name if module.native_names else script_method
            f = Function(
                sc=sc,
                cpp_name=name,
                script_method=script_method,
                c_name=f"{module.prefix}_{sc.config.bare_name}_{named}",
                overloads=bound,
                label_method=named,
            )
            sc.functions.append(f)
            sc.answers[name] = ("generated", [b.overload for b in bound])
            report.generated.append(f)
    return reports


def _validate_names(sc, lookup):
    module = sc.module
    for name in module.bind.get(sc.script_name, []):
        if name == "new" and module.style == "game":
            continue
        if not lookup.find(sc.cursor, name):
            raise ModelError(
                f"{module.path}: [bind] \"{sc.script_name}\" names '{name}', but {sc.cpp_name} "
                f"({sc.header}) has no public function of that name; remove the entry"
            )
    for key in ("types", "adopts", "results", "methods"):
        for name in getattr(module, key).get(sc.script_name, {}):
            if name not in module.bind.get(sc.script_name, []):
                raise ModelError(
                    f"{module.path}: [{key}.{sc.script_name}] names '{name}', which [bind] does not list for the class"
                )
    for name in module.exact_skips(sc.script_name):
        if name == "new" and module.style == "game":
            continue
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
