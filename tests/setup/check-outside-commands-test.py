#!/usr/bin/python3
"""Runs check-outside-commands.py on a small tree that calls programs in each
of the ways the real tree does, and checks that it reports exactly the calls
and declarations that are wrong, and nothing that is not a call."""
import os
import subprocess
import sys
import tempfile

PYTHON = "/usr/bin/python3"
CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-outside-commands.py")

TREE = {
    "scripts/outside-commands.txt": """\
# the declared commands
command bash      bash
command sed       sed
command grep      grep
command cat       coreutils
command python3   python3
command env       coreutils
command make      make
command cmake     cmake
command node      nodejs   if-missing
command dpkg-query dpkg
command mktemp    coreutils
command convert   imagemagick
command ls        dpkg           # wrong: coreutils provides it
command not-a-program-here  coreutils
command awk       mawk
command time      time           # not installed by the set-up
module  PIL       python3-pil
""",
    # The set-up answers the packages it installs.
    "scripts/setup.sh": """\
#!/usr/bin/env bash
[ "$1" = --packages ] && printf '%s\\n' bash sed grep coreutils python3 make cmake nodejs dpkg imagemagick python3-pil mawk
""",
    "tests/run.sh": """\
#!/usr/bin/env bash
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)   # dirname: not listed
helper() { grep -q x "$1"; }
helper file
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT            # rm: not listed
for name in xeyes xlogo; do echo "$name"; done
case "$1" in
  gifview|xmag) echo pattern ;;
  *) sed -n p <<<"$1" ;;
esac
awk '{ print "xcalc" }' /dev/null
cat <<EOF
oclock in a here-document
EOF
if ((1 > 0)); then :; fi
"$here/tool" --flag && ./relative/tool && "$work"/x
exec {fd}< <(exec xwd -root)           # xwd: not listed
result=$(timeout 5 xclip -o)           # timeout, xclip: not listed
env FOO=1 xdpyinfo                     # xdpyinfo: not listed
bash -c 'xset q'                       # xset: not listed
python3 -c "import json"               # python3 from the search path
/usr/bin/python3 -c "import numpy"     # numpy: not listed
if ! [[ "$1" =~ ^[0-9]+$ && -n "$1" ]] || ((1 < 2)); then :; fi
# xkill in a comment
""",
    "tests/e2e/cases/case.js": """\
// setup: xinput list >/dev/null && cat file
// verify: /usr/bin/python3 -c 'from PIL import Image'
const text = "xrandr in a string of the page";
return result();
""",
    "tests/e2e/helper.py": """\
#!/usr/bin/python3
import subprocess
import zipfile
from PIL import Image
import local_module
CONVERT = "/usr/bin/convert"
subprocess.run([CONVERT, "a.png", "b.png"], check=True)
subprocess.run(["gifsicle", "--info", "a.gif"])          # gifsicle: not listed
subprocess.run("xmessage hi | cat", shell=True)           # xmessage: not listed
""",
    "tests/e2e/local_module.py": "VALUE = 1\n",
    "tools/bench.mjs": """\
import { execFileSync } from "node:child_process";
execFileSync("xev", ["-root"]);                           // xev: not listed
execFileSync(process.execPath, ["x.mjs"]);
""",
    "src/hooks.cpp": """\
const char* argv[] = {"xdotool", "click", "1", nullptr};  // xdotool: not listed
const char* other[] = {"not", "a", "spawn"};
""",
    "Makefile": """\
JOBS ?= $(shell nproc)
test:
\tcmake --build build -j $(JOBS)
\tCC=clang cmake -S . -B fuzz
""",
    "CMakeLists.txt": """\
find_program(XVFB Xvfb)
add_test(NAME t COMMAND npx vitest run)
add_test(NAME u COMMAND ${CMAKE_COMMAND} -E env A=1 ${CMAKE_SOURCE_DIR}/tools/run.sh)
""",
}

EXPECTED = [
    "tests/run.sh:3: runs dirname",
    "tests/run.sh:7: runs rm",
    "tests/run.sh:19: runs xwd",
    "tests/run.sh:20: runs timeout",
    "tests/run.sh:20: runs xclip",
    "tests/run.sh:21: runs xdpyinfo",
    "tests/run.sh:22: runs xset",
    "tests/run.sh:23: runs python3 from the search path",
    "tests/run.sh:24: imports the Python module numpy",
    "tests/e2e/cases/case.js:1: runs xinput",
    "tests/e2e/helper.py:8: runs gifsicle",
    "tests/e2e/helper.py:9: runs xmessage",
    "tools/bench.mjs:2: runs xev",
    "src/hooks.cpp:1: runs xdotool",
    "Makefile:1: runs nproc",
    "Makefile:4: runs clang",
    "CMakeLists.txt:1: runs Xvfb",
    "CMakeLists.txt:2: runs npx",
    "command ls (/usr/bin/ls) comes from coreutils, which is not dpkg nor installed with it",
    "command not-a-program-here is listed with package coreutils but is not on this machine",
    "time is listed with package time, which scripts/setup.sh does not install",
]


def main():
    with tempfile.TemporaryDirectory() as root:
        for path, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        answer = subprocess.run([PYTHON, CHECKER, root], capture_output=True, text=True)
    problems = answer.stdout.splitlines()[:-1]
    unexpected = [line for line in problems if not any(line.startswith(expected) for expected in EXPECTED)]
    missed = [expected for expected in EXPECTED if not any(line.startswith(expected) for line in problems)]
    for line in unexpected:
        print("reported, but not a fault of the tree:", line)
    for line in missed:
        print("not reported:", line)
    if answer.returncode != 1:
        print("the check answered", answer.returncode, answer.stderr)
    ok = not unexpected and not missed and answer.returncode == 1
    print("ok" if ok else "FAILED", f"({len(problems)} problems reported)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
