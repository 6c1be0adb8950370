#!/bin/sh
# `ansible-test sanity` or `ansible-test units` on a copy of the collection, offline: the
# environments of the sanity tests are first made from Debian's packages. Or `lint`:
# ansible-lint's production profile on that copy. Or `build`: the
# tarball that `make package` builds, installed as a sysop installs it and read by ansible-doc.
set -eu
# The engine wants a UTF-8 locale, whatever the caller has.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
command=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/ansible_collections/vozodor"
cp -R "$source/contrib/ansible_collections/vozodor/zuno" "$work/ansible_collections/vozodor/"
rm -rf "$work/ansible_collections/vozodor/zuno/tests/output"
# Debian's Python and ansible-test, whatever else is on the PATH.
export PATH=/usr/bin:/bin HOME="$work/home"
cd "$work/ansible_collections/vozodor/zuno"
python=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
start=$(date +%s%N)
case $command in
  sanity)
    # On the collection as a sysop installs it from its tarball, as its README says.
    ansible-galaxy collection build --output-path "$work" . > /dev/null
    ansible-galaxy collection install -p "$work/installed" "$work"/vozodor-zuno-*.tar.gz \
      > /dev/null
    cd "$work/installed/ansible_collections/vozodor/zuno"
    /usr/bin/python3 tests/sanity/prepare_offline.py
    # The changelog test's linter, antsibull-changelog, is not in Debian: the fragments are held
    # to the changelog's sections here instead.
    /usr/bin/python3 "$source/tests/ansible/changelog_fragments.py" .
    ansible-test sanity --color no --python "$python" --skip-test changelog ;;
  units)
    ansible-test units --color no --python "$python" --num-workers 2 ;;
  lint)
    # Debian's ansible-lint at the strictest of its profiles, offline, as a sysop's CI runs it.
    ANSIBLE_COLLECTIONS_PATH="$work" NO_COLOR=1 ansible-lint --offline --nocolor \
      --profile production ;;
  build)
    ansible-galaxy collection build --output-path "$work" .
    ansible-galaxy collection install -p "$work/installed" "$work"/vozodor-zuno-*.tar.gz \
      > /dev/null
    ANSIBLE_COLLECTIONS_PATH="$work/installed" ansible-doc -t module vozodor.zuno.config \
      > "$work/doc"
    grep -q "$work/installed/ansible_collections/vozodor/zuno/plugins/modules/config.py" \
      "$work/doc"
    # The info module, every key of settings with its type, and the document's JSON Schema.
    ANSIBLE_COLLECTIONS_PATH="$work/installed" ansible-doc -t module vozodor.zuno.config_info \
      | grep -q 'without the lock'
    ANSIBLE_COLLECTIONS_PATH="$work/installed" ansible-doc --json -t module vozodor.zuno.config \
      > "$work/doc.json"
    /usr/bin/python3 - "$work/doc.json" <<'CHECK'
import json, sys
doc = json.load(open(sys.argv[1]))['vozodor.zuno.config']['doc']
options = doc['options']
# The attributes that copy declares, with this module's support and a description each; links
# followed by default; lock_timeout a number of its own, wait whether to wait.
attributes = doc['attributes']
assert {'action', 'async', 'check_mode', 'diff_mode', 'safe_file_operations', 'vault',
        'action_group'} <= set(attributes), sorted(attributes)
assert all(a.get('description') for a in attributes.values()), attributes
assert attributes['safe_file_operations']['support'] == 'none', attributes
assert attributes['action_group']['membership'] == ['vozodor.zuno.zuno'], attributes
assert options['follow']['default'] is True and 'aliases' not in options['lock_timeout']
assert 'atomic' not in ' '.join(options['unsafe_writes']['description'])
settings = options['settings']['suboptions']
keys = dict(settings, **settings.pop('row_colours')['suboptions'])
untyped = [name for name, option in keys.items() if not option.get('type')]
assert len(keys) == 21 and not untyped, (len(keys), untyped)
CHECK
    cmp "$source/contrib/ansible_collections/vozodor/zuno/docs/zuno-config.schema.json" \
      "$work/installed/ansible_collections/vozodor/zuno/docs/zuno-config.schema.json" ;;
esac
echo "the collection's $command took $(( ($(date +%s%N) - start) / 1000000 )) ms"
