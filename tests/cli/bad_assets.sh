#!/bin/sh
# The game's own data files, spoiled as a careless edit or a hostile tester would: every subcommand
# that boots the game stops with exit 1 and one line on stderr instead of running without them.
# Usage: bad_assets.sh FURROW ASSETS
furrow="$1"
assets="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT

settings="resources/VMX Assets/VMX_Settings.json"
ground="resources/VMX Assets/VMX_GroundMaterials.json"
initial="resources/VMX Assets/VMX_InitialSettings.json"

# spoil NAME COMMAND: a fresh copy of the assets in $tmp/NAME, then COMMAND run inside it.
spoil() {
  rm -rf "$tmp/a"
  cp -r "$assets" "$tmp/a" || exit 1
  (cd "$tmp/a" && eval "$2") || { echo "could not spoil: $1"; exit 1; }
}

# expect CODE NAME: runs the headless game and the lab on $tmp/a.
expect() {
  for cmd in run lab; do
    if [ "$cmd" = run ]; then
      FURROW_ASSETS="$tmp/a" "$furrow" run --headless --scene 1 --frames 5 --data-dir "$tmp/data" >/dev/null 2>"$tmp/err.txt"
    else
      FURROW_ASSETS="$tmp/a" "$furrow" lab --vehicle "Meadow 60" --track flat --seconds 1 --trace "$tmp/t.csv" \
        --data-dir "$tmp/data" >/dev/null 2>"$tmp/err.txt"
    fi
    got=$?
    if [ "$got" -ne "$1" ]; then echo "$2: furrow $cmd exit $got, expected $1"; cat "$tmp/err.txt"; exit 1; fi
    lines=$(wc -l < "$tmp/err.txt")
    if [ "$1" -ne 0 ] && [ "$lines" -ne 1 ]; then echo "$2: furrow $cmd: expected one line on stderr"; cat "$tmp/err.txt"; exit 1; fi
  done
}

deep() {  # 100,000 nested arrays
  head -c 100000 /dev/zero | tr '\0' '['
  head -c 100000 /dev/zero | tr '\0' ']'
}

spoil intact "true"
expect 0 intact

spoil zero-step "sed -i 's/\"fixedTimeStep\": [0-9.]*/\"fixedTimeStep\": 0/' '$settings'"
expect 1 zero-step
spoil settings-wrong-type "sed -i 's/\"maxFPS\": [0-9]*/\"maxFPS\": \"fast\"/' '$settings'"
expect 1 settings-wrong-type
spoil ground-wrong-type "sed -i '0,/\"forwardStiffness\": /s//\"forwardStiffness\": \"grippy\", \"was\": /' '$ground'"
expect 1 ground-wrong-type
spoil settings-deep "deep > '$settings'"
expect 1 settings-deep
spoil initial-missing "rm '$initial'"
expect 1 initial-missing
spoil tractor-ratio "sed -i 's/\"finalRatio\": [0-9.]*/\"finalRatio\": 1e6/' design/tractors.json"
expect 1 tractor-ratio
spoil tractors-deep "{ printf '{\"tractors\": '; deep; printf '}'; } > design/tractors.json"
expect 1 tractors-deep
spoil input-deep "deep > input/VMX_InputActions.json"
expect 1 input-deep
echo "bad assets: ok"
