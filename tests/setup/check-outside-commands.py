#!/usr/bin/python3
"""Checks that the tree runs only outside programs it declares, and that the
set-up installs them.

scripts/outside-commands.txt lists every outside command that the program,
its tests, benchmarks, build and scripts run, and every Python module they
import beyond the standard library, each with the Debian package that
provides it. This check fails when
  - a script, test, benchmark or build file calls a command the list lacks,
    or imports a Python module it lacks;
  - Python is run from the search path (a version manager's interpreter
    there does not see the modules Debian installs) instead of as
    /usr/bin/python3;
  - scripts/setup.sh does not install a listed package (essential packages
    are on every Debian system);
  - a listed command or module is missing after the set-up, or comes from a
    package that is not the listed one or installed with it.

Calls are found by reading the sources: shell scripts, the header lines of
the end-to-end cases, Makefile recipes, CMake commands, Python's subprocess
calls, Node's child_process calls, the argument vectors the C++ code spawns,
and any path into the system's program folders. Arguments handed to the
tree's own shell functions and commands kept in variables are not followed.

Usage: check-outside-commands.py <source folder>
"""
import ast
import importlib.util
import os
import re
import shutil
import subprocess
import sys

LIST = "scripts/outside-commands.txt"
SETUP = "scripts/setup.sh"
PYTHON = "/usr/bin/python3"
# Where the calls are looked for.
FOLDERS = ["tests", "tools", "frontend/e2e", "scripts", "src", "cmake", ".ci"]
FILES = ["Makefile", "CMakeLists.txt"]
SKIPPED = {"node_modules", "dist"}
SYSTEM_BIN = ("/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/")

BUILTINS = set("""
alias bg bind break builtin caller cd command compgen complete compopt continue declare dirs disown echo enable
eval exec exit export false fc fg getopts hash help history jobs kill let local logout mapfile popd printf pushd
pwd read readarray readonly return set shift shopt source suspend test times trap true type typeset ulimit umask
unalias unset wait . : [
""".split())
# Words after which the shell expects a command again.
REOPENING = set("if then else elif do while until ! { time coproc".split())
# Words that end a compound command.
CLOSING = set("fi done } esac".split())
# Commands that run the command that follows their options.
WRAPPERS = {"nohup", "time", "env", "sudo", "xargs", "timeout", "nice", "stdbuf", "setsid"}
SHELLS = {"bash", "sh"}
PYTHONS = {"python3", "python"}


class Found:
    """What the sources call: commands and modules, each with where."""

    def __init__(self):
        self.commands = {}  # name -> [place]
        self.modules = {}  # name -> [place]
        self.errors = []

    def command(self, name, place):
        self.commands.setdefault(name, []).append(place)

    def module(self, name, place):
        self.modules.setdefault(name, []).append(place)


# ---- shell ---------------------------------------------------------------------

class Word:
    def __init__(self, line):
        self.line = line
        self.text = ""  # the value with quotes removed; expansions kept as written
        self.dynamic = False  # holds an expansion: its value is not known here
        self.bodies = []  # (line, script) of command and process substitutions
        self.fd_prefix = False  # "2" of 2>&1, "{fd}" of {fd}<&-


class Op:
    def __init__(self, text, line):
        self.text = text
        self.line = line


OPERATORS = ["&&", "||", ";;&", ";;", ";&", "|&", "<<<", "<<-", "<<", ">>", "<&", ">&", "&>>", "&>", "<>", ">|",
             ";", "&", "|", "(", ")", "<", ">", "\n"]
REDIRECTIONS = {"<<<", ">>", "<&", ">&", "&>>", "&>", "<>", ">|", "<", ">"}


