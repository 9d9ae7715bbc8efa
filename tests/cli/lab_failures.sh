#!/bin/sh
# furrow lab refuses what it cannot run or write: bad scripts and unknown actions exit 2, output it
# cannot write exits 1, each with one line on stderr and nothing claimed as done.
# Usage: lab_failures.sh FURROW DATA_DIR
furrow="$1"
data="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
printf 'nan,1,0,0,0\n' > "$tmp/nan_first.csv"
printf 't,action,state\n1,Warp Drive,press\n' > "$tmp/unknown_action.csv"

expect() {  # expect CODE ARGS...
  code=$1
  shift
  "$furrow" lab --vehicle reference --track flat --seconds 1 "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
  got=$?
  if [ "$got" -ne "$code" ]; then echo "exit $got, expected $code: $*"; cat "$tmp/err.txt"; exit 1; fi
  if [ "$(wc -l < "$tmp/err.txt")" -ne 1 ]; then echo "expected one line on stderr: $*"; cat "$tmp/err.txt"; exit 1; fi
}

expect 2 --inputs "$tmp/nan_first.csv" --trace "$tmp/t.csv"
expect 2 --keys "$tmp/unknown_action.csv" --trace "$tmp/t.csv"
expect 2 --seconds nan --trace "$tmp/t.csv"
expect 1 --trace "$tmp/no/such/folder/t.csv"
if [ -w /dev/full ]; then
  expect 1 --trace /dev/full
  expect 1 --trace "$tmp/t.csv" --plot /dev/full
fi
# A header line is still a header.
"$furrow" lab --vehicle reference --track flat --seconds 1 --inputs "$data/lab_inputs.csv" --trace "$tmp/t.csv" >/dev/null || exit 1
echo "lab failures: ok"
