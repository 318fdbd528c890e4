#!/usr/bin/env python3
"""Runs two builds of scoredist on the same generated cases and compares everything they
leave behind: the screen, standard error, the exit status and every file in the run's
folder afterwards (the table file above all). Made for the Linux build against the
Windows build under Wine, where only the operating system's own error texts may differ.

The cases come from a seeded generator: data files of random entries (numbers of every
form, junk, Japanese text, blank lines, empty entries, repeat forms, huge values; LF,
CR LF and CR line ends), keyboard answers (odd ranges, block counts up to a few hundred,
line ends of every kind, input that ends early) and faults with the file names, names
pasted in quotes among them.

  differential.py --first build/scoredist \\
                  --second build-windows/scoredist.exe --second-launcher /usr/lib/wine/wine64 \\
                  [--cases 300] [--seed 1] [--jobs 2] [--keep DIR]

For the browser edition, whose folder holds no links, the same generator in two steps
around the page's runs (tests/web/differential.mjs):

  differential.py --write-web-cases DIR [--cases 300] [--seed 1]
  differential.py --first build/scoredist --compare-web-results DIR [--jobs 2]

The first writes the cases that need no link into DIR (case-NNNN/case.json with the
files and the keyboard in hexadecimal) until it has --cases of them; the page's runs add
case-NNNN/web.json; the second runs the first build on each case and compares its files
(not its folders, which the page does not list) with the page's.

Exit status 0 when every case agrees; otherwise the differing cases are described on
standard error and copied to DIR (default: a folder under the system's temporary folder)
so that they can be run again by hand.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# ---------------------------------------------------------------------------
# Reason lines: the fixed texts stay, any other reason is the system's own text.

REASON_PREFIX = "scoredist: 実行時エラー: ".encode()
OS_TEXT = b"<the operating system's text>"


def is_fixed_reason(reason):
    def between(head, tail):
        return len(reason) >= len(head) + len(tail) and reason.startswith(head) and reason.endswith(tail)

    return (
        reason in (b"End of file", b"File already opened in another unit", b"Cannot write to file opened for READ")
        or between(b"File '", b"' does not exist")
        or between(b"Permission denied trying to open file '", b"'")
        or between(b"'", b"' is a directory")
    )


def with_os_texts_replaced(errors):
    out = []
    for line in errors.split(b"\n"):
        if line.startswith(REASON_PREFIX):
            reason = line[len(REASON_PREFIX):]
            if reason and not is_fixed_reason(reason) and b"\r" not in reason:
                line = REASON_PREFIX + OS_TEXT
        out.append(line)
    return b"\n".join(out)


# ---------------------------------------------------------------------------
# The generator.

JUNK = ["欠席", "NA", "8O", "abc", "８５", "85点", "x", "-", "+", ".", "e5", "1e", "--5", "点数", "０.５",
        "\ufeff85", "1,2", "3**4", "*5", "2*", "0x10", "1_000", "５０"]
NAMES = ["佐藤", "Tanaka", "1組", "A-12", ""]


def number_text(r):
    kind = r.random()
    if kind < 0.45:
        return str(r.randint(0, 100))
    if kind < 0.65:
        return f"{r.uniform(0, 100):.{r.randint(1, 3)}f}"
    if kind < 0.72:
        return str(r.randint(-100, -1))
    if kind < 0.80:
        return r.choice(["999.95", "9999.5", "99999.9", "123456789", "2147483648", "1e5", "2.5e2", "7.25E1",
                         "0.005", "63.35", "2.675", "0.35", "-0.04", "-0", "0"])
    if kind < 0.86:
        return r.choice(["3.4e38", "3.5e38", "1e39", "-1e39", "1e-45", "1e-50", "1" + "0" * r.randint(10, 60),
                         "0." + "0" * r.randint(5, 50) + "1", "340282356779733661637539395458142568448"])
    if kind < 0.91:
        return r.choice(["inf", "-inf", "Infinity", "nan", "NaN", "-nan", "+Inf"])
    if kind < 0.96:
        return f"{r.randint(0, 12)}*{r.choice(['70', '-5', '.5', '1e2', '', 'inf'])}"
    return r.choice(["+85", "085", "85.", ".5", "5.e1", "1.5e+1", "15E-1"])


def entry_line(r):
    kind = r.random()
    if kind < 0.70:
        text = number_text(r)
    elif kind < 0.82:
        text = r.choice(JUNK)
    elif kind < 0.90:
        text = r.choice([",", ",佐藤", "/", " ;85", ",,", "/90"])
    else:
        text = ""  # a blank line
    if text and r.random() < 0.15:
        text = r.choice([" ", "  ", "\t", " \t"]) + text
    if text and r.random() < 0.20:
        text += r.choice([",", " ", "\t", ";"]) + r.choice(NAMES) + r.choice(["", ",3", " 点"])
    if r.random() < 0.05:
        text += " " * r.randint(1, 4)
    return text


def data_file(r):
    roll = r.random()
    if roll < 0.03:
        return b""
    if roll < 0.06:
        count = 1
    elif roll < 0.09:
        # One score repeated: the standard deviation is 0.
        value = number_text(r)
        count = r.randint(2, 6)
        return ("\n".join([value] * count) + "\n").encode()
    elif roll < 0.12:
        count = r.choice([9998, 9999, 10000, 10001])  # around the capacity stop
    elif roll < 0.20:
        count = r.randint(200, 3000)
    else:
        count = r.randint(2, 60)
    lines = [entry_line(r) for _ in range(count)]
    if count >= 9998:
        lines = [str(r.randint(0, 100)) for _ in range(count)]
    ends = r.random()
    if ends < 0.55:
        text = "\n".join(lines)
    elif ends < 0.85:
        text = "\r\n".join(lines)
    elif ends < 0.93:
        text = "".join(line + r.choice(["\n", "\r\n", "\r"]) for line in lines)
    else:
        text = "\r".join(lines)
    if r.random() < 0.85:
        text += r.choice(["\n", "\r\n"])
    return text.encode()


def range_answer(r):
    roll = r.random()
    if roll < 0.40:
        return ""
    if roll < 0.55:
        return r.choice(["0 100", "0,100", "0 50", "10 90", "0 200", " 0  100 ", "0, 100"])
    if roll < 0.80:
        low = r.choice([0, r.randint(-100, 100), r.uniform(-50, 50)])
        high = r.choice([100, r.randint(-100, 500), r.uniform(0, 1000)])
        sep = r.choice([" ", ",", "  ", "\t", " , "])
        return f"{low}{sep}{high}"
    return r.choice(["abc", "１００ ２００", "100", "50 50", "100 0", "1e3 1e4", "0 1e30", "-1e30 1e30",
                     "nan 5", "0 inf", "3*5", "0 100 200", "0 0.001", "-5 -1"])


def block_answer(r):
    roll = r.random()
    if roll < 0.35:
        return ""
    if roll < 0.70:
        return str(r.randint(3, 30))
    if roll < 0.82:
        return str(r.randint(31, 400))
    return r.choice(["0", "1", "2", "-4", "3.9", "abc", "１０", "10 20", "1e2", "2147483647", "nan", " 5"])


def keyboard(r, typed_name):
    answers = [typed_name, range_answer(r), block_answer(r), r.choice(["", "ok"])]
    end = r.random()
    line_end = "\r\n" if end < 0.25 else ("\r" if end < 0.30 else "\n")
    text = "".join(a + line_end for a in answers)
    if r.random() < 0.12:
        # Input that ends early: at a random byte, or inside a line.
        text = text[: r.randint(0, len(text))]
    elif r.random() < 0.05:
        text += "extra\n"
    return text.encode()


def base_names(r):
    return r.choice(["scores.csv", "scores.csv", "results.xlsx.csv", "成績.csv", "1組.csv", "my scores.csv",
                     "２０２４年.data.csv", "a.b"])


def make_case(seed, index):
    r = random.Random(f"{seed}/{index}")
    name = base_names(r)
    files = {name: data_file(r)}
    links = []
    symlinks = []
    typed = name
    what = "plain run"
    roll = r.random()
    if roll < 0.03:
        typed, what = name.split(".")[0], "no dot"
    elif roll < 0.06:
        files = {}
        # Names that no Windows folder can hold are missing files on both systems too.
        typed = r.choice([name, name, "a?.csv", "a|b.csv", "nul.csv", "COM1.csv", "aux.tbl.txt"])
        what = "data file missing"
    elif roll < 0.08:
        files = {"box.d": None}
        typed, what = "box.d", "a folder as data file"
    elif roll < 0.10:
        files[name.split(".")[0] + ".tbl.txt"] = None
        what = "a folder as table file"
    elif roll < 0.12:
        typed = name.split(".")[0] + ".tbl.txt"
        files = {typed: files[name]}
        what = "the data file is a table file"
    elif roll < 0.14:
        links.append((name, name.split(".")[0] + ".tbl.txt"))
        what = "the table file is a hard link to the data file"
    elif roll < 0.18:
        files[name.split(".")[0] + ".tbl.txt"] = r.choice([b"old\n" * r.randint(0, 5000), b"", b"x"])
        what = "an older table file"
    elif roll < 0.20:
        typed, what = " " + name, "a leading blank"
    elif roll < 0.22:
        files = {"old.data/" + name: files[name], "old.data": None}
        typed, what = "old.data/" + name, "a dot in the folder's name"
    elif roll < 0.24:
        typed, what = name + "    ", "trailing blanks"
    elif roll < 0.26:
        typed, what = "./" + name, "the current folder before the name"
    elif roll < 0.28:
        # The table file cannot be made, and the reason is the system's own text.
        symlinks.append(("gone/x.tbl.txt", name.split(".")[0] + ".tbl.txt"))
        what = "the table file's place is a link into a missing folder"
    elif roll < 0.31:
        quote = r.choice(['"', "'"])
        typed, what = quote + name + quote + r.choice(["", "  "]), "a name pasted in quotes"
    elif roll < 0.32:
        files = {}
        typed, what = r.choice(['"', "'"]) + name + r.choice(['"', "'"]), "a name in quotes that names no file"
    screen = "file" if r.random() < 0.3 else "pipe"
    return {
        "index": index,
        "what": what,
        "files": files,
        "links": links,
        "symlinks": symlinks,
        "keyboard": keyboard(r, typed),
        "screen": screen,
    }


# ---------------------------------------------------------------------------
# Running one build on one case.


def lay_out(case, folder):
    for name, contents in sorted(case["files"].items(), key=lambda item: item[0].count("/")):
        path = os.path.join(folder, name)
        if contents is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(contents)
    for existing, link in case["links"]:
        os.link(os.path.join(folder, existing), os.path.join(folder, link))
    for target, link in case["symlinks"]:
        os.symlink(target, os.path.join(folder, link))


def folder_contents(folder):
    contents = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            contents[os.path.relpath(os.path.join(root, d), folder)] = None
        for f in files:
            path = os.path.join(root, f)
            if os.path.islink(path):
                contents[os.path.relpath(path, folder)] = b"link to " + os.readlink(path).encode()
                continue
            with open(path, "rb") as handle:
                contents[os.path.relpath(path, folder)] = handle.read()
    return contents


def run_build(command, case, scratch):
    folder = tempfile.mkdtemp(prefix="run-", dir=scratch)
    io_folder = tempfile.mkdtemp(prefix="io-", dir=scratch)
    lay_out(case, folder)
    keyboard_path = os.path.join(io_folder, "keyboard")
    with open(keyboard_path, "wb") as f:
        f.write(case["keyboard"])
    with open(keyboard_path, "rb") as keyboard_in, open(os.path.join(io_folder, "errors"), "w+b") as errors:
        if case["screen"] == "file":
            with open(os.path.join(io_folder, "screen"), "w+b") as screen_file:
                process = subprocess.run(command, cwd=folder, stdin=keyboard_in, stdout=screen_file, stderr=errors,
                                         timeout=120)
                screen_file.seek(0)
                screen = screen_file.read()
        else:
            process = subprocess.run(command, cwd=folder, stdin=keyboard_in, stdout=subprocess.PIPE, stderr=errors,
                                     timeout=120)
            screen = process.stdout
        errors.seek(0)
        error_bytes = errors.read()
    result = {
        "status": process.returncode,
        "screen": screen,
        "errors": with_os_texts_replaced(error_bytes),
        "raw errors": error_bytes,
        "files": folder_contents(folder),
    }
    shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(io_folder, ignore_errors=True)
    return result


def did_not_start(result):
    """Status 1 with nothing on the screen or standard error: scoredist ends with 0 or 2."""
    return result["status"] == 1 and not result["screen"] and not result["raw errors"]


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def describe_difference(label, a, b):
    at = first_difference(a, b)
    start = max(0, at - 60)
    return (f"  {label} differs at byte {at} (lengths {len(a)} and {len(b)}):\n"
            f"    first:  {a[start:at + 60]!r}\n"
            f"    second: {b[start:at + 60]!r}")


def compare(first, second):
    problems = []
    if first["status"] != second["status"]:
        problems.append(f"  exit status {first['status']} and {second['status']}")
    for part in ("screen", "errors"):
        if first[part] != second[part]:
            problems.append(describe_difference(part, first[part], second[part]))
    if b"\r" in second["raw errors"] and b"\r" not in first["raw errors"]:
        problems.append("  the second build wrote a CR to standard error")
    names = sorted(set(first["files"]) | set(second["files"]))
    for name in names:
        a = first["files"].get(name, "absent")
        b = second["files"].get(name, "absent")
        if a != b:
            if isinstance(a, bytes) and isinstance(b, bytes):
                problems.append(describe_difference(f"file {name}", a, b))
            else:
                problems.append(f"  file {name}: {'folder' if a is None else 'absent' if a == 'absent' else 'file'}"
                                f" and {'folder' if b is None else 'absent' if b == 'absent' else 'file'}")
    return problems


def keep_case(case, keep, first, second):
    folder = os.path.join(keep, f"case-{case['index']:04d}")
    os.makedirs(folder, exist_ok=True)
    lay_out(case, os.path.join(folder, "before"))
    with open(os.path.join(folder, "keyboard"), "wb") as f:
        f.write(case["keyboard"])
    for label, result in (("first", first), ("second", second)):
        with open(os.path.join(folder, f"{label}.screen"), "wb") as f:
            f.write(result["screen"])
        with open(os.path.join(folder, f"{label}.errors"), "wb") as f:
            f.write(result["raw errors"])
    return folder


# ---------------------------------------------------------------------------
# The browser edition: cases written out, the page's results read back.


def needs_links(case):
    return bool(case["links"] or case["symlinks"])


def write_web_cases(folder, seed, wanted):
    os.makedirs(folder, exist_ok=True)
    index = 0
    written = 0
    skipped = 0
    while written < wanted:
        case = make_case(seed, index)
        index += 1
        if needs_links(case):
            skipped += 1
            continue
        out = os.path.join(folder, f"case-{case['index']:04d}")
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "case.json"), "w", encoding="utf-8") as f:
            json.dump({"index": case["index"], "what": case["what"], "keyboard": case["keyboard"].hex(),
                       "files": {name: (None if contents is None else contents.hex())
                                 for name, contents in case["files"].items()}}, f, ensure_ascii=False)
        written += 1
    print(f"{written} cases written to {folder} (seed {seed}); {skipped} left out for their links")


def compare_web_results(folder, first_command, seed, jobs):
    names = sorted(d for d in os.listdir(folder) if d.startswith("case-"))
    scratch = tempfile.mkdtemp(prefix="scoredist-differential-")

    def one(name):
        with open(os.path.join(folder, name, "case.json"), encoding="utf-8") as f:
            written = json.load(f)
        case = make_case(seed, written["index"])
        first = run_build(first_command, case, scratch)
        first["files"] = {n: c for n, c in first["files"].items() if c is not None}
        with open(os.path.join(folder, name, "web.json"), encoding="utf-8") as f:
            web = json.load(f)
        raw_errors = bytes.fromhex(web["errors"])
        second = {
            "status": web["status"],
            "screen": bytes.fromhex(web["screen"]),
            "errors": with_os_texts_replaced(raw_errors),
            "raw errors": raw_errors,
            "files": {n: bytes.fromhex(c) for n, c in web["files"].items()},
        }
        return case, first, second, compare(first, second)

    started = time.monotonic()
    differing = 0
    kinds = {}
    statuses = {}
    os_texts = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for case, first, second, problems in pool.map(one, names):
            kinds[case["what"]] = kinds.get(case["what"], 0) + 1
            statuses[first["status"]] = statuses.get(first["status"], 0) + 1
            if second["errors"] != second["raw errors"]:
                os_texts += 1
            if problems:
                differing += 1
                print(f"case {case['index']} ({case['what']}) differs; its inputs are in {folder}", file=sys.stderr)
                print("\n".join(problems), file=sys.stderr)
    seconds = time.monotonic() - started
    print(f"{len(names)} cases (seed {seed}) against the page in {seconds:.1f} s: {len(names) - differing} equal, "
          f"{differing} differing")
    print("  cases: " + ", ".join(f"{what} {n}" for what, n in sorted(kinds.items())))
    print(f"  cases whose reason is the system's own text, compared as such: {os_texts}")
    print("  exit statuses: " + ", ".join(f"{status}: {n}" for status, n in sorted(statuses.items())))
    shutil.rmtree(scratch, ignore_errors=True)
    return 1 if differing or not names else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--first")
    parser.add_argument("--first-launcher", default="")
    parser.add_argument("--write-web-cases", metavar="DIR")
    parser.add_argument("--compare-web-results", metavar="DIR")
    parser.add_argument("--second")
    parser.add_argument("--second-launcher", default="")
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--keep", default="")
    args = parser.parse_args()

    def command(binary, launcher):
        return ([launcher] if launcher else []) + [os.path.abspath(binary)]

    if args.write_web_cases:
        write_web_cases(args.write_web_cases, args.seed, args.cases)
        return 0
    if not args.first:
        parser.error("--first is needed")
    if args.compare_web_results:
        return compare_web_results(args.compare_web_results, command(args.first, args.first_launcher), args.seed,
                                   args.jobs)
    if not args.second:
        parser.error("--second is needed")

    first_command = command(args.first, args.first_launcher)
    second_command = command(args.second, args.second_launcher)
    scratch = tempfile.mkdtemp(prefix="scoredist-differential-")
    keep = args.keep or os.path.join(scratch, "differing")

    def one(index):
        case = make_case(args.seed, index)
        first = run_build(first_command, case, scratch)
        second = run_build(second_command, case, scratch)
        restarted = False
        if did_not_start(second) and not did_not_start(first):
            # Wine now and then cannot start a program, when address-space randomization
            # took a page it needs (about once in 5000 starts); a second start tells that
            # from the program, which never ends with status 1 and no output.
            second = run_build(second_command, case, scratch)
            restarted = True
        return case, first, second, compare(first, second), restarted

    started = time.monotonic()
    differing = 0
    kinds = {}
    statuses = {}
    os_texts = 0
    restarts = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for case, first, second, problems, restarted in pool.map(one, range(args.cases)):
            if restarted:
                restarts += 1
                print(f"case {case['index']}: the second build did not start (status 1, no output); started again",
                      file=sys.stderr)
            kinds[case["what"]] = kinds.get(case["what"], 0) + 1
            statuses[first["status"]] = statuses.get(first["status"], 0) + 1
            if second["errors"] != second["raw errors"]:
                os_texts += 1
            if problems:
                differing += 1
                folder = keep_case(case, keep, first, second)
                print(f"case {case['index']} ({case['what']}, screen a {case['screen']}) differs; kept in {folder}",
                      file=sys.stderr)
                print("\n".join(problems), file=sys.stderr)
    seconds = time.monotonic() - started
    print(f"{args.cases} cases (seed {args.seed}) in {seconds:.1f} s: {args.cases - differing} equal, "
          f"{differing} differing")
    print("  cases: " + ", ".join(f"{what} {n}" for what, n in sorted(kinds.items())))
    print(f"  cases whose reason is the system's own text, compared as such: {os_texts}")
    print(f"  second build started again after a start that did nothing: {restarts}")
    print("  exit statuses: " + ", ".join(f"{status}: {n}" for status, n in sorted(statuses.items())))
    if not differing:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
