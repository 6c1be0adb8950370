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
    line, under the editor's rules and lock. A value that the editor would refuse is refused.
  - The file is written in place, and only when a byte changes, so the task is C(changed) exactly
    when a byte of the file changes (or a file attribute, or a folder is made), in check mode too.
  - 'A file that an editor holds open: a change waits up to I(lock_timeout) for the editor to end,
    then fails with status 5. A change that changes nothing, and check mode, never wait and never
    fail on a held file; check mode then tells what the file holds now, which the editor may still
    change. Other runs of C(vozodorctl), such as this module on other forks, are always waited for.'
options:
  exclude:
    description:
      - Names to add to the excluded names, without giving the others. Each name that is not
        among them goes into the first empty entry, in the order given; a name that is already
        there stays in its entry.
      - A name for which no empty entry is left (a sixth name) fails the task with status 3, and
        nothing changes.
      - Names are compared exactly, as the editor stores them. The other entries never move.
      - C(vozodorctl) adds the names (C(--exclude)) to the file as it reads it under the editor's
        lock, after I(settings), so tasks that add names to one file at the same moment (forks on
        one shared file), and an operator who changes them in the editor while the task waits,
        never lose one.
      - Not together with I(settings.excluded_names). An empty name changes nothing; an item
        without a value (C(~)) is refused, naming its place from 1 (C(exclude.2)).
    type: list
    elements: str
    default: []
  unexclude:
    description:
      - Names to take out of the excluded names. Each entry that holds one of them is cleared and
        so free for I(exclude), which is applied after it, under the same lock
        (C(--unexclude)); the other entries never move.
      - A name that is not there is no error. Not together with I(settings.excluded_names), and
        no name in both I(exclude) and I(unexclude). An item without a value is refused, as in
        I(exclude).
    type: list
    elements: str
    default: []
  create:
    description:
      - Create a missing file, and its missing folders as M(community.general.ini_file) does. The
        settings must then hold every setting of the editor's first-run walk (everything but the
        excluded names), judged as C(vozodorctl create) judges them.
      - When false, a missing file fails the task with status 4.
    type: bool
    default: false
  allow_out_of_range:
    description:
      - Store a value that the editor would refuse but the field can hold.
    type: bool
    default: false
  follow:
    description:
      - When I(path) is a symbolic link (or a link to a link), change the file it names, its
        settings and its file arguments alike, as M(ansible.builtin.file) and
        M(ansible.builtin.copy) do with I(follow); with I(create), a link whose file is not there
        yet gets that file, and the file's missing folders.
      - When false, a I(path) that is a symbolic link fails the task before anything runs, and
        neither the link nor its file changes; the file is never written through a link that
        the task was told not to follow.
    type: bool
    default: true
  wait:
    description:
      - Whether a change waits for an editor that has the file open, as I(wait) means in the
        engine's modules. C(true), or not given, waits up to I(lock_timeout) seconds; C(false)
        does not wait, so that a change fails with status 5 at once on a held file.
      - A number is taken as the seconds of I(lock_timeout), as in release 1.0.0, where I(wait)
        was that option; that form is deprecated and will be removed in release 2.0.0.
    type: raw
  unsafe_writes:
    description:
      - Does not apply, and is taken only because the engine gives it to every module of files.
        The file is never replaced by a rename; C(vozodorctl) always writes it in place, under
        the lock that the editor takes, which is what keeps an open editor's save safe.
    type: bool
    default: false
  backup:
    description:
      - Before a change, copy the file as it was to a file beside it whose name holds the time,
        as the engine's own modules name their backups, with the file's mode and times, and its
        owner and group where the task may give them.
      - The copy is made under the lock and only when a byte changes.
    type: bool
    default: false
