#!/usr/bin/env python3
"""scripts/bench over a stand-in benchmark program: how often and how it runs
a program for ratio and value figures, how it reads a figure from several
runs, and that a figure needing a window gets a display.

    BenchTest.py PROJECT_ROOT
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]

# Writes Google Benchmark's JSON for the benchmarks its filter names. The
# value of benchmark NAME in the program's Nth run is plan[NAME][N] (the last
# one once the list runs out); every run's arguments and DISPLAY go to the
# calls file, one JSON line a run.
FAKE_PROGRAM = r'''#!/usr/bin/env python3
import json, os, re, sys
here = os.path.dirname(os.path.abspath(__file__))
plan = json.load(open(os.path.join(here, "plan.json")))
calls_file = os.path.join(here, "calls.jsonl")
runs = sum(1 for _ in open(calls_file)) if os.path.exists(calls_file) else 0
with open(calls_file, "a") as f:
    f.write(json.dumps({"args": sys.argv[1:], "display": os.environ.get("DISPLAY")}) + "\n")
args = dict(a.split("=", 1) for a in sys.argv[1:] if "=" in a)
pattern = re.compile(args.get("--benchmark_filter", ".*"))
benchmarks = []
for name, values in plan.items():
    if pattern.search(name):
        value = values[min(runs, len(values) - 1)]
        benchmarks.append({"name": name, "run_name": name, "run_type": "iteration",
                           "real_time": value, "cpu_time": value, "time_unit": "us"})
json.dump({"benchmarks": benchmarks}, open(args["--benchmark_out"], "w"))
'''


def figure(name, measure, baseline, compare, target, **more):
    return {"name": name, "program": "fake_bench", "measure": measure, "baseline": baseline,
            "metric": "real_time", "unit": "us", "compare": compare, "target": target, **more}


class BenchRunnerTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="tolm-bench-test-"))
        self.addCleanup(shutil.rmtree, self.dir)
        program = self.dir / "fake_bench"
        program.write_text(FAKE_PROGRAM)
        program.chmod(0o755)

    def run_bench(self, figures, plan, *options, env=None):
        (self.dir / "plan.json").write_text(json.dumps(plan))
        (self.dir / "figures.json").write_text(json.dumps(figures))
        out = self.dir / "out.json"
        proc = subprocess.run(
            [sys.executable, str(ROOT / "scripts" / "bench"), "--no-build", "--figures", str(self.dir / "figures.json"),
             "--bin-dir", str(self.dir), "--json", str(out), *options],
            capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL)
        self.assertIn(proc.returncode, (0, 1), proc.stderr)
        calls = [json.loads(line) for line in (self.dir / "calls.jsonl").read_text().splitlines()]
        return {r["name"]: r for r in json.loads(out.read_text())}, calls

    def test_a_ratio_is_the_median_of_interleaved_rounds_and_a_value_is_read_once(self):
        figures = [
            figure("fast", "BM_Measure", "BM_Base", "ratio", "<= 1.5"),
            figure("size", "BM_Size", None, "value", "< 100"),
        ]
        # One round under a burst of load (ratio 3.0); the per-round ratios
        # are 1.4, 1.3, 3.0, 1.2, 1.18: their median is 1.3, while the
        # medians of the values over the medians of the baselines give 1.4.
        plan = {"BM_Measure": [14, 26, 30, 12, 13], "BM_Base": [10, 20, 10, 10, 11], "BM_Size": [42],
                "BM_Unrelated": [1]}
        results, calls = self.run_bench(figures, plan)

        fast, size = results["fast"], results["size"]
        self.assertAlmostEqual(fast["ratio"], 1.3)
        self.assertEqual((fast["value"], fast["baseline"], fast["pass"]), (14, 10, True))
        self.assertEqual((size["value"], size["pass"]), (42, True))

        interleaved = "--benchmark_enable_random_interleaving=true"
        ratio_runs = [c for c in calls if interleaved in c["args"]]
        value_runs = [c for c in calls if interleaved not in c["args"]]
        self.assertEqual((len(ratio_runs), len(value_runs)), (5, 1))
        filters = {next(a for a in c["args"] if a.startswith("--benchmark_filter=")) for c in calls}
        self.assertEqual(filters, {"--benchmark_filter=^(BM_Base|BM_Measure)$", "--benchmark_filter=^(BM_Size)$"})

    def test_rounds_and_arguments_after_the_separator_are_passed_on(self):
        figures = [figure("fast", "BM_Measure", "BM_Base", "ratio", "<= 1.5")]
        results, calls = self.run_bench(figures, {"BM_Measure": [30], "BM_Base": [10]}, "--rounds", "3", "--",
                                        "--benchmark_repetitions=9")
        self.assertEqual(len(calls), 3)
        for call in calls:
            repetitions = [a for a in call["args"] if a.startswith("--benchmark_repetitions=")]
            self.assertEqual(repetitions[-1], "--benchmark_repetitions=9")
        self.assertEqual((results["fast"]["ratio"], results["fast"]["pass"]), (3, False))

    @unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
    def test_a_figure_that_needs_a_window_gets_a_private_display_when_there_is_none(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        figures = [figure("shown", "BM_Window", None, "value", "< 400", window=True)]
        results, calls = self.run_bench(figures, {"BM_Window": [150]}, env=env)
        self.assertTrue(results["shown"]["pass"], results["shown"])
        self.assertRegex(calls[0]["display"] or "", r"^:\d+$")

        (self.dir / "calls.jsonl").unlink()
        figures = [figure("drawn", "BM_Offscreen", None, "value", "< 400")]
        _, calls = self.run_bench(figures, {"BM_Offscreen": [90]}, env=env)
        self.assertIsNone(calls[0]["display"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
