#!/usr/bin/python3
"""Checks the collection's changelog fragments as the changelog linter would, for the sanity run
whose linter (antsibull-changelog) Debian does not package: each fragment in
changelogs/fragments is a YAML mapping of the sections that changelogs/config.yaml names, the
summary a text and every other section a list of texts.

Usage: changelog_fragments.py COLLECTION
"""

import os
import sys

import yaml


def main():
    collection = sys.argv[1]
    with open(os.path.join(collection, 'changelogs', 'config.yaml'), encoding='utf-8') as f:
        config = yaml.safe_load(f)
    sections = {name for name, dummy in config['sections']}
    summary = config['prelude_section_name']
    folder = os.path.join(collection, 'changelogs', config['notesdir'])
    problems = []
    # A release takes the fragments out, and git keeps no empty folder.
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    for name in names:
        path = os.path.join(folder, name)
        if os.path.splitext(name)[1] not in ('.yml', '.yaml') or name.startswith('.'):
            problems.append('%s: not a .yml or .yaml file' % path)
            continue
        with open(path, encoding='utf-8') as f:
            fragment = yaml.safe_load(f)
        if not isinstance(fragment, dict) or not fragment:
            problems.append('%s: not a mapping of sections' % path)
            continue
        for section, entries in fragment.items():
            if section == summary:
                if not isinstance(entries, str) or not entries.strip():
                    problems.append('%s: %s is not a text' % (path, section))
            elif section not in sections:
                problems.append('%s: no section %r in changelogs/config.yaml' % (path, section))
            elif (not isinstance(entries, list) or not entries or
                  not all(isinstance(e, str) and e.strip() for e in entries)):
                problems.append('%s: %s is not a list of texts' % (path, section))
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print('%d changelog fragments hold to changelogs/config.yaml' % len(names))


if __name__ == '__main__':
    main()