extends_documentation_fragment:
  # First, so that the support it gives the engine's attributes is kept.
  - vozodor.zuno.zuno
  - vozodor.zuno.zuno.change
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.actiongroups
  - ansible.builtin.action_common_attributes.flow
  - ansible.builtin.files
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
    details: The diff shows the settings, not the bytes behind a shorter text that no setting shows.
  platform:
    support: full
    platforms: posix
  safe_file_operations:
    # ansible.builtin.action_common_attributes.files resolves to the files fragment of options
    # instead, so the descriptions of these two are given here, in the engine's words.
    description: Uses Ansible's strict file operation functions to ensure proper permissions and
      avoid data corruption
    support: none
    details:
      - The file is not replaced by the engine's atomic move. C(vozodorctl) writes it in place,
        under the lock that the editor takes and holds while it has the file open, so that an
        editor's save and the task's change never overwrite each other; a rename would take the
        file from under an open editor.
  vault:
    description: Can automatically decrypt Ansible vaulted files
    support: none
requirements:
  - C(vozodorctl) on the managed host.
notes:
  - Every value that can be judged before the file changes is judged first, in check mode too.
    These are the names, numbers and texts of I(settings) and I(exclude) as the editors take
    them, and the users, groups, modes and SELinux contexts of the file arguments on the managed
    host, including whether the task's user may give them. A task refused there changes
    nothing.
  - The file system alone knows which I(attributes) it takes. A file argument that fails after
    the settings changed fails the task as C(changed), with I(backup_file), I(status) and the
    diff. The engine runs no handler for a failed task; a play that must run one then notifies
    it from a C(rescue).
  - There is no I(validate). C(vozodorctl) itself refuses what the editors would, and it
    changes the file as it reads it under the lock, which may differ from a copy validated
    before the lock, as an editor may save meanwhile.
  - 'Deploying a whole file with M(ansible.builtin.copy) and C(validate: vozodorctl check %s) works
    too, but it replaces the file by a rename without the editor''s lock. This module is the safe
    way while an editor may have the file open.'
  - The modules of the collection are in the action group C(vozodor.zuno.zuno), so that
    C(module_defaults) can give I(path), I(charset), I(executable) and I(lock_timeout) once.
seealso:
  - module: vozodor.zuno.config_info
    description: The file's settings, read without the lock.
  - module: ansible.builtin.copy
    description: Deploys a whole file, without the editor's lock.
  - module: community.general.ini_file
    description: Single settings of an INI file, whose conventions this module follows.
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
        rank: 12
    backup: true

- name: A new board gets the whole first-run walk, in a folder that may not be there yet
  vozodor.zuno.config:
    path: /srv/bbs/zuno.cfg
    create: true
    owner: bbs
    group: bbs
    mode: '0640'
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

- name: Guest leaves the bulletin, whatever the other excluded names are
  vozodor.zuno.config:
    path: /srv/bbs/zuno.cfg
    exclude: [Guest]
    charset: cp437
    lock_timeout: 300   # a sysop may have the editor open

- name: Every task of the play on the same file
  module_defaults:
    group/vozodor.zuno.zuno:
      path: /srv/bbs/zuno.cfg
      charset: cp437
  block:
    - name: The settings as they are
      vozodor.zuno.config_info:
      register: zuno
    - name: Old Sysop off the list
      vozodor.zuno.config:
        unexclude: [Old Sysop]
'''

RETURN = r'''
msg:
  description: What the task did, or why it failed.
  returned: always
  type: str
  sample: changed
document:
  description:
    - The file's settings as the task leaves them (in check mode, as it would leave them), the
      document of C(vozodorctl export).
  returned: success, and a task that failed after the change
  type: dict
  sample:
    format: zuno-config
    version: 1
    users_listed: 10
    points_per_call: 2.5
backup_file:
  description:
    - The copy of the file as it was before the change. Also on a task that failed after the
      change (a file argument that could not be set, or a status 99 after the new bytes).
  returned: changed and I(backup) was true
  type: str
  sample: /srv/bbs/zuno.cfg.2566.2026-12-20@11:23:45~
