#!/usr/bin/env bash
# Runs formulon-zizi as a user does: its command line, its exit statuses, the
# file-type options and a plain start. Expects a display and a temporary HOME
# with XDG folders (run-gui.sh). Usage: window_cli_test.sh FORMULON_ZIZI
set -u
app=$1
failures=0
out=""
status=0

run() {  # run ARGS...: output of both streams and the status
  out=$(timeout 60 "$app" "$@" 2>&1)
  status=$?
}

check() {  # check NAME CONDITION-STATUS
  if [ "$2" -ne 0 ]; then
    echo "FAIL $1"
    printf '  status %s, output:\n%s\n' "$status" "$out"
    failures=$((failures + 1))
  fi
}

has() { grep -qF -- "$1" <<<"$out"; }

run --help
check "help ends with -1" $([ "$status" -eq 255 ]; echo $?)
check "help lists the switches" $(has "start synthesis on opened file" && has "--regfiletype" &&
  has "unregister 'flx' file type and exit"; echo $?)

check "help lists --version" $(has "--version"; echo $?)
# --help and --version need no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$app" --help 2>&1)
status=$?
check "help without a display" $([ "$status" -eq 255 ] && has "start synthesis on opened file" && has "--regfiletype" &&
  ! has "Gtk"; echo $?)
out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$app" --version 2>&1)
status=$?
check "version without a display" $([ "$status" -eq 0 ] && [ "$out" = "formulon-zizi (Formulon Zizi) 1.2.577-Beta" ]; echo $?)
run --version --verbose
check "version --verbose names the libraries" $([ "$status" -eq 0 ] && has "wxWidgets 3.2" && has "SLEEF"; echo $?)

run -s
check "start without a file ends" $([ "$status" -eq 255 ]; echo $?)
check "start without a file says why" $(has "filename must be specified with start" && has "Usage:"; echo $?)

run one.flx two.flx
check "a second parameter is refused" $([ "$status" -eq 255 ] && has "Unexpected parameter"; echo $?)

run --bogus
check "an unknown option is refused" $([ "$status" -eq 255 ] && has "Usage:"; echo $?)

data=$XDG_DATA_HOME
run -r -u
check "register and unregister: only registration runs" $([ "$status" -eq 255 ] &&
  [ -f "$data/mime/packages/formulon-zizi.xml" ] && [ -f "$data/applications/formulon-zizi.desktop" ]; echo $?)
check "the desktop entry opens this executable" $(grep -qF "Exec=\"$(readlink -f "$app")\" %f" \
  "$data/applications/formulon-zizi.desktop" || grep -qF "Exec=\"$app\" %f" "$data/applications/formulon-zizi.desktop"; echo $?)
check "no window and no settings after registration" $([ ! -e "$XDG_CONFIG_HOME/Formulon Zizi.conf" ]; echo $?)
run --unregfiletype
check "unregister removes our files" $([ "$status" -eq 255 ] && [ ! -e "$data/mime/packages/formulon-zizi.xml" ] &&
  [ ! -e "$data/applications/formulon-zizi.desktop" ]; echo $?)

# The titles of the windows on screen, quoted. A window exists (and has its
# first title) a moment before it is shown; only shown ones count.
visible_titles() {
  if command -v xdotool >/dev/null 2>&1; then
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      printf '"%s"\n' "$(xdotool getwindowname "$w" 2>/dev/null)"
    done
  else
    xwininfo -root -tree 2>/dev/null | grep -o '"[^"]*"'
  fi
}

# What the program printed, shown when a check of a shown window fails.
applog=$(mktemp)
trap 'rm -f "$applog"' EXIT

# A plain start shows the window with a new untitled project.
"$app" >"$applog" 2>&1 &
pid=$!
title=""
for _ in $(seq 1 1200); do  # up to two minutes: a first start on a busy machine is slow
  title=$(visible_titles | grep -o '"Formulon Zizi[^"]*"' | head -1)
  [ -n "$title" ] && break
  sleep 0.1
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
out="$title; windows: $(visible_titles | tr '\n' ' '); program output: $(cat "$applog")"
check "a plain start shows the untitled project" $([ "$title" = '"Formulon Zizi - [Untitled1]"' ]; echo $?)

