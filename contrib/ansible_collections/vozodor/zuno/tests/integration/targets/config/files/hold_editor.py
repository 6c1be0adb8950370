# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
"""Holds a configuration file open in the vozodor editor until told to let it go.

Usage: hold_editor.py EDITOR FILE READY RELEASE [USERS]

Starts the editor on FILE with its keys from a pipe that stays open, waits until it has drawn
page 1 (it holds the file's lock from then on), creates READY, waits for a writer on the FIFO
RELEASE, then sends the key 0, which ends the editor without saving, and waits for it to end.
With USERS it sets the users listed to USERS and saves instead. Ends with status 0 when the
editor ended as those keys end it.
"""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import subprocess
import sys

ABORTED = 3  # the editor's status after the key 0
SAVED = 0


def main():
    editor, path, ready, release = sys.argv[1:5]
    users = sys.argv[5] if len(sys.argv) > 5 else ''
    # Page 1's key A, the number and its line, then Enter to the exclusion page and Enter there,
    # which saves.
    keys, expected = (b'a' + users.encode() + b'\n\r\r', SAVED) if users else (b'0', ABORTED)
    process = subprocess.Popen([editor, path], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    seen = b''
    while b'to display next page.' not in seen:
        chunk = process.stdout.read1(4096)
        if not chunk:
            sys.exit('the editor ended before it showed page 1: %r' % seen)
        seen += chunk
    with open(ready, 'w'):
        pass
    with open(release) as fifo:
        fifo.read()
    process.stdin.write(keys)
    process.stdin.close()
    process.stdout.read()
    status = process.wait()
    if status != expected:
        sys.exit('the editor ended with status %d' % status)


if __name__ == '__main__':
    main()
