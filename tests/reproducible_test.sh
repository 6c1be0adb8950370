#!/bin/sh
# Builds the Debian package, its -dbgsym and the Ansible collection's tarball twice, from two
# copies of the sources that differ in their folder, and in builds that differ in the user (where
# the test may become another one), the umask, the time zone, the locale and the time, and
# compares them byte for byte.
set -eu
# The default package: no build options, profiles or publisher of the caller's.
unset DEB_BUILD_OPTIONS DEB_BUILD_PROFILES VOZODOR_MAINTAINER
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
as_other=""
# What the other user made, that user removes.
# shellcheck disable=SC2016
trap '{ $as_other rm -rf "$work/second" || true; } 2> /dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
# One build: the package and the tarball into the folder's out/, as `make package` makes them,
# at the time of the changelog's entry, which both take when SOURCE_DATE_EPOCH is not set.
# shellcheck disable=SC2016
build_script='set -eu
cd "$1"
unset SOURCE_DATE_EPOCH
JOBS=3 scripts/build-package "$2" > /dev/null
scripts/collection-tarball contrib/ansible_collections/vozodor/zuno "$2" > /dev/null'

(umask 022 && "$sources/scripts/copy-sources" "$work/first/vozodor")
mkdir "$work/first/out"
(umask 022 && env TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME="$work/first" \
  sh -c "$build_script" sh "$work/first/vozodor" "$work/first/out")

# The second: another folder, deeper; another user where the test can be one; umask 077, a
# time zone fourteen hours ahead, the C locale with another language asked for, and later.
second="$work/second/a/much/longer/folder/for/the/sources"
(umask 077 && "$sources/scripts/copy-sources" "$second")
mkdir -p "$work/second/out" "$work/second/home"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work/second"
  as_other="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  echo "the second build runs as nobody"
elif command -v sudo > /dev/null && sudo -n -u nobody true 2> /dev/null; then
  chmod -R a+rwX "$work/second"
  as_other="sudo -n -u nobody"
  echo "the second build runs as nobody"
else
  echo "the second build runs as $(id -un): no other user is at hand (neither root nor sudo)"
fi
sleep 2
# shellcheck disable=SC2086
(umask 077 && $as_other env -i PATH="$PATH" TZ=Pacific/Kiritimati LANG=C LC_ALL= \
  LANGUAGE=fr USER=other LOGNAME=other HOME="$work/second/home" \
  sh -c "umask 077 && $build_script" sh "$second" "$work/second/out")
# shellcheck disable=SC2086
$as_other chmod -R a+rX "$work/second/out"

status=0
count=0
for first in "$work"/first/out/*.deb "$work"/first/out/*.tar.gz; do
  name=$(basename "$first")
  count=$((count + 1))
  if ! cmp "$first" "$work/second/out/$name"; then
    echo "$name differs between the two builds"
    status=1
  fi
done
[ "$count" -eq 3 ] || { echo "expected the .deb, its -dbgsym and the tarball, found $count"; exit 1; }
[ "$status" -eq 0 ] && echo "the package, its -dbgsym and the collection's tarball are the same from both builds"
exit "$status"
