# -*- coding: utf-8 -*-
# Copyright (c) 2026, The vozodor developers
# MIT License (see LICENSE in this collection)
# SPDX-License-Identifier: MIT
"""What the collection's modules share: the options that the companion's listing gives, their
types, the run of vozodorctl and the failures that carry what it said."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import errno
import json
import math
import os
import re

from ansible.module_utils.common.validation import (
    check_type_float, check_type_str)
from ansible.module_utils.parsing.convert_bool import BOOLEANS
from ansible.module_utils.six import binary_type, integer_types, string_types

from ansible_collections.vozodor.zuno.plugins.module_utils.listing import LISTING

# The status of a task whose vozodorctl could not be run, as a shell says it, or whose program
# is not vozodorctl.
NOT_FOUND = 127
DOCUMENT_HEADER = (('format', 'zuno-config'), ('version', 1))
# The companion's documents are UTF-8 whatever the managed host's locale, and so are its names
# in a code page only when it runs under a UTF-8 locale.
UTF8_LOCALE = {'LC_ALL': 'C.UTF-8'}
PROGRAM = 'vozodorctl'
# The words the engine takes as booleans, which are no numbers of seconds.
BOOLEAN_WORDS = set(str(b).lower() for b in BOOLEANS if not str(b).isdigit())

COLOURS = dict((c['number'], c['name']) for c in LISTING['colours'])
COLOUR_NAMES = [c['name'] for c in LISTING['colours']]
CHARSETS = [c['name'] for c in LISTING['charsets']]
KEYS = dict((k['key'], k) for k in LISTING['keys'])
NAME_KEYS = [k for k in LISTING['keys'] if k['key'].startswith('excluded_names.')]
# The keys of the document's top level that hold settings.
TOP_KEYS = set(k['key'].split('.', maxsplit=1)[0] for k in LISTING['keys'])
# The companion's --exclude and --unexclude where a message names them.
SINGLE_NAME_OPTION = re.compile(r'(^|: | and )--(exclude|unexclude)\b')


def integer(value):
    """An integer, from an integer, a real without a fraction (a template's 40/2 is 20.0) or a
    string that holds either."""
    if isinstance(value, bool):
        raise TypeError('%r is not an integer' % value)
    if isinstance(value, integer_types):
        return value
    if isinstance(value, (string_types, binary_type)):
        text = value.decode('utf-8') if isinstance(value, binary_type) else value
        try:
            return int(text.strip())
        except ValueError:
            try:
                value = float(text)
            except ValueError:
                raise TypeError('%r is not an integer' % text)
    if isinstance(value, float) and math.isfinite(value) and value.is_integer():
        return int(value)
    raise TypeError('%r is not an integer' % (value,))


def colour(value):
    """A colour's name, from its name in any case or its number, as an integer or a string."""
    if not isinstance(value, bool):
        try:
            number = integer(value)
        except TypeError:
            number = None
        if number is not None:
            if number in COLOURS:
                return COLOURS[number]
            raise TypeError('%s is outside %d..%d' % (number, min(COLOURS), max(COLOURS)))
        if isinstance(value, string_types) and value.lower() in COLOUR_NAMES:
            return value.lower()
    raise TypeError('%r is no colour name or number' % (value,))


def _option(key):
    if key['type'] == 'integer':
        return dict(type=integer)
    if key['type'] == 'real':
        return dict(type='float')
    if key['type'] == 'colour':
        return dict(type=colour, choices=COLOUR_NAMES)
    return dict(type='str')


def settings_spec():
    """The settings option with a sub-option for every key, as the listing gives them."""
    options = {}
    for key in LISTING['keys']:
        top, dot, member = key['key'].partition('.')
        if not dot:
            options[top] = _option(key)
        elif top == 'row_colours':
            options.setdefault(top, dict(type='dict', options={}))['options'][member] = _option(key)
    # Raw items, so that an item without a value (a null) is refused by its number instead of
    # stored as the name "None".
    options['excluded_names'] = dict(type='list', elements='raw')
    return dict(type='dict', default={}, options=options)


def common_spec():
    """The options of every module: the file, the code page and the program."""
    return dict(
        path=dict(type='path', required=True),
        charset=dict(type='str', choices=CHARSETS),
        executable=dict(type='path', aliases=['vozodorctl']),
    )


def given(settings):
    """The settings without the sub-options that were not given."""
    if isinstance(settings, dict):
        return dict((k, given(v)) for k, v in settings.items() if v is not None)
    return settings


def name_items(values, where):
    """The names of a list, each a text, and the problems of the items that hold none, numbered
    from 1 as the companion numbers the excluded names."""
    texts, problems = [], []
    for number, value in enumerate(values or [], 1):
        if value is None:
            problems.append('%s.%d: no name given (an empty entry is "")' % (where, number))
        else:
            texts.append(check_type_str(value, allow_conversion=True))
    return texts, problems


def seconds(value):
    """A number of seconds, from a number or a string that holds one; never a boolean, whose
    true the engine would take as one second."""
    if isinstance(value, bool):
        raise TypeError('%r is not a number of seconds' % (value,))
    if isinstance(value, (string_types, binary_type)) and value.strip().lower() in BOOLEAN_WORDS:
        raise TypeError('%r is not a number of seconds' % (value,))
    return check_type_float(value)


def text_length(text, key, charset):
    """How long the editors count a text: in characters for a name in a code page, else in the
    bytes it is stored as."""
    if key['in_code_page'] and charset not in (None, 'raw'):
        return len(text)
    return len(text.encode('utf-8', 'surrogateescape'))


def charset_in_effect(charset):
    """The code page of the excluded names as the companion will take it: the one given, else the
    managed host's VOZODOR_CHARSET, else the names' bytes as they are."""
    if charset:
        return charset
    from_host = os.environ.get('VOZODOR_CHARSET')
    return from_host if from_host in CHARSETS else 'raw'


def texts_of(settings, exclude):
    """The texts given, each with where it was given and its key."""
    texts = []
    for name, value in settings.items():
        if name in KEYS and KEYS[name]['type'] == 'text':
            texts.append(('settings.%s' % name, KEYS[name], value))
    for number, value in enumerate(settings.get('excluded_names') or [], 1):
        if number <= len(NAME_KEYS):
            texts.append(('settings.%s' % NAME_KEYS[number - 1]['key'], NAME_KEYS[number - 1],
                          value))
    for number, value in enumerate(exclude, 1):
        texts.append(('exclude.%d' % number, NAME_KEYS[0], value))
    return texts


def length_problems(settings, charset, allow_out_of_range, exclude=()):
    """The texts longer than the editors take, or with allow_out_of_range longer than their
    fields hold, each as one message that names its key, whatever the length; and so the names
    to exclude, which any entry may take."""
    charset = charset_in_effect(charset)
    problems = []
    for where, key, value in texts_of(settings, exclude):
        limit = key['bytes'] - 1 if allow_out_of_range else key['longest']
        if text_length(value, key, charset) > limit:
            problems.append('%s: %s is longer than %d characters'
                            % (where, json.dumps(value[:40] + ('...' if len(value) > 40 else ''),
                                                 ensure_ascii=False), limit))
    return problems


def number_text(value, key):
    """A number as the companion writes it in its messages."""
    return '%d' % value if key['type'] == 'integer' else repr(float(value))


def range_problems(settings, allow_out_of_range):
    """The numbers the editors refuse, or with allow_out_of_range the field cannot hold, and the
    reals that are no finite number, each as one message that names its key and the range, as
    the companion words them. Returns the malformed ones and the refused ones."""
    malformed, refused = [], []
    for name, value in sorted(settings.items()):
        key = KEYS.get(name)
        if key is None or key['type'] not in ('integer', 'real'):
            continue
        if key['type'] == 'real' and not math.isfinite(value):
            malformed.append('settings.%s: %s is not a finite number' % (name, value))
        elif key['type'] == 'integer' and allow_out_of_range:
            if not key['holds']['minimum'] <= value <= key['holds']['maximum']:
                refused.append('settings.%s: %d does not fit its field, which holds %d..%d'
                               % (name, value, key['holds']['minimum'],
                                  key['holds']['maximum']))
        elif not allow_out_of_range and not key['minimum'] <= value <= key['maximum']:
            refused.append('settings.%s: %s is outside %s'
                           % (name, number_text(value, key), key['range']))
    return malformed, refused


def document(settings, charset=None):
    """The import document: the header, the code page of its names when one is given, and the
    settings."""
    doc = dict(DOCUMENT_HEADER)
    if charset:
        doc['charset'] = charset
    doc.update(settings)
    return json.dumps(doc, ensure_ascii=False)


def reworded(err):
    """The companion's messages as the task's: a problem of the document names the option it
    came from, not the pipe it came through, and a problem of the file names the file."""
    lines = []
    for line in err.splitlines():
        line = line.strip()
        if not line:
            continue
        if line.startswith(PROGRAM + ': '):
            line = line[len(PROGRAM) + 2:]
        # The companion's options of single names are the module's options of the same name.
        line = SINGLE_NAME_OPTION.sub(r'\1\2', line)
        if line.startswith('standard input: '):
            rest = line[len('standard input: '):]
            key = rest.split(':', 1)[0]
            line = ('settings.' if key.split('.', maxsplit=1)[0] in TOP_KEYS else 'settings: ') + rest
        lines.append(line)
    return lines


def warnings(err):
    """The companion's warnings as the task's: the engine shows each as a warning already, so
    the word is left out."""
    return [line.replace(': warning: ', ': ', 1) for line in reworded(err)]


def made_anyway(err):
    """Whether the companion says that the change was made, or the file created, before a later
    step (bringing it to the disk, closing, its output) failed."""
    return any(': changed, but ' in line or ': created, but ' in line for line in err.splitlines())


class Companion(object):
    """vozodorctl on the managed host, run for one module."""

    def __init__(self, module):
        self.module = module
        params = module.params
        self.program = params['executable'] or module.get_bin_path(PROGRAM)
        if not self.program:
            module.fail_json(msg='%s is not on the PATH of the managed host; install the vozodor '
                                 'package there, or name the program with executable' % PROGRAM,
                             status=NOT_FOUND)
        if not (os.path.isfile(self.program) and os.access(self.program, os.X_OK)):
            module.fail_json(msg='executable: %s is no program that can be run' % self.program,
                             status=NOT_FOUND)
        self.charset = params['charset']

    def options(self):
        return ['--charset=%s' % self.charset] if self.charset else []

    def run(self, args, data=None):
        """Runs the program with args and the options every command takes: its status, output
        and messages, and the command line."""
        command = [self.program] + args[:-1] + self.options() + ['--', args[-1]]
        # The arguments are data: no ~ or $VAR in them is expanded. A message that quotes a
        # path's bytes that are no UTF-8 gets replacement characters for them.
        try:
            status, out, err = self.module.run_command(
                command, data=data, binary_data=True, expand_user_and_vars=False,
                errors='surrogate_then_replace', environ_update=UTF8_LOCALE,
                handle_exceptions=False)
        except (IOError, OSError) as e:
            # A program that ends without reading the document (one that is not vozodorctl)
            # breaks the pipe, sooner or later as the two happen to run.
            if e.errno == errno.EPIPE:
                why = 'ended before it read the settings (is it %s?)' % PROGRAM
            else:
                why = 'cannot be run: %s' % (e.strerror or e)
            self.module.fail_json(msg='executable: %s %s' % (self.program, why),
                                  status=NOT_FOUND, cmd=command, stdout='', stderr='')
        return status, out, err, command

    def fail(self, status, out, err, command, **result):
        """Fails the task with what the program said, its status, and its command line."""
        message = '; '.join(reworded(err))
        self.module.fail_json(msg=message or '%s ended with status %s' % (PROGRAM, status),
                              status=status, cmd=command, stdout=out, stderr=err, **result)

    def read(self, out, err, command, members=(), **result):
        """The JSON object the program printed, holding members; a program that printed none
        (one that is not vozodorctl) fails the task with what it printed."""
        try:
            printed = json.loads(out)
        except ValueError:
            printed = None
        if not isinstance(printed, dict) or not all(m in printed for m in members):
            self.module.fail_json(
                msg='executable: %s printed no document of %s (is it %s?)'
                    % (self.program, PROGRAM, PROGRAM),
                status=NOT_FOUND, cmd=command, stdout=out, stderr=err, **result)
        return printed

    def export(self):
        """The file's settings as a document, read without the lock."""
        status, out, err, command = self.run(['export', '--quiet', self.module.params['path']])
        if status != 0:
            self.fail(status, out, err, command)
        return self.read(out, err, command, [h[0] for h in DOCUMENT_HEADER])
