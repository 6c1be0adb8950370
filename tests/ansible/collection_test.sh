#!/bin/sh
# `ansible-test sanity` or `ansible-test units` on a copy of the collection, offline: the
# environments of the sanity tests are first made from Debian's packages. Or `build`: the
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
    /usr/bin/python3 "$source/tests/ansible/prepare_sanity.py"
    ansible-test sanity --color no --python "$python" ;;
  units)
    ansible-test units --color no --python "$python" --num-workers 2 ;;
  build)
    ansible-galaxy collection build --output-path "$work" .
    ansible-galaxy collection install -p "$work/installed" "$work"/vozodor-zuno-*.tar.gz \
      > /dev/null
    ANSIBLE_COLLECTIONS_PATH="$work/installed" ansible-doc -t module vozodor.zuno.config \
      > "$work/doc"
    grep -q "$work/installed/ansible_collections/vozodor/zuno/plugins/modules/config.py" \
      "$work/doc" ;;
esac
echo "the collection's $command took $(( ($(date +%s%N) - start) / 1000000 )) ms"
