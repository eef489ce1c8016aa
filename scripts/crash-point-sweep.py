#!/usr/bin/env python3
"""A signal at every system call of a small conversion, each in turn.

For the example program (32 bytes, two DATA lines) converted into each kind
of output (missing, empty, a program, a program with a Ctrl-Z in its tail),
a run is first made untouched to count its system calls; then, for each
ending signal (SIGTERM, SIGINT, SIGHUP and a SIGSEGV sent with kill) and for
SIGKILL, one run per call, the signal sent by another process right after
that call returns (scripts/signal-at-call.c, built here). The oracle:

- an ending signal: the run exits 0 with its report and every line stored,
  or dies of the signal with the output exactly as before and no report
  shown (a missing output may have been created empty, as the README says);
- SIGKILL: the output as before, or with a beginning of the run's lines
  written over it from where the run writes (its end, or its Ctrl-Z);
- no run takes longer than the time bound (a hang fails it).

  scripts/crash-point-sweep.py BINARY [--jobs J] [--bound SECONDS]

BINARY is best the sanitize build's (build-sanitize/zembrax). Exit status 0
when every run held; each failure is printed with the call number and
signal that replay it.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from signals_tested import take_the_signals_tested

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(ROOT, "examples", "HELLO.COM")
LINES = open(os.path.join(ROOT, "examples", "HELLO.BAS.expected"), "rb").read()
REPORT = b"data transfer correct terminated (32)."
KINDS = {
    "missing": None,
    "empty": b"",
    "a program": b"10 PRINT \"HELLO\"\r\n20 END\r\n",
    "a program with a Ctrl-Z tail": b"10 END\r\n\x1aafter the mark",
}
ENDING = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGSEGV]
# Leak checks cannot work under ptrace; a fault signal goes to the
# program's handler and its default action, not to a sanitizer's report.
ENVIRONMENT = {
    "ASAN_OPTIONS": "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
                    "handle_sigill=0:handle_abort=0",
    "UBSAN_OPTIONS": "halt_on_error=1",
    "LC_ALL": "C",
}


def build_injector(folder):
    injector = os.path.join(folder, "signal-at-call")
    subprocess.run(["cc", "-O2", "-Wall", "-Werror", "-o", injector,
                    os.path.join(ROOT, "scripts", "signal-at-call.c")], check=True)
    return injector


def where_lines_go(before):
    if before is None:
        return 0
    mark = before.find(b"\x1a", max(0, len(before) - 128))
    return len(before) if mark < 0 else mark


def after_run(before):
    """The output once the run wrote all its lines."""
    before = before or b""
    at = where_lines_go(before)
    return before[:at] + LINES + before[at + len(LINES):]


def run_once(injector, binary, kind, call, signal_number, bound):
    """Runs the conversion with signal_number after call; answers what was wrong, or None."""
    before = KINDS[kind]
    with tempfile.TemporaryDirectory(prefix="sweep-") as folder:
        shutil.copy(EXAMPLE, os.path.join(folder, "HELLO.COM"))
        output = os.path.join(folder, "HELLO.BAS")
        if before is not None:
            with open(output, "wb") as f:
                f.write(before)
        environment = dict(os.environ, **ENVIRONMENT)
        started = time.monotonic()
        try:
            done = subprocess.run([injector, str(call), str(int(signal_number)), binary, "hello"],
                                  cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, env=environment, timeout=bound)
        except subprocess.TimeoutExpired:
            return "no end within %d s" % bound
        took = time.monotonic() - started
        left = open(output, "rb").read() if os.path.exists(output) else None
    status = done.returncode
    shown = REPORT in done.stdout
    if b"Sanitizer" in done.stdout or b"runtime error:" in done.stdout:
        return "a sanitizer report:\n" + done.stdout.decode(errors="replace")
    if status == 0:
        if not shown:
            return "exit 0 without the report"
        if left != after_run(before):
            return "exit 0, but the output is %r" % left
        return None
    if status != 128 + signal_number:
        return "exit status %d (%.1f s): %s" % (status, took,
                                                  done.stdout.decode(errors="replace")[-300:])
    if signal_number == signal.SIGKILL:
        base = before or b""
        at = where_lines_go(before)
        beginnings = [base[:at] + LINES[:k] + base[at + k:] for k in range(len(LINES) + 1)]
        if left != before and left not in beginnings:
            return "killed, the output is %r" % left
        return None
    if shown:
        return "died of the signal after its report"
    if left != before and not (before is None and left == b""):
        return "died of the signal, the output is %r" % left
    return None


def count_calls(injector, binary, kind):
    with tempfile.TemporaryDirectory(prefix="sweep-") as folder:
        shutil.copy(EXAMPLE, os.path.join(folder, "HELLO.COM"))
        if KINDS[kind] is not None:
            with open(os.path.join(folder, "HELLO.BAS"), "wb") as f:
                f.write(KINDS[kind])
        done = subprocess.run([injector, "0", "0", binary, "hello"], cwd=folder,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, env=dict(os.environ, **ENVIRONMENT),
                              check=True)
        return int(done.stderr.split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--bound", type=int, default=60,
                        help="seconds a run may take before it counts as hung")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    take_the_signals_tested(ENDING)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="sweep-tools-") as tools:
        injector = build_injector(tools)
        cases = []
        for kind in KINDS:
            calls = count_calls(injector, binary, kind)
            print("%s: %d system calls" % (kind, calls), flush=True)
            for signal_number in ENDING + [signal.SIGKILL]:
                cases += [(kind, call, signal_number) for call in range(1, calls + 1)]
        with ThreadPoolExecutor(max_workers=options.jobs) as pool:
            results = list(pool.map(
                lambda case: (case, run_once(injector, binary, *case, options.bound)), cases))
    failures = [(case, why) for case, why in results if why is not None]
    for (kind, call, signal_number), why in failures:
        print("FAILED: %s, %s after call %d: %s" % (kind, signal.Signals(signal_number).name,
                                                    call, why))
    print("%d runs, %d failed, %.0f s" % (len(results), len(failures),
                                          time.monotonic() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
