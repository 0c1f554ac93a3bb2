#!/usr/bin/env python3
"""The benchmark report pairs each case with its floor or peer from the same
run, a case with arguments with the floor of the same arguments."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TOOL = os.path.join(ROOT, "tools", "bench-report.py")


def run(name, cpu_ms, label="", real_ms=None):
    entry = {"name": name, "run_name": name, "run_type": "iteration", "cpu_time": cpu_ms,
             "real_time": real_ms if real_ms is not None else cpu_ms, "time_unit": "ms"}
    if label:
        entry["label"] = label
    return entry


def report(*runs):
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for i, benchmarks in enumerate(runs):
            path = os.path.join(folder, "run%d.json" % i)
            with open(path, "w") as f:
                json.dump({"context": {"date": "d", "num_cpus": 2, "load_avg": [1.0, 1.0, 1.0]},
                           "benchmarks": benchmarks}, f)
            paths.append(path)
        out = subprocess.run([sys.executable, TOOL] + paths, check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        cells = [c.strip() for c in line.strip("|").split("|")]
        if line.startswith("| BM_"):
            rows[cells[0]] = cells[1:]
    return rows


class BenchReportTest(unittest.TestCase):
    FILL = [
        run("BM_ListViewFill/2000/iterations:10", 2.4, "floor: BM_PlainNodeFill"),
        run("BM_ListViewFill/10000/iterations:10", 13.0, "floor: BM_PlainNodeFill"),
        run("BM_PlainNodeFill/2000/iterations:10", 0.12),
        run("BM_PlainNodeFill/10000/iterations:10", 0.5),
    ]

    def test_each_argument_is_a_case_of_its_own_beside_the_floor_of_the_same_argument(self):
        rows = report(self.FILL)
        self.assertEqual(rows["BM_ListViewFill/2000"][:3], ["floor BM_PlainNodeFill/2000", "2.4 ms", "20.00x"])
        self.assertEqual(rows["BM_ListViewFill/10000"][:3], ["floor BM_PlainNodeFill/10000", "13 ms", "26.00x"])

    def test_a_case_without_arguments_takes_the_named_floor_and_its_own_clock(self):
        rows = report([run("BM_CalmPageFrames/manual_time", 1.0, real_ms=2.0),
                       run("BM_FloodingPageFrames/manual_time", 1.0, "floor: BM_CalmPageFrames", real_ms=3.0)])
        self.assertEqual(rows["BM_FloodingPageFrames"][:3], ["floor BM_CalmPageFrames", "3 ms", "1.50x"])

    def test_a_run_beside_an_earlier_one_pairs_the_same_cases(self):
        before = [dict(b) for b in self.FILL]
        before[1]["cpu_time"] = 10.0
        rows = report(self.FILL, before)
        self.assertEqual(rows["BM_ListViewFill/10000"], ["floor BM_PlainNodeFill/10000", "10 ms", "20.00x", "13 ms",
                                                         "26.00x"])


if __name__ == "__main__":
    unittest.main()
