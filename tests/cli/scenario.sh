#!/bin/sh
# furrow scenario: the example scenario runs with exit 0 and prints its lines; a malformed file, an
# unknown step, an until that times out and a click on a missing path each exit 1 with one JSON
# error line naming the step on stdout; bad arguments exit 2. Without --data-dir the run leaves the
# player's own data folder alone.
# Usage: scenario.sh FURROW SCENARIO_DIR
furrow="$1"
scenarios="$2"
. "$(dirname "$0")/sandbox.sh"


# The example: one line per print step, the tractor moving under the held throttle.
"$furrow" scenario "$scenarios/drive_test_track.json" >"$tmp/out.txt" 2>"$tmp/err.txt" || fail "the example failed"
[ "$(wc -l < "$tmp/out.txt")" -eq 5 ] || fail "expected 5 lines from the example"
[ "$(grep -c '^{"step":[0-9]*,"t":[0-9.]*,"values":{' "$tmp/out.txt")" -eq 5 ] || fail "every line is a print line"
sed -n 1p "$tmp/out.txt" | grep -q '"scene":100,"vehicle:name":"Tractor Meadow 60"' || fail "first line: the track and its tractor"
sed -n 2p "$tmp/out.txt" | grep -q '"vehicle:speed":[1-9][0-9]\.' || fail "second line: moving at 10 km/h or more"
sed -n 5p "$tmp/out.txt" | grep -q '"store:ucoins":250' || fail "last line: the stored coins"
[ ! -e "$tmp/xdg/furrow" ] && [ ! -e "$tmp/home/.local/share/furrow" ] || fail "wrote into the player's data folder"
[ -z "$(ls "$TMPDIR")" ] || fail "left its temporary data folder behind"

failing() {  # failing NAME TEXT STEP FRAGMENT: exit 1, one JSON line naming the step and the fault
  printf '%s' "$2" > "$tmp/$1.json"
  "$furrow" scenario "$tmp/$1.json" >"$tmp/out.txt" 2>"$tmp/err.txt"
  got=$?
  [ "$got" -eq 1 ] || fail "$1: exit $got, expected 1"
  [ "$(wc -l < "$tmp/out.txt")" -eq 1 ] || fail "$1: expected one line"
  grep -q "^{\"step\":$3,.*\"error\":\".*$4" "$tmp/out.txt" || fail "$1: expected step $3 and \"$4\""
}
failing malformed '{"steps": [{"wait": 1},' null 'not JSON'
failing unknown_step '{"steps": [{"wait": 0.1}, {"fly": 1}]}' 1 'unknown step \\"fly\\"'
failing until_timeout '{"steps": [{"load": "track"}, {"until": {"scene": 1, "timeout": 0.5}}]}' 1 'timed out after 0.5 s: scene is 100, not 1'
failing missing_click '{"steps": [{"load": "track"}, {"wait": 0.1}, {"click": "PausePanel/ResumeBtn"}]}' 2 'no object at path'

# The on-screen gas pedal held by a finger drives the tractor, and the speed label follows the speed.
"$furrow" scenario --touch "$scenarios/touch_gas_pedal.json" >"$tmp/touch.txt" 2>"$tmp/err.txt" || fail "touch_gas_pedal: exit $?"
[ "$(wc -l < "$tmp/touch.txt")" -eq 3 ] || fail "touch_gas_pedal: expected 3 lines"
python3 - "$tmp/touch.txt" <<'PY' || fail "touch_gas_pedal: the tractor did not move off the pedal or the label lags"
import json, sys
rows = [json.loads(l)["values"] for l in open(sys.argv[1])]
assert rows[0]["active:gasButton"] is True and rows[0]["vehicle:speed"] < 1
for r in rows[1:]:
    assert r["vehicle:speed"] > 10
    shown = int(r["text:KMHLabel"].split("\n")[0])
    assert abs(shown - r["vehicle:speed"]) <= 1.5, (shown, r["vehicle:speed"])
PY

bad() {  # bad ARGS...: exit 2 with one line on stderr and nothing on stdout
  "$furrow" scenario "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
  got=$?
  [ "$got" -eq 2 ] || fail "exit $got, expected 2: $*"
  [ "$(wc -l < "$tmp/err.txt")" -eq 1 ] || fail "expected one line on stderr: $*"
  [ ! -s "$tmp/out.txt" ] || fail "expected nothing on stdout: $*"
}
printf '{"steps": []}' > "$tmp/empty.json"
bad
bad "$tmp/nowhere.json"
bad "$tmp/empty.json" --window big
bad "$tmp/empty.json" --window 10x10
bad "$tmp/empty.json" --seed -1
bad "$tmp/empty.json" --seed lots
bad "$tmp/empty.json" --bogus
exit 0
