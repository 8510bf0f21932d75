#!/usr/bin/env bash
# Robustness probe for formulon-cli: runs killed by signals, writers racing on
# one project, save targets that cannot take a project, and the project-file
# reader under libFuzzer. Not part of `make test`; see README.md beside it.
set -u
export LC_ALL=C

usage() {
  cat <<'EOF'
Usage: tests/probe/robustness_probe.sh [options]
  --cycles N        killed search runs (PROBE_CYCLES, default 150)
  --verb-cycles N   killed add, merge and new --force runs, each (PROBE_VERB_CYCLES, 20)
  --run-seconds S   --seconds of each killed search (PROBE_RUN_SECONDS, 1)
  --writers N       racing writers (PROBE_WRITERS, 200)
  --batch N         writers started together (PROBE_BATCH, 10)
  --fuzz-minutes M  libFuzzer time, 0 skips it (PROBE_FUZZ_MINUTES, 3)
  --seed N          seed of the random delays and signals (PROBE_SEED, the process id)
  --only LIST       comma-separated subset of kill,race,targets,fuzz (default all)
  --keep            keep the temporary folder
FORMULON_CLI names the binary (default build/formulon-cli).
EOF
}

cycles=${PROBE_CYCLES:-150} verb_cycles=${PROBE_VERB_CYCLES:-20} run_seconds=${PROBE_RUN_SECONDS:-1}
writers=${PROBE_WRITERS:-200} batch=${PROBE_BATCH:-10} fuzz_minutes=${PROBE_FUZZ_MINUTES:-3}
seed=${PROBE_SEED:-$$} only=kill,race,targets,fuzz keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --cycles) cycles=$2; shift ;;
    --verb-cycles) verb_cycles=$2; shift ;;
    --run-seconds) run_seconds=$2; shift ;;
    --writers) writers=$2; shift ;;
    --batch) batch=$2; shift ;;
    --fuzz-minutes) fuzz_minutes=$2; shift ;;
    --seed) seed=$2; shift ;;
    --only) only=$2; shift ;;
    --keep) keep=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 1 ;;
  esac
  shift
done

