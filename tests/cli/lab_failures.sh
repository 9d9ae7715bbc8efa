#!/bin/sh
# furrow lab refuses what it cannot run or write: bad scripts, unknown actions and one file named for
# two roles exit 2, output it cannot write exits 1, each with one line on stderr and nothing claimed
# as done. A run it does make starts from rest and leaves the player's own data folder alone.
# Usage: lab_failures.sh FURROW DATA_DIR
furrow="$1"
data="$2"
# The player's folders, where the lab must not write, point into the scratch folder.
. "$(dirname "$0")/sandbox.sh"
printf 'nan,1,0,0,0\n' > "$tmp/nan_first.csv"
printf 't,action,state\n1,Warp Drive,press\n' > "$tmp/unknown_action.csv"
printf 't,action,state\n2,Camera,press\n1,Camera,release\n' > "$tmp/unsorted_keys.csv"
printf '0,1,0,0,0\n1e308,0,0,0,0\n' > "$tmp/far_time.csv"
printf '0,1,0,0,0\n' > "$tmp/inputs.csv"
printf '0,0,0,0,0\n' > "$tmp/coast.csv"

expect() {  # expect CODE ARGS...
  code=$1
  shift
  "$furrow" lab --vehicle reference --track flat --seconds 1 "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
  got=$?
  if [ "$got" -ne "$code" ]; then echo "exit $got, expected $code: $*"; cat "$tmp/err.txt"; exit 1; fi
  if [ "$(wc -l < "$tmp/err.txt")" -ne 1 ]; then echo "expected one line on stderr: $*"; cat "$tmp/err.txt"; exit 1; fi
}
expect_error() {  # expect_error TEXT: the one line says what is wrong
  grep -qF -- "$1" "$tmp/err.txt" || { echo "expected \"$1\" in:"; cat "$tmp/err.txt"; exit 1; }
}

expect 2 --inputs "$tmp/nan_first.csv" --trace "$tmp/t.csv"
expect 2 --keys "$tmp/unknown_action.csv" --trace "$tmp/t.csv"
expect 2 --keys "$tmp/unsorted_keys.csv" --trace "$tmp/t.csv"
expect_error "unsorted_keys.csv:3: times must not go backwards"
expect 2 --ground Lava --trace "$tmp/t.csv"
expect_error 'no ground named "Lava"'
expect 2 --inputs "$tmp/far_time.csv" --trace "$tmp/t.csv"
expect_error "far_time.csv:2: time beyond 3600 s"
expect 2 --inputs "$tmp" --trace "$tmp/t.csv"
expect_error "not a regular file"
expect 2 --keys /dev/null --trace "$tmp/t.csv"
expect_error "/dev/null: not a regular file"
expect 2 --seconds nan --trace "$tmp/t.csv"
expect 2 --seconds 3601 --trace "$tmp/t.csv"
# One file for two roles: the plot would overwrite the trace, the trace the script it runs.
expect 2 --trace "$tmp/t.csv" --plot "$tmp/./t.csv"
expect_error "--trace and --plot name the same file"
expect 2 --inputs "$tmp/inputs.csv" --trace "$tmp/inputs.csv"
cmp -s "$tmp/inputs.csv" - <<'CSV' || { echo "the input script was overwritten"; exit 1; }
0,1,0,0,0
CSV
expect 1 --trace "$tmp/no/such/folder/t.csv"
if [ -w /dev/full ]; then
  expect 1 --trace /dev/full
  expect 1 --trace "$tmp/t.csv" --plot /dev/full
fi
# A header line is still a header.
"$furrow" lab --vehicle reference --track flat --seconds 1 --inputs "$data/lab_inputs.csv" --trace "$tmp/t.csv" >/dev/null || exit 1

# The run starts with the vehicle at rest on its springs: coasting from the start, it never moves
# (putting it down and letting it sink once read as 6 km/h in the first 0.3 s).
"$furrow" lab --vehicle "Meadow 60" --track flat --inputs "$tmp/coast.csv" --seconds 2 --trace "$tmp/t.csv" >/dev/null || exit 1
awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
         NR == 2 && $col["t"] != "0.020" { print "first row at t=" $col["t"]; bad = 1 }
         $col["speed"] > 0.1 { print "moving at t=" $col["t"] ": " $col["speed"] " km/h"; bad = 1; exit }
         END { exit bad }' "$tmp/t.csv" || exit 1

# Its log goes to --data-dir when given, else to a temporary folder that goes with the run; never to
# the player's data folder.
"$furrow" lab --vehicle reference --track flat --seconds 1 --data-dir "$tmp/lab" --trace "$tmp/t.csv" >/dev/null || exit 1
[ -f "$tmp/lab/furrow.log" ] || { echo "no log in --data-dir"; exit 1; }
if [ -e "$XDG_DATA_HOME/furrow" ] || [ -e "$HOME/.local/share/furrow" ]; then echo "the lab wrote into the player's data folder"; exit 1; fi
if [ -n "$(ls -A "$TMPDIR")" ]; then echo "the lab left its temporary folder behind:"; ls -A "$TMPDIR"; exit 1; fi
echo "lab failures: ok"
