#!/bin/sh
# The collection's integration target against localhost, on the built vozodor and vozodorctl:
# ansible-playbook with everything it writes in a temporary folder.
set -eu
# The engine wants a UTF-8 locale, whatever the caller has.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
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
# Eight forks on one file, each fork a board of its own on this machine.
printf '[boards]\n' > "$work/eight"
for n in 1 2 3 4 5 6 7 8; do
  printf 'board%s ansible_connection=local\n' "$n" >> "$work/eight"
done
mkdir "$work/shared"
start=$(date +%s%N)
ansible-playbook -i "$work/eight" -f 8 -e "zuno_cfg=$work/shared/zuno.cfg" \
  -e "zuno_target=$ANSIBLE_ROLES_PATH/config" "$source/tests/ansible/forks.yml"
echo "eight forks on one file took $(( ($(date +%s%N) - start) / 1000000 )) ms"
# The README's playbook, as a sysop copies it: the first run makes the file, the second changes
# nothing.
awk '/^## Provisioning/ { p = 1 } p && /^```yaml/ { y = 1; next } y && /^```/ { exit } y' \
  "$source/README.md" > "$work/readme.yml"
printf '[boards]\nlocalhost ansible_connection=local\n' > "$work/boards"
mkdir "$work/board"
start=$(date +%s%N)
for changed in 1 0; do
  ansible-playbook -i "$work/boards" -e "zuno_cfg=$work/board/zuno.cfg" "$work/readme.yml" \
    > "$work/readme.log"
  grep -q "changed=$changed " "$work/readme.log" || { cat "$work/readme.log"; exit 1; }
done
test "$(vozodorctl get "$work/board/zuno.cfg" row_colours.rank)" = bold-cyan
echo "the README's playbook, twice, took $(( ($(date +%s%N) - start) / 1000000 )) ms"
