#!/usr/bin/env python3
"""Generates src/shared/string/unicode_data.cpp: the Unicode 12.1 tables of the string library.

The build needs no Unicode data: the output of this script is committed. Run it again only to
change the tables, from two sources:

  --ucd DIR   a folder with UnicodeData.txt and DerivedAge.txt (Debian's unicode-data package puts
              them in /usr/share/unicode). Any later version serves: code points younger than 12.1
              are left out by their age.
  --npm DIR   the folder of the npm package unicode-12.1.0 (its Word_Break/* and
              Binary_Property/Extended_Pictographic code-point lists), which carries the 12.1
              property sets exactly. Later WordBreakProperty.txt files differ on members we rely on.

Example:
  mkdir -p /tmp/u121 && (cd /tmp/u121 && npm install unicode-12.1.0)
  python3 scripts/unicode/generate_tables.py --ucd /usr/share/unicode \\
      --npm /tmp/u121/node_modules/unicode-12.1.0

Python 3 standard library only. The script checks the members that fix the version and refuses to
write tables that miss them.
"""

import argparse
import gzip
import json
import os
import re
import sys

UNICODE_VERSION = (12, 1)

# The system's case maps leave out these simple mappings and add one; names already sorted and
# compared in stored libraries depend on exactly these maps, so they are fixed here.
LOWER_EXCLUDED = [0x0130, 0x01A6, 0x03D8, 0x03DA, 0x03DC, 0x03DE, 0x03E0, 0x04C0, *range(0x13A0, 0x13F6),
                  0x2126, 0x212A, 0x212B, *range(0x2160, 0x2170), 0x2183]
UPPER_EXCLUDED = [0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0280, 0x0345, 0x03C2, 0x03D0, 0x03D1,
                  0x03D5, 0x03D6, 0x03D9, 0x03DB, 0x03DD, 0x03DF, 0x03E1, 0x03F0, 0x03F1, 0x03F5, 0x04CF,
                  *range(0x13F8, 0x13FE), *range(0x1C80, 0x1C89), 0x1E9B, 0x1FBE, *range(0x2170, 0x2180), 0x2184,
                  *range(0xAB70, 0xABC0)]
UPPER_ADDED = {0x00DF: 0x1E9E}
LOWER_COUNT = 1276
UPPER_COUNT = 1271

# Word_Break values in the order of the C++ enum WordBreak (Other is 0 and not listed).
WORD_BREAK_VALUES = ["CR", "LF", "Newline", "Extend", "ZWJ", "Regional_Indicator", "Format", "Katakana",
                     "Hebrew_Letter", "ALetter", "Single_Quote", "Double_Quote", "MidNumLet", "MidLetter",
                     "MidNum", "Numeric", "ExtendNumLet", "WSegSpace"]
ENUM_NAMES = {"CR": "kCR", "LF": "kLF", "Newline": "kNewline", "Extend": "kExtend", "ZWJ": "kZWJ",
              "Regional_Indicator": "kRegionalIndicator", "Format": "kFormat", "Katakana": "kKatakana",
              "Hebrew_Letter": "kHebrewLetter", "ALetter": "kALetter", "Single_Quote": "kSingleQuote",
              "Double_Quote": "kDoubleQuote", "MidNumLet": "kMidNumLet", "MidLetter": "kMidLetter",
              "MidNum": "kMidNum", "Numeric": "kNumeric", "ExtendNumLet": "kExtendNumLet",
              "WSegSpace": "kWSegSpace"}


def fail(message):
    sys.exit("generate_tables.py: " + message)


def read_ages(path):
    ranges = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            points, version = [x.strip() for x in line.split(";")]
            first, _, last = points.partition("..")
            ranges.append((int(first, 16), int(last or first, 16), tuple(int(x) for x in version.split("."))))
    ages = {}
    for first, last, version in ranges:
        for c in range(first, last + 1):
            ages[c] = version
    return ages


