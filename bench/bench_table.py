#!/usr/bin/env python3
"""Pairs each task's benchmark with its bare baseline from the JSON files that run-bench.sh
wrote, prints the table and writes <build>/bench-results.tsv."""
import json
import pathlib
import sys

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-bench")

runs = {}
for path in sorted(build.glob("*_bench.json")):
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        b["ms"] = b["real_time"] * scale
        runs[b["name"].split("/")[0]] = b


def ms(name):
    return runs[name]["ms"] if name in runs else None


rows = []  # task, ours, baseline, ratio, budget, ok


def ratio_row(task, ours, base, limit, extra_ms=None, plus=0.0):
    """ours <= limit * baseline + plus, and ours - baseline <= extra_ms when given."""
    budget = f"<= {limit}x" + (f" and <= {extra_ms} ms more" if extra_ms else "")
    if plus:
        budget += f" + reads {plus:.1f} ms"
    if ours is None or base is None:
        rows.append((task, ours, base, None, budget, "MISSING"))
        return
    ratio = ours / base if base > 0 else float("inf")
    ok = ours <= limit * base + plus and (extra_ms is None or ours - base <= extra_ms)
    rows.append((task, ours, base, ratio, budget, "ok" if ok else "MISSED"))


# The whole start as a process, launch to main window shown with its start-up sequence done,
# against a process that shows a bare window and opens the same files with the raw key.
ratio_row("start at 250,000 operations, to the main window", ms("BM_StartToMainWindow"),
          ms("BM_BareWindowAndOpen"), 1.5, extra_ms=100)
ratio_row("  the data module's start alone, against the bare open",
          ms("BM_StartAtADecadeOfOperations"), ms("BM_BareOpenOfTheSameFiles"), 1.5,
          extra_ms=100)

ratio_row("open the register and scroll to the end (250,000; 5,000 pending)",
          ms("BM_RegisterScrollToEnd"), ms("BM_BarePendingRowids"), 1.5)
# The register runs three statements where the baseline runs one: the same statements bare.
ratio_row("  against the bare statements it runs (keys, count, totals, last page)",
          ms("BM_RegisterScrollToEnd"), ms("BM_BareRegisterStatements"), 1.5)

recompute = ms("BM_RecomputeValuationLate")
rows.append(("recompute, valuation path, late", recompute, None, None, "< 1 ms",
             "MISSING" if recompute is None else ("ok" if recompute < 1 else "MISSED")))

ratio_row("commit of one operation with 3 parties at 250,000",
          ms("BM_CommitOperationWithThreeParties"), ms("BM_BareInsertOfTheSameRows"), 3)
ratio_row("create a declaration of 5,000 operations", ms("BM_NewDeclaration"),
          ms("BM_BareStampingUpdate"), 1.5)
ratio_row("export file of that declaration", ms("BM_ExportFile"), ms("BM_BareFwrite"), 1.5,
          plus=ms("BM_BuildExportLines") or 0.0)
ratio_row("  its writing alone (lines already built)", ms("BM_WriteExportFile"),
          ms("BM_BareFwrite"), 1.5)
# Our writer syncs the file before it reports it written; the same bytes made durable.
ratio_row("  its writing alone, against fwrite + fdatasync", ms("BM_WriteExportFile"),
          ms("BM_BareFwriteAndSync"), 1.5)
ratio_row("backup (write and verify) of the decade database", ms("BM_Backup"),
          ms("BM_ZipStored"), 1.0)
ratio_row("restore of that archive", ms("BM_Restore"), ms("BM_Unzip"), 2.0)
ratio_row("repair of all tables at 250,000", ms("BM_RepairAllTables"),
          ms("BM_ShellSqlcipherExport"), 1.5)

# Peak memory: ours and baseline are KiB here, the ratio column is bytes per row.
kBytesPerRow = 32
for name, task in (("BM_StartPeakMemory", "peak RSS of the start"),
                   ("BM_RegisterScrollPeakMemory", "peak RSS of the start and register scroll")):
    task += " (KiB; ratio = bytes per row)"
    peak = runs.get(name)
    if peak:
        per_row = peak["bytes_per_row"]
        rows.append((task, peak["peak_kib"], peak["bare_peak_kib"], per_row,
                     f"<= {kBytesPerRow} B/row", "ok" if per_row <= kBytesPerRow else "MISSED"))
    else:
        rows.append((task, None, None, None, f"<= {kBytesPerRow} B/row", "MISSING"))


def fmt(v, digits=3):
    return "-" if v is None else f"{v:.{digits}f}"


header = ("task", "ours (ms)", "baseline (ms)", "ratio", "budget", "result")
table = [header] + [(t, fmt(o), fmt(b), fmt(r, 2), bud, res) for t, o, b, r, bud, res in rows]
widths = [max(len(r[i]) for r in table) for i in range(len(header))]
print()
for r in table:
    print("  ".join(c.ljust(w) if i in (0, 4, 5) else c.rjust(w)
                    for i, (c, w) in enumerate(zip(r, widths))))
with open(build / "bench-results.tsv", "w") as out:
    for r in table[1:]:
        out.write("\t".join(r) + "\n")
print(f"\n{build / 'bench-results.tsv'}")
sys.exit(0)
