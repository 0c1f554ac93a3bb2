#!/usr/bin/env python3
"""Prints a benchmark run's figures beside their floors, as a Markdown table.

    tools/bench-report.py RUN.json [BEFORE.json]

RUN.json is what a benchmark program writes with
--benchmark_out=RUN.json --benchmark_out_format=json; with
--benchmark_repetitions=N the median of the repetitions is used. A case
labelled "floor: NAME" or "peer: NAME" gets its ratio to that case from the
same run; a case run with arguments (BM_ListViewFill/2000) is a row of its
own, beside the floor's run with the same arguments where there is one. Times are CPU time, or wall-clock time for the cases that ask for
it (their names end in /real_time), or the time a case measured itself (its
name ends in /manual_time: frames timed one by one). With BEFORE.json (an earlier run, e.g. before a change) the table
shows both runs' times and ratios side by side, pairing cases by the labels
of RUN.json.
"""
import json
import sys

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path) as f:
        data = json.load(f)
    medians, singles, labels, counters = {}, {}, {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            continue
        # CPU time, which a busy machine disturbs less, except for the cases
        # timed by the wall clock (other threads do their work).
        # A manual time is stored as the real time.
        clock = "real_time" if name.endswith(("/real_time", "/manual_time")) else "cpu_time"
        ns = b[clock] * TO_NS.get(b.get("time_unit", "ns"), 1.0)
        name = case_name(name)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = ns
                if b.get("label"):
                    labels[name] = b["label"]
                counters[name] = {k: v for k, v in b.items() if k in COUNTER_KEYS}
            continue
        singles.setdefault(name, []).append(ns)
        if b.get("label"):
            labels[name] = b["label"]
        counters[name] = {k: v for k, v in b.items() if k in COUNTER_KEYS}
    times = dict(medians)
    for n, v in singles.items():
        times.setdefault(n, sorted(v)[len(v) // 2])
    context = data.get("context", {})
    return times, labels, counters, context


COUNTER_KEYS = ("steps", "cost", "cost_over_cheapest", "draws", "material_runs", "ns_per_quad", "frame_ms_mean",
                "frame_ms_worst", "frames_over_50ms", "rss_peak_growth_mb", "rss_end_growth_mb", "stopped_at_frame")


# Parts of a run's name that say how it was run rather than which case it is.
RUN_SETTINGS = ("real_time", "manual_time", "process_time", "repeats:", "iterations:", "min_time:", "threads:")


def case_name(run_name):
    """The case and its arguments (BM_ListFill/2000), without the run's settings."""
    parts = run_name.split("/")
    return "/".join([parts[0]] + [p for p in parts[1:] if not p.startswith(RUN_SETTINGS)])


def reference_case(ref, name, times):
    """The floor or peer of a case: the one with the case's own arguments where it has them."""
    args = name.split("/")[1:]
    with_args = "/".join([ref] + args)
    return with_args if args and with_args in times else ref


def reference(label):
    for kind in ("floor: ", "peer: "):
        if label.startswith(kind):
            return kind.strip(": "), label[len(kind):]
    return None, None


def fmt_ns(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    times, labels, counters, context = load(argv[1])
    before = load(argv[2]) if len(argv) == 3 else None
    load_avg = context.get("load_avg")
    print("run: %s, %s CPUs, load %s" % (context.get("date", "?"), context.get("num_cpus", "?"),
                                          ", ".join("%.1f" % v for v in load_avg) if load_avg else "?"))
    if before:
        bl = before[3].get("load_avg")
        print("before: %s, load %s" % (before[3].get("date", "?"), ", ".join("%.1f" % v for v in bl) if bl else "?"))
        print("| case | vs | before | ratio before | now | ratio now |")
        print("|---|---|---|---|---|---|")
    else:
        print("| case | vs | time | ratio | figures |")
        print("|---|---|---|---|---|")
    for name, ns in times.items():
        kind, ref = reference(labels.get(name, ""))
        if ref:
            ref = reference_case(ref, name, times)
        ratio = "%.2fx" % (ns / times[ref]) if ref in times else ""
        vs = "%s %s" % (kind, ref) if ref else ""
        if before:
            bt = before[0].get(name)
            bratio = "%.2fx" % (bt / before[0][ref]) if bt and ref in before[0] else ""
            print("| %s | %s | %s | %s | %s | %s |" % (name, vs, fmt_ns(bt) if bt else "", bratio, fmt_ns(ns), ratio))
        else:
            # ns_per_quad is written as seconds per quad (an inverted rate).
            figures = ", ".join("%s %.4g" % (k, v * 1e9 if k == "ns_per_quad" else v)
                                for k, v in counters.get(name, {}).items())
            print("| %s | %s | %s | %s | %s |" % (name, vs, fmt_ns(ns), ratio, figures))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
