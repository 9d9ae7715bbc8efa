#!/bin/sh
# The race played through: the good autopilot wins rice level 0 ("Complete" up, "WinnerCheck" 2)
# and the next-level button then loads rice level 1; with nobody driving, the rival wins corn
# level 0 ("FailLevel" up, "WinnerCheck" 1). A bad --autopilot name is refused with exit 2.
# Usage: race_scenarios.sh FURROW SCENARIO_DIR
furrow="$1"
scenarios="$2"
. "$(dirname "$0")/sandbox.sh"

line() { sed -n "$1p" "$tmp/out.txt"; }

"$furrow" scenario "$scenarios/race_rice_good_next.json" --autopilot=good >"$tmp/out.txt" 2>"$tmp/err.txt" ||
  fail "the good autopilot's rice race failed"
[ "$(wc -l < "$tmp/out.txt")" -eq 3 ] || fail "expected 3 lines from the rice race"
line 1 | grep -q '"store:WinnerCheck":2,"value:Progress":200\.0' || fail "rice: the player finishes first with 200 patches"
line 2 | grep -q '"active:Complete":true,"active:FailLevel":false,"store:WinnerCheck":2' || fail "rice: the level-complete panel"
line 3 | grep -q '"scene":2,"store:fields":1,"store:chonelevel":1,"text:Stagesin":"2","active:Complete":false,"value:Progress":0\.0' ||
  fail "rice: next loads level 1 afresh"

"$furrow" scenario "$scenarios/race_corn_idle.json" >"$tmp/out.txt" 2>"$tmp/err.txt" || fail "the idle corn race failed"
[ "$(wc -l < "$tmp/out.txt")" -eq 2 ] || fail "expected 2 lines from the corn race"
line 1 | grep -q '"store:WinnerCheck":1,"value:Progress":0\.0,"value:AiProgress":191\.0' || fail "corn: the rival finishes first"
line 2 | grep -q '"active:FailLevel":true,"active:Complete":false,"store:WinnerCheck":1' || fail "corn: the level-failed panel"

"$furrow" scenario "$scenarios/race_corn_idle.json" --autopilot=fast >"$tmp/out.txt" 2>"$tmp/err.txt"
[ $? -eq 2 ] || fail "--autopilot=fast: expected exit 2"
[ "$(wc -l < "$tmp/err.txt")" -eq 1 ] || fail "--autopilot=fast: one line on stderr"
exit 0
