#!/usr/bin/env python3
"""A VTE terminal for tests: the terminal widget of GNOME Terminal and
sakura in a window of its own, driven through files in a control folder.

    vte_window.py FOLDER COLUMNS ROWS COMMAND

runs COMMAND (a shell command line) in the terminal. A request is a file
FOLDER/request holding one line; the answer comes as FOLDER/answer, and the
request file is removed once it is done:
    keys TEXT           types TEXT (its backslash escapes read as Python's)
    keys-resize C R TEXT  types TEXT, waits for the program to write back and
                        resizes to C x R before the terminal reads that
    resize C R          resizes to C columns and R rows
    text                answers with the scrollback and the screen
FOLDER/ready appears once the terminal runs the command.
"""
import os
import select
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GLib, Gtk, Vte  # noqa: E402


def main():
    folder, columns, rows, command = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    window = Gtk.Window()
    terminal = Vte.Terminal()
    terminal.set_size(columns, rows)
    terminal.set_scrollback_lines(2000)
    window.add(terminal)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    terminal.spawn_async(Vte.PtyFlags.DEFAULT, os.getcwd(), ["/bin/sh", "-c", command], None,
                         GLib.SpawnFlags.DEFAULT, None, None, -1, None, None, None)

    def answer(text):
        path = os.path.join(folder, "answer")
        with open(path + ".part", "w", encoding="utf-8") as out:
            out.write(text)
        os.rename(path + ".part", path)

    def whole_text():
        # Every row the terminal holds, the scrollback's first.
        first = int(terminal.get_vadjustment().get_lower())
        last = int(terminal.get_vadjustment().get_upper())
        text = terminal.get_text_range(first, 0, last, -1, None, None)
        return text[0] if isinstance(text, tuple) else text

    def poll():
        request_path = os.path.join(folder, "request")
        if not os.path.exists(request_path):
            return True
        with open(request_path, encoding="utf-8") as request_file:
            words = request_file.read().rstrip("\n").split(" ", 3)
        if words[0] == "keys":
            keys = " ".join(words[1:]).encode().decode("unicode_escape").encode()
            terminal.feed_child(keys)
            answer("typed")
        elif words[0] == "keys-resize":
            # The program's answer to the keys waits unread in the terminal
            # while it takes its new size: its bytes were on their way.
            terminal.feed_child(words[3].encode().decode("unicode_escape").encode())
            select.select([terminal.get_pty().get_fd()], [], [], 10)
            terminal.set_size(int(words[1]), int(words[2]))
            answer("typed and resized")
        elif words[0] == "resize":
            terminal.set_size(int(words[1]), int(words[2]))
            answer("resized")
        elif words[0] == "text":
            answer(whole_text())
        os.remove(request_path)
        return True

    GLib.timeout_add(20, poll)
    open(os.path.join(folder, "ready"), "w", encoding="utf-8").close()
    Gtk.main()


main()
