#!/usr/bin/python
# -*- coding: utf-8 -*-

# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT

from __future__ import absolute_import, division, print_function
__metaclass__ = type


DOCUMENTATION = r'''
---
module: config_info
short_description: Read the settings of the ZUNO bulletin generator's configuration file
version_added: 1.1.0
description:
  - Gives the settings of the configuration file of the ZUNO bulletin generator in the form of the
    document that C(vozodorctl export) writes, which is the form that the I(settings) of
    M(vozodor.zuno.config) take.
  - The file is read without the lock, so this works while an editor has the file open (it then
    tells what the file holds now, which the editor may still change) and changes nothing, in
    check mode too.
options:
  lock_timeout:
    description:
      - Taken so that C(module_defaults) can give it to the whole action group C(vozodor.zuno.zuno);
        a read never waits. A number; never a boolean.
    type: float
  wait:
    description:
      - Taken, as I(lock_timeout), for C(module_defaults); a read never waits.
    type: raw
extends_documentation_fragment:
  # First, so that the support it gives the engine's attributes is kept.
  - vozodor.zuno.zuno
  - ansible.builtin.action_common_attributes
  - ansible.builtin.action_common_attributes.actiongroups
  - ansible.builtin.action_common_attributes.flow
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
  platform:
    support: full
    platforms: posix
requirements:
  - C(vozodorctl) on the managed host.
seealso:
  - module: vozodor.zuno.config
    description: Changes the settings, under the editor's lock.
author:
  - The vozodor developers (@vozodor)
'''

EXAMPLES = r'''
- name: The settings of the board
  vozodor.zuno.config_info:
    path: /srv/bbs/zuno.cfg
    charset: cp437
  register: zuno

- name: The bulletin's length
  ansible.builtin.debug:
    msg: "{{ zuno.document.users_listed }} users are listed"
'''

RETURN = r'''
msg:
  description: What the task read, or why it failed.
  returned: always
  type: str
  sample: read
document:
  description: The file's settings, the document of C(vozodorctl export).
  returned: success
  type: dict
  sample:
    format: zuno-config
    version: 1
    users_listed: 10
    points_per_call: 2.5
status:
  description:
    - The exit status of C(vozodorctl). C(0) read, C(2) usage, C(4) the file missing or short,
      C(99) an I/O error; C(127) when C(vozodorctl) is not on the managed host, or
      I(executable) names a program that prints no document of C(vozodorctl).
  returned: always, but for a task whose options the engine refuses before the module runs
  type: int
  sample: 0
cmd:
  description: The command line of C(vozodorctl) that failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: list
  elements: str
stdout:
  description: What C(vozodorctl) wrote on its standard output when it failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: str
stderr:
  description: What C(vozodorctl) wrote on its standard errors when it failed.
  returned: failure of vozodorctl, or a program that printed no document of vozodorctl
  type: str
'''

from ansible.module_utils.basic import AnsibleModule

from ansible_collections.vozodor.zuno.plugins.module_utils.zuno import (
    Companion, common_spec, seconds)


def main():
    arguments = common_spec()
    arguments.update(lock_timeout=dict(type=seconds), wait=dict(type='raw'))
    module = AnsibleModule(argument_spec=arguments, supports_check_mode=True)
    document = Companion(module).export()
    module.exit_json(changed=False, msg='read', status=0, document=document)


if __name__ == '__main__':
    main()
