#!/usr/bin/env python3
"""Random races between a conversion and other programs, checked by a model.

Each run converts a random input (0 bytes to a few MB) into an output that is
missing, empty, a program, or a program with a Ctrl-Z in its tail. While it
converts, the run is stopped at random points once its output grew; at each
stop the file is checked against the model, and another program appends to
it, empties it, cuts it, rewrites it or leaves it, without the lock. A random
ending signal comes at one of the stops or at a random moment. The oracle:
no sanitizer report; the run either exits 0 with its report and the file as
the model says once every line is written, or dies of the signal with the
file as the model says once the undo took the run's own bytes back; never a
byte that neither program wrote.

  scripts/race-campaign.py BINARY [--runs N] [--seed S] [--jobs J] [--emulated]

--emulated is for a BINARY of another architecture that the kernel runs
under qemu-user (scripts/cross-test.sh): the fault signals are not sent,
since qemu-user itself sometimes dies of SIGSEGV when one comes by kill
while the program is in a system call, whatever the program does.

BINARY is best the sanitize build's (build-sanitize/zembrax). Exit status 0
when every run held; each failure is printed with the seed that replays it
(--runs 1 --seed SEED).
"""

import argparse
import collections
import copy
import os
import random
import resource
import signal
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

from signals_tested import take_the_signals_tested

PIECE = 512  # the run writes its lines in pieces of this size
SIGNALS = [signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGALRM,
           signal.SIGUSR1, signal.SIGUSR2, signal.SIGXCPU, signal.SIGPROF,
           signal.SIGRTMIN + 3, signal.SIGRTMAX]