root=$(cd "$(dirname "$0")/../.." && pwd)
cli=$(realpath "${FORMULON_CLI:-$root/build/formulon-cli}")
[ -x "$cli" ] || { echo "no formulon-cli at $cli" >&2; exit 1; }
RANDOM=$seed
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # recovery files would land here; it must stay empty
immutable=()
cleanup() {
  for f in "${immutable[@]}"; do chattr -i "$f" 2>/dev/null; done
  if [ "$keep" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
phase() { [[ ",$only," == *",$1,"* ]]; }
now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
rand() { echo $(($1 + (RANDOM * 32768 + RANDOM) % ($2 - $1 + 1))); }  # rand LO HI
ms_to_s() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
tmp_files() { compgen -G "$1/*.tmp-*"; }
goal=(--expr 'sin(x)*x' --min 0 --max 10 --count 200)

# The project's state compared with the one before it (a JSON file), then
# stored in its place. Mode ids: no result id disappears nor changes its
# formula; mode texts: no result formula disappears (merge renumbers and drops
# copies). Both: the all-runs processed total never goes back, and each
# formula after the files is among the results. Prints one line per problem.
cat >"$work/state.py" <<'EOF'
import json, sys
mode, before, after, required = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
d = json.load(sys.stdin)
now = {"ids": {str(r["id"]): r["text"] for r in d["results"]}, "processed": d["stats"]["total"]["processed"]}
try:
    old = json.load(open(before))
except FileNotFoundError:
    old = {"ids": {}, "processed": 0}
if now["processed"] < old["processed"]:
    print(f"total processed went back from {old['processed']} to {now['processed']}")
if mode == "ids":
    lost = [i for i in old["ids"] if i not in now["ids"]]
    changed = [i for i in old["ids"] if i in now["ids"] and now["ids"][i] != old["ids"][i]]
    if lost: print(f"{len(lost)} result id(s) disappeared: {' '.join(lost[:10])}")
    if changed: print(f"result id(s) changed formula: {' '.join(changed[:10])}")
else:
    lost = set(old["ids"].values()) - set(now["ids"].values())
    if lost: print(f"{len(lost)} result formula(s) disappeared: {' '.join(sorted(lost)[:10])}")
missing = [t for t in required if t not in now["ids"].values()]
if missing: print(f"accepted formula(s) missing: {' '.join(missing)}")
json.dump(now, open(after, "w"))
EOF
# check_state MODE FILE STATE [FORMULA...]: reports problems with FILE's state.
check_state() {
  local mode=$1 file=$2 state=$3 problems
  shift 3
  if ! "$cli" dump --json "$file" >"$work/dump.json" 2>"$work/dump.err"; then
    fail "$file unreadable: $(head -c 300 "$work/dump.err")"
    return 1
  fi
  problems=$(python3 "$work/state.py" "$mode" "$state" "$state.new" "$@" <"$work/dump.json")
  mv "$state.new" "$state"
  [ -z "$problems" ] || { while read -r p; do fail "$file: $p"; done <<<"$problems"; return 1; }
}
results_of() { "$cli" dump --json "$1" 2>/dev/null | python3 -c 'import json,sys; [print(r["text"]) for r in json.load(sys.stdin)["results"]]'; }

# start_killed DELAY_MS SIGNAL COMMAND...: runs COMMAND with SIGINT at its
# default disposition (a background job of a script would ignore it), sends
# SIGNAL after DELAY_MS; sets status and elapsed (ms); output in $work/out, $work/err.
start_killed() {
  local delay=$1 sig=$2 start pid
  shift 2
  start=$(now_ms)
  env --default-signal=INT "$@" >"$work/out" 2>"$work/err" &
  pid=$!
  sleep "$(ms_to_s "$delay")"
  kill -s "$sig" "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  status=$?
  elapsed=$(($(now_ms) - start))
}

signals=(INT TERM HUP KILL)
declare -A code=([INT]=130 [TERM]=143 [HUP]=129 [KILL]=137) tally=()
summary=()

# ---------------------------------------------------------------- kill cycles
if phase kill; then
  d=$work/kill && mkdir -p "$d" "$XDG_STATE_HOME"
  P=$d/P.flx
  "$cli" new "$P" "${goal[@]}" --restart-count 2000 --threads 2 >/dev/null || fail "new $P"
  start=$(now_ms)
  "$cli" search --project "$P" --seconds "$run_seconds" --threads 2 >/dev/null 2>&1 || fail "first search of $P"
  full=$(($(now_ms) - start))  # a whole run, start to exit
  check_state ids "$P" "$d/state"
  stale_ok=0 stale_seen=0 saved=0 near_end=0 whole=0 sigint_stops=0
  for ((i = 1; i <= cycles; i++)); do
    if ((i % 10 == 0)); then  # now and then a whole run: it must save, and it times the next ones
      start=$(now_ms)
      "$cli" search --project "$P" --seconds "$run_seconds" --threads 2 >"$work/out" 2>"$work/err"
      status=$? full=$(($(now_ms) - start)) whole=$((whole + 1))
      [ "$status" = 0 ] && grep -q '^saved to ' "$work/out" || fail "whole run $i: status $status, $(head -c 300 "$work/err")"
      check_state ids "$P" "$d/state"
      tmp_files "$d" >/dev/null && fail "whole run $i: temporary file(s) left: $(tmp_files "$d")"
      stale_ok=0
      continue
    fi
    sig=${signals[RANDOM % 4]}
    if ((RANDOM % 4 == 0)); then delay=$(rand $((full - 250)) $((full + 50))); near_end=$((near_end + 1))
    else delay=$(rand 0 "$full"); fi
    start_killed "$delay" "$sig" "$cli" search --project "$P" --seconds "$run_seconds" --threads 2
    tally[$sig:$status]=$((${tally[$sig:$status]:-0} + 1))
    what="cycle $i (SIG$sig after ${delay} ms, status $status)"
    ran_save=0
    grep -q '^saved to ' "$work/out" && ran_save=1 && saved=$((saved + 1))
    [ "$status" = 0 ] && [ "$ran_save" = 0 ] && fail "$what: ended without saving"
    if [ "$status" != 0 ] && [ "$status" != "${code[$sig]}" ]; then
      fail "$what: expected 0 or ${code[$sig]}; stderr: $(head -c 300 "$work/err")"
    fi
    if ((delay < full - 400)) && [ "$status" = 0 ]; then fail "$what: the signal did not stop the run"; fi
    [ "$sig" = INT ] && [ "$status" = 130 ] && sigint_stops=$((sigint_stops + 1))
    if [ "$sig" != KILL ] && [ "$status" = "${code[$sig]}" ] && ((delay >= 500)) && [ "$ran_save" = 0 ]; then
      fail "$what: stopped after the start without saving the run; stderr: $(head -c 300 "$work/err")"
    fi
    check_state ids "$P" "$d/state"
    if tmp_files "$d" >/dev/null; then
      if [ "$ran_save" = 0 ] && { [ "$sig" = KILL ] || [ "$stale_ok" = 1 ]; }; then stale_ok=1 stale_seen=$((stale_seen + 1))
      else fail "$what: temporary file(s) left: $(tmp_files "$d" | xargs -n1 basename)"; fi
    elif [ "$ran_save" = 1 ]; then stale_ok=0
    fi
    [ -e "$d/P-1.flx" ] && fail "$what: the run went beside the project (P-1.flx)" && rm -f "$d/P-1.flx"
    [ -n "$(ls -A "$XDG_STATE_HOME")" ] && fail "$what: recovery file(s): $(ls "$XDG_STATE_HOME"/*)"
  done
  ((cycles >= 20 && sigint_stops == 0)) && fail "no SIGINT stopped a run with status 130"
  line="kill cycles: $cycles of search --seconds $run_seconds: $whole whole runs (the last ${full} ms), $((cycles - whole)) killed ($near_end aimed at the end of a run); $saved saved; $stale_seen left a stale temporary file"
  for sig in "${signals[@]}"; do
    line+=$'\n'"  SIG$sig:"
    for key in $(printf '%s\n' "${!tally[@]}" | grep "^$sig:" | sort); do line+=" status ${key#*:} x${tally[$key]}"; done
  done
  summary+=("$line")

  # add, merge and new --force killed at random moments: the target holds the
  # old content or the new one, complete.
  q=$work/q && mkdir -p "$q"
  "$cli" new "$q/Q.flx" "${goal[@]}" >/dev/null && "$cli" add "$q/Q.flx" 'x+0.5' >/dev/null
  "$cli" merge "$P" "$q/Q.flx" --save "$q/ref.flx" >/dev/null || fail "merge into $q/ref.flx"
  results_of "$q/ref.flx" >"$q/ref.txt"
  cp "$P" "$q/M.flx"
  "$cli" new "$q/N.flx" --expr 'x^2' --min 0 --max 1 --count 3 >/dev/null
  declare -A verb_tally=()
  for verb in merge add new; do
    case $verb in
      add) target=$P ;; merge) target=$q/M.flx ;; new) target=$q/N.flx ;;
    esac
    start=$(now_ms)
    case $verb in
      add) "$cli" add "$P" 'x+0.25' >/dev/null ;;
      merge) "$cli" merge "$P" "$q/Q.flx" --save "$target" --force >/dev/null ;;
      new) "$cli" new "$target" --expr 'x^3' --min 0 --max 1 --count 3 --force >/dev/null ;;
    esac || fail "$verb on $target, not killed, failed"
    span=$(($(now_ms) - start))
    [ "$verb" = add ] && check_state ids "$P" "$d/state"
    for ((i = 1; i <= verb_cycles; i++)); do
      sig=${signals[RANDOM % 4]} delay=$(rand 0 $((span * 12 / 10)))
      old=$(md5sum <"$target")
      case $verb in
        add) formula="x*$((i + 1))+$(rand 1 999)"
             start_killed "$delay" "$sig" "$cli" add "$P" "$formula" ;;
        merge) start_killed "$delay" "$sig" "$cli" merge "$P" "$q/Q.flx" --save "$target" --force ;;
        new) expr=x^$((2 + i % 2)); start_killed "$delay" "$sig" "$cli" new "$target" --expr "$expr" --min 0 --max 1 --count 3 --force ;;
      esac
      verb_tally[$verb:$status]=$((${verb_tally[$verb:$status]:-0} + 1))
      what="$verb killed by SIG$sig after ${delay} ms (status $status)"
      [ "$status" = 0 ] || [ "$status" = "${code[$sig]}" ] || fail "$what: stderr $(head -c 300 "$work/err")"
      if [ "$(md5sum <"$target")" != "$old" ]; then  # changed: it must be the new content
        case $verb in
          add) check_state ids "$P" "$d/state" "$formula" || fail "$what: half-written" ;;
          merge) results_of "$target" | cmp -s - "$q/ref.txt" || fail "$what: $target is neither the old nor the merged project" ;;
          new) [ "$("$cli" dump --json "$target" 2>/dev/null | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["goal"]["expression"], len(d["results"]))')" = "$expr 0" ] ||
                 fail "$what: $target is neither the old nor the new project" ;;
        esac
      else
        "$cli" dump "$target" >/dev/null 2>&1 || fail "$what: $target unreadable"
      fi
      if [ "$status" = 0 ] && tmp_files "$(dirname "$target")" >/dev/null; then
        fail "$what: completed but left $(tmp_files "$(dirname "$target")" | xargs -n1 basename)"
      fi
    done
    # one more, not killed: it removes what the killed ones left
    case $verb in
      add) "$cli" add "$P" 'x+0.375' >/dev/null ;;
      merge) "$cli" merge "$P" "$q/Q.flx" --save "$target" --force >/dev/null ;;
      new) "$cli" new "$target" --expr 'x^2' --min 0 --max 1 --count 3 --force >/dev/null ;;
    esac || fail "$verb on $target after the killed ones failed"
    tmp_files "$(dirname "$target")" >/dev/null && fail "$verb: temporary file(s) left after a whole $verb: $(tmp_files "$(dirname "$target")")"
  done
  line="killed verbs: $verb_cycles each of add, merge, new --force; statuses:"
  for key in $(printf '%s\n' "${!verb_tally[@]}" | sort); do line+=" $key x${verb_tally[$key]}"; done
  summary+=("$line")
