#!/bin/sh
# The collection's integration target against localhost, on the built vozodor and vozodorctl:
# ansible-playbook with everything it writes in a temporary folder.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/temp"
# Debian's Python, whatever else is on the PATH, and the programs under test.
export PATH="$build:/usr/bin:/bin" HOME="$work/home" ANSIBLE_COLLECTIONS_PATH="$source/contrib"
export ANSIBLE_ROLES_PATH="$source/contrib/ansible_collections/vozodor/zuno/tests/integration/targets"
export ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3 ANSIBLE_LOCAL_TEMP="$work/home/tmp"
export ANSIBLE_ASYNC_DIR="$work/home/async" ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
cat > "$work/play.yml" <<PLAY
- hosts: localhost
  gather_facts: false
  vars:
    zuno_temp: $work/temp
  roles: [config]
PLAY
start=$(date +%s%N)
ansible-playbook -i localhost, -c local "$work/play.yml"
echo "the playbook against localhost took $(( ($(date +%s%N) - start) / 1000000 )) ms"
