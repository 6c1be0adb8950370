#!/usr/bin/python3
"""The document's JSON Schema against the companion: every export of files of every kind
validates, so do the documents the collection's module sends and those users write by hand that
the companion takes, and a document the companion refuses for its shape is refused by the
schema too.

Usage: schema_test.py VOZODORCTL SOURCE
"""

import copy
import json
import os
import random
import subprocess
import sys
import tempfile

import jsonschema

USAGE = 2
WALK = {
    'users_listed': 10, 'points_per_kb_up': 2.5, 'points_per_kb_down': -0.5,
    'points_per_call': 1, 'points_per_file_up': 3, 'points_per_file_down': -2,
    'points_per_message': 4, 'user_file_path': 'users.dat', 'bulletin_path': 'bulletin.txt',
    'row_colours': {'fup': 'blue', 'fdown': 'green', 'bup': 'cyan', 'bdown': 'red',
                    'calls': 'magenta', 'msg': 'yellow', 'name': 'white', 'rank': 'bold-white',
                    'line': 'bold-black', 'points': 'bold-yellow', 'end': 'none'},
    'excluded_names': ['Sysop', '', '', '', ''],
}


class Companion(object):
    def __init__(self, program, folder):
        self.program = program
        self.folder = folder
        self.environment = dict(os.environ, LC_ALL='C.UTF-8')
        self.environment.pop('VOZODOR_CHARSET', None)

    def run(self, *args, data=None):
        done = subprocess.run([self.program, *args], input=data, capture_output=True,
                              env=self.environment, check=False)
        return done.returncode, done.stdout.decode('utf-8'), done.stderr.decode('utf-8',
                                                                                 'replace')

    def file(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, 'wb') as f:
            f.write(content)
        return path


def validators(schema):
    """The validator of a whole document, and the one of a document for import --partial."""
    jsonschema.Draft202012Validator.check_schema(schema)
    partial = copy.deepcopy(schema)
    partial['$ref'] = '#/$defs/partial'
    del partial['required']
    del partial['properties']
    return jsonschema.Draft202012Validator(schema), jsonschema.Draft202012Validator(partial)


def records():
    """Files of every kind: zero bytes, all ones, random bytes, and random texts in every field,
    some with bytes behind their terminators."""
    rng = random.Random(1206)
    yield 'zero', bytes(1206)
    yield 'ones', b'\xff' * 1206
    for n in range(40):
        yield 'random-%d' % n, bytes(rng.randrange(256) for _ in range(1206))
    for n in range(20):
        record = bytearray(1206)
        for offset, width in [(26, 200), (226, 200)] + [(826 + 20 * k, 20) for k in range(11)] + \
                [(1046 + 32 * k, 32) for k in range(5)]:
            length = rng.randrange(width + 1)
            text = bytes(rng.choice(b'abc\x1b[;0123456789\xe4\x80') for _ in range(length))
            record[offset:offset + length] = text
            if length < width - 1 and rng.random() < 0.5:
                record[offset + length + 1] = rng.randrange(1, 256)
        yield 'texts-%d' % n, bytes(record)


def shape_refusals():
    """Whole documents the companion refuses for their shape, each as one change of the walk's."""
    def with_change(change):
        doc = dict(WALK, format='zuno-config', version=1)
        doc = copy.deepcopy(doc)
        change(doc)
        return doc

    def setter(*path_and_value):
        *path, value = path_and_value

        def change(doc):
            target = doc
            for key in path[:-1]:
                target = target[key]
            target[path[-1]] = value
        return change

    def remove(key):
        return lambda doc: doc.pop(key)

    return [
        ('no format', with_change(remove('format'))),
        ('another format', with_change(setter('format', 'zuno'))),
        ('another version', with_change(setter('version', 2))),
        ('a missing key', with_change(remove('points_per_call'))),
        ('an unknown key', with_change(setter('colour', 'blue'))),
        ('a text for an integer', with_change(setter('users_listed', 'ten'))),
        ('a fraction for an integer', with_change(setter('users_listed', 1.5))),
        ('an integer beyond 16 bits', with_change(setter('users_listed', 40000))),
        ('a text for a real', with_change(setter('points_per_call', '2.5'))),
        ('bits that are no hex', with_change(setter('points_per_call', {'bits': 'xyz'}))),
        ('bits and more', with_change(setter('points_per_call', {'bits': '7fc00001',
                                                                 'text': 'x'}))),
        ('a colour that is no name', with_change(setter('row_colours', 'fup', 'mauve'))),
        ('an unknown row', with_change(setter('row_colours', 'total', 'blue'))),
        ('a missing row', with_change(lambda doc: doc['row_colours'].pop('end'))),
        ('rows as a list', with_change(setter('row_colours', ['blue']))),
        ('four names', with_change(setter('excluded_names', ['', '', '', '']))),
        ('a number for a name', with_change(setter('excluded_names', [1, '', '', '', '']))),
        ('a text and hex', with_change(setter('user_file_path', {'text': 'a', 'hex': '61'}))),
        ('a text object with more', with_change(setter('user_file_path', {'text': 'a',
                                                                          'end': True}))),
        ('odd hex', with_change(setter('user_file_path', {'hex': '616'}))),
        ('unterminated that is no boolean',
         with_change(setter('user_file_path', {'text': 'a', 'unterminated': 1}))),
        ('a path longer than its field', with_change(setter('bulletin_path', 'b' * 250))),
        ('a name longer than its field', with_change(setter('excluded_names',
                                                            ['n' * 40, '', '', '', '']))),
        ('an unknown charset', with_change(setter('charset', 'cp1252'))),
        ('raw as a text', with_change(setter('raw', 'none'))),
        ('an unknown raw part', with_change(setter('raw', {'rest': ''}))),
        ('reserved that is no hex', with_change(setter('raw', {'reserved': 'zz'}))),
        ('a tail of no text field', with_change(setter('raw', {'tails': {'users_listed': '01'}}))),
    ]


