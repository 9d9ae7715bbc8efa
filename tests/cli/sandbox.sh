# Sourced by the CLI test scripts: a scratch folder removed on exit, and the player's own folders
# pointed into it, so nothing a run writes can reach the real ones.
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME="$tmp/xdg" HOME="$tmp/home" TMPDIR="$tmp/tmpdir"
mkdir -p "$TMPDIR"

# fail MESSAGE: says what went wrong, shows the last run's output, and ends the test.
fail() { echo "$1"; cat "$tmp/out.txt" "$tmp/err.txt" 2>/dev/null; exit 1; }