def balanced(text, i, opening="(", closing=")"):
    """Index after the `closing` that matches an `opening` already passed at i - 1, minding quotes."""
    depth = 1
    while i < len(text):
        c = text[i]
        if c == "\\":
            i += 2
            continue
        if c == "'":
            i = text.find("'", i + 1) + 1 or len(text)
            continue
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                if text[i] == "\\":
                    i += 1
                elif text.startswith("$(", i):
                    i = balanced(text, i + 2) - 1
                i += 1
            i += 1
            continue
        if c == opening:
            depth += 1
        elif c == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def tokenize(text, line=1):
    tokens = []
    i = 0
    heredocs = []
    while i < len(text):
        c = text[i]
        if c == "\n":
            tokens.append(Op("\n", line))
            line += 1
            i += 1
            for delimiter in heredocs:  # skip the bodies of here-documents
                while i < len(text):
                    end = text.find("\n", i)
                    end = len(text) if end < 0 else end
                    body_line = text[i:end]
                    i = end + 1
                    line += 1
                    if body_line.strip() == delimiter:
                        break
            heredocs = []
            continue
        if c in " \t":
            i += 1
            continue
        if c == "\\" and text.startswith("\\\n", i):
            i += 2
            line += 1
            continue
        if c == "#":
            end = text.find("\n", i)
            i = len(text) if end < 0 else end
            continue
        if text.startswith("((", i) and (not tokens or isinstance(tokens[-1], Op) or tokens[-1].text in REOPENING):
            end = balanced(text, i + 1)  # an arithmetic command: no programs in it
            line += text.count("\n", i, end)
            i = end
            continue
        if c in "<>" and text.startswith("(", i + 1):  # a process substitution: a word whose value is a path
            end = balanced(text, i + 2)
            word = Word(line)
            word.dynamic = True
            word.bodies.append((line, text[i + 2:end - 1]))
            line += text.count("\n", i, end)
            tokens.append(word)
            i = end
            continue
        op = next((o for o in OPERATORS if text.startswith(o, i)), None)
        if op is not None:
            tokens.append(Op(op, line))
            i += len(op)
            if op in ("<<", "<<-"):
                rest = text[i:].lstrip(" \t")
                match = re.match(r"""(['"]?)([\w.-]+)\1""", rest)
                if match:
                    heredocs.append(match.group(2))
            continue
        word, i, line = read_word(text, i, line)
        if re.fullmatch(r"\d+|\{\w+\}", word.text) and i < len(text) and text[i] in "<>":
            word.fd_prefix = True
        tokens.append(word)
    return tokens


def read_word(text, i, line):
    word = Word(line)
    while i < len(text) and text[i] not in " \t\n;&|()<>":
        c = text[i]
        if c == "\\":
            word.text += text[i + 1:i + 2]
            i += 2
        elif c == "'":
            end = text.find("'", i + 1)
            end = len(text) if end < 0 else end
            word.text += text[i + 1:end]
            line += text.count("\n", i, end)
            i = end + 1
        elif c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                if text[i] == "\\" and i + 1 < len(text):
                    word.text += text[i + 1]
                    i += 2
                elif text[i] == "$":
                    i, line = read_expansion(text, i, line, word)
                else:
                    if text[i] == "\n":
                        line += 1
                    word.text += text[i]
                    i += 1
            i += 1
        elif c == "$":
            i, line = read_expansion(text, i, line, word)
        elif c == "`":
            end = text.find("`", i + 1)
            end = len(text) if end < 0 else end
            word.bodies.append((line, text[i + 1:end]))
            word.dynamic = True
            line += text.count("\n", i, end)
            i = end + 1
        elif c == "=" and text.startswith("(", i + 1) and re.fullmatch(r"\w+\+?", word.text):
            # An array assignment: its elements are words, with their substitutions.
            end = balanced(text, i + 2)
            for token in tokenize(text[i + 2:end - 1], line):
                if isinstance(token, Word):
                    word.bodies.extend(token.bodies)
            word.text += "=(...)"
            line += text.count("\n", i, end)
            i = end
        else:
            word.text += c
            i += 1
    return word, i, line


def read_expansion(text, i, line, word):
    """Reads the expansion at text[i] == "$" into `word`; answers the index after it."""
    if text.startswith("$((", i):
        end = balanced(text, i + 2)
    elif text.startswith("$(", i):
        end = balanced(text, i + 2)
        word.bodies.append((line, text[i + 2:end - 1]))
    elif text.startswith("${", i):
        end = balanced(text, i + 2, "{", "}")
    else:
        match = re.match(r"\$([A-Za-z_]\w*|[0-9@*#?$!-])", text[i:])
        if not match:
            word.text += "$"
            return i + 1, line
        end = i + match.end()
    word.text += text[i:end]
    word.dynamic = True
    return end, line + text.count("\n", i, end)


def shell_functions(text):
    return set(re.findall(r"^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)", text, re.M))


