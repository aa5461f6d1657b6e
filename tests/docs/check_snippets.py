#!/usr/bin/python3
"""Checks the code blocks of the documents against the program.

Every code block is fenced and names its kind after the opening fence. A block of kind "frk" is
a script: it must load (`Frelk -x`). A block of kind "frk fails" shows a mistake: it must not
load. A block of kind "frk runs" is a script that runs (`Frelk -q`) to its end and writes what
the block right after it, of kind "text", shows; one of kind "frk stops" shows a run that stops
with an error: it must end with a non-zero exit code, having written what its text block shows.
An example's lines and what it writes are shown as blocks of kind "frk from examples/NAME.frk",
lines of that example in their order, which must load, and "text from examples/NAME.frk",
lines of what it writes, which must stand in its .expected file (which the example's test
compares with what it writes) in their order and one after the other, but where a line "..."
stands for any lines. A block of output right after a script that does not run is refused: it
would show what nothing compares. Blocks of other kinds (sh, text, ini, ...) are commands,
output and files that are not scripts, and are not run. An indented code block, which can name
no kind, is refused. Each script runs in a folder and with a registry of its own, so that no
script sees what another left; the scripts run side by side.

    check_snippets.py FRELK DOCUMENT...
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^(\s*)(`{3,})\s*(.*?)\s*$")
LIST_ITEM = re.compile(r"^(\s*)([-*+]|\d+\.)\s+")
SCRIPT = "frk"
FAILING_SCRIPT = "frk fails"
RUNNING_SCRIPT = "frk runs"
STOPPING_SCRIPT = "frk stops"
OUTPUT = "text"
FROM_EXAMPLE = re.compile(r"^(frk|text) from (\S+\.frk)$")
GAP = "..."


def code_blocks(path):
    """Yields (line number, kind, text) for each fenced block; an indented block is yielded with
    the kind None."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().split("\n")
    content_indent = 0
    previous_blank = True
    number = 0
    while number < len(lines):
        line = lines[number]
        number += 1
        indent = len(line) - len(line.lstrip(" "))
        fence = FENCE.match(line)
        if fence:
            start = number
            body = []
            while number < len(lines):
                closing = FENCE.match(lines[number])
                number += 1
                if closing and len(closing.group(2)) >= len(fence.group(2)) and not closing.group(3):
                    break
                body.append(lines[number - 1][len(fence.group(1)):])
            else:
                yield start, "unclosed", ""
            yield start, fence.group(3), "\n".join(body) + "\n"
            previous_blank = False
            continue
        if not line.strip():
            previous_blank = True
            continue
        item = LIST_ITEM.match(line)
        if previous_blank and indent >= content_indent + 4:
            yield number, None, line
        elif item:
            content_indent = len(item.group(0))
        elif indent == 0:
            content_indent = 0
        previous_blank = False


def script_environment(text, folder):
    """The environment of a script: its own registry, and no leak check where it uses ODBC, whose
    driver manager unloads its installer library, with the configuration it caches, before the
    leak checker runs, which then cannot name the library for a suppression."""
    environment = dict(os.environ, FRELK_REGISTRY=os.path.join(folder, "registry"))
    if "ODBC" in text:
        options = environment.get("ASAN_OPTIONS", "")
        environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return environment


def run_script(frelk, options, text, folder):
    """Whether Frelk, given the options and the script, ended with exit code 0, and what it
    wrote; the script runs in a new folder below the given one."""
    folder = tempfile.mkdtemp(dir=folder)
    script = os.path.join(folder, "snippet.frk")
    with open(script, "w", encoding="utf-8") as file:
        file.write(text)
    run = subprocess.run([frelk] + options + ["@" + script], cwd=folder,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=300,
                         env=script_environment(text, folder))
    return run.returncode == 0, run.stdout.decode(errors="replace")


def check_run(frelk, kind, text, shown, folder):
    """The fault of a script that runs, to its end or to a stop, against the output shown for
    it; None when it matches."""
    ended, output = run_script(frelk, ["-q"], text, folder)
    if kind == RUNNING_SCRIPT and not ended:
        return f"the script does not run to its end:\n{text}{output}"
    if kind == STOPPING_SCRIPT and ended:
        return f"the script shows a stop but runs to its end:\n{text}{output}"
    if output != shown:
        return f"the script writes other output:\n{text}--- shown\n{shown}--- written\n{output}"
    return None


def check_load(frelk, kind, text, folder):
    """The fault of a script that must load, or of one that shows a mistake; None when it is
    right."""
    loaded, output = run_script(frelk, ["-q", "-x"], text, folder)
    if kind == SCRIPT and not loaded:
        return f"the script does not load:\n{text}{output}"
    if kind == FAILING_SCRIPT and loaded:
        return f"the script shows a mistake but loads:\n{text}"
    return None


