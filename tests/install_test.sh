#!/bin/sh
# `make install` and `make uninstall`, as the Makefile runs them, into a staged tree under the
# tightest umask a caller may have: the install holds what belongs outside a package (no
# copyright in Debian's format, no changelog, no lintian override), its folders and files are
# for everyone to read, and the uninstall removes exactly that, leaving what was there before,
# with no build to read. Where a user with sudo runs the tests, the install through sudo writes
# nothing of root's into the build folder, and its files in place are root's.
# Usage: install_test.sh SOURCE BUILD
set -eu
umask 077
source=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=/usr/local
# What a machine has before: the shared folders (which stay), with a file of someone else's.
mkdir -p "$work/root$prefix/bin" "$work/root$prefix/share/man/man1" "$work/root$prefix/share/doc" \
  "$work/root$prefix/share/bash-completion/completions"
chmod -R 0755 "$work/root"
touch "$work/root$prefix/bin/other"
(cd "$work/root" && find . | sort) > "$work/before"
# The Makefile's own commands for both targets, but the build, which is done (into DESTDIR, or
# with no build folder at all for the uninstall).
recipe() {
  make -s -C "$source" -n BUILD="$2" DESTDIR="${3:-$work/root}" PREFIX="$prefix" "$1" |
    grep -v -- '-j\|install-deps\|^cmake -S\|cmake --build\|as-tree-owner make build'
}
if make -s -C "$source" -n BUILD="$work/no-build" uninstall | grep -q 'cmake\|make build'; then
  echo "make uninstall builds first:"
  make -s -C "$source" -n BUILD="$work/no-build" uninstall
  exit 1
fi
(cd "$source" && sh -c "$(recipe install "$build")") > /dev/null
doc="$work/root$prefix/share/doc/vozodor"
for file in bin/vozodor bin/vozodorctl share/man/man1/vozodor.1.gz share/man/man1/vozodorctl.1.gz \
  share/bash-completion/completions/vozodor share/bash-completion/completions/vozodorctl \
  share/doc/vozodor/README.md share/doc/vozodor/docs/file-format.md \
  share/doc/vozodor/examples/template.json; do
  test -f "$work/root$prefix/$file" || { echo "make install left out $file"; exit 1; }
done
for file in share/lintian share/doc/vozodor/copyright share/doc/vozodor/changelog.gz; do
  test ! -e "$work/root$prefix/$file" || { echo "make install installed the package's $file"; exit 1; }
done
bad=$(find "$work/root" \( -type d ! -perm 0755 \) -o \( -type f -path '*/bin/vozodor*' ! -perm 0755 \) \
  -o \( -type f ! -path '*/bin/*' ! -perm 0644 \))
[ -z "$bad" ] || { echo "make install under umask 077 left modes for its owner alone:"; echo "$bad"; exit 1; }
installed=$(find "$doc" -type f | wc -l)
(cd "$source" && sh -c "$(recipe uninstall "$work/no-build")") > /dev/null
(cd "$work/root" && find . | sort) > "$work/after"
diff "$work/before" "$work/after" || { echo "make uninstall did not give back the tree it found"; exit 1; }
echo "make install put $installed documents in place; make uninstall removed them and the programs"
# The install as root through sudo, into a tree of its own, by a user whose build it is.
if [ "$(id -u)" -eq 0 ]; then
  echo "the install through sudo into a user's build is tried where a user runs the tests"
elif ! command -v sudo > /dev/null || ! sudo -n true 2> /dev/null; then
  echo "the install through sudo is left out: sudo is missing or asks for a password"
else
  touch "$work/stamp"
  trap 'sudo -n rm -rf "$work/as-root"; rm -rf "$work"' EXIT
  (cd "$source" && sudo -n sh -c "$(recipe install "$build" "$work/as-root")") > /dev/null
  written=$(find "$build" -newer "$work/stamp" -user 0)
  [ -z "$written" ] || { echo "sudo make install wrote into the build folder as root:"; echo "$written"; exit 1; }
  others=$(find "$work/as-root" ! -user 0)
  [ -z "$others" ] || { echo "sudo make install left files that are not root's:"; echo "$others"; exit 1; }
  (cd "$source" && sudo -n sh -c "$(recipe uninstall "$work/no-build" "$work/as-root")") > /dev/null
  [ -z "$(find "$work/as-root" ! -type d)" ] || { echo "sudo make uninstall left files"; exit 1; }
  echo "sudo make install wrote nothing of root's into the build folder; sudo make uninstall removed it all"
fi
