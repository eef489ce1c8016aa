"""What the signal scripts share about the signals they send."""

import signal


def take_the_signals_tested(numbers):
    """Gives the signals tested their default action, unblocked, whatever the
    caller left: one that a calling script ignores or blocks (a shell's
    background job ignores SIGINT and SIGQUIT) would be ignored or blocked in
    every run too, and the runs would test nothing of it."""
    signal.pthread_sigmask(signal.SIG_UNBLOCK, numbers)
    for number in numbers:
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.SIG_DFL)
