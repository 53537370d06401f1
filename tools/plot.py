#!/usr/bin/env python3
"""Draws instrbench_bench's JSON (--benchmark_out_format=json) with gnuplot.

usage: tools/plot.py RUN.json [OUT]
       tools/plot.py --ratio-to=ROUTINE RUN.json RUN.json... OUT

One run. OUT (build/plots in the checkout unless named) receives:
  size.png     bytes per tick against text size: a rare 16-byte pattern at the end of prose,
               the same pattern absent, and a text with no candidate at all
  pattern.png  bytes per tick against pattern length, for a rare, an 'e' and a space first byte,
               at the end of 64 KiB of prose
  program.png  ticks per call on the program's workload: Mainstr with TestSubE, TestSubD,
               TestSubX and their sum (BMOrsDB's rows on the 8-character x patterns set apart)
  real.png     bytes per tick on the real texts (their geometric-mean rows), when the run has them
  stress.png   bytes per tick on the texts that defeat a filter (filter_*) and on a pattern
               searched from match to match (prose_frequent4), when the run has them
  table.md     every figure's medians with the least and the most of the repetitions
  run.json     a copy of RUN.json, so the pictures can be drawn again
Several runs (several machines, say). OUT receives ratio.png and ratio.md: each routine's bytes
per tick divided by ROUTINE's on the same workload, one panel per run.

A family of workloads that the run lacks (a filtered run) is left out with a note, and its old
picture in OUT is removed. Everything is drawn in a temporary folder and moved into OUT only
when all of it succeeded; bad input ends with code 1 and a message, and leaves OUT untouched.
Needs python3 and gnuplot (apt-get install python3 gnuplot-nox).
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

ME = "tools/plot.py"
CHECKOUT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(CHECKOUT, "build", "plots")
SINGLE_OUTPUTS = ["size.png", "pattern.png", "program.png", "real.png", "stress.png", "table.md",
                  "run.json"]
RATIO_OUTPUTS = ["ratio.png", "ratio.md"]

TICK_NOTE = ("tick: one step of the time-stamp counter, a fixed rate whatever the core clock does "
             "(about 1.25 core cycles on the machine of docs/results)")

# Colour, its family, point and dash per routine, by name, so a new routine moves none of these.
# Ours come first, drawn thick with filled points; the peers thin with open points. No two
# routines share a colour family, and tests/check_plot.sh holds every pair of these and of YOURS
# apart. The standard searchers built per call are dashed, those built once solid.
OURS = {
    "InstrQV": ("#d62728", "red", 7, 1),
    "InstrFL": ("#ff7f0e", "orange", 5, 1),
    "InstrRef": ("#8c564b", "brown", 9, 1),
    "InString": ("#9467bd", "purple", 13, 1),
    "BMOrsDB": ("#e377c2", "pink", 11, 1),
}
PEERS = {
    "strstr": ("#1f77b4", "blue", 6, 1),
    "memmem": ("#17becf", "cyan", 4, 1),
    "string_view_find": ("#2ca02c", "green", 8, 1),
    "boyer_moore_searcher_once": ("#7f7f7f", "grey", 12, 1),
    "boyer_moore_searcher_per_call": ("#1e00a5", "indigo", 10, 2),
    "boyer_moore_horspool_searcher_once": ("#000000", "black", 14, 1),
    "boyer_moore_horspool_searcher_per_call": ("#006b6b", "teal", 1, 2),
    "hyperscan": ("#7a0045", "wine", 2, 1),
    "stringzilla": ("#4b4b69", "slate", 3, 1),
}
# Rows that time no search: floor/<workload>/<size>, the least SSE2 work that finds the text's
# zero (bench/floor.hpp), drawn thin and dashed so each routine's distance from it shows.
MARKS = {
    "floor": ("#b8860b", "goldenrod", 2, 3),
}
# Every other routine of a run (yours, and the copies of a baseline revision, <name>@<revision>)
# is drawn like ours, thick with filled points: in name order each takes the next colour here,
# then the next filled point, and once the colours are spent they come round again dashed. So
# the colours follow from the run's routines, never from a hash of a name, and neighbours in the
# legend differ.
YOURS = [("#d2c300", "yellow"), ("#5a5a00", "dark olive"), ("#a5b4ff", "periwinkle"),
         ("#b4c3a5", "sage")]
YOUR_POINTS = [15, 5, 7, 9, 11, 13]
YOUR_STYLES = {}  # filled by AssignYours for the run at hand

# The peers whose adapter runs strlen over the whole text on every call, since each takes the
# text's length (routines/peers/*.cpp; string_view_find through the string_view it builds).
# Where the pattern is found early, the harness counts the bytes to the match only, so on the
# real texts' found rows these points measure mostly that strlen.
PAYS_STRLEN = ["memmem", "string_view_find", "boyer_moore_searcher_once",
               "boyer_moore_searcher_per_call", "boyer_moore_horspool_searcher_once",
               "boyer_moore_horspool_searcher_per_call", "hyperscan", "stringzilla"]
STRLEN_MARK = " +strlen"
STRLEN_NOTE = ("+strlen: the peer runs strlen over the whole text on every call, to hand its "
               "search a length, and that pass is timed with it")
BAND = "#e4e4e4"


class Refused(Exception):
    """Input that cannot be drawn; the message says why."""


class Look:
    """How one routine is drawn: colour, point type, line width, dash type, whether its points
    are filled (ours and yours), and its legend label."""

    def __init__(self, routine, colour, point, width, dash, bold, label):
        self.routine, self.colour, self.point, self.width = routine, colour, point, width
        self.dash, self.bold, self.label = dash, bold, label


def AssignYours(routines):
    """The styles of the routines that are neither ours nor a peer, for one run (or the runs of
    one ratio picture)."""
    YOUR_STYLES.clear()
    yours = sorted({r for r in routines if r not in OURS and r not in PEERS and r not in MARKS})
    for k, routine in enumerate(yours):
        colour, family = YOURS[k % len(YOURS)]
        YOUR_STYLES[routine] = (colour, family, YOUR_POINTS[k % len(YOUR_POINTS)],
                                1 + k // len(YOURS))


def Style(routine):
    if routine in OURS:
        colour, _, point, dash = OURS[routine]
        return Look(routine, colour, point, 3.0, dash, True, routine + "  (ours)")
    if routine in PEERS:
        colour, _, point, dash = PEERS[routine]
        return Look(routine, colour, point, 1.5, dash, False,
                    routine + (STRLEN_MARK if routine in PAYS_STRLEN else ""))
    if routine in MARKS:
        colour, _, point, dash = MARKS[routine]
        return Look(routine, colour, point, 2.0, dash, False, routine + " (reads the text once)")
    if routine not in YOUR_STYLES:
        AssignYours(set(YOUR_STYLES) | {routine})
    colour, _, point, dash = YOUR_STYLES[routine]
    return Look(routine, colour, point, 3.0, dash, True, routine)


def RoutineOrder(routine):
    """Legends list ours first, then the peers, each in table order, then the floor, then the
    others by name."""
    if routine in OURS:
        return (0, list(OURS).index(routine), routine)
    if routine in PEERS:
        return (1, list(PEERS).index(routine), routine)
    if routine in MARKS:
        return (2, list(MARKS).index(routine), routine)
    return (3, 0, routine)


def SizeName(size):
    for unit, scale in (("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= scale and size % scale == 0:
            return "%d %s" % (size // scale, unit)
    return "%d B" % size


def Quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


# ---- reading ----------------------------------------------------------------------------------

def ReadRun(path):
    """The run's medians and spread: {(routine, workload, size): {aggregate: {counter: value}}},
    and its context."""
    if not os.path.exists(path):
        raise Refused("%s: no such file" % path)
    if os.path.isdir(path):
        raise Refused("%s: a folder, not a benchmark's JSON" % path)
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise Refused("%s: %s" % (path, e.strerror))
    if not raw.strip():
        raise Refused("%s is empty: the run it came from wrote nothing (did its filter match no "
                      "row, or is it still running?)" % path)
    try:
        doc = json.loads(raw)
    except (ValueError, UnicodeDecodeError):
        raise Refused("%s is not JSON: write it with instrbench_bench --benchmark_out=%s "
                      "--benchmark_out_format=json" % (path, os.path.basename(path)))
    if not isinstance(doc, dict) or not isinstance(doc.get("benchmarks"), list):
        raise Refused("%s is JSON but not Google Benchmark's: it has no \"benchmarks\" list"
                      % path)
    rows, failed = {}, []
    for entry in doc["benchmarks"]:
        if not isinstance(entry, dict):
            continue
        if entry.get("error_occurred"):
            failed.append("%s: %s" % (entry.get("name"), entry.get("error_message")))
            continue
        if entry.get("run_type") != "aggregate":
            continue
        name = str(entry.get("run_name", ""))
        parts = name.split("/")
        if len(parts) != 3:
            # Dropping the row would leave its routine out of every picture without a word.
            raise Refused("%s: the row \"%s\" is not Routine/Workload/Size: a routine whose "
                          "name holds a '/' cannot be drawn (the routine list refuses such names "
                          "now; rename it and run again)" % (path, name))
        counters = {}
        for key in ("ticks", "bytes_per_tick", "ticks_per_block"):
            value = entry.get(key)
            if isinstance(value, (int, float)) and math.isfinite(value):
                counters[key] = float(value)
        counters["repetitions"] = entry.get("repetitions", 0)
        rows.setdefault(tuple(parts), {})[str(entry.get("aggregate_name"))] = counters
    rows = {key: stats for key, stats in rows.items() if "median" in stats}
    if not rows and failed:
        raise Refused("%s: every row failed, %d of them, the first %s" % (path, len(failed),
                                                                          failed[0]))
    if not rows:
        raise Refused("%s has no median rows: the benchmark writes them when it runs 2 or more "
                      "repetitions (its default is 15; --benchmark_repetitions=1 gives none)"
                      % path)
    context = doc.get("context", {}) if isinstance(doc.get("context"), dict) else {}
    return rows, context


def Heading(context, path):
    bits = [str(context[k]) for k in ("processor", "build") if context.get(k)]
    if context.get("date"):
        bits.append(str(context["date"])[:10])
    return ", ".join(bits) if bits else os.path.basename(path)


class Spread:
    """How the bars around a median are drawn: the least to the most of the repetitions when the
    run has them, else one standard deviation either side."""

    def __init__(self, rows):
        stats = set()
        for aggregates in rows.values():
            stats.update(aggregates)
        self.minmax = "min" in stats and "max" in stats
        self.stddev = "stddev" in stats
        repetitions = sorted({a["median"].get("repetitions", 0) for a in rows.values()})
        self.repetitions = "/".join(str(r) for r in repetitions)

    def Note(self):
        if self.minmax:
            return ("points and bars: median of %s repetitions; whiskers: the least to the most"
                    % self.repetitions)
        if self.stddev:
            return ("points and bars: median of %s repetitions; whiskers: one standard deviation "
                    "either side" % self.repetitions)
        return "median of %s repetitions; the run holds no spread" % self.repetitions

    def Range(self, aggregates, counter):
        """(median, low, high), or None when the row lacks the counter."""
        median = aggregates["median"].get(counter)
        if median is None:
            return None
        if self.minmax:
            low = aggregates.get("min", {}).get(counter, median)
            high = aggregates.get("max", {}).get(counter, median)
        elif self.stddev:
            d = aggregates.get("stddev", {}).get(counter, 0.0)
            low, high = median - d, median + d
            if counter == "bytes_per_tick" and low <= 0:
                low = median / 10  # a log axis cannot go to zero
        else:
            low = high = median
        return median, low, high


# ---- drawing ----------------------------------------------------------------------------------

class Figure:
    """One PNG of small multiples, with one legend for all of them at the right. Sizes in
    pixels; `pad` is the room under each panel for its x tics and label."""

    TOP, BOTTOM, LEGEND = 62, 46, 360

    def __init__(self, name, title, width, height, columns, rows, footer, pad=58, lpad=72):
        self.name = name
        self.width, self.height, self.pad, self.lpad = width, height, pad, lpad
        self.bottom = self.BOTTOM + 18 * (len(footer) - 2)
        self.lines = [
            "set terminal pngcairo size %d,%d font ',10' noenhanced" % (width, height),
            "set output %s" % Quote(name),
            "set encoding utf8",
            "set multiplot title %s font ',13'" % Quote(title),
        ]
        self.blocks = 0
        self.columns, self.rows = columns, rows
        self.routines = set()
        self.footer = footer
        self.extra_key = []  # plot clauses drawn in the legend before the routines

    def X(self, px):
        return px / self.width

    def Y(self, px):
        return 1 - px / self.height

    def Block(self, points):
        self.blocks += 1
        name = "$d%d" % self.blocks
        self.lines.append("%s << EOD" % name)
        self.lines.extend(" ".join(repr(v) if isinstance(v, float) else str(v) for v in p)
                          for p in points)
        self.lines.append("EOD")
        return name

    def Panel(self, index, settings, plots):
        """Panel `index` (row by row) with gnuplot `settings` and `plots` (plot clauses)."""
        column, row = index % self.columns, index // self.columns
        w = (self.width - self.LEGEND - 10) / self.columns
        h = (self.height - self.TOP - self.bottom) / self.rows
        left, top = 10 + column * w, self.TOP + row * h
        self.lines += [
            "reset",
            "set lmargin at screen %.4f" % self.X(left + self.lpad),
            "set rmargin at screen %.4f" % self.X(left + w - 18),
            "set tmargin at screen %.4f" % self.Y(top + 26),
            "set bmargin at screen %.4f" % self.Y(top + h - self.pad),
            "unset key",
            "set grid",
        ]
        self.lines += settings
        self.lines.append("plot " + ", \\\n    ".join(plots))

    def Legend(self, routines, bars=False):
        """The legend alone, as a plot of points outside its range, and the notes below all."""
        x, y = self.X(self.width - self.LEGEND + 10), self.Y(self.TOP + 26)
        self.lines += [
            "reset",
            "set lmargin at screen %.4f" % x, "set rmargin at screen 0.99",
            "set tmargin at screen %.4f" % y, "set bmargin at screen %.4f" % self.Y(
                self.height - self.bottom),
            "unset border", "unset tics", "set xrange [0:1]", "set yrange [0:1]",
            "set key at screen %.4f, %.4f left top Left reverse spacing 1.3 samplen 3 "
            "maxrows 40 font ',9'" % (x, y),
        ]
        plots = list(self.extra_key)
        for r in sorted(routines, key=RoutineOrder):
            look = Style(r)
            if bars:
                plots.append("'+' using (-1):(-1) with boxes fill solid %s border lc rgb "
                             "'#000000' lc rgb %s title %s" % ("0.9" if look.bold else "0.55",
                                                              Quote(look.colour),
                                                              Quote(look.label)))
            else:
                plots.append("'+' using (-1):(-1) with linespoints lw %g dt %d pt %d ps 1.3 "
                             "lc rgb %s title %s" % (look.width, look.dash, look.point,
                                                     Quote(look.colour), Quote(look.label)))
        for k, note in enumerate(reversed(self.footer)):
            self.lines.append("set label %d %s at screen 0.01, %.4f left font ',9'"
                              % (k + 1, Quote(note), (10 + 18 * k) / self.height))
        self.lines += [
            "set samples 2",
            "plot " + ", \\\n    ".join(plots),
            "unset multiplot",
        ]

    def Script(self):
        return "\n".join(self.lines) + "\n"


def Dodge(routines):
    """A small sideways step per routine, so whiskers at one x do not hide each other."""
    ordered = sorted(routines, key=RoutineOrder)
    n = len(ordered)
    return {r: (k - (n - 1) / 2) / max(n, 1) for k, r in enumerate(ordered)}


def LinePanel(figure, index, series, settings, dodge, dodge_scale, counter, spread):
    """series: {routine: [(x, aggregates)]}; x spread sideways by a factor on a log axis."""
    plots = []
    for routine in sorted(series, key=RoutineOrder):
        points = []
        for x, aggregates in sorted(series[routine]):
            r = spread.Range(aggregates, counter)
            if r is not None:
                points.append((x * dodge_scale ** dodge[routine], r[0], r[1], r[2]))
        if not points:
            continue
        look = Style(routine)
        figure.routines.add(routine)
        plots.append("%s using 1:2:3:4 with yerrorlines lw %g dt %d pt %d ps %g lc rgb %s notitle"
                     % (figure.Block(points), look.width, look.dash, look.point,
                        1.4 if look.bold else 1.1, Quote(look.colour)))
    if plots:
        figure.Panel(index, settings, plots)
    return bool(plots)


def NiceStep(span):
    """1, 2 or 5 times a power of ten, at least `span`."""
    power = 10 ** math.floor(math.log10(span)) if span > 0 else 1
    for m in (1, 2, 5, 10):
        if m * power >= span:
            return "%g" % (m * power)
    return "%g" % (10 * power)


def SharedRange(rows, wanted, counter, spread):
    """One log y range for all panels of a figure, so their heights compare."""
    values = []
    for key, aggregates in rows.items():
        if wanted(key):
            r = spread.Range(aggregates, counter)
            if r:
                values += [v for v in r if v > 0]
    if not values:
        return "set yrange [*:*]"
    lo, hi = min(values) / 1.25, max(values) * 1.25
    tics = [m * 10 ** e for e in range(math.floor(math.log10(lo)), math.ceil(math.log10(hi)) + 1)
            for m in (1, 2, 5) if lo <= m * 10 ** e <= hi]
    return "set yrange [%g:%g]; set ytics (%s)" % (lo, hi, ", ".join("%g" % t for t in tics))


def SizeTics(sizes):
    return "set xtics (%s)" % ", ".join("%s %d" % (Quote(SizeName(s)), s) for s in sizes)


def SizeFigure(rows, spread, heading, footer, tables):
    panels = [
        ("prose_rare16_end", "bytes_per_tick",
         "prose, a rare 16-byte pattern at its end"),
        ("prose_rare16_absent", "bytes_per_tick",
         "prose, the same pattern absent"),
        ("no_candidate", "bytes_per_tick",
         "prose without the pattern's first byte (no candidate)"),
    ]
    figure = Figure("size.png", "Bytes per tick against text size (more is better)\n" + heading,
                    1500, 680, 3, 1, footer)
    names = [p[0] for p in panels]
    shared = SharedRange(rows, lambda k: k[1] in names, "bytes_per_tick", spread)
    drawn = 0
    for workload, counter, caption in panels:
        series, sizes = {}, set()
        for (routine, w, size), aggregates in rows.items():
            if w == workload and size.isdigit():
                series.setdefault(routine, []).append((int(size), aggregates))
                sizes.add(int(size))
        if not series:
            continue
        settings = [
            "set title %s" % Quote(caption),
            "set logscale xy",
            SizeTics(sorted(sizes)),
            "set xrange [%g:%g]" % (min(sizes) / 1.6, max(sizes) * 1.6),
            "set xlabel 'text size in bytes (log scale)'",
            shared,
            "set ylabel 'bytes per tick (log scale)'",
            "set format y '%g'",
        ]
        if LinePanel(figure, drawn, series, settings, Dodge(series), 1.15, counter, spread):
            drawn += 1
            tables.append(Table("bytes per tick, " + caption, series, counter, spread,
                                lambda s: SizeName(s)))
    if not drawn:
        return None
    figure.Legend(figure.routines)
    return figure


def PatternFigure(rows, spread, heading, footer, tables):
    classes = [("rare", "a rare first byte ('X')"), ("e", "first byte 'e', frequent"),
               ("space", "first byte a space, the most frequent")]
    figure = Figure("pattern.png",
                    "Bytes per tick against pattern length, pattern at the end of 64 KiB of "
                    "prose (more is better)\n" + heading, 1500, 620, 3, 1, footer)
    def Wanted(key):
        return (key[2] == "65536" and key[1].endswith("_end") and
                any(key[1][len("prose_" + k):-len("_end")].isdigit() and
                    key[1].startswith("prose_" + k) for k, _ in classes))
    shared = SharedRange(rows, Wanted, "bytes_per_tick", spread)
    drawn = 0
    for kind, caption in classes:
        series, lengths = {}, set()
        for (routine, w, size), aggregates in rows.items():
            prefix = "prose_" + kind
            if size != "65536" or not w.startswith(prefix) or not w.endswith("_end"):
                continue
            length = w[len(prefix):-len("_end")]
            if length.isdigit():
                series.setdefault(routine, []).append((int(length), aggregates))
                lengths.add(int(length))
        if not series:
            continue
        settings = [
            "set title %s" % Quote(caption),
            "set logscale xy 2",
            "set logscale y 10",
            "set xtics (%s)" % ", ".join("'%d' %d" % (n, n) for n in sorted(lengths)),
            "set xrange [%g:%g]" % (min(lengths) / 1.3, max(lengths) * 1.3),
            "set xlabel 'pattern length in bytes (log scale)'",
            shared,
            "set ylabel 'bytes per tick (log scale)'",
            "set format y '%g'",
        ]
        if LinePanel(figure, drawn, series, settings, Dodge(series), 1.08, "bytes_per_tick",
                     spread):
            drawn += 1
            tables.append(Table("bytes per tick, 64 KiB of prose, " + caption, series,
                                "bytes_per_tick", spread, lambda n: "%d B" % n))
    if not drawn:
        return None
    figure.Legend(figure.routines)
    return figure


# The program times these on the 8-character x patterns (TestSubEx, TestSubDx, TestSubXx), a
# different search from the others', so those bars stand apart, labelled.
TIMED_ON_X = ["BMOrsDB"]


def ProgramFigure(rows, spread, heading, footer, tables):
    """Bars of ticks per call, one panel per pattern and one for their sum."""
    panels = [("TestSubE", "TestSubEx", "TestSubE"), ("TestSubD", "TestSubDx", "TestSubD"),
              ("TestSubX", "TestSubXx", "TestSubX"),
              ("sum", "sum_x", "the three summed, as the program times them")]
    program = {(r, s): a for (r, w, s), a in rows.items() if w == "Mainstr"}
    if not program:
        return None
    # The table's order: by the sum.
    def Key(routine):
        for size in ("sum", "sum_x"):
            r = program.get((routine, size))
            if r is not None and "ticks" in r["median"]:
                return (size == "sum_x", r["median"]["ticks"], routine)
        return (True, math.inf, routine)
    routines = sorted({r for r, _ in program}, key=Key)
    eights = {p[1] for p in panels}
    x_note = ("hatched, below the dashes: %s on the 8-character x patterns (TestSubEx, TestSubDx, "
              "TestSubXx), as the program times it; not the same search as the bars above"
              % "/".join(TIMED_ON_X),) if any(
                  r in TIMED_ON_X and size in eights for r, size in program) else ()
    figure = Figure("program.png",
                    "The program's workload: Mainstr and its patterns, ticks per call (fewer is "
                    "better)\n" + heading, 1500, 1000, 2, 2, footer + x_note, pad=60, lpad=250)
    drawn = 0
    for plain, eight, caption in panels:
        bars = []
        for routine in routines:
            for size, apart in ((plain, False), (eight, True)):
                if apart and routine not in TIMED_ON_X:
                    continue
                aggregates = program.get((routine, size))
                r = aggregates and spread.Range(aggregates, "ticks")
                if r:
                    bars.append((routine, apart, r))
        if not bars:
            continue
        bars.sort(key=lambda b: (b[1], b[2][0]))
        plots, labels, y = [], [], 0
        apart_from = None
        for routine, apart, (median, low, high) in bars:
            if apart and apart_from is None:
                y += 1  # a gap before the bars that are not comparable
                apart_from = -(y - 0.5)
            look = Style(routine)
            figure.routines.add(routine)
            block = figure.Block([(median, -y, low, high)])
            fill = "fill pattern 4 border lc rgb %s" % Quote(look.colour) if apart else (
                "fill solid %s border lc rgb '#000000'" % ("0.9" if look.bold else "0.55"))
            plots.append("%s using (column(1)/2):2:(column(1)/2):(0.38) with boxxyerror %s "
                         "lc rgb %s notitle" % (block, fill, Quote(look.colour)))
            plots.append("%s using 1:2:3:4 with xerrorbars ps 0 lw 1.2 lc rgb '#000000' notitle"
                         % block)
            plots.append("%s using 4:2:(sprintf(' %%.0f', column(1))) with labels left "
                         "font ',8' notitle" % block)
            shown = "the x patterns summed" if eight == "sum_x" else eight
            labels.append("%s %d" % (Quote(routine + (" on " + shown if apart else "")), -y))
            y += 1
        settings = [
            "set title %s" % Quote(caption),
            "set ytics font ',8' (%s)" % ", ".join(labels),
            "set xtics %s" % NiceStep(max(b[2][2] for b in bars) * 1.12 / 4),
            "set yrange [%g:0.7]" % (-y + 0.3),
            "set xrange [0:*]",
            "set offsets 0, graph 0.12, 0, 0",
            "set xlabel 'ticks per call (%s)'" % ("three calls" if plain == "sum" else "one call"),
            "set grid noytics",
        ]
        if apart_from is not None:
            settings.append("set arrow from graph 0, first %g to graph 1, first %g nohead dt 2 "
                            "lc rgb '#555555'" % (apart_from, apart_from))
        figure.Panel(drawn, settings, plots)
        drawn += 1
    if not drawn:
        return None
    sizes = [p for panel in panels for p in panel[:2]]
    series = {}
    for (routine, size), aggregates in program.items():
        if size in sizes:
            series.setdefault(routine, []).append((sizes.index(size), aggregates))
    tables.append(Table("ticks per call, Mainstr (the _x columns: the 8-character x patterns)",
                        series, "ticks", spread, lambda i: sizes[i], order=routines))
    figure.Legend(figure.routines, bars=True)
    return figure


def ErrorBars(figure, series, spread):
    """Each routine's median bytes per tick and their range, dodged beside the others' at each x,
    as gnuplot error bars: the plot commands, and each routine's points (x, median, low, high)."""
    dodge = {r: 0.6 * d for r, d in Dodge(series).items()}
    plots, placed = [], {}
    for routine in sorted(series, key=RoutineOrder):
        points = []
        for x, aggregates in sorted(series[routine]):
            r = spread.Range(aggregates, "bytes_per_tick")
            if r:
                points.append((x + dodge[routine], r[0], r[1], r[2]))
        placed[routine] = points
        if points:
            look = Style(routine)
            figure.routines.add(routine)
            plots.append("%s using 1:2:3:4 with yerrorbars lw %g dt %d pt %d ps %g lc rgb %s "
                         "notitle" % (figure.Block(points), min(look.width, 2), look.dash,
                                      look.point, 1.4 if look.bold else 1.1, Quote(look.colour)))
    return plots, placed


