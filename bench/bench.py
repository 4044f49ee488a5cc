#!/usr/bin/env python3
"""Times the five converters on large generated inputs against the disk floor.

Called by bench/run.sh, which builds the programs first. For every input size
it writes one AFM, one ENX and one DLX file into a scratch directory, runs each
converter on its input several times there and measures the wall time and the
peak resident memory of every run; in between it measures the floor: copying
the input file and writing a file as large as the converter's work table, the
bytes no run can avoid moving. The programs do not sync their files, so the
floor does not either.
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

# What each converter reads and how long a record of its work table is.
CONVERTERS = [
    # name, input format, work-table record length, header length, outputs
    ("pelvaro", "afm", 341, 162, ["stx", "sub", "rls"]),
    ("tarnisk", "afm", 341, 162, ["stx", "sub"]),
    ("molvent", "afm", 320, 162, ["tbl"]),
    ("brisvaj", "enx", 304, 130, ["rln"]),
    ("fenwopt", "dlx", 165, 130, ["cod"]),
]

# The targets, as ratios measured within one run.
PER_LINE_GROWTH_LIMIT = 1.3  # time per line at the largest size / at the smallest
FLOOR_LIMIT = 4.0  # wall time at the largest size / floor
MEMORY_LIMIT = 2.0  # peak memory / (input size + work-table file size)

NAME_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789."


class Random:
    """A small fixed generator, so that the inputs are the same on every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF or 1

    def below(self, n):
        # xorshift64*
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return (((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) >> 11) % n

    def between(self, low, high):
        return low + self.below(high - low + 1)

    def name(self):
        return "".join(NAME_CHARS[self.below(len(NAME_CHARS))]
                       for _ in range(self.between(3, 20)))


def afm_lines(count, rng):
    """An AFM file of `count` lines: a head, character metrics lines, an end."""
    head = ["StartFontMetrics 2.0", "FontName Bench-Roman", "FullName Bench Roman",
            "FamilyName Bench", "Weight Roman", "ItalicAngle 0",
            "FontBBox -168 -218 1000 898", "StartCharMetrics %d" % (count - 10)]
    tail = ["EndCharMetrics", "EndFontMetrics"]
    yield from head
    metrics = count - len(head) - len(tail)
    for i in range(metrics):
        if i == 0:
            code, name = 32, "space"
        elif i == 1:
            code, name = 92, "backslash"
        else:
            # Most characters of a big font are unencoded (-1); the others
            # spread over the code page.
            code = -1 if rng.below(4) else rng.between(1, 255)
            name = rng.name()
        width = rng.between(0, 1000)
        llx, lly = rng.between(-200, 200), rng.between(-250, 100)
        urx, ury = rng.between(llx, 1100), rng.between(lly, 950)
        yield "C %d ; WX %d ; N %s ; B %d %d %d %d ;" % (code, width, name, llx, lly, urx, ury)
    yield from tail


def enx_lines(count, rng):
    """Name and character number; one line in eight names a code instead."""
    for i in range(count):
        name = "space" if i == 0 else "backslash" if i == 1 else rng.name()
        if rng.below(8) == 0:
            code = "".join(chr(rng.between(0x21, 0x7E)) for _ in range(rng.between(1, 6)))
            yield "%s 0 %s" % (name, code)
        else:
            yield "%s %d" % (name, rng.between(0, 255))


def dlx_lines(count, rng):
    for _ in range(count):
        yield "%03d %s" % (rng.between(1, 255), rng.name())


GENERATORS = {"afm": afm_lines, "enx": enx_lines, "dlx": dlx_lines}


def generate(path, kind, count):
    rng = Random(0x5EED0000 + count * 7 + ord(kind[0]))
    with open(path, "wb") as out:
        chunk = []
        for line in GENERATORS[kind](count, rng):
            chunk.append(line.encode("latin-1") + b"\r\n")
            if len(chunk) >= 10000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))


GNU_TIME = "/usr/bin/time"


def timed(argv, cwd):
    """Wall seconds and peak resident bytes of one run of `argv`.

    The peak comes from GNU time where it is installed: the rusage of a child
    forked from this script would count the script's own pages from before the
    exec.
    """
    report = os.path.join(cwd, "bench_time.txt")
    use_time = os.access(GNU_TIME, os.X_OK)
    command = [GNU_TIME, "-f", "%M", "-o", report] + argv if use_time else argv
    start = time.perf_counter()
    proc = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit("%s failed (%d): %s" % (" ".join(argv), proc.returncode,
                                         proc.stderr.decode("latin-1")))
    if use_time:
        with open(report) as f:
            peak_kb = int(f.read().split()[-1])
        os.remove(report)
    else:
        peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return elapsed, peak_kb * 1024


