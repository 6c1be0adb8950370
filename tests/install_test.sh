#!/bin/sh
# `make install` and `make uninstall`, as the Makefile runs them, into a staged tree under the
# tightest umask a caller may have: the install holds what belongs outside a package (no
# copyright in Debian's format, no changelog, no lintian override), its folders and files are
# for everyone to read, and the uninstall removes exactly that, leaving what was there before.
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
# The Makefile's own commands for both targets.
recipe() {
  make -s -C "$source" -n BUILD="$build" DESTDIR="$work/root" PREFIX="$prefix" "$1" |
    grep -v -- '-j\|install-deps\|^cmake -S\|cmake --build'
}
(cd "$source" && sh -c "$(recipe install)") > /dev/null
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
(cd "$source" && sh -c "$(recipe uninstall)") > /dev/null
(cd "$work/root" && find . | sort) > "$work/after"
diff "$work/before" "$work/after" || { echo "make uninstall did not give back the tree it found"; exit 1; }
echo "make install put $installed documents in place; make uninstall removed them and the programs"