def RealFigure(rows, spread, heading, footer, tables):
    """The geometric-mean rows of the real texts: one panel per outcome and size, texts along x."""
    found = {}
    for (routine, w, size), aggregates in rows.items():
        if not (w.startswith("real_") and w.endswith("_geomean") and size.isdigit()):
            continue
        rest = w[len("real_"):-len("_geomean")]
        for outcome in ("found", "absent"):
            if rest.endswith("_" + outcome):
                text = rest[:-len(outcome) - 1]
                found.setdefault((outcome, int(size)), {}).setdefault(routine, []).append(
                    (text, aggregates))
    if not found:
        return None
    builtin = ["prose", "source", "dna", "utf8"]
    texts = sorted({t for s in found.values() for pts in s.values() for t, _ in pts},
                   key=lambda t: (builtin.index(t) if t in builtin else len(builtin), t))
    outcomes = [o for o in ("found", "absent") if any(k[0] == o for k in found)]
    shared = SharedRange(rows, lambda k: k[1].startswith("real_") and k[1].endswith("_geomean"),
                         "bytes_per_tick", spread)
    sizes = sorted({k[1] for k in found})
    banded = any(r in PAYS_STRLEN for (o, _), series in found.items() if o == "found"
                 for r in series)
    band_note = ("grey bands behind the +strlen peers, pattern found: the strlen runs over the "
                 "whole text while bytes per tick counts the bytes up to the match only, so on "
                 "long texts those points measure mostly the strlen",) if banded else ()
    labels, rotated, pad = TextLabels(texts, (1500 - Figure.LEGEND - 10) / len(sizes) - 90)
    figure = Figure("real.png",
                    "Real texts: bytes per tick, geometric mean over pattern lengths "
                    "(more is better)\n" + heading, 1500,
                    420 * len(outcomes) + 120 + (pad - 58) * len(outcomes), len(sizes),
                    len(outcomes), footer + band_note, pad=pad)
    if banded:
        figure.extra_key.append("'+' using (-1):(-1) with boxes fill solid 1.0 lc rgb %s "
                                "title %s" % (Quote(BAND), Quote("grey band: pays strlen, see "
                                                                 "below")))
    index = 0
    for outcome in outcomes:
        for size in sizes:
            series = {r: [(texts.index(t), a) for t, a in pts]
                      for r, pts in found.get((outcome, size), {}).items()}
            settings = [
                "set title %s" % Quote("%s, %s texts" % (
                    "pattern found" if outcome == "found" else "pattern absent", SizeName(size))),
                "set logscale y",
                "set format y '%g'",
                shared,
                "set xtics %s(%s)" % ("rotate by 30 right " if rotated else "", ", ".join(
                    "%s %d" % (Quote(t), k) for k, t in enumerate(labels))),
                "set xrange [-0.6:%g]" % (len(texts) - 0.4),
                "set ylabel 'bytes per tick (log scale)'",
                "set grid noxtics",
            ]
            if series:
                step = 0.6 / len(series)
                plots, placed = ErrorBars(figure, series, spread)
                for routine in sorted(series, key=RoutineOrder):
                    if outcome == "found" and routine in PAYS_STRLEN:
                        for x, _, _, _ in placed[routine]:
                            settings.append(
                                "set object rect from first %g, graph 0 to first %g, graph 1 "
                                "behind fillcolor rgb %s fillstyle solid 1.0 noborder"
                                % (x - step / 2, x + step / 2, Quote(BAND)))
                if plots:
                    figure.Panel(index, settings, plots)
                    strlen = [r for r in sorted(series, key=RoutineOrder) if r in PAYS_STRLEN]
                    tables.append(Table("bytes per tick, real texts, %s, %s" % (
                        outcome, SizeName(size)), series, "bytes_per_tick", spread,
                        lambda k: texts[k], note="%s run strlen over the whole text on every "
                        "call, and the bytes are counted up to the match only: on long texts "
                        "their figures are mostly that strlen." % ", ".join(strlen)
                        if strlen and outcome == "found" else None))
            index += 1
    if not figure.routines:
        return None
    figure.Legend(figure.routines)
    return figure