def simple_commands(tokens):
    """The word lists of the simple commands, in order, without the shell's
    keywords, case patterns, redirections and function headers."""
    words = []
    skip = 0  # tokens to pass over: the target of a redirection, "( )" of a function header
    skip_until = None  # "in" after case, "do" after for, "]]" after "[["
    cases = []  # per open case: "pattern" or "body"
    for index, token in enumerate(tokens):
        if skip:
            skip -= 1
            continue
        # A test "[[ ... ]]" runs nothing, its "&&" and "||" included.
        if skip_until == "]]":
            if isinstance(token, Word) and token.text == "]]":
                skip_until = None
            continue
        if isinstance(token, Op):
            if token.text in REDIRECTIONS or token.text in ("<<", "<<-"):
                skip = 1
                continue
            if cases and cases[-1] == "pattern":
                if token.text == ")":
                    cases[-1] = "body"
                continue
            if token.text in (";;", ";&", ";;&") and cases:
                cases[-1] = "pattern"
            if words:
                yield words
                words = []
            continue
        if token.fd_prefix:
            continue
        if cases and cases[-1] == "pattern":
            if token.text == "esac":
                cases.pop()
            continue
        if skip_until is not None:
            if token.text == skip_until:
                if skip_until == "in":
                    cases.append("pattern")
                skip_until = None
            continue
        if not words and not token.dynamic:
            if token.text in REOPENING:
                continue
            if token.text in CLOSING:
                if token.text == "esac" and cases:
                    cases.pop()
                continue
            if token.text == "[[":
                skip_until = "]]"
                continue
            if token.text in ("for", "select"):
                skip_until = "do"
                continue
            if token.text == "case":
                skip_until = "in"
                continue
            if token.text == "function":
                skip = 1
                continue
            following = tokens[index + 1:index + 3]
            if [t.text for t in following if isinstance(t, Op)] == ["(", ")"] and len(following) == 2:
                skip = 2
                continue
        words.append(token)
    if words:
        yield words


# Options of the wrapper commands that take a value of their own.
WRAPPER_OPERANDS = {"timeout": {"-s", "-k", "--signal", "--kill-after"}, "env": {"-u", "-C", "-S"},
                    "xargs": {"-n", "-P", "-I", "-L", "-s", "-d", "-a", "-E"}, "nice": {"-n"}, "sudo": {"-u", "-g"},
                    "time": {"-f", "-o", "--format", "--output"}}


def scan_shell(text, path, found, line=1, functions=frozenset()):
    functions = shell_functions(text) | functions
    tokens = tokenize(text, line)
    for token in tokens:
        if isinstance(token, Word):
            for body_line, body in token.bodies:
                scan_shell(body, path, found, body_line, functions)
    for words in simple_commands(tokens):
        scan_simple_command(words, path, found, functions)


def scan_simple_command(words, path, found, functions):
    while words and re.match(r"[A-Za-z_]\w*\+?=", words[0].text):
        # CC=clang names the compiler that a build runs.
        name, _, value = words[0].text.partition("=")
        if name in ("CC", "CXX") and re.fullmatch(r"[\w.+-]+", value):
            found.command(value, f"{path}:{words[0].line}")
        words = words[1:]
    if not words or words[0].dynamic:
        return
    word = words[0]
    name = command_name(word.text, path, word.line, found)
    if name is None or name in functions:
        return
    rest = words[1:]
    if name in BUILTINS and word.text == name:
        if name in ("exec", "command", "builtin"):
            scan_simple_command(without_options(name, rest), path, found, functions)
        elif name in ("eval", "trap") and rest and not rest[0].dynamic:
            scan_shell(rest[0].text, path, found, rest[0].line, functions)
        return
    found.command(name, f"{path}:{word.line}")
    if name in WRAPPERS:
        scan_simple_command(without_options(name, rest), path, found, functions)
    elif name in SHELLS or name in PYTHONS:
        for option, code in zip(rest, rest[1:]):
            if option.text == "-c" and not code.dynamic:
                if name in SHELLS:
                    scan_shell(code.text, path, found, code.line)
                else:
                    scan_python_code(code.text, path, code.line, found)
                break


def without_options(name, words):
    """The words of the command a wrapper runs: its options and their values left out."""
    operands = WRAPPER_OPERANDS.get(name, set())
    i = 0
    while i < len(words):
        text = words[i].text
        if text.startswith("-") and text != "-":
            i += 2 if text in operands else 1
        elif name == "env" and re.match(r"[A-Za-z_]\w*=", text):
            i += 1
        elif name == "timeout" and re.fullmatch(r"[\d.]+[smhd]?", text):
            i += 1
            break
        else:
            break
    return words[i:]


def found_program(word, path, line, found):
    """Records the program that a literal program word names, if it is not one of the tree's own files."""
    name = command_name(word, path, line, found)
    if name is not None:
        found.command(name, f"{path}:{line}")