# Sent with kill: they wait for the write like the others.
FAULT_SIGNALS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP]
SANITIZER_MARKS = (b"Sanitizer", b"runtime error:")
# The program hands a fault signal on to its default action, not to a
# sanitizer's report; leak checks stay on for runs that end normally.
SANITIZER_ENVIRONMENT = {
    "ASAN_OPTIONS": "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                    "handle_sigtrap=0:handle_abort=0:abort_on_error=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return "signal %d" % number


def data_lines(data):
    """The DATA lines of the input, 20 items to a line."""
    lines = []
    for at in range(0, len(data), 20):
        items = ",".join("&H%02X" % byte for byte in data[at:at + 20])
        lines.append("DATA " + items + "\r\n")
    return "".join(lines).encode()


class Range:
    """A stretch of the file the run wrote, as the undo's ledger notes it."""

    def __init__(self, start, content):
        self.start = start
        self.content = bytearray(content)
        self.whole = True

    @property
    def end(self):
        return self.start + len(self.content)


class Model:
    """The output file as the run and the other program leave it."""

    def __init__(self, existing, lines):
        self.file = bytearray(existing or b"")
        self.lines = lines
        self.written = 0  # bytes of the lines the run wrote so far
        tail_from = max(0, len(self.file) - 128)
        mark = self.file.find(b"\x1a", tail_from)
        self.positioned = mark >= 0
        self.position = mark if mark >= 0 else len(self.file)
        self.overwritten = bytes(self.file[mark:]) if mark >= 0 else b""
        self.ranges = []
        self.written_to = self.position

    def _note(self, offset, content):
        if not content:
            return
        if offset < self.written_to:
            while self.ranges and self.ranges[-1].start >= offset:
                self.ranges.pop()
            if self.ranges and self.ranges[-1].end > offset:
                last = self.ranges[-1]
                del last.content[offset - last.start:]
                last.whole = False
        self.written_to = offset + len(content)
        if self.ranges and self.ranges[-1].whole and self.ranges[-1].end == offset:
            self.ranges[-1].content += content
        else:
            self.ranges.append(Range(offset, content))

    def _write_at(self, offset, content):
        self.file[offset:offset + len(content)] = content
        self._note(offset, content)

    def run_writes(self, count):
        """The run writes the next count bytes of its lines."""
        content = self.lines[self.written:self.written + count]
        self.written += count
        if self.positioned:
            self.positioned = False
            size = len(self.file)
            tail_end = self.position + len(self.overwritten)
            if size < tail_end:
                if size < self.position:
                    self.position = size
                    self.written_to = size
                self.overwritten = self.overwritten[:size - self.position]
                tail_end = self.position + len(self.overwritten)
            inside = min(len(content), tail_end - self.position)
            self._write_at(self.position, content[:inside])
            content = content[inside:]
        if content:
            self._write_at(len(self.file), content)

    def other_writes(self, new_file):
        self.file = bytearray(new_file)

    def after_undo(self):
        """The file once the undo took back the run's own bytes."""
        result = bytearray(self.file)
        if not self.ranges:
            return bytes(result)
        holds = [r.whole and r.end <= len(result) and result[r.start:r.end] == r.content
                 for r in self.ranges]
        removed = [(r.start, r.end) for r, held in zip(self.ranges, holds) if held]
        first = self.ranges[0]
        if self.overwritten and first.start == self.position and holds[0]:
            restored = min(len(self.overwritten), len(first.content))
            result[first.start:first.start + restored] = self.overwritten[:restored]
            removed[0] = (first.start + restored, first.end)
        for start, end in reversed(removed):
            del result[start:end]
        return bytes(result)

    def copy_after(self, count):
        """A copy of the model after the run wrote count more bytes."""
        clone = copy.deepcopy(self)
        clone.run_writes(count)
        return clone


def matching_model(model, actual):
    """The model after the run wrote as much as actual shows, or None."""
    remaining = len(model.lines) - model.written
    grown = len(actual) - len(model.file)
    # The likeliest first: what went over the old tail did not grow the file.
    tail = len(model.overwritten) if model.positioned else 0
    candidates = [grown + tail, grown] + list(range(tail + 1)) + [grown + x for x in range(tail)]
    for count in dict.fromkeys(candidates):
        if 0 <= count <= remaining:
            candidate = model.copy_after(count)
            if bytes(candidate.file) == actual:
                return candidate
    return None


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def other_program(rng, path, current):
    """Another program acts on the file without the lock; answers what it made."""
    act = rng.choice(["append", "append", "empty", "cut", "rewrite", "nothing"])
    if act == "append":
        line = b"%d REM OTHER %d\r\n" % (rng.randrange(10000), rng.randrange(10 ** 6))
        with open(path, "ab") as f:
            f.write(line)
    elif act == "empty":
        os.truncate(path, 0)
    elif act == "cut":
        os.truncate(path, rng.randrange(len(current) + 1))
    elif act == "rewrite":
        with open(path, "wb") as f:
            f.write(b"5 REM REWRITTEN\r\n" * rng.randrange(0, 200))
    return act, read(path)


def existing_file(rng):
    kind = rng.choice(["missing", "empty", "program", "ctrl-z", "ctrl-z"])
    program = b"".join(b"%d PRINT %d\r\n" % (10 * i, i) for i in range(1, rng.randrange(2, 40)))
    if kind == "missing":
        return kind, None
    if kind == "empty":
        return kind, b""
    if kind == "program":
        return kind, program
    tail = bytes(rng.randrange(32, 127) for _ in range(rng.randrange(0, 127)))
    return kind, program + b"\x1a" + tail


def input_size(rng):
    if rng.random() < 0.05:
        return 0
    return int(10 ** rng.uniform(0, 6.5)) if rng.random() < 0.2 else int(10 ** rng.uniform(3, 6.5))


def one_run(binary, seed, signals):
    """Plays one random run; answers what went wrong (or None) and how it ended."""
    rng = random.Random(seed)
    data = rng.randbytes(input_size(rng))
    lines = data_lines(data)
    kind, existing = existing_file(rng)
    with tempfile.TemporaryDirectory(prefix="zembrax-race-") as folder:
        path = os.path.join(folder, "OUT.BAS")
        with open(os.path.join(folder, "BIG.COM"), "wb") as f:
            f.write(data)
        if existing is not None:
            with open(path, "wb") as f:
                f.write(existing)
        model = Model(existing, lines)
        sent = None
        history = []
        with open(os.path.join(folder, "screen"), "w+b") as screen:
            run = subprocess.Popen([binary, "big", "out.bas"], cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=screen, stderr=subprocess.STDOUT,
                                   env={**os.environ, **SANITIZER_ENVIRONMENT})
            status = None
            # A third of the runs keep their signal for the end of the run.
            signal_at_the_end = rng.random() < 0.3
            for _ in range(rng.randrange(0, 3 if signal_at_the_end else 7)):
                threshold = len(model.file) + rng.randrange(1, 100000)
                while status is None and (os.path.exists(path) and os.path.getsize(path) <= threshold
                                          or not os.path.exists(path)):
                    if run.poll() is not None:
                        status = run.returncode
                        break
                    time.sleep(0.0005)
                if status is not None:
                    break
                os.kill(run.pid, signal.SIGSTOP)
                _, stopped = os.waitpid(run.pid, os.WUNTRACED)
                if not os.WIFSTOPPED(stopped):
                    run.returncode = os.waitstatus_to_exitcode(stopped)
                    status = run.returncode
                    break
                actual = read(path) or b""
                matched = matching_model(model, actual)
                if matched is None:
                    os.kill(run.pid, signal.SIGKILL)
                    run.wait()
                    return "seed %d, %s output, stopped: file not as the model says (%d bytes, model %d, %s)" % (
                        seed, kind, len(actual), len(model.file), history), "stopped"
                model = matched
                act, after = other_program(rng, path, actual)
                history.append(act)
                model.other_writes(after or b"")
                if not signal_at_the_end and sent is None and rng.random() < 0.2:
                    sent = rng.choice(signals)
                    os.kill(run.pid, sent)
                os.kill(run.pid, signal.SIGCONT)
                if sent is not None:
                    break
            if status is None and signal_at_the_end:
                # Stopped once every line is in the file, somewhere in the
                # sync, the closes and the report, then signalled there.
                full = len(model.copy_after(len(lines) - model.written).file)
                while run.poll() is None and (not os.path.exists(path)
                                              or os.path.getsize(path) < full):
                    time.sleep(0.0002)
                if run.poll() is None:
                    os.kill(run.pid, signal.SIGSTOP)
                    _, stopped = os.waitpid(run.pid, os.WUNTRACED)
                    if os.WIFSTOPPED(stopped):
                        sent = rng.choice(signals)
                        os.kill(run.pid, sent)
                        os.kill(run.pid, signal.SIGCONT)
                        history.append("signal once the lines are written")
                    else:
                        run.returncode = os.waitstatus_to_exitcode(stopped)
                        status = run.returncode
            if status is None and sent is None and rng.random() < 0.6:
                # Anywhere in what is left of the run, its end and report included.
                time.sleep(rng.uniform(0, 2e-6 * (len(lines) - model.written) + 0.01))
                if run.poll() is None:
                    sent = rng.choice(signals)
                    os.kill(run.pid, sent)
                    history.append("signal at a random moment")
            status = run.wait() if status is None else status
            screen.seek(0)
            shown = screen.read()
        left = read(path)

    where = "seed %d (%s output, %d bytes in, %s, %s)" % (
        seed, kind, len(data), history, signal_name(sent) if sent else "no signal")
    if any(mark in shown for mark in SANITIZER_MARKS):
        return where + ": sanitizer report:\n" + shown.decode(errors="replace"), "report"
    complete = model.copy_after(len(lines) - model.written)
    report = b"data transfer correct terminated (%d)." % len(data)
    if status == 0:
        if report not in shown:
            return where + ": exit 0 without the report", "completed"
        if left != bytes(complete.file):
            return where + ": exit 0, file not as the model says (%s bytes, model %d)" % (
                None if left is None else len(left), len(complete.file)), "completed"
        return None, ("completed", kind, history)
    if sent is None or status != -sent:
        return where + ": exit %d\n%s" % (status, shown.decode(errors="replace")), "exit"
    undone = model.after_undo()
    if left == undone or (left is None and existing is None) or (existing is None and left == b""
                                                                 and undone == b""):
        return None, ("ended by a signal", kind, history)
    return where + ": killed, file not as the model says (%s bytes, model %d)" % (
        None if left is None else len(left), len(undone)), "ended by a signal"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--emulated", action="store_true")
    options = parser.parse_args()
    signals = SIGNALS if options.emulated else SIGNALS + FAULT_SIGNALS
    take_the_signals_tested(signals)
    # Runs that a signal ends leave no core files behind.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    binary = os.path.abspath(options.binary)
    seeds = range(options.seed, options.seed + options.runs)
    failures = 0
    figures = collections.Counter()
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for failure, ending in pool.map(lambda s: one_run(binary, s, signals), seeds):
            if failure:
                failures += 1
                print("FAIL", failure, flush=True)
            else:
                outcome, kind, history = ending
                figures[outcome] += 1
                figures["output " + kind] += 1
                figures.update("event: " + act for act in history)
    for figure, count in sorted(figures.items()):
        print("%6d %s" % (count, figure))
    print("%d runs from seed %d: %d failed" % (options.runs, options.seed, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