STRESS = [
    ("filter_run_end", "run of z, end"), ("filter_run_absent", "run of z, absent"),
    ("filter_cycle_end", "alphabet, end"), ("filter_cycle_absent", "alphabet, absent"),
    ("filter_hex_end", "hex lines, end"), ("filter_hex_absent", "hex lines, absent"),
    ("filter_hexshort_end", "hex lines, 16 digits, end"),
    ("filter_hexshort_absent", "hex lines, 16 digits, absent"),
    ("prose_frequent4", "'that', match to match"),
]


def StressFigure(rows, spread, heading, footer, tables):
    """The texts that defeat a filter and the pattern searched from match to match: one panel
    per size, the workloads along x, bytes per tick on a log axis."""
    names = [w for w, _ in STRESS]
    found = {}
    for (routine, w, size), aggregates in rows.items():
        if w in names and size.isdigit():
            found.setdefault(int(size), {}).setdefault(routine, []).append(
                (names.index(w), aggregates))
    if not found:
        return None
    sizes = sorted(found)
    shared = SharedRange(rows, lambda k: k[1] in names, "bytes_per_tick", spread)
    figure = Figure("stress.png", "Texts that defeat a filter, and a pattern searched from match "
                    "to match: bytes per tick (more is better)\n" + heading, 1500, 600,
                    len(sizes), 1, footer, pad=96)
    for index, size in enumerate(sizes):
        series = found[size]
        present = sorted({x for pts in series.values() for x, _ in pts})
        settings = [
            "set title %s" % Quote("%s texts" % SizeName(size)),
            "set logscale y",
            "set format y '%g'",
            shared,
            "set xtics rotate by 30 right (%s)" % ", ".join(
                "%s %d" % (Quote(STRESS[x][1]), x) for x in present),
            "set xrange [%g:%g]" % (min(present) - 0.6, max(present) + 0.6),
            "set ylabel 'bytes per tick (log scale)'",
            "set grid noxtics",
        ]
        plots, _ = ErrorBars(figure, series, spread)
        if plots:
            figure.Panel(index, settings, plots)
            tables.append(Table("bytes per tick, filter-defeating texts and match to match, %s"
                                % SizeName(size), series, "bytes_per_tick", spread,
                                lambda k: STRESS[k][1]))
    if not figure.routines:
        return None
    figure.Legend(figure.routines)
    return figure