def command_name(word, path, line, found):
    """The command a command word names: None for the tree's own files."""
    if word.startswith("/"):
        if word.startswith(SYSTEM_BIN):
            return os.path.basename(word)
        return None
    if "/" in word or word == "":
        return None
    if word in PYTHONS:
        found.errors.append(f"{path}:{line}: runs {word} from the search path; run {PYTHON}, which sees the modules "
                            "Debian installs")
    return word


# ---- Python ------------------------------------------------------------------------

SUBPROCESS_CALLS = {"run", "call", "check_call", "check_output", "Popen", "getoutput", "getstatusoutput", "system",
                    "execvp", "execlp", "execv", "spawnlp"}


def scan_python_code(code, path, line, found, folder=None):
    try:
        tree = ast.parse(code)
    except SyntaxError as error:
        found.errors.append(f"{path}:{line}: Python that does not parse: {error.msg}")
        return
    constants = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and isinstance(node.value, ast.Constant) and isinstance(node.value.value, str):
            for target in node.targets:
                if isinstance(target, ast.Name):
                    constants[target.id] = node.value.value
    local = set()
    if folder is not None:
        local = {name[:-3] for name in os.listdir(folder) if name.endswith(".py")}
    for node in ast.walk(tree):
        place = f"{path}:{line + getattr(node, 'lineno', 1) - 1}"
        if isinstance(node, ast.Import):
            for alias in node.names:
                python_module(alias.name.split(".")[0], place, found, local)
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            python_module(node.module.split(".")[0], place, found, local)
        elif isinstance(node, ast.Call) and node.args:
            func = node.func
            called = func.attr if isinstance(func, ast.Attribute) else func.id if isinstance(func, ast.Name) else None
            if called not in SUBPROCESS_CALLS:
                continue
            first = node.args[0]
            if isinstance(first, (ast.List, ast.Tuple)) and first.elts:
                program = first.elts[0]
                if isinstance(program, ast.Starred):
                    continue
                value = program.value if isinstance(program, ast.Constant) else constants.get(getattr(program, "id", None))
                if isinstance(value, str):
                    found_program(value, path, line + node.lineno - 1, found)
            elif isinstance(first, ast.Constant) and isinstance(first.value, str):
                scan_shell(first.value, path, found, line + node.lineno - 1)


def python_module(name, place, found, local):
    if name in sys.stdlib_module_names or name in local or name == "__future__":
        return
    found.module(name, place)


# ---- the other languages ----------------------------------------------------------

def scan_javascript(text, path, found):
    # The header lines of an end-to-end case run as shell commands.
    for number, line in enumerate(text.split("\n"), 1):
        header = re.match(r"// (setup|verify): (.*)", line)
        if header:
            scan_shell(header.group(2), path, found, number)
    if "child_process" not in text:
        return
    for match in re.finditer(r"\b(execFileSync|execFile|spawnSync|spawn)\(\s*([\"'`])([^\"'`]+)\2", text):
        found_program(match.group(3), path, line_of(text, match.start()), found)
    for match in re.finditer(r"\b(execSync|exec)\(\s*([\"'])([^\"']+)\2", text):
        scan_shell(match.group(3), path, found, line_of(text, match.start()))
    if "process.execPath" in text:
        found.command("node", f"{path}:{line_of(text, text.index('process.execPath'))}")


def scan_c(text, path, found):
    for match in re.finditer(r"argv\[\]\s*=\s*\{\s*\"([^\"]+)\"", text):
        found_program(match.group(1), path, line_of(text, match.start()), found)
    for match in re.finditer(r"\b(popen|system|execlp|execvp)\(\s*\"([^\"]*)\"", text):
        scan_shell(match.group(2), path, found, line_of(text, match.start()))


def scan_cmake(text, path, found):
    text = re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), text)
    for match in re.finditer(r"find_program\(\s*\w+\s+(?:NAMES\s+)?([\w.+-]+)", text):
        found.command(match.group(1), f"{path}:{line_of(text, match.start())}")
    for match in re.finditer(r"\bCOMMAND\s+([^\s)]+)", text):
        word = match.group(1)
        place = f"{path}:{line_of(text, match.start())}"
        if word == "${CMAKE_COMMAND}":
            found.command("cmake", place)
        elif word == "${CMAKE_CTEST_COMMAND}":
            found.command("ctest", place)
        elif "$" not in word:
            found_program(word, path, line_of(text, match.start()), found)


