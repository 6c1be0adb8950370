#!/bin/sh
# One whole session through the binary under valgrind: the first-run walk, every page, an edit
# of each kind, the save. Fails on any memory error or leak.
set -eu
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'users' > USERS.DAT
{
  printf '12\n2.5\n-0.5\n1\n4\n3\n-2\nUSERS.DAT\nBULL.TXT\n'
  for n in 1 2 3 4 5 6 7 8 9 10 31; do printf '%s\n' "$n"; done
  printf 'a50\nz' ; printf 'p17\n'; printf 'z'; printf 'h%s\nc' 'MISSING.DAT'
  printf '\r'; printf 'bAlexander\n'; printf 'bBob\n'; printf '\r'
} > input
valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  "$binary" zuno.cfg < input > output
test "$(wc -c < zuno.cfg)" -eq 1206
echo "valgrind: no errors, no leaks, a whole session saved"