wait_title() {  # wait_title PATTERN: the first window title matching PATTERN (grep -E), or ""
  local t=""
  for _ in $(seq 1 1200); do  # up to two minutes on a busy machine
    t=$(visible_titles | grep -oE "\"$1\"" | head -1)
    [ -n "$t" ] && break
    sleep 0.1
  done
  echo "$t"
}

work=$(mktemp -d)
trap 'rm -rf "$work" "$applog"' EXIT

# A project that cannot be opened leaves the user in the window, told why,
# without a project; the program does not end.
"$app" "$work/missing.flx" >"$applog" 2>&1 &
pid=$!
title=$(wait_title 'Formulon Zizi')
sleep 1
alive=1; kill -0 "$pid" 2>/dev/null && alive=0
out="title $title; windows: $(visible_titles | tr '\n' ' '); program output: $(cat "$applog")"
check "a missing project keeps the window open without a project" $([ "$title" = '"Formulon Zizi"' ] && [ $alive -eq 0 ]; echo $?)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# With -e the project is saved without a question when the window closes; what
# the command-line tool made reads back the same.
cli=${FORMULON_CLI:-}
if [ -n "$cli" ] && command -v xdotool >/dev/null; then
  project="$work/made by cli.flx"
  "$cli" new "$project" --expr 'sin(x)*x' --min 0 --max 3 --count 20 --restart-count 3000 --threads 2 >/dev/null
  "$cli" search --project "$project" --seconds 1 --save "$project" >/dev/null
  before=$("$cli" dump --json "$project")
  touch -d '1 hour ago' "$project"
  "$app" -e "$project" >"$applog" 2>&1 &
  pid=$!
  title=$(wait_title 'Formulon Zizi - \[[^"]*made by cli.flx\]')
  win=$(xdotool search --all --pid "$pid" --onlyvisible --name '^Formulon Zizi - ' | head -1)
  [ -n "$win" ] && xdotool windowfocus --sync "$win" key ctrl+q
  status=1
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  wait "$pid"; status=$?
  out="title $title, window $win; windows: $(visible_titles | tr '\n' ' '); program output: $(cat "$applog")"
  check "-e opens the project given" $([ -n "$title" ]; echo $?)
  check "-e saves on exit without a question" $([ "$status" -eq 0 ] && [ -n "$(find "$project" -newermt '-5 minutes')" ]; echo $?)
  out=$("$cli" dump --json "$project")
  check "the saved project reads back the same" $([ "$out" = "$before" ]; echo $?)

  # A table goal of three inputs: -s searches it at once, -e saves it on exit
  # with its table and the results found.
  table="$work/table.flx"
  printf 'a,b,c,y\n' >"$work/table.csv"
  for i in $(seq 1 12); do echo "$i,$((i % 5)),$((i * 3 % 7)),$((i * (i % 5) + i * 3 % 7))" >>"$work/table.csv"; done
  "$cli" new "$table" --points "$work/table.csv" --restart-count 300 --threads 1 >/dev/null 2>&1
  "$app" -s -e "$table" >"$applog" 2>&1 &
  pid=$!
  title=$(wait_title 'Formulon Zizi - \[[^"]*table.flx\][^"]*')
  sleep 3
  win=$(xdotool search --all --pid "$pid" --onlyvisible --name '^Formulon Zizi - ' | head -1)
  [ -n "$win" ] && xdotool windowfocus --sync "$win" key ctrl+q
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  wait "$pid"; status=$?
  out=$("$cli" dump --json "$table" | python3 -c '
import json, sys
d = json.load(sys.stdin)
t = d["goal"]["table"]
print(",".join(t["names"]), t["yName"], t["rows"], len(d["results"]) + len(d["pendings"]) > 0)')
  check "-s -e search a table project and save it on exit" $([ "$status" -eq 0 ] && [ "$out" = "a,b,c y 12 True" ]; echo $?)
else
  echo "skipped: the -e round trip needs FORMULON_CLI and xdotool"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all window program command-line checks passed"