def accepted_partials():
    """Partial documents as users write them by hand, which the companion takes."""
    head = {'format': 'zuno-config', 'version': 1}
    return [dict(head, row_colours={'rank': 12, 'fup': '12', 'fdown': '+3', 'end': 31}),
            dict(head, row_colours={'rank': 'bold-red'}),
            dict(head, points_per_call={'bits': '40200000'}),
            dict(head, user_file_path={'text': 'users.dat'}),
            dict(head, bulletin_path={'hex': '622e747874'}),
            dict(head, charset='cp437', excluded_names=['Jörg', '', '', '', '']),
            dict(head, raw={'reserved': '00ff', 'tails': {'excluded_names.1': '41'}})]


def module_documents(source):
    """The documents the collection's module sends for settings as playbooks give them."""
    sys.path.insert(0, os.path.join(source, 'contrib'))
    # pylint: disable=import-error,import-outside-toplevel
    from ansible_collections.vozodor.zuno.plugins.module_utils import zuno
    settings = [
        {},
        {'users_listed': zuno.integer(20.0), 'bulletin_path': '2026'},
        {'row_colours': {'rank': zuno.colour(12), 'fup': zuno.colour('BOLD-Blue')}},
        {'excluded_names': ['Sysop', 'Jörg', '', '', '']},
        WALK,
    ]
    for s in settings:
        yield json.loads(zuno.document(zuno.given(s))), None
        yield json.loads(zuno.document(zuno.given(s), 'cp437')), 'cp437'


def main():
    program, source = sys.argv[1:3]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        c = Companion(program, folder)
        status, out, err = c.run('schema')
        assert status == 0, err
        whole, partial = validators(json.loads(out))
        base = c.file('base.cfg', bytes(1206))

        checked = 0
        for name, content in records():
            path = c.file(name + '.cfg', content)
            for charset in ([], ['--charset=cp437'], ['--charset=latin1']):
                status, out, err = c.run('export', '--quiet', *charset, path)
                assert status == 0, err
                for error in whole.iter_errors(json.loads(out)):
                    failures.append('the export of %s %s: %s' % (name, charset, error.message))
                checked += 1

        for doc in accepted_partials():
            status, out, err = c.run('import', '--partial', '--dry-run', base,
                                     data=json.dumps(doc).encode('utf-8'))
            if status not in (0, 1):
                failures.append('the companion refuses %s: %s' % (doc, err))
            for error in partial.iter_errors(doc):
                failures.append('%s: %s' % (doc, error.message))
            checked += 1

        for doc, charset in module_documents(source):
            options = ['--charset=' + charset] if charset else []
            status, out, err = c.run('import', '--partial', '--dry-run', '--allow-out-of-range',
                                     *options, base, data=json.dumps(doc).encode('utf-8'))
            if status not in (0, 1):
                failures.append('the companion refuses the module\'s %s: %s' % (doc, err))
            for error in partial.iter_errors(doc):
                failures.append('the module\'s %s: %s' % (doc, error.message))
            checked += 1

        for name, doc in shape_refusals():
            status, out, err = c.run('import', '--dry-run', '--allow-out-of-range', base,
                                     data=json.dumps(doc).encode('utf-8'))
            if status != USAGE:
                failures.append('%s: the companion gives %d, not %d: %s'
                                % (name, status, USAGE, err.strip()))
            if whole.is_valid(doc):
                failures.append('%s: the schema takes what the companion refuses: %s'
                                % (name, err.strip()))
            checked += 1
    for failure in failures:
        print(failure)
    print('%d documents held to the schema, %d failures' % (checked, len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
