#!/usr/bin/env python3
"""Runs a command that reads a log from a FIFO, feeds it the first lines of
the log and keeps the FIFO open, then sends it a signal once it has surely
taken all of them in, and tells how the command ended.

    signal_mid_run.py FIFO LOG LINES SIGNAL STATUS_FILE COMMAND...

The moment does not depend on the machine's speed or load: the signal goes
out only when every byte fed has been read out of the FIFO and, after that,
the command's main thread sleeps in poll. TALLEX's reader polls a pipe only
when its block holds no whole line, so a poll begun after the last bytes
were read means every fed line has been classified. STATUS_FILE receives the
command's exit status (128 + n when it ends by its own handling of signal
n), or a word saying what went wrong instead.
"""
import array
import errno
import fcntl
import os
import signal
import subprocess
import sys
import termios
import time

PATIENCE = 300  # seconds: a bound on a hung command, never a wait for a moment


def fed_part(log, lines):
    with open(log, 'rb') as f:
        data = f.read()
    end = 0
    for _ in range(lines):
        end = data.index(b'\n', end) + 1
    return data[:end]


def open_writer(fifo, child):
    # A plain open would wait for ever if the command ended before opening it.
    while True:
        try:
            fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
            return fd
        except OSError as e:
            if e.errno != errno.ENXIO:
                raise
        if child.poll() is not None:
            return None
        time.sleep(0.002)


def unread(fd):
    n = array.array('i', [0])
    fcntl.ioctl(fd, termios.FIONREAD, n, True)
    return n[0]


def waits_in_poll(pid):
    try:
        with open('/proc/%d/wchan' % pid) as f:
            return 'poll' in f.read()
    except OSError:
        return False


def until(condition, child):
    deadline = time.monotonic() + PATIENCE
    while not condition():
        if child.poll() is not None or time.monotonic() > deadline:
            return False
        time.sleep(0.002)
    return True


def main():
    fifo, log, lines, name, status_file = sys.argv[1:6]
    command = sys.argv[6:]
    data = fed_part(log, int(lines))
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    child = subprocess.Popen(command)
    status = None
    fd = open_writer(fifo, child)
    if fd is None:
        status = 'ended before it opened the log (status %d)' % child.returncode
    else:
        view = memoryview(data)
        try:
            while view:
                view = view[os.write(fd, view):]
        except BrokenPipeError:
            pass
        if not until(lambda: unread(fd) == 0, child):
            status = 'did not read all it was fed'
        elif not until(lambda: waits_in_poll(child.pid), child):
            status = 'did not wait for more of the log'
    if status is None:
        child.send_signal(getattr(signal, 'SIG' + name))
        try:
            child.wait(PATIENCE)
            status = str(child.returncode if child.returncode >= 0 else 'killed by signal %d' % -child.returncode)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            status = 'hung after the signal'
    elif child.poll() is None:
        child.kill()
        child.wait()
    else:
        status += ' (it ended with status %d)' % child.returncode
    if fd is not None:
        os.close(fd)  # only now: the command must not see the log end
    with open(status_file, 'w') as f:
        f.write(status + '\n')


if __name__ == '__main__':
    main()
