#!/usr/bin/env bash
# formulon-cli keeping the user's work: a search never replaces a project it
# was not told to, holds its file from the start, never saves over a file that
# another program changed meanwhile and never throws a run away; signals,
# special targets, output errors. FORMULON_CLI names the binary.
set -u
cli=${FORMULON_CLI:?FORMULON_CLI must name the formulon-cli binary}
failures=0
out="" err="" status=0
export LC_ALL=C.UTF-8

# shellcheck source=cli_lib.sh
source "$(dirname "$0")/cli_lib.sh"

json() { python3 -c 'import json, sys; d = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"; }

# Waits until a process holds the flock on FILE (seen in /proc/locks).
wait_locked() {
  local inode
  for _ in $(seq 250); do
    inode=$(stat -c %i "$1" 2>/dev/null) && grep -Eq "FLOCK .*:$inode " /proc/locks && return 0
    sleep 0.02
  done
  echo "no lock appeared on $1"
}

processed() { "$cli" dump --json "$1" | json 'd["stats"]["current"]["processed"]'; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The classic method: its file ends with the goal's and the view's sections.
"$cli" new "$tmp/big.flx" --expr "x^2" --min 0 --max 1 --count 5 --method classic >/dev/null
"$cli" add "$tmp/big.flx" "x*x" >/dev/null
sum=$(md5sum <"$tmp/big.flx")

# search --save over an existing project: refused before the run, unless --force
run search --expr "x^2" --min 0 --max 1 --count 5 --seconds 0.2 --save "$tmp/big.flx"
check "save over a project: status" 2 $status
check "save over a project: message" "$tmp/big.flx already exists; give --force to replace it" "$err"
check "save over a project: nothing run" "" "$out"
check "save over a project: file kept" "$sum" "$(md5sum <"$tmp/big.flx")"
cp "$tmp/big.flx" "$tmp/copy.flx"
run search --priority normal --expr "x^3" --min 0 --max 1 --count 5 --seconds 0.2 --save "$tmp/copy.flx" --force
check "save over a project with --force" "0 x^3" "$status $("$cli" dump --json "$tmp/copy.flx" | json 'd["goal"]["expression"]')"
# --save naming the project read, spelled otherwise, is the project itself
mkdir "$tmp/sub"
run search --priority normal --project "$tmp/copy.flx" --seconds 0.2 --save "$tmp/sub/../copy.flx"
check "save to the project read under another name" 0 $status

# Two searches saving to one new file: the second is refused at its start
"$cli" search --priority normal --expr "x^2" --min 0 --max 1 --count 5 --threads 1 --save "$tmp/new.flx" >/dev/null 2>&1 &
pid=$!
wait_locked "$tmp/new.flx"
run search --expr "x^2" --min 0 --max 1 --count 5 --seconds 0.2 --save "$tmp/new.flx" --force
check "second writer of a new file: status" 2 $status
check "second writer of a new file: message" "$tmp/new.flx is in use by another process" "$err"
kill -KILL $pid; wait $pid 2>/dev/null
check "a run killed at once leaves the new project readable" 0 "$("$cli" dump "$tmp/new.flx" >/dev/null 2>&1; echo $?)"

# A project replaced or rewritten during the run stays; the run goes beside it
"$cli" new "$tmp/other.flx" --expr "x^3" --min 0 --max 1 --count 5 >/dev/null
for how in cp mv; do
  rm -f "$tmp"/p*.flx
  "$cli" new "$tmp/p.flx" --expr "x^2" --min 0 --max 1 --count 5 >/dev/null
  "$cli" search --priority normal --project "$tmp/p.flx" --threads 1 >/dev/null 2>"$tmp/err" &
  pid=$!
  wait_locked "$tmp/p.flx"
  sleep 0.2
  if [ $how = cp ]; then cp "$tmp/other.flx" "$tmp/p.flx"; else cp "$tmp/other.flx" "$tmp/o2.flx" && mv "$tmp/o2.flx" "$tmp/p.flx"; fi
  kill -TERM $pid; wait $pid
  check "$how over a running project: status" 2 $?
  check "$how over a running project: the other file stays" "same" "$(cmp -s "$tmp/p.flx" "$tmp/other.flx" && echo same)"
  check "$how over a running project: message" \
    "$tmp/p.flx was changed by another program during the run; it is kept as it is, and the run is saved to $tmp/p-1.flx" \
    "$(cat "$tmp/err")"
  check "$how over a running project: the run saved beside it" "x^2 yes" \
    "$("$cli" dump --json "$tmp/p-1.flx" | json 'd["goal"]["expression"]') $([ "$(processed "$tmp/p-1.flx")" -gt 0 ] && echo yes)"
done

# Targets that cannot take the run are refused before it starts
mkfifo "$tmp/fifo.flx"
cp "$tmp/big.flx" "$tmp/ro.flx" && chmod 444 "$tmp/ro.flx"
long=$(printf 'n%.0s' $(seq 1 252))
while IFS='|' read -r name args message; do
  eval "run search --priority normal --seconds 5 $args"
  check "$name: status" 2 $status
  check "$name: message" "$message" "$err"
  check "$name: nothing run" "" "$out"
done <<EOF2
read-only project|--project "\$tmp/ro.flx"|Can't save the run to $tmp/ro.flx (error 13: Permission denied); nothing was run
FIFO|--project "\$tmp/big.flx" --save "\$tmp/fifo.flx" --force|Can't save the run to $tmp/fifo.flx (not a regular file); nothing was run
missing folder|--expr x --min 0 --max 1 --count 3 --save "\$tmp/none/p.flx"|Can't open file $tmp/none/p.flx for writing (error 2: No such file or directory)
name too long|--project "\$tmp/big.flx" --save "\$tmp/\${long}.flx"|Can't save the run to $tmp/$long.flx (error 36: File name too long); nothing was run
EOF2

# A final save that fails puts the run in a recovery file
mkdir "$tmp/gone"
"$cli" new "$tmp/gone/r.flx" --expr "x^2" --min 0 --max 1 --count 5 >/dev/null
XDG_STATE_HOME="$tmp/state" "$cli" search --priority normal --project "$tmp/gone/r.flx" --threads 1 >/dev/null 2>"$tmp/err" &
pid=$!
wait_locked "$tmp/gone/r.flx"
rm -rf "$tmp/gone"
kill -TERM $pid; wait $pid
check "failed final save: status" 2 $?
recovered=$(ls "$tmp"/state/formulon-zizi/r-recovered-*.flx 2>/dev/null)
check "failed final save: message" "The run could not be saved to $tmp/gone/r.flx; it is saved to $recovered" "$(tail -n 1 "$tmp/err")"
check "failed final save: the recovered run reads" "yes" "$([ -n "$recovered" ] && [ "$(processed "$recovered")" -gt 0 ] && echo yes)"

# SIGHUP (a closed terminal) stops and saves like SIGTERM
"$cli" new "$tmp/hup.flx" --expr "x^2" --min 0 --max 1 --count 5 >/dev/null
"$cli" search --priority normal --project "$tmp/hup.flx" --threads 1 >/dev/null 2>&1 &
pid=$!
wait_locked "$tmp/hup.flx"
sleep 0.2
kill -HUP $pid; wait $pid
check "SIGHUP: status" 129 $?
check "SIGHUP: the run was saved" "yes" "$([ "$(processed "$tmp/hup.flx")" -gt 0 ] && echo yes)"

# Temporary files that a killed save left are removed once the lock is held;
# names near the limit keep working
touch "$tmp/big.flx.tmp-AbC123" "$tmp/big.flx.tmp-toolong7"
run add "$tmp/big.flx" "x+1"
check "stale temp file removed" "big.flx.tmp-toolong7" "$(cd "$tmp" && ls big.flx.tmp-*)"
name=$(printf 'p%.0s' $(seq 1 251)).flx
run new "$tmp/$name" --expr x --min 0 --max 1 --count 3
run add "$tmp/$name" "x+1";         check "a 255-byte name saves again" 0 $status
check "a 255-byte name leaves no temp file" "$name" "$(ls "$tmp" | grep '^ppp')"

# Output that cannot be written is a failure
run export "$tmp/big.flx" --format python
check "export to a pipe" 0 $status
"$cli" export "$tmp/big.flx" --format python >/dev/full 2>"$tmp/err"
check "export to a full disk: status" 2 $?
check "export to a full disk: message" "formulon-cli export: the output could not be written (No space left on device)" "$(cat "$tmp/err")"

# A goal that cannot be built is reported once
python3 - "$tmp/big.flx" "$tmp/minmax.flx" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], 'rb').read())
# from the end: view section (3 bytes), the text "x^2\0", its length, Max X, Min X
at = len(b) - 3 - 4 - 4 - 8 - 8
b[at:at + 8] = struct.pack('<d', 2.0)
open(sys.argv[2], 'wb').write(b)
PY
run dump "$tmp/minmax.flx"
check "bad goal: dump says it once" 1 "$(grep -c 'Min X must be lower than Max X' <<<"$err")"
run search --project "$tmp/minmax.flx" --seconds 1
check "bad goal: search says it once" 1 "$(grep -c 'Min X must be lower than Max X' <<<"$err")"
check "bad goal: search status" 2 $status

# A project that keeps constant sub-expressions reads them back as written
run new "$tmp/nc.flx" --expr "x+2" --min 0 --max 1 --count 5 --no-cancel
run add "$tmp/nc.flx" "x+sqrt(4)*1"
check "--no-cancel: added as typed" "#1" "$(echo "$out" | cut -d' ' -f1)"
check "--no-cancel: read back unfolded" "x+sqrt(4)*1" "$("$cli" dump --json "$tmp/nc.flx" | json 'd["results"][0]["text"]')"

# --top limits the results listed, with --json too
run search --priority normal --json --project "$tmp/big.flx" --seconds 0.2 --top 1
check "search --json --top 1" "1" "$(echo "$out" | json 'len(d["results"])')"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all formulon-cli saving checks passed"