def TextLabels(texts, width):
    """The real texts' x labels for panels `width` pixels wide: a name longer than 28 characters
    shortened in its middle (unless that makes two alike), and all turned by 30 degrees when one
    would not fit beside its neighbours; with the room they need under a panel."""
    labels = [t if len(t) <= 28 else t[:14] + "…" + t[-13:] for t in texts]
    if len(set(labels)) < len(labels):
        labels = list(texts)
    longest = max(len(t) for t in labels)
    rotated = longest * 6.5 > width / max(len(labels), 1) - 6
    pad = max(58, int(24 + longest * 6.5 * 0.5 + 12)) if rotated else 58
    return labels, rotated, pad


def Cell(routine):
    """A routine's name in a Markdown table cell."""
    return routine.replace("|", "\\|")


def Table(caption, series, counter, spread, column_name, order=None, note=None):
    columns = sorted({x for points in series.values() for x, _ in points})
    routines = order or sorted(series, key=RoutineOrder)
    digits = "%.0f" if counter == "ticks" else "%.2f"
    lines = ["%s%s:" % (caption[0].upper(), caption[1:]), ""] + ([note, ""] if note else []) + [
             "| routine | " + " | ".join(column_name(c) for c in columns) + " |",
             "|---|" + "---:|" * len(columns)]
    for routine in routines:
        if routine not in series:
            continue
        cells = []
        values = dict(series[routine])
        for c in columns:
            r = values.get(c) and spread.Range(values[c], counter)
            cells.append("%s (%s–%s)" % tuple(digits % v for v in r) if r else "")
        lines.append("| %s | %s |" % (Cell(routine), " | ".join(cells)))
    return "\n".join(lines) + "\n"


