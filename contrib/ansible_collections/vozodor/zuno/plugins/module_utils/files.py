# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
"""The engine's file arguments judged on the managed host before the file changes: the users
and groups there, the modes, the SELinux contexts, and what the task's user may give; and the
file a path names once its links are followed."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import grp
import os
import pwd
import stat

try:
    from ansible.module_utils.compat import selinux
    HAVE_SELINUX = True
except ImportError:
    HAVE_SELINUX = False

# The capabilities that let a process other than root give a file away and change the mode of
# a file it does not own (linux/capability.h).
CAP_CHOWN = 0
CAP_FOWNER = 3


class _Stat(object):
    """The stat of a file that is not there yet, as it will be made: a regular file."""

    def __init__(self, mode):
        self.st_mode = stat.S_IFREG | mode


def followed(path):
    """The file that path names, its links followed as far as they go, also to a file that is
    not there yet (a dangling link's target)."""
    return os.path.realpath(path) if os.path.islink(path) else path


def capable(capability):
    """Whether the task's process holds capability, as the kernel says in /proc; without /proc,
    whether it runs as root."""
    if os.geteuid() == 0:
        return True
    try:
        with open('/proc/self/status') as status:
            for line in status:
                if line.startswith('CapEff:'):
                    return bool(int(line.split()[1], 16) >> capability & 1)
    except (IOError, OSError, ValueError):
        pass
    return False


def user_id(owner):
    """The user id of owner, a name or a number; None when the host has no such user."""
    try:
        return pwd.getpwnam(owner).pw_uid
    except KeyError:
        return int(owner) if owner.isdigit() else None


def group_id(group):
    """The group id of group, a name or a number; None when the host has no such group."""
    try:
        return grp.getgrnam(group).gr_gid
    except KeyError:
        return int(group) if group.isdigit() else None


def wanted_mode(module, mode, path_stat):
    """The permission bits that mode asks for, octal or symbolic, from path_stat; raises
    ValueError for a mode that is neither."""
    if isinstance(mode, int):
        wanted = mode
    else:
        try:
            wanted = int(mode, 8)
        except ValueError:
            try:
                wanted = module._symbolic_mode_to_octal(path_stat, mode)
            except Exception as e:  # the engine's parser raises more than one kind
                raise ValueError(str(e))
    if wanted != stat.S_IMODE(wanted):
        raise ValueError('only permission bits are taken')
    return wanted


def new_file_owners(path):
    """The owner and group that a file made at path gets: the task's user, and the folder's group
    where the folder hands its group down, else the task's group."""
    folder = os.path.dirname(os.path.abspath(path))
    while folder and not os.path.isdir(folder):
        folder = os.path.dirname(folder)
    try:
        folder_stat = os.stat(folder)
        if folder_stat.st_mode & stat.S_ISGID:
            return os.geteuid(), folder_stat.st_gid
    except OSError:
        pass
    return os.geteuid(), os.getegid()


def attribute_problems(module, path):
    """What the file arguments ask that the host cannot give or the task's user may not set,
    each as one message that names its option, judged before anything changes."""
    params = module.params
    problems = []
    exists = os.path.exists(path)
    if exists:
        path_stat = os.stat(path)
        uid, gid = path_stat.st_uid, path_stat.st_gid
    else:
        umask = os.umask(0)
        os.umask(umask)
        path_stat = _Stat(0o666 & ~umask)
        uid, gid = new_file_owners(path)
    owner, group, mode = params.get('owner'), params.get('group'), params.get('mode')
    euid = os.geteuid()
    if owner is not None:
        wanted = user_id(owner)
        if wanted is None:
            problems.append('owner: there is no user %s on the host' % owner)
        elif wanted != uid and not capable(CAP_CHOWN):
            problems.append('owner: only root may give the file to %s; the task runs as %s'
                            % (owner, user_name(euid)))
    if group is not None:
        wanted = group_id(group)
        if wanted is None:
            problems.append('group: there is no group %s on the host' % group)
        elif wanted != gid and not capable(CAP_CHOWN) and (
                uid != euid or wanted not in set(os.getgroups()) | set([os.getegid()])):
            problems.append('group: only root, or the file\'s owner if a member of %s, may give '
                            'the file to that group' % group)
    if mode is not None:
        try:
            wanted = wanted_mode(module, mode, path_stat)
        except ValueError as e:
            problems.append('mode: %s is neither an octal nor a symbolic mode (%s)' % (mode, e))
        else:
            if wanted != stat.S_IMODE(path_stat.st_mode) and uid != euid and not capable(CAP_FOWNER):
                problems.append('mode: only root or the file\'s owner may change its mode')
    problems.extend(context_problems(module, path, exists))
    return problems


def user_name(uid):
    """The name of the user uid, or the number where the host has no name for it."""
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


def context_problems(module, path, exists):
    """The SELinux context asked for, where SELinux is on, when the policy does not know it."""
    params = module.params
    parts = [params.get('seuser'), params.get('serole'), params.get('setype'),
             params.get('selevel')]
    if not any(part is not None for part in parts) or not module.selinux_enabled():
        return []
    current = module.selinux_context(path) if exists else module.selinux_default_context(path)
    context = [part if part is not None else now for part, now in zip(parts, current)]
    if None in context or not HAVE_SELINUX:
        return []  # the policy gives the file no context to judge against
    if selinux.security_check_context(':'.join(context)) != 0:
        return ['seuser, serole, setype, selevel: the SELinux context %s is not one the policy '
                'knows' % ':'.join(context)]
    return []
