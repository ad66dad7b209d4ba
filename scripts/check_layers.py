#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

The layer order is the list in the README's "## Layout" section: one line a
folder, `- `src/FOLDER/`: what it holds`, bottom layer first. A file belongs
to the longest listed folder that holds it; it may include headers of its own
layer and of the layers listed before it. An include that cannot be found
under src/ (system and generated headers) is not checked. A source file under
src/ in no listed folder is an error too, so a new folder must be given its
place in the list.

While a move of folders is under way and the interfaces that replace its
upward includes are being written, scripts/layers-allowed.txt (when present;
there is none today) lists the ones still allowed, one
`FILE INCLUDE` a line (`src/game/core/Global.cpp game/startup/Loader.h`);
an allowed include is reported but does not fail, and a listed one that is no
longer there fails, so the list can only shrink.

  check_layers.py [ROOT]         checks the tree at ROOT (default: the current folder)
  check_layers.py --self-test    checks that an upward include in a small tree fails
"""
import os
import re
import sys
import tempfile

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LAYER_LINE = re.compile(r"^- `(src(?:/[^`/]+)+)/?`")


def read_layers(root):
    """The listed folders, bottom first, from the README's layout section."""
    path = os.path.join(root, "README.md")
    layers, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                inside = line.strip() == "## Layout"
                continue
            m = LAYER_LINE.match(line) if inside else None
            if m:
                layers.append(m.group(1))
    if not layers:
        raise SystemExit(f"{path}: no folder list in a \"## Layout\" section")
    return layers


def layer_of(path, layers):
    """The index of the longest listed folder holding `path` (relative to ROOT), or None."""
    best = None
    for i, folder in enumerate(layers):
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(layers[best]):
                best = i
    return best


def read_allowed(root):
    path = os.path.join(root, "scripts", "layers-allowed.txt")
    if not os.path.isfile(path):
        return set()
    with open(path, encoding="utf-8") as f:
        return {tuple(line.split()) for line in f if line.strip() and not line.startswith("#")}


def check(root):
    layers = read_layers(root)
    allowed = read_allowed(root)
    seen_allowed = set()
    problems = []
    src = os.path.join(root, "src")
    for d, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            rel = os.path.relpath(os.path.join(d, name), root).replace(os.sep, "/")
            own = layer_of(rel, layers)
            if own is None:
                problems.append(f"{rel}: in no folder of the README's layout list")
                continue
            with open(os.path.join(d, name), encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = "src/" + m.group(1)
                    if not os.path.isfile(os.path.join(root, target)):
                        continue
                    theirs = layer_of(target, layers)
                    if theirs is not None and theirs > own:
                        if (rel, m.group(1)) in allowed:
                            seen_allowed.add((rel, m.group(1)))
                            print(f"{rel}:{n}: includes \"{m.group(1)}\" (allowed for now)")
                            continue
                        problems.append(f"{rel}:{n}: includes \"{m.group(1)}\" of {layers[theirs]}/, "
                                        f"a layer above {layers[own]}/")
    for entry in sorted(allowed - seen_allowed):
        problems.append(f"scripts/layers-allowed.txt: {' '.join(entry)} is no longer there; take it off the list")
    for p in problems:
        print(p)
    print(f"{len(layers)} layers; {len(problems)} upward includes or unlisted files.")
    return 1 if problems else 0


def self_test():
    """A two-layer tree passes; the same tree with one upward include fails."""
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        write("README.md", "# x\n\n## Layout\n\n- `src/low/`: below\n- `src/high/`: above\n\n## Other\n- `src/x/`: no\n")
        write("src/low/A.h", "#pragma once\n")
        write("src/high/B.h", '#pragma once\n#include "low/A.h"\n#include <vector>\n#include "generated/none.h"\n')
        if check(root) != 0:
            print("self-test: a clean tree failed")
            return 1
        write("src/low/A.cpp", '#include "low/A.h"\n#include "high/B.h"\n')
        if check(root) != 1:
            print("self-test: an upward include passed")
            return 1
        write("scripts/layers-allowed.txt", "src/low/A.cpp high/B.h\n")
        if check(root) != 0:
            print("self-test: an allowed upward include failed")
            return 1
        os.remove(os.path.join(root, "src/low/A.cpp"))
        if check(root) != 1:
            print("self-test: a stale allowed line passed")
            return 1
        os.remove(os.path.join(root, "scripts/layers-allowed.txt"))
        write("src/x/C.h", "#pragma once\n")
        if check(root) != 1:
            print("self-test: a file in an unlisted folder passed")
            return 1
    print("self-test: passed")
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    sys.exit(check(sys.argv[1] if len(sys.argv) > 1 else "."))
