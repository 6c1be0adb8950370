#!/usr/bin/python
# -*- coding: utf-8 -*-

# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT

from __future__ import absolute_import, division, print_function
__metaclass__ = type


DOCUMENTATION = r'''
---
module: config
short_description: Set values in the configuration file of the ZUNO bulletin generator
version_added: 1.0.0
description:
  - Changes the settings given, and only those, in the 1206-byte configuration file of the ZUNO
    bulletin generator, the file that the C(vozodor) editor edits.
  - All the work is done by the C(vozodorctl) program on the managed host, through its command
    line, under the editor's rules and lock. A value that the editor would refuse is refused, and
    a file that an editor holds open is not changed (see I(wait)).
  - The file is written in place, and only when a byte changes, so the task is C(changed) exactly
    when a byte of the file changes, in check mode too.
options:
  path:
    description:
      - The configuration file on the managed host.
    type: path
    required: true
  settings:
    description:
      - 'The settings to change, as a mapping in the form of the document that
        C(vozodorctl export) writes, for example C(users_listed: 10), C(points_per_call: 2.5),
        C(row_colours: {fup: bold-blue}) or C(excluded_names: [Sysop, "", "", "", ""]).'
      - Only the keys given are changed; within I(row_colours), only the slots given.
        I(excluded_names) is always the whole list of five names.
      - Numbers are given as numbers. A string that holds a number is taken as that number for
        the keys whose values are numbers, since a templated number often arrives as a string.
      - An unknown key, a malformed value or a value that the editor would refuse fails the task,
        and nothing is changed.
    type: dict
    default: {}
  create:
    description:
      - Create a missing file. The settings must then hold every setting of the editor's
        first-run walk (everything but I(excluded_names)), judged as C(vozodorctl create)
        judges them.
      - When false, a missing file fails the task.
    type: bool
    default: false
  wait:
    description:
      - How many seconds to wait for the lock of an editor that has the file open. With C(0) a
        held file fails the task at once.
    type: float
    default: 0
  allow_out_of_range:
    description:
      - Store a value that the editor would refuse but the field can hold.
    type: bool
    default: false
  charset:
    description:
      - The code page of the board's user names, for I(excluded_names).
      - When not given, C(vozodorctl) follows C(VOZODOR_CHARSET) on the managed host, and without
        it stores the names' bytes as given.
    type: str
    choices: [raw, cp437, cp850, latin1]
  backup:
    description:
      - Before a change, copy the file as it was to a file beside it whose name holds the time,
        as the engine's own modules name their backups.
      - The copy is made under the lock and only when a byte changes.
    type: bool
    default: false
  vozodorctl:
    description:
      - The C(vozodorctl) program on the managed host.
      - When not given, it is looked for on the C(PATH).
    type: path
attributes:
  check_mode:
    description: Can run in check_mode and return changed status prediction without modifying target.
    support: full
  diff_mode:
    description: Will return details on what has changed (or possibly needs changing in check_mode), when in diff mode.
    support: full
  platform:
    description: Target OS/families that can be operated against.
    support: full
    platforms: posix
requirements:
  - C(vozodorctl) on the managed host.
notes:
  - 'Deploying a whole file with M(ansible.builtin.copy) and C(validate: vozodorctl check %s) works
    too, but it replaces the file by a rename without the editor''s lock. This module is the safe
    way while an editor may have the file open.'
author:
  - The vozodor developers (@vozodor)
'''

EXAMPLES = r'''
- name: Ten users on the bulletin, and points for calls
  vozodor.zuno.config:
    path: /srv/bbs/zuno.cfg
    settings:
      users_listed: 10
      points_per_call: 2.5
      row_colours:
        fup: bold-blue
    backup: true

- name: A new board gets the whole first-run walk
  vozodor.zuno.config:
    path: /srv/bbs/zuno.cfg
    create: true
    settings:
      users_listed: 10
      points_per_kb_up: 2.5
      points_per_kb_down: -0.5
      points_per_call: 1
      points_per_file_up: 3
      points_per_file_down: -2
      points_per_message: 4
      user_file_path: /srv/bbs/users.dat
      bulletin_path: /srv/bbs/bulletin.txt
      row_colours: {fup: blue, fdown: green, bup: cyan, bdown: red, calls: magenta, msg: yellow,
                    name: white, rank: bold-white, line: bold-black, points: bold-yellow, end: none}
      excluded_names: [Sysop, "", "", "", ""]

- name: Wait up to a minute for a sysop who has the editor open
  vozodor.zuno.config:
    path: /srv/bbs/zuno.cfg
    settings:
      excluded_names: [Sysop, Guest, "", "", ""]
    charset: cp437
    wait: 60
'''

RETURN = r'''
document:
  description: The file's settings as the task leaves them (in check mode, as it would leave them), the document of C(vozodorctl export).
  returned: success
  type: dict
  sample:
    format: zuno-config
    version: 1
    users_listed: 10
    points_per_call: 2.5
backup_file:
  description: The copy of the file as it was before the change.
  returned: changed and I(backup) was true
  type: str
  sample: /srv/bbs/zuno.cfg.2566.2026-12-20@11:23:45~
status:
  description:
    - The exit status of C(vozodorctl) for the change. C(0) nothing to change, C(1) changed (or
      in check mode would change), C(2) usage or a malformed value, C(3) a value the editor
      refuses, C(4) the file missing or short, C(5) held by another program, C(99) an I/O error.
  returned: always
  type: int
  sample: 1
'''

