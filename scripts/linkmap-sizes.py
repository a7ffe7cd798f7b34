#!/usr/bin/env python3
"""Where a program's bytes come from, read from the map file GNU ld writes (-Wl,-Map).

    python3 scripts/linkmap-sizes.py build/win64/unsealer/Unsealer.map [--objects | --sections] [--top N]

Prints the size of each output section, then the bytes each input brought into
the image: per library (or, with --objects, per archive member), split by
section, largest first. With --sections it lists the largest input sections
instead: with function and data sections, single functions and tables (pipe
through x86_64-w64-mingw32-c++filt to read C++ names). Debug sections are left
out; .bss takes no file space and is not counted in the total. Compare the
output of two builds to see what grew.
"""
import argparse
import collections
import re

COLUMNS = [".text", ".rdata", ".data", ".pdata", ".xdata", ".rsrc", ".idata"]
# An input section line: " .text  0x0000000140001000  0x510 path/to/input.o"; a long
# section name puts the address and the size on the next line.
INPUT_LINE = re.compile(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")
OUTPUT_SECTION = re.compile(r"^(\.\w+)\s")


def input_name(path, per_object):
    name = re.sub(r"^.*/", "", path)
    if re.match(r"^\w+\.ltrans\d+\.ltrans\.o$", name):
        return "(link-time optimised code)"  # a temporary file, named anew at each link
    return name if per_object else re.sub(r"\(.*\)$", "", name)


def read_map(path, per_object):
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("Linker script and memory map"))
    section = None
    pending = None
    totals = collections.Counter()
    inputs = collections.defaultdict(collections.Counter)
    pieces = []  # (size, input section, input)
    for line in lines[start:]:
        match = OUTPUT_SECTION.match(line)
        if match:
            section = match.group(1)
            continue
        if pending is not None:
            line = " " + pending + " " + line.strip()
            pending = None
        if re.match(r"^ \.\S+$", line):
            pending = line.strip()
            continue
        match = INPUT_LINE.match(line)
        if not match or section is None or section.startswith(".debug"):
            continue
        size = int(match.group(2), 16)
        if size == 0:
            continue
        name = input_name(match.group(3), per_object)
        totals[section] += size
        inputs[name][section] += size
        pieces.append((size, match.group(1) or section, name))
    return totals, inputs, pieces


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("map")
    parser.add_argument("--objects", action="store_true", help="one row per archive member")
    parser.add_argument("--sections", action="store_true", help="the largest input sections")
    parser.add_argument("--top", type=int, default=40, help="rows to print (default 40)")
    args = parser.parse_args()
    totals, inputs, pieces = read_map(args.map, args.objects or args.sections)

    print("sections: " + ", ".join(f"{name} {size}" for name, size in totals.items()))
    if args.sections:
        for size, section, name in sorted(pieces, reverse=True)[: args.top]:
            print(f"{size:>7} {section} ({name})")
        return

    def file_bytes(sizes):
        return sum(size for name, size in sizes.items() if name != ".bss")

    print(f"{'input':<48} {'total':>7} " + " ".join(f"{name:>7}" for name in COLUMNS))
    rows = sorted(inputs.items(), key=lambda item: -file_bytes(item[1]))
    for name, sizes in rows[: args.top]:
        print(f"{name[:48]:<48} {file_bytes(sizes):>7} " + " ".join(f"{sizes[c]:>7}" for c in COLUMNS))


if __name__ == "__main__":
    main()
