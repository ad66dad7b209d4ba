#!/bin/bash
# The text-table generator accepts the real sources and rejects malformed ones
# with a message naming the file and line. Every case runs the generator's own
# main() in one Python process, each on a copy of the sources of its own.
set -u
here=$(cd "$(dirname "$0")" && pwd)
gen="$here/../../tools/textgen/textgen.py"
src="$here/../../src/language/text"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 - "$gen" "$src" "$work" <<'PY' || fail "the generator's answers are not as expected"
import importlib.util, os, shutil, sys
gen, src, work = sys.argv[1:4]
found = importlib.util.spec_from_file_location("textgen", gen)
textgen = importlib.util.module_from_spec(found)
found.loader.exec_module(textgen)

def run(textdir):
    """The generator on `textdir`: (None, output) when it is taken, else (message, None)."""
    out = os.path.join(work, "out.cpp")
    if os.path.exists(out):
        os.remove(out)
    sys.argv = ["textgen.py", out, textdir]
    try:
        textgen.main()
    except SystemExit as e:
        return str(e.code), None
    return None, open(out, encoding="utf-8").read()

problem, table = run(src)
if problem:
    sys.exit(f"real sources rejected: {problem}")
if "static const char* const en[TEXT_COUNT]" not in table:
    sys.exit("no English table")
if '"\\x06  Back",' not in table:
    sys.exit("glyph escape not kept")

def broken(name, change):
    copy = os.path.join(work, "t")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(src, copy)
    path = os.path.join(copy, name)
    text = open(path, encoding="utf-8").read()
    open(path, "w", encoding="utf-8").write(change(text))
    return copy

# Each case: a file to break, the line appended, the expected message part.
cases = [
    ("fr.txt", '0 "again"', "id 0 given twice"),
    ("fr.txt", '1243 "x"', "out of range"),
    ("fr.txt", '615 "bad \\q"', "unknown escape"),
    ("fr.txt", '615 "nul \\x00"', "would end the text"),
    ("fr.txt", '615 "a"b"', "unescaped double quote"),
    ("fr.txt", '615 no quotes', 'expected ID "TEXT"'),
    ("fr.txt", '615 "漢"', "not in code page 1252"),
    ("ja.txt", '615 "€"', "missing from the symbol file"),
]
bad = []
for name, line, expect in cases:
    problem, _ = run(broken(name, lambda text: text + line + "\n"))
    if problem is None:
        bad.append(f"accepted: {name}: {line}")
    elif expect not in problem:
        bad.append(f"message for {line!r}: {problem}")
# English must give every id.
problem, _ = run(broken("en.txt", lambda text: "".join(
    l for l in text.splitlines(keepends=True) if not l.startswith("1000 "))))
if problem is None:
    bad.append("accepted incomplete English")
elif "ids without English text: [1000]" not in problem:
    bad.append(f"message: {problem}")
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY
echo OK
