#!/bin/sh
# Builds the Debian package, checks it with lintian, unpacks it into a temporary folder and runs
# the unpacked programs on a scripted session. It builds under the tightest umask a caller may
# have: the package's modes must not depend on it.
set -eu
umask 077
build=$1
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb --info "$deb" | grep -q "Package: vozodor"
# Debian's own checks, the pedantic and informational ones too: nothing but what an override
# (each with its reason) silences, and no override that silences nothing.
if command -v lintian > /dev/null; then
  lintian -I --pedantic --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || true
  if grep -E '^[EWIPX]:' "$work/lintian.log"; then
    exit 1
  fi
else
  echo "lintian is not installed" >&2
  exit 1
fi
# Folders 0755, programs 0755, every other file 0644.
dpkg-deb -c "$deb" | awk '
  /^d/ && $1 != "drwxr-xr-x" { print "folder " $6 " is " $1; bad = 1 }
  /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "program " $6 " is " $1; bad = 1 }
  /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "file " $6 " is " $1; bad = 1 }
  END { exit bad }'
dpkg-deb -x "$deb" "$work/root"
# Hardening. hardening-check reads only dynamically linked programs, so the properties are read
# here: a PIE (ELF type DYN with the PIE flag), bound at once, with read-only relocations.
for program in "$work"/root/usr/bin/*; do
  readelf -h "$program" | grep -q 'Type: *DYN' || { echo "$program is no PIE"; exit 1; }
  readelf -d "$program" | grep -q 'Flags:.*PIE' || { echo "$program lacks the PIE flag"; exit 1; }
  readelf -d "$program" | grep -q 'BIND_NOW' || { echo "$program is not bound at once"; exit 1; }
  readelf -l "$program" | grep -q 'GNU_RELRO' || { echo "$program lacks RELRO"; exit 1; }
done
# The project's own objects: control-flow protection on each, and the stack protector and the
# fortified calls among them.
objects=$(cd "$build" && for o in $(find CMakeFiles/vozodor_platform.dir \
  CMakeFiles/vozodor_model.dir CMakeFiles/vozodor_editor.dir CMakeFiles/vozodorctl_core.dir \
  -name '*.cpp.o' 2>/dev/null); do
  source=${o#CMakeFiles/*.dir/}
  [ -f "$sources/${source%.o}" ] && echo "$build/$o"
done)
[ -n "$objects" ] || { echo "no objects of the project found"; exit 1; }
for o in $objects; do
  readelf -n "$o" | grep -q 'IBT, SHSTK' || { echo "$o is built without -fcf-protection"; exit 1; }
done
# shellcheck disable=SC2086
nm $objects | grep -q ' U __stack_chk_fail$' || { echo "no stack protector"; exit 1; }
# The fortified calls need an optimised build; a debug build (the sanitized one) has none.
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Debug$' "$build/CMakeCache.txt"; then
  # shellcheck disable=SC2086
  nm $objects | grep -qE ' U __[a-z]+_chk$' || { echo "no fortified calls"; exit 1; }
fi
test -f "$work/root/usr/share/man/man1/vozodor.1.gz"
# The README's links to the file-format document, the pictures and the examples work where it is
# installed; the developers' documents stay in the source tree, as the README says.
doc="$work/root/usr/share/doc/vozodor"
for link in $(grep -oE '\]\(docs/[^)]+\)' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u); do
  case $link in docs/developing.md | docs/architecture.md) continue ;; esac
  test -e "$doc/$link" || { echo "the installed README's link $link is broken"; exit 1; }
done
test -f "$doc/docs/file-format.md"
for example in zuno-playbook.yml template.json gitattributes; do
  cmp "$sources/docs/examples/$example" "$doc/examples/$example"
done
test ! -e "$doc/docs/developing.md"
cd "$work"
printf 'b2.5\n\r\r' > input
head -c 1206 /dev/zero > zuno.cfg
"$work/root/usr/bin/vozodor" zuno.cfg < input > output
test "$(od -An -tx1 -j2 -N4 zuno.cfg | tr -d ' ')" = "00002040"
# The companion, with its manual and completion, wherever it was built.
if [ -x "$build/vozodorctl" ]; then
  test -f "$work/root/usr/share/man/man1/vozodorctl.1.gz"
  test -f "$work/root/usr/share/bash-completion/completions/vozodorctl"
  test -f "$work/root/usr/share/bash-completion/completions/vozodor"
  # The document's JSON Schema, as the companion writes it.
  "$work/root/usr/bin/vozodorctl" schema |
    cmp - "$work/root/usr/share/vozodor/zuno-config.schema.json"
  test "$("$work/root/usr/bin/vozodorctl" get zuno.cfg points_per_kb_up)" = "2.5"
fi
echo "package: $(basename "$deb") unpacks and saves a scripted session"