fi

# ------------------------------------------------------------ racing writers
if phase race; then
  r=$work/race && mkdir -p "$r"
  R=$r/R.flx
  "$cli" new "$R" "${goal[@]}" --restart-count 2000 --threads 1 >/dev/null
  "$cli" search --project "$R" --seconds 1 >/dev/null 2>&1
  "$cli" new "$r/Q.flx" "${goal[@]}" >/dev/null && "$cli" add "$r/Q.flx" 'x+0.5' >/dev/null && "$cli" add "$r/Q.flx" 'x*0.5' >/dev/null
  check_state texts "$R" "$r/state"
  declare -A race_tally=()
  accepted_adds=() refused=0 others=0
  for ((w = 0; w < writers; w += batch)); do
    pids=()
    for ((k = w; k < w + batch && k < writers; k++)); do
      case $((RANDOM % 5)) in
        0 | 1) kind[k]=search; args=(search --project "$R" --seconds 1 --threads 1) ;;
        2 | 3) kind[k]=add; args=(add "$R" "x+$((1000 + k))") ;;
        4) kind[k]=merge; args=(merge "$R" "$r/Q.flx" --save "$R" --force) ;;
      esac
      (sleep "$(ms_to_s "$(rand 0 1500)")"; exec "$cli" "${args[@]}") >"$r/out.$k" 2>"$r/err.$k" &
      pids[k]=$!
    done
    batch_adds=()
    for ((k = w; k < w + batch && k < writers; k++)); do
      wait "${pids[k]}"
      s=$?
      err=$(cat "$r/err.$k")
      if [ "$s" = 0 ] && [ -z "$err" ]; then
        outcome=accepted
        [ "${kind[k]}" = add ] && batch_adds+=("x+$((1000 + k))")
      elif [ "$s" = 2 ] && [ "$err" = "$R is in use by another process" ]; then
        outcome=refused refused=$((refused + 1))
      else
        outcome=other others=$((others + 1))
        fail "writer $k (${kind[k]}): status $s, stderr: $(head -c 300 <<<"$err")"
      fi
      race_tally[${kind[k]}:$outcome]=$((${race_tally[${kind[k]}:$outcome]:-0} + 1))
    done
    accepted_adds+=("${batch_adds[@]}")
    check_state texts "$R" "$r/state" "${accepted_adds[@]}"
    tmp_files "$r" >/dev/null && fail "batch at writer $w: temporary file(s) left: $(tmp_files "$r")"
    compgen -G "$r/R-*.flx" >/dev/null && fail "batch at writer $w: a run went beside the project: $(compgen -G "$r/R-*.flx")"
  done
  line="racing writers: $writers in batches of $batch; $refused refused as in use, $others other failures;"
  for key in $(printf '%s\n' "${!race_tally[@]}" | sort); do line+=" $key x${race_tally[$key]}"; done
  line+="; $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["ids"]))' "$r/state") results at the end"
  summary+=("$line")