def example_path(document, name):
    """The named example, found from the document's folder upwards; None when there is none."""
    folder = os.path.dirname(os.path.abspath(document))
    while True:
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
        parent = os.path.dirname(folder)
        if parent == folder:
            return None
        folder = parent


def read_lines(path):
    with open(path, encoding="utf-8") as file:
        return file.read().split("\n")


def excerpt_fault(text, example):
    """The fault of an excerpt whose lines are not lines of the example in their order; None
    when each is."""
    lines = [line.strip() for line in read_lines(example)]
    at = 0
    for line in (line.strip() for line in text.split("\n")):
        if not line:
            continue
        try:
            at = lines.index(line, at) + 1
        except ValueError:
            return f"the line is not in {os.path.basename(example)} in this order: {line}"
    return None


def output_fault(text, example):
    """The fault of output whose runs of lines (cut at "...") do not stand in the example's
    .expected file in their order; None when they do."""
    expected_path = os.path.splitext(example)[0] + ".expected"
    expected = read_lines(expected_path)
    runs, run = [], []
    for line in text.rstrip("\n").split("\n"):
        if line == GAP:
            runs.append(run)
            run = []
        else:
            run.append(line)
    runs.append(run)
    at = 0
    for run in (run for run in runs if run):
        found = next((start for start in range(at, len(expected) - len(run) + 1)
                      if expected[start:start + len(run)] == run), None)
        if found is None:
            return (f"the output is not in {os.path.basename(expected_path)} in this order:\n"
                    + "\n".join(run))
        at = found + len(run)
    return None


def document_checks(frelk, document, folder):
    """The faults of the document's blocks that need no run, each (line, text), and the runs
    its scripts need, each (line, check, arguments)."""
    faults, runs = [], []
    blocks = list(code_blocks(document))
    for index, (line, kind, text) in enumerate(blocks):
        previous = blocks[index - 1][1] if index > 0 else None
        from_example = FROM_EXAMPLE.match(kind or "")
        example = example_path(document, from_example.group(2)) if from_example else None
        if kind is None:
            faults.append((line, "an indented code block; fence it and name its kind"))
        elif kind == "unclosed":
            faults.append((line, "the block is not closed"))
        elif not kind:
            faults.append((line, "the block names no kind (frk, sh, text, ...)"))
        elif kind == OUTPUT and (previous == SCRIPT or (previous or "").startswith(SCRIPT + " from ")):
            faults.append((line, "output after a script that does not run; run it (frk runs) "
                                 "or name the example that writes it (text from examples/...)"))
        elif from_example and example is None:
            faults.append((line, f"no example {from_example.group(2)}"))
        elif from_example and from_example.group(1) == OUTPUT:
            fault = output_fault(text, example)
            if fault:
                faults.append((line, fault))
        elif from_example:
            fault = excerpt_fault(text, example)
            if fault:
                faults.append((line, fault))
            runs.append((line, check_load, (frelk, SCRIPT, text, folder)))
        elif kind in (RUNNING_SCRIPT, STOPPING_SCRIPT):
            following = blocks[index + 1] if index + 1 < len(blocks) else None
            if following is None or following[1] != OUTPUT:
                faults.append((line, "the script's output does not follow it in a text block"))
            else:
                runs.append((line, check_run, (frelk, kind, text, following[2], folder)))
        elif kind in (SCRIPT, FAILING_SCRIPT):
            runs.append((line, check_load, (frelk, kind, text, folder)))
    scripts = sum(1 for _, kind, _ in blocks
                  if kind in (SCRIPT, FAILING_SCRIPT, RUNNING_SCRIPT, STOPPING_SCRIPT) or
                  (kind or "").startswith(SCRIPT + " from "))
    return faults, runs, scripts


def main():
    frelk, documents = os.path.abspath(sys.argv[1]), sys.argv[2:]
    # The temporary directory the scripts are given is made now: without it TEMPNAME gives no
    # name.
    if os.environ.get("TMPDIR"):
        os.makedirs(os.environ["TMPDIR"], exist_ok=True)
    faults, scripts = [], 0
    with tempfile.TemporaryDirectory() as folder, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 1) as pool:
        checked = []
        for document in documents:
            document_faults, runs, document_scripts = document_checks(frelk, document, folder)
            scripts += document_scripts
            started = [(line, pool.submit(check, *arguments)) for line, check, arguments in runs]
            checked.append((document, document_faults, started))
        for document, document_faults, started in checked:
            document_faults += [(line, future.result()) for line, future in started
                                if future.result()]
            faults += [f"{document}:{line}: {fault}" for line, fault in sorted(document_faults)]
    if scripts == 0:
        faults.append("no script block found")
    for fault in faults:
        print(fault)
    print(f"{scripts} script blocks checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