def floor_seconds(input_path, table_size, work_dir):
    """Copying the input plus writing a file of the work table's size."""
    copy = os.path.join(work_dir, "floor_copy")
    table = os.path.join(work_dir, "floor_table")
    block = b" " * (1 << 20)
    start = time.perf_counter()
    shutil.copyfile(input_path, copy)
    with open(table, "wb") as out:
        left = table_size
        while left > 0:
            n = min(left, len(block))
            out.write(block[:n] if n < len(block) else block)
            left -= n
    elapsed = time.perf_counter() - start
    os.remove(copy)
    os.remove(table)
    return elapsed


def remove_outputs(work_dir, stem, extensions):
    for ext in extensions:
        try:
            os.remove(os.path.join(work_dir, "%s.%s" % (stem, ext)))
        except FileNotFoundError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="directory of the built programs")
    parser.add_argument("--dir", required=True, help="scratch directory for inputs and runs")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--only", default="", help="comma-separated converters to run")
    parser.add_argument("--keep", action="store_true",
                        help="keep the outputs of the last run of each converter and size")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    chosen = [c for c in CONVERTERS if not args.only or c[0] in args.only.split(",")]

    results = {}  # (converter, size) -> dict
    for size in sizes:
        work_dir = os.path.join(args.dir, "n%d" % size)
        os.makedirs(work_dir, exist_ok=True)
        for kind in sorted({c[1] for c in chosen}):
            path = os.path.join(work_dir, "bench.%s" % kind)
            if not os.path.exists(path):
                print("generating %d %s lines" % (size, kind), file=sys.stderr)
                generate(path, kind, size)
        for name, kind, record_length, header_length, outputs in chosen:
            input_path = os.path.join(work_dir, "bench.%s" % kind)
            input_size = os.path.getsize(input_path)
            table_size = header_length + size * record_length + 1
            walls, peaks, floors = [], [], []
            for _ in range(args.repeats):
                remove_outputs(work_dir, "bench", outputs)
                wall, peak = timed([os.path.join(args.bin, name), "bench." + kind], work_dir)
                walls.append(wall)
                peaks.append(peak)
                floors.append(floor_seconds(input_path, table_size, work_dir))
            if not args.keep:
                remove_outputs(work_dir, "bench", outputs)
            results[(name, size)] = {
                "wall": statistics.median(walls),
                "floor": statistics.median(floors),
                "peak": max(peaks),
                "input": input_size,
                "table": table_size,
            }
            r = results[(name, size)]
            print("%-8s %8d lines  %8.3f s  (floor %.3f s)" % (name, size, r["wall"], r["floor"]),
                  file=sys.stderr)

    print()
    print("%-8s %9s %10s %10s %9s %9s %9s %9s %7s %7s" %
          ("program", "lines", "median s", "us/line", "floor s", "x floor", "peak MB",
           "in MB", "tbl MB", "x mem"))
    for name, *_ in chosen:
        for size in sizes:
            r = results[(name, size)]
            print("%-8s %9d %10.4f %10.3f %9.4f %9.2f %9.1f %9.1f %7.1f %7.2f" % (
                name, size, r["wall"], r["wall"] / size * 1e6, r["floor"],
                r["wall"] / r["floor"], r["peak"] / 1e6, r["input"] / 1e6, r["table"] / 1e6,
                r["peak"] / (r["input"] + r["table"])))

    small, large = min(sizes), max(sizes)
    print()
    # Memory is judged at the largest size: at the smallest, the program itself
    # (some 3 MB) and its fixed 1 MB buffers outweigh the data.
    print("targets at %d lines (per-line growth against %d lines):" % (large, small))
    print("%-8s %16s %16s %16s" % ("program", "growth <= %.1f" % PER_LINE_GROWTH_LIMIT,
                                    "x floor <= %.1f" % FLOOR_LIMIT,
                                    "x mem <= %.1f" % MEMORY_LIMIT))
    missed = False
    for name, *_ in chosen:
        lo, hi = results[(name, small)], results[(name, large)]
        growth = (hi["wall"] / large) / (lo["wall"] / small)
        over_floor = hi["wall"] / hi["floor"]
        memory = hi["peak"] / (hi["input"] + hi["table"])
        checks = [(growth, PER_LINE_GROWTH_LIMIT), (over_floor, FLOOR_LIMIT),
                  (memory, MEMORY_LIMIT)]
        cells = []
        for value, limit in checks:
            ok = value <= limit
            missed = missed or not ok
            cells.append("%6.2f %-4s" % (value, "PASS" if ok else "MISS"))
        print("%-8s %16s %16s %16s" % (name, *cells))
    if any(c[0] == "molvent" for c in chosen):
        print("(molvent's growth includes its width-index sort, which grows as n log n)")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
