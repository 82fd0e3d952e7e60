#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pairs each task's benchmark with its bare baseline from the JSON files that run-bench.sh
wrote, prints the table and writes <build>/bench-results.tsv.

Every benchmark runs several times (bench/Runs.h); a row shows the median of the runs and
their spread, (slowest - fastest) / median, so that a busy machine shows as a wide spread
rather than as a missed budget. The budget is judged on the medians. A row with fewer runs
than seven (three for a task over a second) is refused as FEW RUNS."""
import json
import pathlib
import statistics
import sys

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-bench")

RUNS, RUNS_OVER_A_SECOND = 7, 3

runs = {}  # name -> one entry per run (repetition)
for path in sorted(build.glob("*_bench.json")):
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        b["ms"] = b["real_time"] * scale
        runs.setdefault(b["name"].split("/")[0], []).append(b)


class Measure:
    """The runs of one benchmark: their median and spread of a value (ms by default)."""

    def __init__(self, entries, key="ms"):
        values = [e[key] for e in entries]
        self.n = len(values)
        self.median = statistics.median(values)
        self.spread = (max(values) - min(values)) / self.median if self.median else 0.0

    def enough(self):
        return self.n >= RUNS or (self.n >= RUNS_OVER_A_SECOND and self.median > 1000)


def measure(name, key="ms"):
    return Measure(runs[name], key) if name in runs else None


rows = []  # task, ours, baseline, ratio, budget, result (ours and baseline are Measures)


def ratio_row(task, ours_name, base_name, limit=None, extra_ms=None):
    """ours <= limit * baseline and ours - baseline <= extra_ms, each when given; with neither
    the row is printed for the record."""
    ours, base = measure(ours_name), measure(base_name)
    parts = []
    if limit is not None:
        parts.append(f"<= {limit}x")
    if extra_ms is not None:
        parts.append(f"<= {extra_ms} ms more")
    budget = " and ".join(parts) or "(for the record)"
    if ours is None or base is None:
        rows.append((task, ours, base, None, budget, "MISSING"))
        return
    ratio = ours.median / base.median if base.median > 0 else float("inf")
    ok = (limit is None or ours.median <= limit * base.median) and (
        extra_ms is None or ours.median - base.median <= extra_ms)
    if not (ours.enough() and base.enough()):
        result = "FEW RUNS"
    elif limit is None and extra_ms is None:
        result = "-"
    else:
        result = "ok" if ok else "MISSED"
    rows.append((task, ours, base, ratio, budget, result))


# The whole start as a process, launch to main window shown with its start-up sequence done,
# against a process that shows a bare window and opens the same files with the raw key. The
# program builds its screens at start, which a bare window does not: the budget is the time
# added, the ratio is printed for the record.
ratio_row("start at 250,000 operations, to the main window", "BM_StartToMainWindow",
          "BM_BareWindowAndOpen", extra_ms=100)
ratio_row("  the data module's start alone, against the bare open",
          "BM_StartAtADecadeOfOperations", "BM_BareOpenOfTheSameFiles", extra_ms=100)

# The register against the statements it runs, bare: its key list, the count and totals beside
# the grid, the last page's rows.
ratio_row("open the register and scroll to the end (250,000; 5,000 pending)",
          "BM_RegisterScrollToEnd", "BM_BareRegisterStatements", 1.5)
ratio_row("  against a bare SELECT rowid of the same pending rows", "BM_RegisterScrollToEnd",
          "BM_BarePendingRowids")

# A search to its first page of rows against its statements run bare on the same connection;
# every one also under 50 ms.
for case, what in (("Receipt", "receipt number"), ("Slip", "slip number"), ("Plate", "plate"),
                   ("Document", "party's document"), ("Name", "party's name, two words"),
                   ("Month", "a month of dates"), ("CommonSurname", "a surname of 1 party in 7"),
                   ("Empty", "nothing: the newest 200")):
    ratio_row(f"search by {what}, first page at 250,000", f"BM_Search{case}",
              f"BM_BareSearch{case}", 1.5)
    ours = measure(f"BM_Search{case}")
    if ours is not None:
        rows.append((f"  search by {what}, time", ours, None, None, "< 50 ms",
                     ("ok" if ours.median < 50 else "MISSED") if ours.enough() else "FEW RUNS"))

# The surname's search to its complete list, count and total (the screen counts between
# events after the first page): against the same walk stepped bare to its end.
ratio_row("  search by a surname of 1 party in 7, complete count", "BM_SearchCountCommonSurname",
          "BM_BareSearchCountCommonSurname", 1.5)

# The year at a glance: the years, then the last year's months, acts and previous year,
# against the same grouped statements run bare through the same plans; also under 100 ms.
ratio_row("year summary opened at 250,000 (years, months, acts, previous year)",
          "BM_YearSummary", "BM_BareYearSummary", 1.5)
summary = measure("BM_YearSummary")
if summary is not None:
    rows.append(("  year summary, time", summary, None, None, "< 100 ms",
                 ("ok" if summary.median < 100 else "MISSED") if summary.enough() else "FEW RUNS"))

recompute = measure("BM_RecomputeValuationLate")
if recompute is None:
    rows.append(("recompute, valuation path, late", None, None, None, "< 1 ms", "MISSING"))
else:
    result = "ok" if recompute.median < 1 else "MISSED"
    rows.append(("recompute, valuation path, late", recompute, None, None, "< 1 ms",
                 result if recompute.enough() else "FEW RUNS"))

ratio_row("commit of one operation with 3 parties at 250,000",
          "BM_CommitOperationWithThreeParties", "BM_BareInsertOfTheSameRows", 3)
ratio_row("create a declaration of 5,000 operations", "BM_NewDeclaration",
          "BM_BareStampingUpdate", 1.5)
# The writer makes the file durable before it reports it written: its baseline is the same
# bytes written and made durable. Building the lines from the tables has no bare equivalent;
# the whole is printed for the record.
ratio_row("export file of that declaration, written", "BM_WriteExportFile",
          "BM_BareFwriteAndSync", 1.5)
ratio_row("  its lines built from the tables, then written", "BM_ExportFile",
          "BM_BareFwriteAndSync")
ratio_row("  written, against fwrite without fdatasync", "BM_WriteExportFile", "BM_BareFwrite")
ratio_row("backup (write and verify) of the decade database", "BM_Backup", "BM_ZipStored", 1.0)
# The linear check of every file (quick_check, index fingerprints, repeated unique keys) in
# place of integrity_check.
ratio_row("restore of that archive", "BM_Restore", "BM_Unzip", 2.0)
ratio_row("repair of all tables at 250,000", "BM_RepairAllTables", "BM_ShellSqlcipherExport",
          1.5)

# Peak memory: ours and baseline are KiB here, the ratio column is bytes per row.
kBytesPerRow = 32
for name, task in (("BM_StartPeakMemory", "peak RSS of the start"),
                   ("BM_RegisterScrollPeakMemory", "peak RSS of the start and register scroll")):
    task += " (KiB; ratio = bytes per row)"
    budget = f"<= {kBytesPerRow} B/row"
    if name in runs:
        peak, bare = measure(name, "peak_kib"), measure(name, "bare_peak_kib")
        per_row = measure(name, "bytes_per_row").median
        result = "ok" if per_row <= kBytesPerRow else "MISSED"
        rows.append((task, peak, bare, per_row, budget,
                     result if peak.n >= RUNS_OVER_A_SECOND else "FEW RUNS"))
    else:
        rows.append((task, None, None, None, budget, "MISSING"))


def fmt(v, digits=3):
    return "-" if v is None else f"{v:.{digits}f}"


def spread(m):
    return "-" if m is None else f"{100 * m.spread:.0f}% of {m.n}"


header = ("task", "ours (ms)", "spread", "baseline (ms)", "spread", "ratio", "budget", "result")
table = [header] + [(t, fmt(o and o.median), spread(o), fmt(b and b.median), spread(b),
                     fmt(r, 2), bud, res) for t, o, b, r, bud, res in rows]
widths = [max(len(r[i]) for r in table) for i in range(len(header))]
print()
for r in table:
    print("  ".join(c.ljust(w) if i in (0, 6, 7) else c.rjust(w)
                    for i, (c, w) in enumerate(zip(r, widths))))
with open(build / "bench-results.tsv", "w") as out:
    for r in table[1:]:
        out.write("\t".join(r) + "\n")
print(f"\n{build / 'bench-results.tsv'}")
sys.exit(0)
