# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
"""The info module's one read, with vozodorctl played by a fake."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json

import pytest

from ansible.module_utils import basic
from ansible.module_utils.common.text.converters import to_bytes
from ansible_collections.vozodor.zuno.plugins.module_utils import zuno
from ansible_collections.vozodor.zuno.plugins.modules import config_info

PROGRAM = '/opt/vozodor/vozodorctl'
EXPORTED = '{\n  "format": "zuno-config",\n  "version": 1,\n  "users_listed": 9\n}\n'


class Exit(Exception):
    def __init__(self, failed, result):
        super(Exit, self).__init__(result)
        self.failed = failed
        self.result = result


def run(monkeypatch, tmp_path, answer, **params):
    calls = []

    def finish(failed):
        def end(module, **result):
            raise Exit(failed, result)
        return end

    def companion(module, command, data=None, **kwargs):
        calls.append(command)
        return answer
    monkeypatch.setattr(basic.AnsibleModule, 'run_command', companion)
    monkeypatch.setattr(basic.AnsibleModule, 'exit_json', finish(False))
    monkeypatch.setattr(basic.AnsibleModule, 'fail_json', finish(True))
    monkeypatch.setattr(basic.AnsibleModule, 'get_bin_path', lambda module, name, required=False: PROGRAM)
    monkeypatch.setattr(zuno.os, 'access', lambda path, mode: path == PROGRAM)
    monkeypatch.setattr(zuno.os.path, 'isfile', lambda path: path == PROGRAM)
    args = dict(path=str(tmp_path / 'zuno.cfg'), _ansible_check_mode=True)
    args.update(params)
    basic._ANSIBLE_ARGS = to_bytes(json.dumps({'ANSIBLE_MODULE_ARGS': args}))
    with pytest.raises(Exit) as ended:
        config_info.main()
    return ended.value, calls


def test_the_settings_are_one_export_without_the_lock_in_check_mode_too(monkeypatch, tmp_path):
    ended, calls = run(monkeypatch, tmp_path, (0, EXPORTED, ''), charset='cp437', lock_timeout=60)
    assert not ended.failed
    assert ended.result['changed'] is False
    assert ended.result['status'] == 0
    assert ended.result['document'] == json.loads(EXPORTED)
    assert calls == [[PROGRAM, 'export', '--quiet', '--charset=cp437', '--',
                      str(tmp_path / 'zuno.cfg')]]


def test_a_failed_read_fails_with_the_status_the_command_and_its_output(monkeypatch, tmp_path):
    ended, calls = run(monkeypatch, tmp_path, (4, '', 'vozodorctl: zuno.cfg: no such file\n'))
    assert ended.failed
    assert ended.result['status'] == 4
    assert ended.result['msg'] == 'zuno.cfg: no such file'
    assert ended.result['cmd'] == calls[0]
    assert ended.result['stderr'] == 'vozodorctl: zuno.cfg: no such file\n'