status:
  description:
    - The exit status of C(vozodorctl) for the change. C(0) nothing to change, C(1) changed (or
      in check mode would change), C(2) usage or a malformed value, C(3) a value the editor
      refuses, C(4) the file missing or short, C(5) held by an editor, C(99) an I/O error. A
      99 after the new bytes were in the file (the companion's message says "changed, but" or
      "created, but") fails the task as C(changed).
    - A value that the module judges before C(vozodorctl) runs (a range, a length, a name
      without a value, a file argument the host cannot give) fails with the status that
      C(vozodorctl) gives such a value, C(2) or C(3), and nothing runs.
    - C(127) when C(vozodorctl) is not on the managed host, or I(executable) names a program
      that is not it (one that prints no document of C(vozodorctl), or ends before it reads
      the settings); I(cmd), I(stdout) and I(stderr) then tell what that program did.
  returned: always, but for a task whose options the engine refuses before the module runs (an
    unknown key, a value of the wrong type); that failure has the engine's message, which names
    the option
  type: int
  sample: 1
cmd:
  description: The command line of C(vozodorctl) that failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: list
  elements: str
  sample: [/usr/bin/vozodorctl, import, --partial, --, /srv/bbs/zuno.cfg]
stdout:
  description: What C(vozodorctl) wrote on its standard output when it failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: str
stderr:
  description: What C(vozodorctl) wrote on its standard errors when it failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: str
diff:
  description:
    - In diff mode, the settings before and after, as the documents of C(vozodorctl export)
      without the bytes that no setting shows; then the folders made, and the file arguments
      changed. Also on a task that failed after the change.
  returned: diff mode
  type: raw
