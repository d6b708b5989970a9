#!/usr/bin/env python3
"""Generates scenes/data/built_in_trials.cpp, the 18 built-in recovery examples.

Each record pairs one of three original objects with the object recovered from its image. The
recovered object is the original centred on its mean, turned into the camera frame by the record's
start orientation and scaled by 5, plus a small fixed recovery error (at most 0.01 per coordinate)
so that it is not an exact copy. The rotation arithmetic follows CMatrix3 step by step (the same
DEG_TO_RAD, the same products and sums in the same order), so the values match what the program
itself would compute; every double is written with repr(), which C++ reads back exactly.

Usage:
    python3 tools/generate_trials.py            rewrite the committed file
    python3 tools/generate_trials.py --check    regenerate into a temporary folder and fail if the
                                                committed file differs
    python3 tools/generate_trials.py --output DIR   write built_in_trials.cpp into DIR
"""

import argparse
import difflib
import math
import os
import sys
import tempfile

OUTPUT_NAME = "built_in_trials.cpp"
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMMITTED_DIR = os.path.join(REPO_ROOT, "scenes", "data")

# Pi to eleven decimals, as the program's DEG_TO_RAD has it.
DEG_TO_RAD = 3.14159265359 / 180.0
RECOVERY_SCALE = 5.0
RECOVERY_ERROR = 0.01

# nTag, dValue1, dValue2, dValue3, dRotX, dRotY, dRotZ
RECORDS = [
    (4, 9.03959405, 0.0035553213, 0.0035129395, 126.10492, 300.0, 322.54646),
    (6, 8.59911997, 0.0036130419, 0.0035130538, 255.78051, 120.0, 184.87259),
    (2, 9.13233737, 0.0035738045, 0.0035130081, 109.09757, 45.0, 153.56059),
    (3, 9.33476832, 0.0035243744, 0.003512979, 315.81164, 225.0, 295.80493),
    (2, 8.82723141, 0.0035255264, 0.0035130402, 303.49559, 210.0, 225.63311),
    (3, 8.06166622, 0.0036278782, 0.0035130247, 71.22654, 30.0, 303.17698),
    (2, 6.54176654, 0.0040628329, 0.0040608534, 190.84933, 60.0, 246.82638),
    (3, 8.70647494, 0.0040609561, 0.0040607002, 248.22169, 300.0, 262.04291),
    (2, 7.24347287, 0.0040663528, 0.0040605155, 204.91226, 45.0, 110.09735),
    (3, 9.03924931, 0.0040678612, 0.0040610586, 267.95373, 135.0, 55.75732),
    (2, 8.30243804, 0.004066573, 0.0040623518, 250.63875, 150.0, 104.52712),
    (3, 8.23862747, 0.0040691931, 0.0040659628, 68.38099, 30.0, 120.94119),
    (2, 7.35889033, 0.003575075, 0.0035396911, 60.81118, 120.0, 224.67727),
    (3, 7.47081756, 0.0036037429, 0.003539855, 114.98642, 240.0, 132.32337),
    (2, 9.15318374, 0.0036124046, 0.0035397965, 322.28278, 225.0, 284.26893),
    (3, 8.74745501, 0.0035520469, 0.0035396739, 221.48015, 315.0, 130.00519),
    (2, 9.65909532, 0.0035917333, 0.0035399963, 340.61953, 210.0, 301.38615),
    (3, 8.8585544, 0.0036095225, 0.0035398726, 303.155, 150.0, 249.67193),
]

