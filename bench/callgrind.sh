#!/bin/sh
# Instructions (valgrind --tool=callgrind) of two redirected sessions; prints three numbers:
# page 1, colour page, page 1, B with 2.5, Enter, Enter saving; and start, page 1 and "0"; then
# the part of the first that the save's read-back of the record takes.
set -eu
binary=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {
  head -c 1206 /dev/zero > "$work/zuno.cfg"
  printf "$1" > "$work/input"
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$binary" zuno.cfg \
    < input > /dev/null 2> callgrind.log) || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}
# The inclusive count of the function that reads the record back, from the last session counted.
read_back() {
  callgrind_annotate --inclusive=yes --threshold=100 "$work/callgrind.out" |
    sed -n 's/^ *\([0-9,]*\) .*io::(anonymous namespace)::holds(.*/\1/p' | tr -d , | head -n 1
}
session=$(count 'zzb2.5\n\r\r')
held=$(read_back)
echo "$session $(count '0') ${held:-0}"