def scan_makefile(text, path, found):
    for number, line in enumerate(text.split("\n"), 1):
        for body in re.findall(r"\$\(shell ([^)]*)\)", line):
            scan_shell(body, path, found, number)
        if not line.startswith("\t"):
            continue
        recipe = line[1:].lstrip("@-+")
        recipe = recipe.replace("$$", "\0")
        recipe = re.sub(r"\$[({][^)}]*[)}]", "value", recipe).replace("\0", "$")
        scan_shell(recipe, path, found, number)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def scan_paths(text, path, found):
    """Any path into the system's program folders names a program, wherever it stands."""
    for match in re.finditer(r"(?<![\w./-])(?:/usr)?/s?bin/([A-Za-z0-9][\w.+-]*)", text):
        found.command(match.group(1), f"{path}:{line_of(text, match.start())}")


def scan_shebang(text, path, found):
    first = text.split("\n", 1)[0]
    if not first.startswith("#!"):
        return
    words = first[2:].split()
    if len(words) >= 2 and os.path.basename(words[0]) == "env":
        found_program(words[1], path, 1, found)


def scan_tree(root, found):
    paths = [name for name in FILES if os.path.isfile(os.path.join(root, name))]
    for folder in FOLDERS:
        for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
            subdirectories[:] = sorted(d for d in subdirectories if d not in SKIPPED)
            paths += [os.path.relpath(os.path.join(directory, name), root) for name in sorted(names)]
    for path in paths:
        full = os.path.join(root, path)
        try:
            with open(full, encoding="utf-8") as file:
                text = file.read()
        except (UnicodeDecodeError, OSError):
            continue  # not text: a fixture
        name = os.path.basename(path)
        extension = os.path.splitext(name)[1]
        if extension == ".sh" or path == ".ci/run" or re.match(r"#!.*\b(ba)?sh\b", text):
            scan_shell(text, path, found)
        elif extension == ".py":
            scan_python_code(text, path, 1, found, os.path.dirname(full))
        elif extension in (".js", ".mjs", ".cjs", ".ts", ".tsx"):
            scan_javascript(text, path, found)
        elif extension in (".c", ".cc", ".cpp", ".h"):
            scan_c(text, path, found)
        elif extension == ".cmake" or name == "CMakeLists.txt":
            scan_cmake(text, path, found)
        elif name == "Makefile":
            scan_makefile(text, path, found)
        else:
            continue  # documentation and data
        scan_paths(text, path, found)
        scan_shebang(text, path, found)


# ---- the list, the set-up and the machine ---------------------------------------------

def read_list(root, errors):
    commands, modules, if_missing = {}, {}, set()
    with open(os.path.join(root, LIST), encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) not in (3, 4) or fields[0] not in ("command", "module") or \
                    (len(fields) == 4 and fields[3] != "if-missing"):
                errors.append(f"{LIST}:{number}: expected \"command|module <name> <package> [if-missing]\"")
                continue
            kind, name, package = fields[:3]
            table = commands if kind == "command" else modules
            if name in table:
                errors.append(f"{LIST}:{number}: {name} is listed twice")
            table[name] = package
            if len(fields) == 4:
                if_missing.add(name)
    return commands, modules, if_missing


def setup_packages(root, errors):
    # Never run a set-up that would install instead of answering.
    with open(os.path.join(root, SETUP), encoding="utf-8") as file:
        if "--packages" not in file.read():
            errors.append(f"{SETUP} does not answer --packages with the packages it installs")
            return set()
    answer = subprocess.run(["bash", os.path.join(root, SETUP), "--packages"], capture_output=True, text=True)
    if answer.returncode != 0:
        errors.append(f"{SETUP} --packages failed: {answer.stderr.strip()}")
        return set()
    return set(answer.stdout.split())


def installed_packages():
    """Installed packages from dpkg's status: name -> (dependencies as lists of alternatives, essential)."""
    packages, provided = {}, {}
    try:
        with open("/var/lib/dpkg/status", encoding="utf-8") as file:
            stanzas = file.read().split("\n\n")
    except OSError:
        return packages, provided
    for stanza in stanzas:
        fields = dict(re.findall(r"^([\w-]+): (.*(?:\n .*)*)", stanza, re.M))
        if "install ok installed" not in fields.get("Status", ""):
            continue
        name = fields["Package"]
        depends = []
        for key in ("Pre-Depends", "Depends"):
            for group in filter(None, (g.strip() for g in fields.get(key, "").split(","))):
                depends.append([re.split(r"[\s:(]", alternative.strip())[0] for alternative in group.split("|")])
        packages[name] = (depends, fields.get("Essential") == "yes")
        for virtual in filter(None, (p.strip() for p in fields.get("Provides", "").split(","))):
            provided.setdefault(re.split(r"[\s:(]", virtual)[0], []).append(name)
    return packages, provided


