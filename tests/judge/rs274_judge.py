#!/usr/bin/env python3
"""An independent judge of the lift check: LinuxCNC's interpreter (rs274).

Generates random programs in our users' compact format (CR LF lines, a tool
comment, the safe height 50., lifts with words before their G00Z and lines
after them that stop, change tools, go to a reference point or change the
motion, arcs, canned cycles), converts each with zarvel-cli's default
conversion, and runs the original and the conversion through rs274. A lift
the conversion removed must leave nothing lower: on each line of the
conversion, a move across must not start or end lower than the same line
did in the original, a stop, spindle change or tool change must not come
lower, and rs274 must not refuse a line it ran in the original.

rs274 reads our apostrophe as a character it does not know, so the
apostrophe a removed lift leaves becomes ";" (a comment to the line end)
before rs274 reads it. Each line is given its line number in the original as
an N word, so that the two traces are compared line by line.

Usage: rs274_judge.py ZARVEL_CLI WORK_DIR [--programs N] [--seed S]
Exit status 0 when every conversion passes, 1 otherwise.
"""

import argparse
import json
import os
import random
import re
import subprocess
import sys

SAFE = 50.0
EPS = 1e-4
STOPS = ("STOP_SPINDLE_TURNING", "PROGRAM_STOP", "OPTIONAL_PROGRAM_STOP", "PROGRAM_END",
         "START_SPINDLE_CLOCKWISE", "START_SPINDLE_COUNTERCLOCKWISE", "CHANGE_TOOL")
CANON = re.compile(r"^\s*\d+ N(\d+|\.+)\s+([A-Z_]+)\((.*)\)\s*$")


def num(value):
    text = ("%.3f" % value).rstrip("0")
    return "0." if text in ("0.", "-0.") else text


