#!/usr/bin/env python3
"""Runs a command on an X display of its own.

Usage: own_display.py COMMAND [ARGUMENTS...]
Starts Xvfb on the first free display number, runs COMMAND with DISPLAY naming it, stops the
server and exits with COMMAND's exit code. Window tests run side by side this way: each has its
own pointer, keyboard focus, hot key grabs and notification area. The server ends with this
process even when it is killed (a test's timeout), and so does the command: nothing is left behind.
"""
import ctypes
import os
import signal
import subprocess
import sys

ScreenGeometry = "1280x1024x24"
StopTimeoutS = 10
PrSetPdeathsig = 1

libc = ctypes.CDLL(None, use_errno=True)


def end_with_parent():
    libc.prctl(PrSetPdeathsig, signal.SIGTERM)


def start_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", ScreenGeometry, "-nolisten", "tcp"],
        pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, preexec_fn=end_with_parent)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        display = announced.readline().strip()
    return server, display


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: own_display.py COMMAND [ARGUMENTS...]")
    server, display = start_server()
    if not display:
        server.kill()
        sys.exit("own_display.py: Xvfb did not start")
    environment = dict(os.environ, DISPLAY=":" + display)
    command = subprocess.Popen(sys.argv[1:], env=environment, preexec_fn=end_with_parent)
    # A test ended at its timeout ends its command and its server too.
    signal.signal(signal.SIGTERM, lambda *_: command.terminate())
    status = command.wait()
    server.terminate()
    try:
        server.wait(timeout=StopTimeoutS)
    except subprocess.TimeoutExpired:
        server.kill()
    sys.exit(status if status >= 0 else 128 - status)


main()