# The three original objects; records 6k .. 6k+5 show object k.
OBJECTS = [
    [
        (-0.16, 0.1733, -0.6938), (0.16, 0.1733, -0.6938),
        (0.31, -0.3867, -0.6004), (-0.31, -0.3867, -0.6004),
        (-0.26, 0.2233, -0.1304), (0.26, 0.2233, -0.1304),
        (0.4125, -0.3867, -0.0838), (-0.4125, -0.3867, -0.0838),
        (-0.4133, 0.49, -0.0303), (0.4133, 0.49, -0.0303),
        (0.6133, -0.3867, 0.0262), (-0.6133, -0.3867, 0.0262),
        (-0.5567, 0.66, 0.5496), (0.5567, 0.66, 0.5496),
        (0.902, -0.3867, 0.9629), (-0.902, -0.3867, 0.9629),
    ],
    [
        (-0.2033, 0.2833, -0.5159), (0.2033, 0.2833, -0.5159),
        (0.05, -0.5, -0.7259), (-0.05, -0.5, -0.7259),
        (-0.2967, 0.38, -0.1326), (0.2967, 0.38, -0.1326),
        (0.1513, -0.5, -0.2393), (-0.1513, -0.5, -0.2393),
        (-0.6867, 0.6867, 0.1215), (0.6867, 0.6867, 0.1215),
        (0.6833, -0.5, 0.1007), (-0.6833, -0.5, 0.1007),
        (-0.5167, 0.65, 0.3741), (0.5167, 0.65, 0.3741),
        (0.0684, -0.5, 1.0174), (-0.0684, -0.5, 1.0174),
    ],
    [
        (-0.2967, 0.3792, -0.6483), (0.2967, 0.3792, -0.6483),
        (0.22, -0.4708, -0.555), (-0.22, -0.4708, -0.555),
        (-0.1867, 0.3558, -0.325), (0.1867, 0.3558, -0.325),
        (0.1056, -0.4708, -0.215), (-0.1056, -0.4708, -0.215),
        (-0.39, 0.5758, -0.0883), (0.39, 0.5758, -0.0883),
        (0.3767, -0.4708, 0.1817), (-0.3767, -0.4708, 0.1817),
        (-0.5867, 0.5725, 0.7483), (0.5867, 0.5725, 0.7483),
        (0.5461, -0.4708, 0.9017), (-0.5461, -0.4708, 0.9017),
    ],
]
RECORDS_PER_OBJECT = 6


# --- CMatrix3 and CVector3 arithmetic, operation for operation ----------------------------------

def axis_rotation(axis, degrees):
    """SetAxisRotation for ROTATE_X ('x'), ROTATE_Y ('y') and ROTATE_Z ('z'), rows of three."""
    a = degrees * DEG_TO_RAD
    cs = math.cos(a)
    sn = math.sin(a)
    if axis == "x":
        return [[1.0, 0.0, 0.0], [0.0, cs, -sn], [0.0, sn, cs]]
    if axis == "y":
        return [[cs, 0.0, sn], [0.0, 1.0, 0.0], [-sn, 0.0, cs]]
    return [[cs, -sn, 0.0], [sn, cs, 0.0], [0.0, 0.0, 1.0]]


def matrix_product(a, b):
    return [[a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] for c in range(3)]
            for r in range(3)]


def transform(m, v):
    return tuple(m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] for r in range(3))


def orientation(rx, ry, rz):
    """OrientationFromAngles: (Rz * Ry) * Rx."""
    return matrix_product(matrix_product(axis_rotation("z", rz), axis_rotation("y", ry)),
                          axis_rotation("x", rx))


def centre(vertices):
    """Sum in index order from (0, 0, 0), then CVector3 division (times the reciprocal)."""
    sx = sy = sz = 0.0
    for x, y, z in vertices:
        sx, sy, sz = sx + x, sy + y, sz + z
    f = 1.0 / len(vertices)
    return (f * sx, f * sy, f * sz)


# --- The recovery error --------------------------------------------------------------------------

class RecoveryError:
    """A fixed sequence in [-RECOVERY_ERROR, RECOVERY_ERROR): a 32-bit linear congruential
    generator (Numerical Recipes constants) with a fixed seed, so every run gives the same data."""

    def __init__(self, seed=0x48564E31):
        self.state = seed

    def next(self):
        self.state = (1664525 * self.state + 1013904223) % (1 << 32)
        return RECOVERY_ERROR * (2.0 * self.state / float(1 << 32) - 1.0)


