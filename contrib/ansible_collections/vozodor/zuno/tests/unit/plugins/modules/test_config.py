# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
"""The module's handling of its arguments: the command lines it gives vozodorctl, the document
it sends, and how it reads the statuses, with vozodorctl itself played by a fake."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import errno
import json
import os
import time

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes
from ansible_collections.vozodor.zuno.plugins.module_utils import zuno
from ansible_collections.vozodor.zuno.plugins.modules import config

PROGRAM = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'vozodorctl')
EXPORTED = '{\n  "format": "zuno-config",\n  "version": 1,\n  "users_listed": 9\n}\n'
PRINTED = '{\n  "format": "zuno-config",\n  "version": 1,\n  "users_listed": 10\n}\n'


def both(changed=True, before=EXPORTED, after=PRINTED):
    """What import --print=both prints: the documents before and after on one line."""
    return json.dumps({'changed': changed, 'before': before and json.loads(before),
                       'after': json.loads(after)}) + '\n'


class Exit(Exception):
    """How the module ends: exit_json or fail_json, with the result."""

    def __init__(self, failed, result):
        super(Exit, self).__init__(result)
        self.failed = failed
        self.result = result


class Companion(object):
    """Plays vozodorctl: records each command and its input, answers each subcommand."""

    def __init__(self, answers=None):
        self.calls = []
        self.warnings = []
        self.answers = {'import': (1, both(), ''), 'export': (0, EXPORTED, ''),
                        'create': (0, '', '')}
        self.answers.update(answers or {})

    def __call__(self, command, data=None, **kwargs):
        self.calls.append((command, data, kwargs))
        return self.answers[command[1]]

    def commands(self, name):
        return [call[0] for call in self.calls if call[0][1] == name]

    def document(self, name):
        return json.loads([call[1] for call in self.calls if call[0][1] == name][-1])


@pytest.fixture
def companion(monkeypatch):
    fake = Companion()

    def finish(failed):
        def end(module, **result):
            raise Exit(failed, result)
        return end

    monkeypatch.setattr(basic.AnsibleModule, 'run_command', fake)
    monkeypatch.setattr(basic.AnsibleModule, 'warn', lambda module, warning: fake.warnings.append(warning))
    monkeypatch.setattr(basic.AnsibleModule, 'exit_json', finish(False))
    monkeypatch.setattr(basic.AnsibleModule, 'fail_json', finish(True))
    monkeypatch.setattr(basic.AnsibleModule, 'get_bin_path', lambda module, name, required=False: PROGRAM)
    monkeypatch.setattr(zuno.os, 'access', lambda path, mode: path == PROGRAM)
    monkeypatch.setattr(zuno.os.path, 'isfile', lambda path: path == PROGRAM or os.path.exists(path))
    return fake


def run(tmp_path, check_mode=False, diff=False, existing=True, **params):
    path = tmp_path / 'zuno.cfg'
    if existing:
        path.write_bytes(b'\0' * 1206)
    args = dict(path=str(path), _ansible_check_mode=check_mode, _ansible_diff=diff)
    args.update(params)
    basic._ANSIBLE_ARGS = to_bytes(json.dumps({'ANSIBLE_MODULE_ARGS': args}))
    with pytest.raises(Exit) as ended:
        config.main()
    return ended.value, str(path)


@pytest.mark.parametrize('params, check_mode, options', [
    ({}, False, ['--wait=30.0']),
    ({'lock_timeout': 0}, False, []),
    ({}, True, ['--dry-run', '--wait=30.0']),
    ({'create': True, 'lock_timeout': 0}, False, ['--create']),
    ({'wait': 2.5}, False, ['--wait=2.5']),
    ({'allow_out_of_range': True, 'charset': 'cp437', 'lock_timeout': 0}, False,
     ['--allow-out-of-range', '--charset=cp437']),
    ({'backup': True, 'lock_timeout': 0}, True, ['--dry-run']),
])
def test_the_change_is_one_import_with_the_options_given(tmp_path, companion, params, check_mode, options):
    ended, path = run(tmp_path, check_mode=check_mode, settings={'users_listed': 10}, **params)
    assert not ended.failed
    assert companion.commands('import') == [
        [PROGRAM, 'import', '--partial', '--print=both', '--exit-code'] + options + ['--', path]]
    assert companion.commands('export') == []  # without diff mode, no before is read


def test_a_backup_is_named_as_the_engine_names_one_and_returned_when_made(tmp_path, companion, monkeypatch):
    monkeypatch.setattr(time, 'time', lambda: 1797766425.0)
    path = tmp_path / 'zuno.cfg'
    path.write_bytes(b'old')
    engine = basic.AnsibleModule.__new__(basic.AnsibleModule)
    engine.preserved_copy = lambda source, target: open(target, 'wb').close()
    expected = engine.backup_local(str(path))
    os.remove(expected)

    def import_with_backup(module, command, data=None, **kwargs):
        companion.calls.append((command, data, kwargs))
        backups = [a for a in command if a.startswith('--backup=')]
        open(backups[0][len('--backup='):], 'wb').close()
        return 1, both(), ''
    monkeypatch.setattr(basic.AnsibleModule, 'run_command', import_with_backup)
    ended, dummy = run(tmp_path, existing=False, backup=True, settings={'users_listed': 10})
    assert '--backup=' + expected in companion.calls[0][0]
    assert ended.result['backup_file'] == expected


def test_no_backup_file_is_returned_when_nothing_changed(tmp_path, companion):
    companion.answers['import'] = (0, both(False, PRINTED), '')
    ended, dummy = run(tmp_path, backup=True, settings={'users_listed': 10})
    assert ended.result['changed'] is False
    assert 'backup_file' not in ended.result


def test_the_document_is_the_settings_behind_the_header(tmp_path, companion):
    settings = {'users_listed': 10, 'points_per_call': 2.5, 'row_colours': {'fup': 'bold-blue'},
                'excluded_names': ['Jörg', '', '', '', '']}
    run(tmp_path, settings=settings)
    expected = {'format': 'zuno-config', 'version': 1}
    expected.update(settings)
    assert companion.document('import') == expected
    assert companion.commands('keys') == []  # nothing to ask about


def test_strings_that_hold_numbers_become_numbers_for_the_keys_of_numbers_only(tmp_path, companion):
    run(tmp_path, settings={'users_listed': '10', 'points_per_call': '2.5',
                            'user_file_path': '123', 'bulletin_path': 'b.txt'})
    document = companion.document('import')
    assert (document['users_listed'], document['points_per_call']) == (10, 2.5)
    assert document['user_file_path'] == '123'


@pytest.mark.parametrize('status, changed', [(0, False), (1, True)])
def test_changed_is_the_companions_answer(tmp_path, companion, status, changed):
    companion.answers['import'] = (status, both(changed), '')
    ended, dummy = run(tmp_path, check_mode=True, settings={'users_listed': 10})
    assert not ended.failed
    assert ended.result['changed'] is changed
    assert ended.result['status'] == status
    assert ended.result['document']['users_listed'] == 10


@pytest.mark.parametrize('status', [2, 3, 4, 5, 99])
def test_the_other_statuses_fail_with_the_companions_message(tmp_path, companion, status):
    message = 'vozodorctl: standard input: users_listed: 250 is outside 1..99\n'
    companion.answers['import'] = (status, '', message)
    ended, dummy = run(tmp_path, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['msg'] == 'settings.users_listed: 250 is outside 1..99'
    assert ended.result['status'] == status
    assert ended.result['stderr'] == message
    assert ended.result['cmd'] == companion.commands('import')[-1]
    assert 'rc' not in ended.result  # the engine would fail a task whose result has one


def test_warnings_of_a_change_are_the_tasks_warnings(tmp_path, companion):
    warning = 'vozodorctl: zuno.cfg: warning: user_file_path: users.dat cannot be opened'
    companion.answers['import'] = (1, both(), warning + '\n')
    ended, dummy = run(tmp_path, settings={'user_file_path': 'users.dat'})
    assert not ended.failed
    assert companion.warnings == ['zuno.cfg: user_file_path: users.dat cannot be opened']


def test_diff_mode_gives_the_documents_before_and_after_as_read_under_the_lock(tmp_path, companion):
    ended, path = run(tmp_path, diff=True, settings={'users_listed': 10})
    assert companion.commands('export') == []
    assert ended.result['diff'] == {
        'before': EXPORTED, 'after': PRINTED,
        'before_header': path + ' (content)', 'after_header': path + ' (content)'}


def test_a_missing_file_is_judged_as_create_judges_it_before_it_is_made(tmp_path, companion):
    companion.answers['import'] = (1, both(before=None), '')
    ended, path = run(tmp_path, existing=False, diff=True, create=True, settings={'users_listed': 10})
    assert companion.commands('create') == [
        [PROGRAM, 'create', '--dry-run', '--quiet', '--from=-', '--', path]]
    assert companion.document('create') == companion.document('import')
    assert ended.result['diff']['before'] == ''
    assert companion.commands('export') == []
    companion.calls = []
    companion.answers['create'] = (2, '', 'vozodorctl: zuno.cfg: points_per_kb_up: missing\n')
    ended, path = run(tmp_path, existing=False, create=True, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['msg'] == 'zuno.cfg: points_per_kb_up: missing'
    assert companion.commands('import') == []


def test_a_missing_file_without_create_is_left_to_the_companion(tmp_path, companion):
    companion.answers['import'] = (4, '', 'vozodorctl: zuno.cfg: no such file\n')
    ended, dummy = run(tmp_path, existing=False, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['status'] == 4
    assert companion.commands('create') == []


def test_arguments_reach_the_companion_as_they_are(tmp_path, companion):
    run(tmp_path, settings={'bulletin_path': '$HOME/~bull.txt'})
    kwargs = companion.calls[-1][2]
    assert kwargs['expand_user_and_vars'] is False
    assert companion.document('import')['bulletin_path'] == '$HOME/~bull.txt'


@pytest.mark.parametrize('wait', [-1, 86401])
def test_a_wait_out_of_range_fails_before_anything_runs(tmp_path, companion, wait):
    ended, dummy = run(tmp_path, wait=wait)
    assert ended.failed
    assert 'lock_timeout takes 0 to 86400 seconds' in ended.result['msg']
    assert companion.calls == []


@pytest.mark.parametrize('params, options', [
    ({'exclude': ['Guest']}, ['--exclude=Guest']),
    ({'exclude': ['A', '', 'B'], 'unexclude': ['C', '']},
     ['--unexclude=C', '--exclude=A', '--exclude=B']),
    ({'unexclude': ['--partial', 'Old Sysop']}, ['--unexclude=--partial', '--unexclude=Old Sysop']),
])
def test_single_names_are_the_companions_to_apply_under_the_lock(tmp_path, companion, params,
                                                                 options):
    ended, path = run(tmp_path, lock_timeout=0, **params)
    assert not ended.failed
    assert companion.commands('import') == [
        [PROGRAM, 'import', '--partial', '--print=both', '--exit-code'] + options + ['--', path]]
    assert companion.document('import') == {'format': 'zuno-config', 'version': 1}
    assert companion.commands('export') == []  # the names are never read before the lock


def test_a_sixth_name_fails_with_the_companions_message_in_the_modules_words(tmp_path, companion):
    companion.answers['import'] = (
        3, '', 'vozodorctl: zuno.cfg: --exclude: no empty entry is left for "F" (all 5 are taken)\n')
    ended, dummy = run(tmp_path, exclude=['F'])
    assert ended.failed
    assert ended.result['status'] == 3
    assert ended.result['msg'] == 'zuno.cfg: exclude: no empty entry is left for "F" (all 5 are taken)'


@pytest.mark.parametrize('convert, value, expected', [
    (zuno.integer, 20.0, 20),
    (zuno.integer, '20.0', 20),
    (zuno.integer, ' 14 ', 14),
    (zuno.integer, 20.5, TypeError),
    (zuno.integer, True, TypeError),
    (zuno.integer, 'lots', TypeError),
    (zuno.colour, 12, 'bold-red'),
    (zuno.colour, '12', 'bold-red'),
    (zuno.colour, 'BOLD-Blue', 'bold-blue'),
    (zuno.colour, 31, 'none'),
    (zuno.colour, 32, TypeError),
    (zuno.colour, 'mauve', TypeError),
])
def test_numbers_and_colours_are_taken_as_templates_give_them(convert, value, expected):
    if expected is TypeError:
        with pytest.raises(TypeError):
            convert(value)
    else:
        assert convert(value) == expected


@pytest.mark.parametrize('name, charset, allowed, problem', [
    ('x' * 30, 'cp437', False, None),
    (u'\xe4' * 30, 'cp437', False, None),
    (u'\xe4' * 30, None, False, 'is longer than 30 characters'),
    (u'\xe4' * 15 + 'x', None, False, 'is longer than 30 characters'),
    (u'\xe4' * 30, 'raw', False, 'is longer than 30 characters'),
    ('x' * 31, 'cp437', False, 'is longer than 30 characters'),
    ('x' * 40, 'cp437', False, 'is longer than 30 characters'),
    ('x' * 31, 'cp437', True, None),
    ('x' * 40, 'cp437', True, 'is longer than 31 characters'),
])
def test_a_name_too_long_is_one_message_whatever_its_length(monkeypatch, name, charset, allowed,
                                                            problem):
    monkeypatch.delenv('VOZODOR_CHARSET', raising=False)
    problems = zuno.length_problems({'excluded_names': ['', name, '', '', '']}, charset, allowed)
    to_exclude = zuno.length_problems({}, charset, allowed, ['Guest', name])
    if problem is None:
        assert problems == to_exclude == []
    else:
        assert len(problems) == len(to_exclude) == 1
        assert problems[0].startswith('settings.excluded_names.2: "')
        assert to_exclude[0].startswith('exclude.2: "')
        assert problems[0].endswith(problem) and to_exclude[0].endswith(problem)


@pytest.mark.parametrize('message, changed', [
    ('vozodorctl: zuno.cfg: changed, but it cannot be brought to the disk: I/O error\n', True),
    ('vozodorctl: zuno.cfg: created, but its folder cannot be synced: I/O error\n', True),
    ('vozodorctl: zuno.cfg: cannot be written: I/O error\n', False),
])
def test_a_failure_after_the_change_is_a_changed_failure(tmp_path, companion, message, changed):
    companion.answers['import'] = (99, '', message)
    ended, dummy = run(tmp_path, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['changed'] is changed
    assert ended.result['status'] == 99


def test_names_in_the_hosts_code_page_are_counted_in_characters(monkeypatch):
    monkeypatch.setenv('VOZODOR_CHARSET', 'cp850')
    assert zuno.length_problems({'excluded_names': [u'\xe4' * 30, '', '', '', '']}, None,
                                False) == []


@pytest.mark.parametrize('owns, capabilities, params, problem', [
    (True, 0, {'owner': 'root'}, 'owner: only root may give the file to root; the task runs as '),
    (True, 1 << 0, {'owner': 'root'}, None),  # CAP_CHOWN
    (True, 0, {'group': 'nogroup'}, 'group: only root, or the file\'s owner if a member of nogroup'),
    (False, 0, {'mode': '0600'}, 'mode: only root or the file\'s owner may change its mode'),
    (False, 1 << 3, {'mode': '0600'}, None),  # CAP_FOWNER
    (True, 0, {'mode': '0600'}, None),
    (True, 0, {'owner': 'no-such-user-here'}, 'owner: there is no user no-such-user-here on the host'),
    (True, 0, {'group': 'no-such-group-here'}, 'group: there is no group no-such-group-here on the host'),
    (True, 0, {'mode': 'u+q'}, 'mode: u+q is neither an octal nor a symbolic mode'),
    (True, 0, {'mode': '07777777'}, 'mode: 07777777 is neither an octal nor a symbolic mode'),
])
def test_file_arguments_are_judged_as_the_kernel_would(tmp_path, monkeypatch, owns, capabilities,
                                                       params, problem):
    from ansible_collections.vozodor.zuno.plugins.module_utils import files
    path = tmp_path / 'zuno.cfg'
    path.write_bytes(b'\0' * 1206)
    path.chmod(0o640)
    # A user other than root, who owns the file or not, in no group but one of its own.
    owner = path.stat().st_uid
    monkeypatch.setattr(files.os, 'geteuid', lambda: 4242 if not owns else owner or 4242)
    if owns and owner == 0:
        monkeypatch.setattr(files.os, 'stat', lambda p, **kw: os.stat_result(
            (0o100640, 0, 0, 1, 4242, 4242, 1206, 0, 0, 0)))
    monkeypatch.setattr(files.os, 'getgroups', lambda: [])
    monkeypatch.setattr(files.os, 'getegid', lambda: 4242)
    monkeypatch.setattr(files, 'capable', lambda c: bool(capabilities >> c & 1))
    module = basic.AnsibleModule.__new__(basic.AnsibleModule)
    module.params = dict(params)
    module._selinux_enabled = False
    problems = files.attribute_problems(module, str(path))
    if problem is None:
        assert problems == []
    else:
        assert len(problems) == 1 and problems[0].startswith(problem)


@pytest.mark.parametrize('value, problem', [
    (float('nan'), 'settings.points_per_call: nan is not a finite number'),
    (float('-inf'), 'settings.points_per_call: -inf is not a finite number'),
    (250, 'settings.points_per_call: 250.0 is outside 0.0..100.0'),
])
def test_reals_are_judged_before_the_companion_runs(tmp_path, companion, value, problem):
    ended, dummy = run(tmp_path, settings={'points_per_call': value})
    assert ended.failed
    assert ended.result['msg'] == problem
    assert companion.calls == []


@pytest.mark.parametrize('params, problem', [
    ({'settings': {'excluded_names': ['Sysop', None, '', '', '']}},
     'settings.excluded_names.2: no name given (an empty entry is "")'),
    ({'exclude': ['Guest', None]}, 'exclude.2: no name given (an empty entry is "")'),
    ({'unexclude': [None]}, 'unexclude.1: no name given (an empty entry is "")'),
])
def test_an_item_without_a_value_is_refused_by_its_number(tmp_path, companion, params, problem):
    ended, dummy = run(tmp_path, **params)
    assert ended.failed
    assert (ended.result['msg'], ended.result['status']) == (problem, 2)
    assert companion.calls == []


@pytest.mark.parametrize('wait, option', [
    (True, ['--wait=30.0']), ('yes', ['--wait=30.0']), (False, []), ('off', []),
])
def test_wait_is_whether_to_wait(tmp_path, companion, wait, option):
    ended, path = run(tmp_path, wait=wait, settings={'users_listed': 10})
    assert not ended.failed
    assert companion.commands('import') == [
        [PROGRAM, 'import', '--partial', '--print=both', '--exit-code'] + option + ['--', path]]


@pytest.mark.parametrize('timeout', [True, 'yes'])
def test_a_boolean_is_no_lock_timeout(tmp_path, companion, timeout):
    ended, dummy = run(tmp_path, lock_timeout=timeout)
    assert ended.failed
    assert 'lock_timeout' in ended.result['msg']
    assert companion.calls == []


@pytest.mark.parametrize('out', ['', 'not json\n', '[1, 2]\n', '{"format": "zuno-config"}\n'])
def test_a_program_that_prints_no_document_fails_with_what_it_printed(tmp_path, companion, out):
    companion.answers['import'] = (0, out, 'said\n')
    ended, dummy = run(tmp_path, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['msg'].endswith('printed no document of vozodorctl (is it vozodorctl?)')
    assert ended.result['status'] == 127
    assert (ended.result['stdout'], ended.result['stderr']) == (out, 'said\n')
    assert ended.result['cmd'] == companion.commands('import')[-1]


def test_a_program_that_ends_before_it_reads_the_settings_fails_with_its_command(
        tmp_path, companion, monkeypatch):
    def ends_early(module, command, data=None, handle_exceptions=True, **kwargs):
        companion.calls.append((command, data, kwargs))
        assert handle_exceptions is False  # else the engine's message would have an rc
        raise IOError(errno.EPIPE, 'Broken pipe')
    monkeypatch.setattr(basic.AnsibleModule, 'run_command', ends_early)
    ended, dummy = run(tmp_path, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['msg'] == ('executable: %s ended before it read the settings (is it '
                                   'vozodorctl?)' % PROGRAM)
    assert (ended.result['status'], ended.result['stdout'], ended.result['stderr']) == (127, '', '')
    assert ended.result['cmd'] == companion.calls[-1][0]
    assert 'rc' not in ended.result


def test_a_file_argument_that_fails_after_the_change_fails_as_changed(tmp_path, companion,
                                                                      monkeypatch):
    def chown_fails(module, file_args, changed, diff=None, expand=True):
        module.fail_json(path=file_args['path'], msg='chown failed')
    monkeypatch.setattr(basic.AnsibleModule, 'set_fs_attributes_if_different', chown_fails)
    ended, path = run(tmp_path, diff=True, settings={'users_listed': 10})
    assert ended.failed
    assert ended.result['changed'] is True
    assert ended.result['status'] == 1
    assert ended.result['msg'] == path + ': changed, but chown failed'
    assert ended.result['diff']['after'] == PRINTED


def test_the_diff_leaves_out_the_bytes_no_setting_shows(tmp_path, companion):
    before = dict(json.loads(EXPORTED), excluded_names=['Guest', '', '', '', ''],
                  raw={'reserved': '', 'tails': {}})
    after = dict(json.loads(EXPORTED), excluded_names=['', '', '', '', ''],
                 raw={'reserved': '', 'tails': {'excluded_names.1': '75657374'}})
    companion.answers['import'] = (1, json.dumps({'changed': True, 'before': before,
                                                  'after': after}), '')
    ended, dummy = run(tmp_path, diff=True, unexclude=['Guest'])
    assert 'raw' not in json.loads(ended.result['diff']['before'])
    assert 'raw' not in json.loads(ended.result['diff']['after'])
    assert ended.result['document']['raw']['tails'] == {'excluded_names.1': '75657374'}


@pytest.mark.parametrize('setype, problem', [
    ('etc_t', None),
    ('bogus_t', 'seuser, serole, setype, selevel: the SELinux context '
                'system_u:object_r:bogus_t:s0 is not one the policy knows'),
])
def test_a_selinux_context_is_judged_by_the_policy_where_selinux_is_on(
        tmp_path, monkeypatch, setype, problem):
    from ansible_collections.vozodor.zuno.plugins.module_utils import files

    class Policy(object):
        @staticmethod
        def security_check_context(context):
            return 0 if context.split(':')[2] == 'etc_t' else -1
    monkeypatch.setattr(files, 'selinux', Policy, raising=False)
    monkeypatch.setattr(files, 'HAVE_SELINUX', True)
    path = tmp_path / 'zuno.cfg'
    path.write_bytes(b'\0' * 1206)
    module = basic.AnsibleModule.__new__(basic.AnsibleModule)
    module.params = {'setype': setype}
    module._selinux_enabled = True
    module.selinux_context = lambda p: ['system_u', 'object_r', 'etc_t', 's0']
    assert files.attribute_problems(module, str(path)) == ([problem] if problem else [])