def RatioFigure(runs, reference, footer):
    """runs: [(path, rows, context)]. Each routine's median bytes per tick over the reference's
    on the same workload; the whiskers divide the least by the reference's most and the most by
    its least."""
    figure = Figure("ratio.png", "Bytes per tick as a ratio to %s on the same workload and "
                    "machine (above 1: faster than %s)" % (reference, reference),
                    1700, 110 + 520 * len(runs), 1, len(runs), footer, pad=150)
    workloads = []
    for _, rows, _ in runs:
        for (routine, w, size) in rows:
            # The real texts by their summaries only: a column per pattern length would bury
            # the rest.
            if w.startswith("real_") and not w.endswith("_geomean"):
                continue
            if routine == reference and (w, size) not in workloads:
                workloads.append((w, size))
    program = ["TestSubE", "TestSubD", "TestSubX", "sum", "TestSubEx", "TestSubDx", "TestSubXx",
               "sum_x"]
    classes = ["rare", "e", "space"]

    def WorkloadKey(ws):
        """The order of the single-run pictures: the program's, text size, pattern length, then
        the rest by name."""
        w, size = ws
        number = int(size) if size.isdigit() else 0
        if w == "Mainstr":
            return (0, program.index(size) if size in program else len(program), size)
        for k, family in enumerate(("prose_rare16_end", "prose_rare16_absent", "no_candidate")):
            if w == family:
                return (1, k, number)
        for k, kind in enumerate(classes):
            length = w[len("prose_" + kind):-len("_end")]
            if w.startswith("prose_" + kind) and w.endswith("_end") and length.isdigit():
                return (2, k, int(length))
        return (3, w, number)
    workloads.sort(key=WorkloadKey)
    # The real texts' summaries without "_geomean" (the only real rows here), and a long text
    # name shortened in its middle, so the turned labels stay under their own panel.
    names = ["%s %s" % (w[:-len("_geomean")] if w.startswith("real_") and w.endswith("_geomean")
                        else w, SizeName(int(s)) if s.isdigit() else s) for w, s in workloads]
    short = [n if len(n) <= 36 else n[:17] + "…" + n[-18:] for n in names]
    labels = ", ".join("%s %d" % (Quote(n), k) for k, n in
                       enumerate(short if len(set(short)) == len(short) else names))
    table = ["Geometric mean over the workloads both have of each routine's bytes per tick over "
             "%s's (medians):" % reference, "",
             "| routine | " + " | ".join(os.path.basename(p) for p, _, _ in runs) + " |",
             "|---|" + "---:|" * len(runs)]
    means = {}
    for index, (path, rows, context) in enumerate(runs):
        series = {}
        for (routine, w, size), aggregates in rows.items():
            base = rows.get((reference, w, size))
            if base is None or routine == reference or (w, size) not in workloads:
                continue
            b = base["median"].get("bytes_per_tick")
            m = aggregates["median"].get("bytes_per_tick")
            if not b or not m:
                continue
            low = aggregates.get("min", {}).get("bytes_per_tick", m) / base.get(
                "max", {}).get("bytes_per_tick", b)
            high = aggregates.get("max", {}).get("bytes_per_tick", m) / base.get(
                "min", {}).get("bytes_per_tick", b)
            series.setdefault(routine, []).append((workloads.index((w, size)), m / b, low, high))
        if not series:
            raise Refused("%s has no row of %s beside another routine's" % (path, reference))
        dodge = {r: 0.6 * d for r, d in Dodge(series).items()}
        plots = []
        for routine in sorted(series, key=RoutineOrder):
            look = Style(routine)
            figure.routines.add(routine)
            points = [(x + dodge[routine], m, lo, hi) for x, m, lo, hi in sorted(series[routine])]
            plots.append("%s using 1:2:3:4 with yerrorbars lw %g dt %d pt %d ps %g lc rgb %s "
                         "notitle" % (figure.Block(points), min(look.width, 2), look.dash,
                                      look.point, 1.3 if look.bold else 1.0, Quote(look.colour)))
            logs = [math.log(m) for _, m, _, _ in series[routine]]
            means.setdefault(routine, {})[index] = math.exp(sum(logs) / len(logs))
        settings = [
            "set title %s" % Quote("%s: %s" % (os.path.basename(path), Heading(context, path))),
            "set logscale y",
            "set format y '%g'",
            "set xtics rotate by -45 left font ',8' (%s)" % labels,
            "set xrange [-0.6:%g]" % (len(workloads) - 0.4),
            "set ylabel %s" % Quote("bytes per tick over %s's (log scale)" % reference),
            "set grid noxtics",
            "set arrow from graph 0, first 1 to graph 1, first 1 nohead lw 2 lc rgb %s"
            % Quote(Style(reference).colour),
        ]
        for k in range(1, len(workloads)):
            if WorkloadKey(workloads[k])[:1] != WorkloadKey(workloads[k - 1])[:1] or (
                    WorkloadKey(workloads[k])[:2] != WorkloadKey(workloads[k - 1])[:2] and
                    WorkloadKey(workloads[k])[0] in (1, 2)):
                settings.append("set arrow from %g, graph 0 to %g, graph 1 nohead dt 3 "
                                "lc rgb '#999999'" % (k - 0.5, k - 0.5))
        figure.Panel(index, settings, plots)
    figure.extra_key.append("'+' using (-1):(-1) with lines lw 2 lc rgb %s title %s" % (
        Quote(Style(reference).colour), Quote("%s, the reference: 1" % reference)))
    figure.Legend(figure.routines)
    for routine in sorted(means, key=RoutineOrder):
        table.append("| %s | %s |" % (Cell(routine), " | ".join(
            "%.2f" % means[routine][k] if k in means[routine] else "" for k in range(len(runs)))))
    return figure, "\n".join(table) + "\n"


