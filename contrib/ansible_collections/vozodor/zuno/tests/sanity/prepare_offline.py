"""Prepares the environments of `ansible-test sanity` offline, from the system's packages.

ansible-test builds one virtual environment per sanity test and fills it with pip from the
network, then keeps it under ~/.ansible/test/venv/LABEL/VERSION/HASH with a marker, and uses a
marked one as it is. This makes each of them, under the name ansible-test itself computes,
from the packages that Debian installs: those that install nothing as bare as ansible-test
makes them, the import test's for plugins with only the packages its requirements name linked
in, so that the import test still catches a plugin or module that imports anything else, and
the others with the system's site packages. Run it with python3 in the collection's folder
(in the source tree or installed), with the HOME that ansible-test will run with.
"""

import json
import os
import subprocess
import sys

# pylint: disable=import-error
from ansible_test._internal.commands.sanity import hash_pip_commands, sanity_get_tests
from ansible_test._internal.commands.sanity import SanityMultipleVersion, SanitySingleVersion
from ansible_test._internal.host_configs import NativePythonConfig
from ansible_test._internal.python_requirements import PipInstall, collect_requirements
from ansible_test._internal.util_common import yamlcheck

# The packages of the import test's environment for plugins: what its requirements name. Its
# environment for modules installs nothing, as do the tests that need only the standard library.
IMPORT_PACKAGES = {
    'import.plugin': ['yaml', '_yaml', 'jinja2', 'markupsafe'],
}


def environment(python, name, minimize=False):
    """The path ansible-test gives the environment of a test, and whether it installs anything."""
    commands = collect_requirements(python=python, controller=True, virtualenv=False,
                                    command=None, ansible=False, cryptography=False,
                                    coverage=False, minimize=minimize, sanity=name)
    label = f'sanity.{name}' if commands else 'sanity'
    path = os.path.join(os.path.expanduser('~/.ansible/test/venv'), label, python.version,
                        hash_pip_commands(commands))
    return path, commands


def make(python, path, commands, packages=None):
    """Makes the environment at path, as ansible-test would have, and marks it as made: with the
    packages named linked in, or with the system's site packages when none are named."""
    if os.path.exists(os.path.join(path, 'marker.txt')):
        return
    command = [sys.executable, '-m', 'venv', '--without-pip', path]
    if packages is None:
        command.insert(3, '--system-site-packages')
    subprocess.run(command, check=True)
    venv = NativePythonConfig(version=python.version, path=os.path.join(path, 'bin', 'python'))
    if packages:
        where = 'import sysconfig; print(sysconfig.get_path("purelib"))'
        site = subprocess.run([venv.path, '-c', where], check=True, capture_output=True,
                              text=True).stdout.strip()
        for entry in os.listdir('/usr/lib/python3/dist-packages'):
            if entry.split('.')[0] in packages:
                os.symlink(os.path.join('/usr/lib/python3/dist-packages', entry),
                           os.path.join(site, entry))
    with open(os.path.join(path, 'meta.install.json'), 'w', encoding='utf-8') as out:
        json.dump([c.serialize() for c in commands], out, indent=4)
    has_yaml = any(isinstance(c, PipInstall) and c.has_package('pyyaml') for c in commands)
    with open(os.path.join(path, 'meta.yaml.json'), 'w', encoding='utf-8') as out:
        json.dump(yamlcheck(venv) if has_yaml else None, out)
    with open(os.path.join(path, 'marker.txt'), 'w', encoding='utf-8'):
        pass


def main():
    """Makes the environment of every sanity test that has one, for the running Python."""
    version = f'{sys.version_info[0]}.{sys.version_info[1]}'
    python = NativePythonConfig(version=version, path=sys.executable)
    names = []
    for test in sanity_get_tests():
        if isinstance(test, SanityMultipleVersion) and test.name == 'import':
            names += [('import.module', True), ('import.plugin', True), (test.name, False)]
        elif isinstance(test, SanitySingleVersion):
            names.append((test.name, False))
    for name, minimize in names:
        path, commands = environment(python, name, minimize)
        if not any(isinstance(c, PipInstall) for c in commands):
            make(python, path, commands, [])  # as bare as ansible-test makes it
        else:
            make(python, path, commands, IMPORT_PACKAGES.get(name))


if __name__ == '__main__':
    main()