import json
import os
import re
import time

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.six import string_types

DOCUMENT_HEADER = (('format', 'zuno-config'), ('version', 1))
CHANGED = 1
# The companion's documents are UTF-8 whatever the managed host's locale, and so are its names
# in a code page only when it runs under a UTF-8 locale.
UTF8_LOCALE = {'LC_ALL': 'C.UTF-8'}


def backup_name(path, pid, now):
    """The name the engine's backup_local gives a copy of path: path.PID.YYYY-MM-DD@HH:MM:SS~."""
    return '%s.%s.%s' % (path, pid, time.strftime('%Y-%m-%d@%H:%M:%S~', time.localtime(now)))


def number_keys(module, program):
    """The keys whose values are numbers, as the companion lists them."""
    dummy, out, dummy_err = run(module, [program, 'keys'])
    keys = set()
    for line in out.splitlines():
        words = line.split()
        if not words:
            break
        if len(words) > 1 and words[1] in ('integer', 'real'):
            keys.add(words[0])
    return keys


JSON_NUMBER = re.compile(r'-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?\Z')


def build_document(settings, keys_of_numbers):
    """The import document: the header, then the settings, with numbers given as strings made
    numbers for the keys that take numbers. keys_of_numbers is called only when one is needed."""
    document = dict(DOCUMENT_HEADER)
    numbers = None
    for key, value in settings.items():
        if isinstance(value, string_types) and JSON_NUMBER.match(value.strip()):
            if numbers is None:
                numbers = keys_of_numbers()
            if key in numbers:
                value = json.loads(value)
        document[key] = value
    return json.dumps(document, ensure_ascii=False)


def common_options(params):
    options = []
    if params['allow_out_of_range']:
        options.append('--allow-out-of-range')
    if params['charset']:
        options.append('--charset=%s' % params['charset'])
    return options


def import_command(program, params, check_mode, backup_path):
    """The command that changes the file, or with check mode tells what would change."""
    command = [program, 'import', '--partial', '--print', '--exit-code']
    if check_mode:
        command.append('--dry-run')
    if params['create']:
        command.append('--create')
    if params['wait'] > 0:
        command.append('--wait=%s' % params['wait'])
    if backup_path:
        command.append('--backup=%s' % backup_path)
    return command + common_options(params) + ['--', params['path']]


def create_check_command(program, params):
    """The command that judges the settings as a new file's, writing nothing."""
    return ([program, 'create', '--dry-run', '--quiet', '--from=-'] + common_options(params) +
            ['--', params['path']])


def export_command(program, params):
    return [program, 'export', '--quiet'] + common_options(params) + ['--', params['path']]


def run(module, command, data=None):
    # The arguments are data: no ~ or $VAR in them is expanded. A message that quotes a path's
    # bytes that are no UTF-8 gets replacement characters for them.
    return module.run_command(command, data=data, binary_data=True, expand_user_and_vars=False,
                              errors='surrogate_then_replace',
                              environ_update=UTF8_LOCALE if module.params['charset'] else None)


def fail(module, status, err, **result):
    message = err.strip() or 'vozodorctl ended with status %s' % status
    module.fail_json(msg=message, status=status, **result)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            path=dict(type='path', required=True),
            settings=dict(type='dict', default={}),
            create=dict(type='bool', default=False),
            wait=dict(type='float', default=0),
            allow_out_of_range=dict(type='bool', default=False),
            charset=dict(type='str', choices=['raw', 'cp437', 'cp850', 'latin1']),
            backup=dict(type='bool', default=False),
            vozodorctl=dict(type='path'),
        ),
        supports_check_mode=True,
    )
    params = module.params
    path = params['path']
    if not 0 <= params['wait'] <= 86400:
        module.fail_json(msg='wait takes 0 to 86400 seconds, not %s' % params['wait'], status=2)
    program = params['vozodorctl'] or module.get_bin_path('vozodorctl', required=True)
    document = build_document(params['settings'], lambda: number_keys(module, program))
    exists = os.path.exists(path)

    diff = dict(before='', after='', before_header='%s (content)' % path,
                after_header='%s (content)' % path)
    if module._diff and exists:
        status, out, err = run(module, export_command(program, params))
        if status != 0:
            fail(module, status, err)
        diff['before'] = out

    if params['create'] and not exists:
        status, out, err = run(module, create_check_command(program, params), document)
        if status != 0:
            fail(module, status, err)

    backup_path = None
    if params['backup'] and exists and not module.check_mode:
        backup_path = backup_name(path, os.getpid(), time.time())
    status, out, err = run(module, import_command(program, params, module.check_mode, backup_path),
                           document)
    if status not in (0, CHANGED):
        fail(module, status, err)
    for line in err.splitlines():
        if line.strip():
            module.warn(line)

    result = dict(changed=status == CHANGED, status=status, document=json.loads(out))
    if module._diff:
        diff['after'] = out
        result['diff'] = diff
    if backup_path and status == CHANGED and os.path.exists(backup_path):
        result['backup_file'] = backup_path
    module.exit_json(**result)


if __name__ == '__main__':
    main()