# ---- running ----------------------------------------------------------------------------------

def Draw(figures, folder):
    for figure in figures:
        script = os.path.join(folder, figure.name + ".gp")
        with open(script, "w") as f:
            f.write(figure.Script())
        done = subprocess.run(["gnuplot", os.path.basename(script)], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        png = os.path.join(folder, figure.name)
        if done.returncode != 0 or not os.path.exists(png) or os.path.getsize(png) == 0:
            raise Refused("gnuplot failed on %s (code %d):\n%s" % (figure.name, done.returncode,
                                                                   done.stderr.strip()))
        os.remove(script)


def Deliver(folder, out, written, owned):
    """Moves the finished files into `out`, and removes the pictures of families this run
    lacks, so no stale picture stands beside fresh ones."""
    os.makedirs(out, exist_ok=True)
    for name in written:
        staged = os.path.join(out, "." + name + ".new")
        shutil.copyfile(os.path.join(folder, name), staged)
        os.replace(staged, os.path.join(out, name))
    for name in owned:
        if name not in written and os.path.exists(os.path.join(out, name)):
            os.remove(os.path.join(out, name))


def Main(argv):
    reference = None
    args = []
    for arg in argv:
        if arg.startswith("--ratio-to="):
            reference = arg[len("--ratio-to="):]
        elif arg in ("-h", "--help"):
            print(__doc__.strip())
            return 0
        elif arg.startswith("-") and arg != "-":
            raise Refused("unknown option %s (see %s --help)" % (arg, ME))
        else:
            args.append(arg)
    usage = "usage: %s RUN.json [OUT]  or  %s --ratio-to=ROUTINE RUN.json RUN.json... OUT" % (
        ME, ME)
    if reference is not None:
        if not reference or len(args) < 2:
            raise Refused(usage)
        inputs, out = args[:-1], args[-1]
        if out.endswith(".json"):
            raise Refused("the last argument is the output folder, not %s\n%s" % (out, usage))
    else:
        if not 1 <= len(args) <= 2:
            raise Refused(usage)
        inputs, out = args[:1], args[1] if len(args) == 2 else DEFAULT_OUT
    if os.path.exists(out) and not os.path.isdir(out):
        raise Refused("%s exists and is not a folder" % out)
    runs = [(path,) + ReadRun(path) for path in inputs]
    AssignYours({key[0] for _, rows, _ in runs for key in rows})
    if shutil.which("gnuplot") is None:
        raise Refused("gnuplot is not installed (apt-get install gnuplot-nox)")

    notes = []
    with tempfile.TemporaryDirectory(prefix="instrbench-plot-") as folder:
        if reference is not None:
            for path, rows, _ in runs:
                if not any(key[0] == reference for key in rows):
                    raise Refused("%s has no row of %s to divide by" % (path, reference))
            figure, table = RatioFigure(runs, reference, (TICK_NOTE, "points: the ratio of the "
                                        "medians; whiskers, where the runs hold min and max: "
                                        "the least over %s's most to the most over its least"
                                        % reference))
            Draw([figure], folder)
            with open(os.path.join(folder, "ratio.md"), "w") as f:
                f.write(table)
            written, owned = RATIO_OUTPUTS, RATIO_OUTPUTS
        else:
            path, rows, context = runs[0]
            spread = Spread(rows)
            heading = Heading(context, path)
            footer = (TICK_NOTE, spread.Note()) + (
                (STRLEN_NOTE,) if any(key[0] in PAYS_STRLEN for key in rows) else ())
            tables, figures = [], []
            for make, family in ((SizeFigure, "text size"), (PatternFigure, "pattern length"),
                                 (ProgramFigure, "the program's workload"),
                                 (RealFigure, "real texts"),
                                 (StressFigure, "filter-defeating texts")):
                figure = make(rows, spread, heading, footer, tables)
                if figure is None:
                    notes.append("%s: the run has no rows of %s; no picture" % (path, family))
                else:
                    figures.append(figure)
            if not figures:
                raise Refused("%s holds none of the workloads drawn here (text size, pattern "
                              "length, Mainstr, real texts)" % path)
            Draw(figures, folder)
            with open(os.path.join(folder, "table.md"), "w") as f:
                f.write("One run: %s. Each cell: the median of %s repetitions, then in brackets "
                        "%s.\n\n" % (heading, spread.repetitions, "the least to the most"
                                     if spread.minmax else "one standard deviation either side"
                                     if spread.stddev else "the median again (no spread in the "
                                     "run)"))
                f.write("\n".join(tables))
            if os.path.abspath(path) != os.path.abspath(os.path.join(out, "run.json")):
                shutil.copyfile(path, os.path.join(folder, "run.json"))
            written = [f.name for f in figures] + ["table.md", "run.json"]
            owned = SINGLE_OUTPUTS
            if os.path.abspath(path) == os.path.abspath(os.path.join(out, "run.json")):
                written.remove("run.json")
                owned = [n for n in owned if n != "run.json"]
        Deliver(folder, out, written, owned)
    for note in notes:
        print("%s: note: %s" % (ME, note), file=sys.stderr)
    print("%s: wrote %s in %s" % (ME, ", ".join(written), out))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(Main(sys.argv[1:]))
    except Refused as e:
        print("%s: %s" % (ME, e), file=sys.stderr)
        sys.exit(1)
    except OSError as e:
        print("%s: %s: %s" % (ME, e.filename or "", e.strerror), file=sys.stderr)
        sys.exit(1)