def closure(package, packages, provided):
    """The package and everything installed that it depends on, through virtual packages too."""
    seen, todo = set(), [package]
    while todo:
        name = todo.pop()
        for real in [name] + provided.get(name, []):
            if real in seen or real not in packages:
                continue
            seen.add(real)
            for alternatives in packages[real][0]:
                todo.extend(alternatives)
    return seen


def owners(paths):
    """The packages that installed each path, as dpkg knows them (its own paths, before /usr merged)."""
    aliases = {}
    for path in paths:
        for candidate in {path, os.path.realpath(path)}:
            aliases.setdefault(candidate, set()).add(path)
            for prefix, other in (("/usr/bin/", "/bin/"), ("/bin/", "/usr/bin/"), ("/usr/sbin/", "/sbin/"),
                                  ("/sbin/", "/usr/sbin/"), ("/usr/lib/", "/lib/"), ("/lib/", "/usr/lib/")):
                if candidate.startswith(prefix):
                    aliases.setdefault(other + candidate[len(prefix):], set()).add(path)
    if not aliases or shutil.which("dpkg-query") is None:
        return {}
    answer = subprocess.run(["dpkg-query", "-S", *sorted(aliases)], capture_output=True, text=True)
    found = {}
    for line in answer.stdout.splitlines():
        if line.startswith("diversion ") or ": " not in line:
            continue
        names, path = line.split(": ", 1)
        for original in aliases.get(path, ()):
            found.setdefault(original, set()).update(n.strip().split(":")[0] for n in names.split(","))
    return found


def program_path(name):
    for folder in SYSTEM_BIN:
        if os.path.exists(folder + name):
            return folder + name
    return shutil.which(name)


def check_machine(commands, modules, if_missing, packages, provided, errors):
    paths = {name: program_path(name) for name in commands}
    for name in modules:
        try:
            spec = importlib.util.find_spec(name)
        except (ImportError, ValueError):
            spec = None
        paths["module " + name] = spec.origin if spec and spec.origin and os.path.isabs(spec.origin) else None
    owned = owners([path for path in paths.values() if path])
    for key, path in sorted(paths.items()):
        is_module = key.startswith("module ")
        name = key[len("module "):] if is_module else key
        package = (modules if is_module else commands)[name]
        what = f"module {name}" if is_module else f"command {name}"
        if path is None:
            where = f"importable by {PYTHON}" if is_module else "on this machine"
            errors.append(f"{what} is listed with package {package} but is not {where}: "
                          f"run {SETUP}, or {package} does not provide it")
            continue
        if name in if_missing or path not in owned:
            continue  # the machine's own, or not installed from a package
        if not owned[path] & closure(package, packages, provided):
            errors.append(f"{what} ({path}) comes from {', '.join(sorted(owned[path]))}, "
                          f"which is not {package} nor installed with it")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    errors = []
    commands, modules, if_missing = read_list(root, errors)
    found = Found()
    scan_tree(root, found)
    errors += found.errors
    for name, places in sorted(found.commands.items()):
        if name not in commands and name not in BUILTINS:
            errors.append(f"{places[0]}: runs {name}, which {LIST} does not list"
                          + (f" (also {len(places) - 1} more places)" if len(places) > 1 else ""))
    for name, places in sorted(found.modules.items()):
        if name not in modules:
            errors.append(f"{places[0]}: imports the Python module {name}, which {LIST} does not list")
    packages, provided = installed_packages()
    check_machine(commands, modules, if_missing, packages, provided, errors)
    # What the set-up installs, with what those packages bring along; essential packages are on every Debian system.
    installed = set()
    for package in setup_packages(root, errors):
        installed |= {package} | closure(package, packages, provided)
    for name, package in sorted({**commands, **{"module " + m: p for m, p in modules.items()}}.items()):
        if package not in installed and not packages.get(package, ([], False))[1]:
            errors.append(f"{name} is listed with package {package}, which {SETUP} does not install")
    for error in errors:
        print(error)
    print(f"{len(commands)} commands and {len(modules)} Python modules listed; "
          f"{len(found.commands)} commands and {len(found.modules)} modules found in use; "
          f"{len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
