#!/bin/sh
# Builds the Debian package from debian/ as `make package` does (dpkg-buildpackage), checks it
# and its -dbgsym with lintian and hardening-check, unpacks it into a temporary folder and runs
# the unpacked programs on a scripted session. It builds under the tightest umask a caller may
# have: the package's modes must not depend on it.
set -eu
umask 077
export LC_ALL=C.UTF-8 TZ=UTC
# The default package: no build options, profiles or publisher of the caller's.
unset DEB_BUILD_OPTIONS DEB_BUILD_PROFILES VOZODOR_MAINTAINER
# Three builds at a time: the other tests run beside it.
export JOBS=3
sources=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
VOZODOR_KEEP_PACKAGE_TREE=1 "$sources/scripts/build-package" "$work/out" > "$work/build.log" ||
  { cat "$work/build.log"; exit 1; }
arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -l "$sources/debian/changelog" -SVersion)
deb="$work/out/vozodor_${version}_$arch.deb"
dbgsym="$work/out/vozodor-dbgsym_${version}_$arch.deb"
build=$(ls -d "$work"/out/package-native/vozodor-*/obj-*)
dpkg-deb --info "$deb" | grep -q "Package: vozodor"
# Linked against Debian's libraries, and depending on the packages that hold them, as their
# shlibs give them.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libgcc-s1; do
  case ", $depends," in
    *", $library ("*) ;;
    *) echo "the package does not depend on $library: $depends"; exit 1 ;;
  esac
done
# The debugging symbols of both programs, in the -dbgsym package, by their build ids.
for program in vozodor vozodorctl; do
  id=$(readelf -n "$build/$program" | sed -n 's/^ *Build ID: //p')
  dpkg-deb -c "$dbgsym" > "$work/dbgsym.list"
  grep -q "usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" \
    "$work/dbgsym.list" || { echo "$program's debugging symbols are not in the -dbgsym package"; exit 1; }
done
# Every flag of dpkg-buildflags (with all the hardening) on the compiler's and the linker's
# command lines.
for flag in $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) \
  $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) \
  $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS); do
  case $flag in -ffile-prefix-map=*) flag=-ffile-prefix-map= ;; esac
  grep -qF -e " $flag" "$work/out/package-native/build.log" ||
    { echo "the package's build does not use $flag"; exit 1; }
done
# Debian's own checks, the pedantic and informational ones too: nothing but what an override
# (each with its reason) silences, and no override that silences nothing.
if command -v lintian > /dev/null; then
  lintian -I --pedantic --tag-display-limit 0 "$deb" "$dbgsym" > "$work/lintian.log" 2>&1 || true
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
# Hardening, as devscripts' hardening-check reads it: a PIE, the stack protector, the fortified
# calls, read-only relocations bound at once. Its control-flow check reads the program's own
# mark of x86's IBT and SHSTK, which the linker gives only where every object has them, and the
# start files of Debian 12's C library (built without them) have none, so no program linked
# there has the mark (/usr/bin/ls neither); that protection is checked on the project's objects
# instead, where the target has it.
for program in "$work"/root/usr/bin/*; do
  hardening-check --nocfprotection "$program" > "$work/hardening.log" ||
    { cat "$work/hardening.log"; exit 1; }
done
objects=$(find "$build/CMakeFiles/vozodor_platform.dir" "$build/CMakeFiles/vozodor_model.dir" \
  "$build/CMakeFiles/vozodor_editor.dir" "$build/CMakeFiles/vozodorctl_core.dir" -name '*.cpp.o')
[ -n "$objects" ] || { echo "no objects of the project found"; exit 1; }
case $arch in
  amd64 | i386)
    for o in $objects; do
      readelf -n "$o" | grep -q 'IBT, SHSTK' || { echo "$o is built without -fcf-protection"; exit 1; }
    done
    ;;
esac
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
if [ -x "$work/root/usr/bin/vozodorctl" ]; then
  test -f "$work/root/usr/share/man/man1/vozodorctl.1.gz"
  test -f "$work/root/usr/share/bash-completion/completions/vozodorctl"
  test -f "$work/root/usr/share/bash-completion/completions/vozodor"
  # The document's JSON Schema, as the companion writes it.
  "$work/root/usr/bin/vozodorctl" schema |
    cmp - "$work/root/usr/share/vozodor/zuno-config.schema.json"
  test "$("$work/root/usr/bin/vozodorctl" get zuno.cfg points_per_kb_up)" = "2.5"
fi
# DEB_BUILD_OPTIONS as Debian means them: nostrip keeps the symbols in the programs (and makes
# no -dbgsym), noopt compiles without the optimiser, nocheck runs no check, parallel=2 builds two
# at a time. The default build above ran its check.
grep -q '^smoke test: ' "$work"/out/package-native/build.log ||
  { echo "the default build ran no check"; exit 1; }
# That build is also a publisher's, who names themselves as the package's maintainer: the
# project's name stays in the tree, and the default build names the project.
test "$(dpkg-deb -f "$deb" Maintainer)" = "$(sed -n 's/^Maintainer: //p' "$sources/debian/control")"
publisher="Pat Publisher <pat@example.org>"
DEB_BUILD_OPTIONS="nostrip noopt nocheck parallel=2" VOZODOR_KEEP_PACKAGE_TREE=1 \
  VOZODOR_MAINTAINER="$publisher" "$sources/scripts/build-package" "$work/options" \
  > "$work/options.log" || { cat "$work/options.log"; exit 1; }
test "$(dpkg-deb -f "$work/options/vozodor_${version}_$arch.deb" Maintainer)" = "$publisher"
grep -qx "Changed-By: $publisher" "$work/options/vozodor_${version}_$arch.changes"
log="$work/options/package-native/build.log"
test ! -e "$work/options/vozodor-dbgsym_${version}_$arch.deb" ||
  { echo "nostrip made a -dbgsym package"; exit 1; }
dpkg-deb -x "$work/options/vozodor_${version}_$arch.deb" "$work/options/root"
for program in vozodor vozodorctl; do
  readelf -S "$work/options/root/usr/bin/$program" | grep -q ' \.symtab ' ||
    { echo "nostrip: $program is stripped"; exit 1; }
  readelf --debug-dump=info "$work/options/root/usr/bin/$program" | grep DW_AT_producer |
    grep -v ' -O0 ' | grep -q 'GNU C++' && { echo "noopt: $program has optimised code"; exit 1; }
done
grep -q 'make -j2 ' "$log" || { echo "parallel=2: the build did not run two at a time"; exit 1; }
if grep -q 'smoke test: ' "$log"; then
  echo "nocheck: the build ran its check"
  exit 1
fi
echo "package: $(basename "$deb") unpacks and saves a scripted session; DEB_BUILD_OPTIONS hold"