'''

import json
import os
import time

from ansible.module_utils.basic import AnsibleModule
from ansible.module_utils.parsing.convert_bool import boolean
from ansible.module_utils.six import string_types

from ansible_collections.vozodor.zuno.plugins.module_utils.files import (
    attribute_problems, followed)
from ansible_collections.vozodor.zuno.plugins.module_utils.listing import LISTING
from ansible_collections.vozodor.zuno.plugins.module_utils.zuno import (
    BOOLEAN_WORDS, Companion, NAME_KEYS, common_spec, document, given, length_problems,
    made_anyway, name_items, range_problems, seconds, settings_spec, warnings)

CHANGED = 1
REFUSED = 3
USAGE = 2
MISSING = 4  # for create: the file is there already
IO_ERROR = 99


class AttributeFailure(Exception):
    """The engine's failure to set a file argument, with its result."""

    def __init__(self, result):
        super(AttributeFailure, self).__init__(result.get('msg'))
        self.result = result


def backup_name(path, pid, now):
    """The name the engine's backup_local gives a copy of path: path.PID.YYYY-MM-DD@HH:MM:SS~."""
    return '%s.%s.%s' % (path, pid, time.strftime('%Y-%m-%d@%H:%M:%S~', time.localtime(now)))


def single_names(names):
    """The names of exclude or unexclude that name something: an empty one changes nothing."""
    return [name for name in names if name]


def wait_range():
    return LISTING['wait']['minimum'], LISTING['wait']['maximum']


def lock_seconds(module):
    """How long a change waits for an editor: lock_timeout, or not at all with wait false. A
    number for wait is the seconds, as wait was lock_timeout's name before."""
    params = module.params
    wait = params['wait']
    if wait is None:
        return params['lock_timeout']
    if isinstance(wait, bool) or (isinstance(wait, string_types) and
                                  wait.strip().lower() in BOOLEAN_WORDS):
        return params['lock_timeout'] if boolean(wait) else 0
    try:
        timeout = seconds(wait)
    except TypeError as e:
        module.fail_json(msg='wait: %s; it is true or false' % e, status=USAGE)
    module.deprecate('wait with a number of seconds is lock_timeout: give lock_timeout, and wait '
                     'only as true or false', version='2.0.0', collection_name='vozodor.zuno')
    return timeout


def import_command(params, path, timeout, check_mode, backup_path):
    """The command that changes the file, or with check mode tells what would change."""
    # The document before the change is read under the same lock as the change, so that what an
    # editor saved while the task waited is never shown as the task's change.
    command = ['import', '--partial', '--print=both', '--exit-code']
    if check_mode:
        command.append('--dry-run')
    if params['create']:
        command.append('--create')
    if timeout > 0:
        command.append('--wait=%s' % timeout)
    if backup_path:
        command.append('--backup=%s' % backup_path)
    if params['allow_out_of_range']:
        command.append('--allow-out-of-range')
    # The names are taken out and added by the companion on the record as read under the lock.
    command.extend('--unexclude=%s' % name for name in single_names(params['unexclude']))
    command.extend('--exclude=%s' % name for name in single_names(params['exclude']))
    return command + [path]


def create_check_command(params, path):
    """The command that judges the settings as a new file's, writing nothing."""
    command = ['create', '--dry-run', '--quiet', '--from=-']
    if params['allow_out_of_range']:
        command.append('--allow-out-of-range')
    return command + [path]


def pretty(doc):
    """A document as export writes it, one value a line, for the diff: without the bytes that no
    setting shows (the leftovers behind a shorter text), which the task never sets."""
    if doc is None:
        return ''
    shown = dict((k, v) for k, v in doc.items() if k != 'raw')
    return json.dumps(shown, indent=2, ensure_ascii=False) + '\n'


def missing_folders(path):
    """The folders above path that are not there, the outermost first."""
    missing = []
    folder = os.path.dirname(os.path.abspath(path))
    while folder and not os.path.isdir(folder) and not os.path.lexists(folder):
        missing.insert(0, folder)
        parent = os.path.dirname(folder)
        if parent == folder:
            break
        folder = parent
    return missing


def set_attributes(module, file_args, changed, diff):
    """The file arguments set as the engine sets them; a failure raises AttributeFailure with the
    engine's result instead of ending the task, so that a change already made is reported."""
    fail_json = module.fail_json

    def failed(**result):
        raise AttributeFailure(result)
    module.fail_json = failed
    try:
        return module.set_fs_attributes_if_different(file_args, changed, diff)
    finally:
        module.fail_json = fail_json


def fail(module, status, msg):
    module.fail_json(msg=msg, status=status)


def judge(module, path, settings, exclude, unexclude):
    """Fails the task, before anything runs or changes, on every value that can be judged here:
    the names, the numbers and texts as the editors take them, and the file arguments."""
    params = module.params
    usage = []
    names_given = settings.get('excluded_names')
    if names_given is not None:
        settings['excluded_names'], problems = name_items(names_given, 'settings.excluded_names')
        usage.extend(problems)
    exclude[:], problems = name_items(exclude, 'exclude')
    usage.extend(problems)
    unexclude[:], problems = name_items(unexclude, 'unexclude')
    usage.extend(problems)
    malformed, refused = range_problems(settings, params['allow_out_of_range'])
    usage.extend(malformed)
    usage.extend(attribute_problems(module, path))
    if usage:
        fail(module, USAGE, '; '.join(usage))
    if (single_names(exclude) or single_names(unexclude)) and 'excluded_names' in settings:
        fail(module, USAGE, 'exclude and unexclude change single names; '
                            'settings.excluded_names gives all of them: not both')
    both_lists = set(single_names(exclude)) & set(single_names(unexclude))
    if both_lists:
        fail(module, USAGE, 'exclude and unexclude both name %s' % ', '.join(sorted(both_lists)))
    names_given = settings.get('excluded_names')
    if names_given is not None and len(names_given) != len(NAME_KEYS):
        fail(module, USAGE, 'settings.excluded_names: a list of %d names, not %d (exclude and '
                            'unexclude change one)' % (len(NAME_KEYS), len(names_given)))
    refused.extend(length_problems(settings, params['charset'], params['allow_out_of_range'],
                                   single_names(exclude)))
    if refused:
        fail(module, REFUSED, '; '.join(refused))


def main():
    arguments = common_spec()
    arguments.update(
        settings=settings_spec(),
        exclude=dict(type='list', elements='raw', default=[]),
        unexclude=dict(type='list', elements='raw', default=[]),
        create=dict(type='bool', default=False),
        follow=dict(type='bool', default=True),
        lock_timeout=dict(type=seconds, default=30),
        wait=dict(type='raw'),
        allow_out_of_range=dict(type='bool', default=False),
        backup=dict(type='bool', default=False),
    )
    module = AnsibleModule(argument_spec=arguments, add_file_common_args=True,
                           supports_check_mode=True)
    params = module.params
    path = params['path']
    if os.path.islink(path) and not params['follow']:
        fail(module, USAGE, '%s is a symbolic link, and follow is false: the file it names is '
                            'changed only with follow' % path)
    # The settings and the file arguments are for the file that the link names.
    path = followed(path)
    timeout = lock_seconds(module)
    fewest, most = wait_range()
    if not fewest <= timeout <= most:
        fail(module, USAGE, 'lock_timeout takes %s to %s seconds, not %s' % (fewest, most, timeout))
    settings = given(params['settings'])
    exclude, unexclude = list(params['exclude']), list(params['unexclude'])
    judge(module, path, settings, exclude, unexclude)
    params['exclude'], params['unexclude'] = exclude, unexclude
    companion = Companion(module)
    exists = os.path.exists(path)
    doc = document(settings)

    folders = []
    if params['create'] and not exists:
        status, out, err, command = companion.run(create_check_command(params, path), doc)
        # Made meanwhile, by another fork say: the import below changes it as any file.
        exists = status == MISSING
        if status not in (0, MISSING):
            companion.fail(status, out, err, command)
    if params['create'] and not exists:
        folders = missing_folders(path)
        if folders and not module.check_mode:
            try:
                os.makedirs(folders[-1])
            except OSError as e:
                fail(module, IO_ERROR, '%s: the folder cannot be made: %s' % (folders[-1],
                                                                              e.strerror))

    backup_path = None
    if params['backup'] and exists and not module.check_mode:
        backup_path = backup_name(path, os.getpid(), time.time())
    status, out, err, command = companion.run(
        import_command(params, path, timeout, module.check_mode, backup_path), doc)
    changed = status == CHANGED or bool(folders)
    if status not in (0, CHANGED):
        changed = made_anyway(err) or bool(folders)
    made = {}
    if changed and backup_path and os.path.exists(backup_path):
        made['backup_file'] = backup_path
    if status not in (0, CHANGED):
        companion.fail(status, out, err, command, changed=changed, **made)
    printed = companion.read(out, err, command, ('before', 'after'), changed=changed, **made)
    for line in warnings(err):
        module.warn(line)

    result = dict(made, status=status, document=printed['after'])
    diffs = [dict(before=pretty(printed['before']), after=pretty(printed['after']),
                  before_header='%s (content)' % path, after_header='%s (content)' % path)]
    if folders:
        diffs.append(dict(before=dict(path=folders[0], state='absent'),
                          after=dict(path=folders[0], state='directory')))
    # The file's attributes, where there is a file to judge them on.
    if os.path.exists(path):
        attributes = dict(before={}, after={})
        file_args = module.load_file_common_arguments(params, path=path)
        try:
            changed = set_attributes(module, file_args, changed, attributes)
        except AttributeFailure as e:
            # The settings may be in the file already: the task says so, with the backup, the
            # status and the diff of what changed.
            if module._diff:
                result['diff'] = diffs if len(diffs) > 1 else diffs[0]
            failure = dict(e.result)
            failure.pop('changed', None)
            msg = failure.pop('msg', 'the file arguments cannot be set')
            if changed:
                msg = '%s: changed, but %s' % (path, msg)
            failure.update(result)
            module.fail_json(msg=msg, changed=changed, **failure)
        if attributes['before'] or attributes['after']:
            diffs.append(attributes)
    if module.check_mode:
        result['msg'] = 'would change' if changed else 'nothing to change'
    else:
        result['msg'] = 'changed' if changed else 'nothing to change'
    if module._diff:
        result['diff'] = diffs if len(diffs) > 1 else diffs[0]
    module.exit_json(changed=changed, **result)


if __name__ == '__main__':
    main()
