#!/bin/sh
# Usage: bench/bench_save.sh [saves] [build folder]
# Times whole saves of the sample CD's first item against the simulated gateway, both in a private
# network namespace of their own (scripts/in-netns), and prints one line per save: its time, its
# echo stage and the ratio of the two. Build bench_save and simulated-gateway first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --in-namespace ]; then
  saves=${1:-10}
  build=$(cd "${2:-$root/build}" && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$root/cd" "$work/cd"
  cp "$build/bench/bench_save" "$work/cd/setup"
  mkdir "$work/store" "$work/temp"
  printf 'admin\n' >"$work/web-password"  # the web login of the sample CD's index.ini
  "$root/scripts/in-netns" "$0" --in-namespace "$work" "$saves" "$build"
  exit
fi

work=$2 saves=$3 build=$4
"$build/bin/simulated-gateway" --store "$work/store" --username admin --password-file "$work/web-password" \
  127.0.0.1 >"$work/gateway.log" &
gateway=$!
trap 'kill "$gateway"' EXIT
for _ in $(seq 100); do
  grep -q '^listening on' "$work/gateway.log" && break
  sleep 0.1
done
grep -q '^listening on' "$work/gateway.log" || { cat "$work/gateway.log" >&2; exit 1; }
# The plug-in's own console lines (the echo check's, the web exchange's) go to a log.
if ! (cd "$work/cd" && TMPDIR="$work/temp" exec ./setup "$saves") >"$work/console.log" 2>&1; then
  cat "$work/console.log" >&2
  exit 1
fi
grep '^save ' "$work/console.log"