class Program:
    """A random program in the compact format, and where its tool is."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = ["T0 (D6R0.5 FLAT)", "G90G17G40G49G80G21", "G00Z50.", "G00X0.Y0.",
                      "S8000M03"]
        self.x = self.y = 0.0

    def add(self, *lines):
        self.lines.extend(lines)

    def step(self):
        dx = self.rng.choice([-1, 1]) * self.rng.uniform(2, 20)
        dy = self.rng.choice([-1, 1]) * self.rng.uniform(2, 20)
        self.x, self.y = round(self.x + dx, 3), round(self.y + dy, 3)
        return "X%sY%s" % (num(self.x), num(self.y))

    def arc(self, code=""):
        x0, y0 = self.x, self.y
        target = self.step()
        chord = ((self.x - x0) ** 2 + (self.y - y0) ** 2) ** 0.5
        return "%s%sR%s" % (code, target, num(round(chord * 0.75 + 0.01, 3)))

    def cut(self):
        depth = self.rng.choice(["-1.", "-3.", "-0.5"])
        self.add(self.rng.choice(["Z2.", "G00Z2.", "G00Z5."]), "G01Z%sF300" % depth)
        for _ in range(self.rng.randint(1, 4)):
            choice = self.rng.random()
            if choice < 0.5:
                self.add("G01" + self.step() if self.rng.random() < 0.5 else self.step())
            else:
                self.add(self.arc(self.rng.choice(["G02", "G03"])))

    def cycle(self):
        retract = self.rng.choice(["G98", "G99", ""])
        r = self.rng.choice(["1.", "2.", "3.", "5."])
        self.add(self.rng.choice(["G00Z10.", "G00Z5.", "G00Z50."]))
        self.add("%sG81%sZ-5.R%sF100" % (retract, self.step(), r))
        for _ in range(self.rng.randint(0, 2)):
            self.add(self.step())
        self.add("G80")

    def lift(self):
        prefix = self.rng.choice(["", "", "", "", "N100", "M05", "M09", "G40", "G90", "M00",
                                  "M01", "G43H1", "G49", "T2M06", "G17", "X%sY%s" %
                                  (num(self.x + 1), num(self.y))])
        if prefix.startswith("X"):
            self.x += 1
        self.add(prefix + "G00Z50.", "Z" + self.rng.choice(["2.", "5.", "10.", "50.", "60."]))
        barrier = self.rng.choice(["", "", "", "M05", "M00", "M01", "M03S8000", "M06T2",
                                   "G28Z0.", "G30Z0.", "G91G28Z0.", "M08", "M09", "G04P0.5",
                                   "G43H1Z60.", "G80"])
        if barrier:
            self.add(barrier)
            if barrier.startswith("G91"):
                self.add("G90")
        move = self.rng.random() if barrier or self.rng.random() < 0.5 else 1.0
        if move < 0.35:
            self.add(self.step())
        elif move < 0.55:
            self.add("G00" + self.step())
        elif move < 0.7:
            self.add(self.arc("G02"))
        elif move < 0.8:
            self.add("G01" + self.step() + "F500")
        if barrier.startswith("M0") and barrier != "M00" and barrier != "M01" and move < 0.9:
            self.add("M03S8000")

    def build(self):
        for _ in range(self.rng.randint(6, 16)):
            what = self.rng.random()
            if what < 0.15:
                self.cycle()
            else:
                self.cut()
            if what > 0.9:
                self.add("G41D1" + self.step())
                self.add("G01" + self.step())
                self.lines.append("G40G00Z50.")
                self.add("Z" + self.rng.choice(["2.", "5."]), self.step())
                continue
            self.lift()
        self.add("G00Z50.", "M05", "M30")
        return "".join(line + "\r\n" for line in self.lines)


def for_rs274(text, numbers):
    """The program as rs274 reads it: LF lines, each with its N, ";" for "'"."""
    out = []
    for line, number in zip(text.split("\r\n"), numbers):
        line = line.replace("'", ";", 1)
        out.append("N%d %s" % (number, line))
    return "\n".join(out) + "\n"


def trace(path, work):
    """The moves and stops rs274 makes of a program, per N, and the N it refused."""
    # rs274 maps its tool table through a file in HOME, which two runs at
    # once would cut under each other: each judge has a home of its own.
    run = subprocess.run(["rs274", "-g", "-t", os.path.join(work, "tools.tbl"), "-v",
                          os.path.join(work, "rs274.var"), path],
                         capture_output=True, text=True, timeout=60,
                         env=dict(os.environ, HOME=work))
    events = {}
    position = [0.0, 0.0, 0.0]
    refused = None
    lines = (run.stdout + run.stderr).splitlines()
    for at, line in enumerate(lines):
        match = CANON.match(line)
        if not match:
            if refused is None and at + 1 < len(lines) and re.match(r"^N(\d+) ", lines[at + 1]):
                if not CANON.match(lines[at + 1]):
                    refused = int(re.match(r"^N(\d+) ", lines[at + 1]).group(1))
            continue
        number, call, args = match.groups()
        if not number.isdigit():
            continue
        number = int(number)
        values = [float(v) for v in re.split(r"[ ,]+", args.strip()) if
                  re.match(r"^-?\d+(\.\d+)?$", v)]
        if call in ("STRAIGHT_TRAVERSE", "STRAIGHT_FEED"):
            end = values[:3]
        elif call == "ARC_FEED":
            end = [values[0], values[1], values[5]]  # the XY plane: Z is the axis end point
        else:
            if call in STOPS:
                events.setdefault(number, []).append((call, position[2]))
            continue
        across = abs(end[0] - position[0]) > EPS or abs(end[1] - position[1]) > EPS
        events.setdefault(number, []).append(("MOVE", position[2], end[2], across))
        position = end
    return events, refused


def judge(original, converted, numbers_converted, work, name):
    """What is wrong with the conversion: a list of sentences."""
    faults = []
    paths = {}
    for label, text, numbers in (("original", original, range(1, original.count("\r\n") + 2)),
                                 ("converted", converted, numbers_converted)):
        paths[label] = os.path.join(work, "%s.%s.ngc" % (name, label))
        with open(paths[label], "w") as out:
            out.write(for_rs274(text, numbers))
    before, refused_before = trace(paths["original"], work)
    after, refused_after = trace(paths["converted"], work)
    if refused_after is not None and (refused_before is None or refused_after < refused_before):
        faults.append("rs274 refuses line %d of the conversion, which it ran in the original"
                      % refused_after)
    last = refused_after if refused_after is not None else 1 << 30
    for number, events in after.items():
        if number >= last or number not in before:
            continue
        moves = [e for e in events if e[0] == "MOVE"]
        moves_before = [e for e in before[number] if e[0] == "MOVE"]
        if any(e[3] for e in moves) and moves_before:
            if (moves[0][1] < moves_before[0][1] - EPS or moves[-1][2] < moves_before[-1][2] - EPS):
                faults.append("line %d moves across from Z%.3f to Z%.3f; the original from "
                              "Z%.3f to Z%.3f" % (number, moves[0][1], moves[-1][2],
                                                  moves_before[0][1], moves_before[-1][2]))
        for call, z in (e for e in events if e[0] != "MOVE"):
            same = [e[1] for e in before[number] if e[0] == call]
            if same and z < min(same) - EPS:
                faults.append("line %d: %s at Z%.3f; the original at Z%.3f" %
                              (number, call, z, min(same)))
    return faults


def converted_numbers(checks, line_count):
    """The line of the original each line of the conversion comes from: a
    removed lift's two lines become one, numbered by its first."""
    merged = {c["line"] + 1 for c in checks if c["removed"]}
    return [n for n in range(1, line_count + 1) if n not in merged]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("work")
    parser.add_argument("--programs", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    with open(os.path.join(args.work, "tools.tbl"), "w") as out:
        out.write("T1 P1 Z0.4 D0.25\nT2 P2 Z0.8 D0.3\n")
    with open(os.path.join(args.work, "rs274.var"), "w") as out:  # in inches, rs274's unit
        out.write("5161 0\n5162 0\n5163 7.874016\n5181 0\n5182 0\n5183 7.874016\n")
    rng = random.Random(args.seed)
    failed = removed = kept = 0
    kinds = {}
    for index in range(args.programs):
        name = "p%04d" % index
        original = Program(rng).build()
        path = os.path.join(args.work, name + ".nc")
        with open(path, "wb") as out:
            out.write(original.encode())
        report = subprocess.run([args.cli, "--json", "--keep-tool-param", path], capture_output=True, text=True,
                                env=dict(os.environ, LC_ALL="C"))
        if report.returncode != 0:
            print("%s: zarvel-cli failed: %s" % (path, report.stderr.strip()))
            failed += 1
            continue
        checks = json.loads(report.stdout.splitlines()[0])["checks"]
        for c in checks:
            kinds[c["kind"]] = kinds.get(c["kind"], 0) + 1
        removed += sum(1 for c in checks if c["removed"])
        kept += sum(1 for c in checks if not c["removed"])
        with open(path, "rb") as converted_file:
            converted = converted_file.read().decode()
        numbers = converted_numbers(checks, original.count("\r\n") + 1)
        faults = judge(original, converted, numbers, args.work, name)
        if faults:
            failed += 1
            with open(path + ".orig", "w") as out:
                out.write(original)
            print("%s (the original in %s.orig):" % (path, path))
            for fault in faults[:5]:
                print("  " + fault)
    print("rs274 judged %d programs: %d lifts removed, %d kept, %d conversions failed" %
          (args.programs, removed, kept, failed))
    print("kinds: " + ", ".join("%s %d" % item for item in sorted(kinds.items())))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