def recovered_object(original, rx, ry, rz, error):
    turn = orientation(rx, ry, rz)
    cx, cy, cz = centre(original)
    result = []
    for x, y, z in original:
        tx, ty, tz = transform(turn, (x - cx, y - cy, z - cz))
        scaled = (RECOVERY_SCALE * tx, RECOVERY_SCALE * ty, RECOVERY_SCALE * tz)
        result.append(tuple(c + error.next() for c in scaled))
    return result


# --- Output --------------------------------------------------------------------------------------

def vertex_lines(vertices, indent, limit=100):
    """The vertices as C++ braces, packed into lines of at most 'limit' columns."""
    items = ["{%s, %s, %s}" % tuple(repr(c) for c in v) for v in vertices]
    lines = []
    line = indent + "{"
    for i, item in enumerate(items):
        piece = item + ("," if i + 1 < len(items) else "}")
        if len(line) + len(piece) + 1 > limit and not line.endswith("{"):
            lines.append(line)
            line = indent + " " + piece
        else:
            line += ("" if line.endswith("{") else " ") + piece
    lines.append(line)
    return lines


def generate():
    error = RecoveryError()
    out = [
        "// Generated by tools/generate_trials.py; do not edit. Regenerate with",
        "//     python3 tools/generate_trials.py",
        "//",
        "// The 18 built-in recovery examples: three original objects seen from six orientations",
        "// each. Every recovered object is its original centred on its mean, turned by the",
        "// record's start orientation and scaled by %g, plus a fixed recovery error of at most"
        % RECOVERY_SCALE,
        "// %g per coordinate." % RECOVERY_ERROR,
        "// clang-format off",
        '#include "scenes/data/built_in_trials.h"',
        "",
        "const TrialRecord BUILT_IN_TRIALS[BUILT_IN_TRIAL_COUNT] = {",
    ]
    for index, (tag, v1, v2, v3, rx, ry, rz) in enumerate(RECORDS):
        original = OBJECTS[index // RECORDS_PER_OBJECT]
        recovered = recovered_object(original, rx, ry, rz, error)
        out.append("    // %d: object %d" % (index, index // RECORDS_PER_OBJECT))
        out.append("    {%d, %s, %s, %s, %s, %s, %s," % (tag, repr(v1), repr(v2), repr(v3),
                                                        repr(rx), repr(ry), repr(rz)))
        out.extend(vertex_lines(original, "     "))
        out[-1] += ","
        out.extend(vertex_lines(recovered, "     "))
        out[-1] += "},"
    out.append("};")
    out.append("")
    return "\n".join(out)


def write(directory):
    path = os.path.join(directory, OUTPUT_NAME)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(generate())
    return path


def check():
    committed = os.path.join(COMMITTED_DIR, OUTPUT_NAME)
    with tempfile.TemporaryDirectory() as folder:
        with open(write(folder), encoding="utf-8", newline="") as f:
            fresh = f.read()
    try:
        with open(committed, encoding="utf-8", newline="") as f:
            current = f.read()
    except OSError as e:
        print("%s cannot be read (%s); run python3 tools/generate_trials.py" % (committed, e))
        return 1
    if current == fresh:
        print("%s is up to date" % committed)
        return 0
    print("%s differs from what tools/generate_trials.py generates; run "
          "python3 tools/generate_trials.py to regenerate it. First differences:" % committed)
    diff = difflib.unified_diff(current.splitlines(), fresh.splitlines(), "committed",
                                "generated", lineterm="", n=1)
    for i, line in enumerate(diff):
        if i == 40:
            print("...")
            break
        print(line)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail if the committed file is not what this script generates")
    parser.add_argument("--output", metavar="DIR", default=COMMITTED_DIR,
                        help="folder to write %s into (default: scenes/data)" % OUTPUT_NAME)
    args = parser.parse_args()
    if args.check:
        return check()
    print("wrote %s" % write(args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