fi

# ------------------------------------------------------------ special targets
if phase targets; then
  t=$work/targets && mkdir -p "$t/ro-folder"
  "$cli" new "$t/base.flx" "${goal[@]}" >/dev/null
  cp "$t/base.flx" "$t/readonly.flx"
  cp "$t/base.flx" "$t/ro-folder/in.flx"
  ro_note=""
  if [ "$(id -u)" = 0 ]; then  # root writes through permission bits: make them immutable
    if chattr +i "$t/readonly.flx" "$t/ro-folder" 2>/dev/null; then
      immutable=("$t/readonly.flx" "$t/ro-folder") ro_note=" (read-only by chattr +i, as root)"
    else
      ro_note=" (root without chattr: read-only targets skipped)"
    fi
  else
    chmod 444 "$t/readonly.flx" && chmod 555 "$t/ro-folder"
  fi
  mkfifo "$t/fifo.flx"
  mkdir "$t/folder.flx"
  ln -s missing.flx "$t/dangling.flx"
  ln -s loop.flx "$t/loop.flx"
  long256=$(printf 'L%.0s' $(seq 252)).flx
  near250=$(printf 'n%.0s' $(seq 246)).flx
  targets=(
    "refuse|read-only file|$t/readonly.flx"
    "refuse|file in a read-only folder|$t/ro-folder/in.flx"
    "refuse|missing folder|$t/none/p.flx"
    "refuse|FIFO|$t/fifo.flx"
    "refuse|/dev/full|/dev/full"
    "refuse|folder|$t/folder.flx"
    "refuse|256-byte name|$t/$long256"
    "accept|250-byte name|$t/$near250"
    "either|dangling symlink|$t/dangling.flx"
    "refuse|symlink loop|$t/loop.flx"
  )
  [ -z "${immutable[*]}" ] && [ "$(id -u)" = 0 ] && targets=("${targets[@]:2}")
  refused_targets=0 accepted_targets=0
  snapshot() { (cd "$t" && find . -printf '%p %y %s\n' | sort; ls -A "$XDG_STATE_HOME" 2>/dev/null; ls /dev | grep -F tmp-); }
  for entry in "${targets[@]}"; do
    IFS='|' read -r expect name target <<<"$entry"
    for verb in search new; do
      [ "$verb" = search ] && args=(search "${goal[@]}" --threads 1 --seconds 2 --save "$target" --force)
      [ "$verb" = new ] && args=(new "$target" "${goal[@]}" --force)
      if [ "$name" = "dangling symlink" ]; then rm -f "$t/missing.flx" "$t/dangling.flx"; ln -s missing.flx "$t/dangling.flx"; fi
      before=$(snapshot)
      [ -f "$target" ] && old=$(md5sum <"$target") || old=none
      start=$(now_ms)
      timeout 20 "$cli" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null
      status=$? elapsed=$(($(now_ms) - start))
      what="$verb to a $name (status $status, ${elapsed} ms)"
      if [ "$status" = 2 ]; then
        refused_targets=$((refused_targets + 1))
        [ "$expect" = accept ] && fail "$what: refused: $(cat "$work/err")"
        ((elapsed < 1000)) || fail "$what: refused only after running"
        [ -s "$work/out" ] && fail "$what: printed a run: $(head -c 200 "$work/out")"
        grep -qF -- "$(basename "$target")" "$work/err" || fail "$what: the message does not name the target: $(head -c 300 "$work/err")"
        [ "$(snapshot)" = "$before" ] || fail "$what: created or changed files: $(diff <(echo "$before") <(snapshot) | grep '^[<>]' | head -5)"
        if [ "$old" != none ] && [ "$(md5sum <"$target" 2>/dev/null)" != "$old" ]; then fail "$what: the target changed"; fi
        echo "  refused: $what: $(head -c 200 "$work/err")"
      elif [ "$status" = 0 ]; then
        accepted_targets=$((accepted_targets + 1))
        [ "$expect" = refuse ] && fail "$what: accepted"
        "$cli" dump "$target" >/dev/null 2>&1 || fail "$what: accepted but the target does not read back"
        tmp_files "$(dirname "$target")" >/dev/null && fail "$what: temporary file(s) left"
        echo "  accepted: $what; the name is now a $(stat -c %F "$target")$([ -L "$target" ] && echo " to a $(stat -L -c %F "$target")")"
      else
        fail "$what: neither refused (2) nor accepted (0): $(head -c 300 "$work/err")"
      fi
      [ -c /dev/full ] || { fail "/dev/full is no longer a device"; rm -f /dev/full; mknod -m 666 /dev/full c 1 7; }
    done
  done
  summary+=("special targets: ${#targets[@]} targets x (search --save, new): $refused_targets refused, $accepted_targets accepted$ro_note")
