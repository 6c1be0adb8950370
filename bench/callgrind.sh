#!/bin/sh
# Instructions (valgrind --tool=callgrind) of two redirected sessions; prints two numbers:
# page 1, colour page, page 1, B with 2.5, Enter, Enter saving; and start, page 1 and "0".
set -eu
binary=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {
  head -c 1206 /dev/zero > "$work/zuno.cfg"
  printf "$1" > "$work/input"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" zuno.cfg \
    < input > /dev/null 2> callgrind.log) || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}
echo "$(count 'zzb2.5\n\r\r') $(count '0')"
