#!/bin/sh
# Builds the Debian package, checks it with lintian, unpacks it into a temporary folder and runs
# the unpacked programs on a scripted session.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb --info "$deb" | grep -q "Package: vozodor"
# Debian's own checks: no error and no warning.
if command -v lintian > /dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
  if grep -E '^(E|W):' "$work/lintian.log"; then
    exit 1
  fi
else
  echo "lintian is not installed" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$work/root"
test -f "$work/root/usr/share/man/man1/vozodor.1.gz"
test -f "$work/root/usr/share/doc/vozodor/file-format.md"
cd "$work"
printf 'b2.5\n\r\r' > input
head -c 1206 /dev/zero > zuno.cfg
"$work/root/usr/bin/vozodor" zuno.cfg < input > output
test "$(od -An -tx1 -j2 -N4 zuno.cfg | tr -d ' ')" = "00002040"
# The companion, with its manual and completion, wherever it was built.
if [ -x "$build/vozodorctl" ]; then
  test -f "$work/root/usr/share/man/man1/vozodorctl.1.gz"
  test -f "$work/root/usr/share/bash-completion/completions/vozodorctl"
  test "$("$work/root/usr/bin/vozodorctl" get zuno.cfg points_per_kb_up)" = "2.5"
fi
echo "package: $(basename "$deb") unpacks and saves a scripted session"