fi

# -------------------------------------------------------------------- fuzzing
if phase fuzz && [ "$fuzz_minutes" != 0 ]; then
  fuzz_dir=$root/build-fuzz fuzzer=$root/build-fuzz/fuzz/project_reader_fuzz
  artifacts() { ls "$fuzz_dir" 2>/dev/null | grep -E '^(crash|leak|timeout|oom)-' | sort; }
  artifacts >"$work/artifacts.before"
  start=$(now_ms)
  make -C "$root" fuzz FUZZ_SECONDS=$((fuzz_minutes * 60)) JOBS=2 >"$work/fuzz.log" 2>&1
  fuzz_status=$?
  runs=$(grep -oE '^#[0-9]+' "$work/fuzz.log" | tail -n 1 | tr -d '#')
  # A crash ends libFuzzer: go on for the rest of the time, keeping on after crashes.
  rest=$((fuzz_minutes * 60 - ($(now_ms) - start) / 1000))
  if [ "$fuzz_status" != 0 ] && [ -x "$fuzzer" ] && ((rest > 5)); then
    (cd "$fuzz_dir" && "$fuzzer" -fork=1 -ignore_crashes=1 -max_total_time=$rest -rss_limit_mb=2048 corpus) >"$work/fork.log" 2>&1
    runs=$((${runs:-0} + $(grep -oE '^#[0-9]+' "$work/fork.log" | tail -n 1 | tr -d '#')))
  fi
  fuzz_seconds=$((($(now_ms) - start) / 1000))
  comm -13 "$work/artifacts.before" <(artifacts) >"$work/artifacts.new"
  crashes=$(wc -l <"$work/artifacts.new")
  [ "$fuzz_status" = 0 ] || fail "make fuzz: status $fuzz_status; $(grep -E '^(==[0-9]+== ?ERROR|SUMMARY)' "$work/fuzz.log" | head -2)"
  ((crashes == 0)) || fail "fuzzing wrote $crashes crash input(s) to $fuzz_dir"
  places=$(head -n 50 "$work/artifacts.new" | while read -r f; do
    "$fuzzer" "$fuzz_dir/$f" 2>&1 | grep -m1 -oE ' in [^ ]+ [^ ]*/(src|fuzz)/[^ ]+' | sed 's|.*/||'
  done | sort | uniq -c | sed 's/^ */ /' | tr '\n' ';')
  summary+=("fuzzing: ${fuzz_seconds} s (build included; $fuzz_minutes min asked), ${runs:-0} runs, $crashes crash input(s)${places:+ at$places}")
fi

echo
echo "== robustness probe (seed $seed) =="
printf '%s\n' "${summary[@]}"
echo "failed checks: $failures"
[ "$failures" = 0 ]