def read_case_maps(ucd):
    ages = read_ages(os.path.join(ucd, "DerivedAge.txt"))

    def known(c):
        return c in ages and ages[c] <= UNICODE_VERSION

    lower, upper = {}, {}
    with open(os.path.join(ucd, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            c = int(fields[0], 16)
            if not known(c):
                continue
            if fields[12]:
                upper[c] = int(fields[12], 16)
            if fields[13]:
                lower[c] = int(fields[13], 16)
    for c in LOWER_EXCLUDED:
        lower.pop(c, None)
    for c in UPPER_EXCLUDED:
        upper.pop(c, None)
    upper.update(UPPER_ADDED)
    for name, table in (("lower", lower), ("upper", upper)):
        young = [c for c, t in table.items() if not known(t)]
        if young:
            fail(f"{name}-case targets younger than 12.1: {young[:5]}")
    if len(lower) != LOWER_COUNT or len(upper) != UPPER_COUNT:
        fail(f"expected {LOWER_COUNT} lower and {UPPER_COUNT} upper mappings, got {len(lower)} and {len(upper)}")
    return lower, upper


def read_npm_list(path):
    # The package stores each list either as a JSON array or as a gzip-compressed one inside a Buffer.
    with open(path, encoding="utf-8") as f:
        text = f.read().strip()
    packed = re.search(r"Buffer\.from\(\[([0-9,\s]*)\]\)", text)
    if packed:
        data = bytes(int(x) for x in packed.group(1).split(","))
        return json.loads(gzip.decompress(data))
    prefix = "module.exports="
    if not text.startswith(prefix):
        fail(f"unexpected format of {path}")
    return json.loads(text[len(prefix):].rstrip(";"))


def read_word_break(npm):
    sets = {}
    for value in WORD_BREAK_VALUES:
        sets[value] = set(read_npm_list(os.path.join(npm, "Word_Break", value, "code-points.js")))
    pictographic = set(read_npm_list(os.path.join(npm, "Binary_Property", "Extended_Pictographic", "code-points.js")))
    owner = {}
    for value, members in sets.items():
        for c in members:
            if c in owner:
                fail(f"U+{c:04X} is both {owner[c]} and {value}")
            owner[c] = value
    check_version_members(sets, pictographic)
    return owner, pictographic


def check_version_members(sets, pictographic):
    aletter, fmt, katakana = sets["ALetter"], sets["Format"], sets["Katakana"]
    for c in [*range(0x02E5, 0x02EC), 0x055A, 0x058A, *range(0xA708, 0xA717)]:
        if c in aletter:
            fail(f"U+{c:04X} must not be ALetter in 12.1")
    for c in [*range(0x0600, 0x0606), 0x06DD, 0x070F, 0x08E2, 0x110BD, 0x110CD, *range(0x13430, 0x13439)]:
        if c not in fmt:
            fail(f"U+{c:04X} must be Format in 12.1")
    if any(0x13439 <= c <= 0x1343F for c in fmt):
        fail("Format must hold only U+13430..U+13438 of the Egyptian format controls")
    if sorted(katakana)[-5:] != [0x1B000, 0x1B164, 0x1B165, 0x1B166, 0x1B167]:
        fail("Katakana must end with U+1B000 and U+1B164..U+1B167")
    if not all(c in pictographic for c in range(0x1F947, 0x1FFFE)):
        fail("Extended_Pictographic must hold U+1F947..U+1FFFD")
    if sets["ZWJ"] != {0x200D} or sets["Single_Quote"] != {0x27}:
        fail("unexpected ZWJ or Single_Quote")
    if sets["Newline"] != {0x0B, 0x0C, 0x85, 0x2028, 0x2029}:
        fail("unexpected Newline")


def case_ranges(mapping):
    """Runs of mapped code points with one delta, either consecutive (stride 1) or every second one
    (stride 2, the alternating upper/lower pairs of Latin Extended, Greek and Cyrillic)."""
    ranges = []
    for c in sorted(mapping):
        delta = mapping[c] - c
        if ranges:
            first, last, d, stride = ranges[-1]
            if d == delta:
                if stride == 1 and c == last + 1:
                    ranges[-1] = (first, c, d, 1)
                    continue
                if stride == 2 and c == last + 2:
                    ranges[-1] = (first, c, d, 2)
                    continue
                if first == last and c == last + 2:
                    ranges[-1] = (first, c, d, 2)
                    continue
        ranges.append((c, c, delta, 1))
    # Round trip: every range must give back exactly the mapping.
    rebuilt = {}
    for first, last, delta, stride in ranges:
        for c in range(first, last + 1, stride):
            rebuilt[c] = c + delta
    if rebuilt != mapping:
        fail("case ranges do not reproduce the mapping")
    return ranges


def value_ranges(owner):
    ranges = []
    for c in sorted(owner):
        if ranges and ranges[-1][1] == c - 1 and ranges[-1][2] == owner[c]:
            ranges[-1] = (ranges[-1][0], c, owner[c])
        else:
            ranges.append((c, c, owner[c]))
    return ranges


def set_ranges(members):
    ranges = []
    for c in sorted(members):
        if ranges and ranges[-1][1] == c - 1:
            ranges[-1] = (ranges[-1][0], c)
        else:
            ranges.append((c, c))
    return ranges


def emit(lower, upper, owner, pictographic):
    out = []
    w = out.append
    w("// Generated by scripts/unicode/generate_tables.py from the Unicode 12.1 data; do not edit.")
    w("// Regenerate with that script to change the tables (its header tells where the data comes from).")
    w("// One range per line keeps regenerated tables easy to compare.")
    w("// clang-format off")
    w("")
    w('#include "shared/string/unicode_data.h"')
    w("")
    w("namespace zorvant::string::unicode_data {")
    w("namespace {")
    w("")
    for name, mapping in (("kLowerCaseRanges", lower), ("kUpperCaseRanges", upper)):
        ranges = case_ranges(mapping)
        w(f"// {len(mapping)} code points in {len(ranges)} runs.")
        w(f"constexpr CaseRange {name}[] = {{")
        for first, last, delta, stride in ranges:
            w(f"    {{0x{first:04X}, 0x{last:04X}, {delta}, {stride}}},")
        w("};")
        w("")
    wb = value_ranges(owner)
    w(f"// Word_Break values other than Other, {len(wb)} runs.")
    w("constexpr WordBreakRange kWordBreakRanges[] = {")
    for first, last, value in wb:
        w(f"    {{0x{first:04X}, 0x{last:04X}, WordBreak::{ENUM_NAMES[value]}}},")
    w("};")
    w("")
    w("constexpr WordBreak kAsciiWordBreak[128] = {")
    for row in range(0, 128, 8):
        cells = ", ".join(
            "WordBreak::" + (ENUM_NAMES[owner[c]] if c in owner else "kOther") for c in range(row, row + 8))
        w(f"    {cells},")
    w("};")
    w("")
    ep = set_ranges(pictographic)
    w(f"// Extended_Pictographic, {len(pictographic)} code points in {len(ep)} runs.")
    w("constexpr CodePointRange kExtendedPictographicRanges[] = {")
    for first, last in ep:
        w(f"    {{0x{first:04X}, 0x{last:04X}}},")
    w("};")
    w("")
    w("} // namespace")
    w("")
    w("std::span<const CaseRange> lower_case_ranges() { return kLowerCaseRanges; }")
    w("std::span<const CaseRange> upper_case_ranges() { return kUpperCaseRanges; }")
    w("std::span<const WordBreakRange> word_break_ranges() { return kWordBreakRanges; }")
    w("std::span<const WordBreak, 128> ascii_word_break() { return std::span<const WordBreak, 128>(kAsciiWordBreak); }")
    w("std::span<const CodePointRange> extended_pictographic_ranges() { return kExtendedPictographicRanges; }")
    w("")
    w("} // namespace zorvant::string::unicode_data")
    w("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_output = os.path.normpath(os.path.join(here, "..", "..", "src", "shared", "string", "unicode_data.cpp"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", required=True, help="folder with UnicodeData.txt and DerivedAge.txt")
    parser.add_argument("--npm", required=True, help="folder of the npm package unicode-12.1.0")
    parser.add_argument("--output", default=default_output, help="the C++ file to write")
    args = parser.parse_args()

    lower, upper = read_case_maps(args.ucd)
    owner, pictographic = read_word_break(args.npm)
    text = emit(lower, upper, owner, pictographic)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"wrote {args.output}: {len(lower)} lower, {len(upper)} upper mappings, "
          f"{len(owner)} Word_Break members, {len(pictographic)} Extended_Pictographic")


if __name__ == "__main__":
    main()
