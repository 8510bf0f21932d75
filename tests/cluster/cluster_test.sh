#!/usr/bin/env bash
# The README's array job ("Many machines") run on a real Slurm: one local node
# whose daemons (munged, slurmctld, slurmd) this script starts from a
# configuration it writes into a temporary folder, and stops again by their
# pid files. The README's code blocks are run as they stand: the project and
# the submission, search.sh, and the merge with front and export afterwards.
#
# Needs root (it installs slurm-wlm and munge through scripts/install-deps.sh
# and starts the daemons) and two processors; skips with a message otherwise.
# FORMULON_CLI names the formulon-cli binary.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cli=$(readlink -f "${FORMULON_CLI:?FORMULON_CLI must name the formulon-cli binary}")
readme="$root/README.md"
bound=100  # seconds from the submission until every task must have ended

skip() { echo "SKIP cluster test: $*"; exit 0; }

[ "$(id -u)" -eq 0 ] || skip "it installs Slurm and starts its daemons, which needs root"
[ -x "$cli" ] || { echo "cluster test: no formulon-cli at $cli" >&2; exit 2; }
[ "$(basename "$cli")" = formulon-cli ] || { echo "cluster test: $cli is not named formulon-cli" >&2; exit 2; }
if command -v dpkg-query >/dev/null 2>&1; then
  bash "$root/scripts/install-deps.sh" --cluster || echo "cluster test: installing slurm-wlm and munge failed" >&2
fi
for tool in sbatch squeue scontrol sinfo slurmctld slurmd munged; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool (Debian's slurm-wlm and munge provide the Slurm daemons and commands)"
done
[ "$(nproc)" -ge 2 ] || skip "the README's tasks take two processors each, and this machine has $(nproc)"

# The README's blocks, each found by the comment line before its fence.
readme_block() {  # readme_block NAME: the lines of the fenced block after <!-- cluster-test: NAME -->
  awk -v mark="<!-- cluster-test: $1 -->" '
    $0 == mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$readme"
}

work=$(mktemp -d /tmp/formulon-cluster.XXXXXX)
chmod 755 "$work"  # munged wants its socket's folders searchable by all
mkdir -m 700 "$work/munge"
mkdir "$work/slurm" "$work/slurm/state" "$work/slurm/spool" "$work/job"
job=""
passed=0
failed=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failed=$((failed + 1))
  fi
}

show_logs() {
  local f
  for f in "$work"/slurm/*.log "$work"/munge/munged.log "$work"/job/slurm-*.out; do
    [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }
  done
}

stop_daemon() {  # stop_daemon PIDFILE: ends the daemon this script started, waiting for it
  local pid i
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  kill -9 "$pid" 2>/dev/null || true
}

finish() {
  if [ -n "$job" ] && [ -n "$(squeue -h -j "$job" -o %i 2>/dev/null)" ]; then
    scancel "$job" 2>/dev/null
    for _ in $(seq 1 50); do
      [ -z "$(squeue -h -j "$job" -o %i 2>/dev/null)" ] && break
      sleep 0.2
    done
  fi
  stop_daemon "$work/slurm/slurmd.pid"
  stop_daemon "$work/slurm/slurmctld.pid"
  stop_daemon "$work/munge/munged.pid"
  rm -rf "$work"
}
trap finish EXIT

fail_now() {  # fail_now MESSAGE: reports, shows the daemons' logs, ends the test
  echo "FAIL $1"
  show_logs
  echo "cluster: $passed passed, $((failed + 1)) failed"
  exit 1
}

# munged with a key of its own: nothing here talks to a munged of the machine.
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 600 "$work/munge/munge.key"
munged --key-file="$work/munge/munge.key" --socket="$work/munge.socket" --pid-file="$work/munge/munged.pid" \
  --log-file="$work/munge/munged.log" --seed-file="$work/munge/munged.seed" ||
  fail_now "munged did not start"

# Python for the checks, one with NumPy for the exported formula where there is one.
python=python3
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import numpy' 2>/dev/null; then python=$candidate; break; fi
done

# Two free ports for the controller and the node's daemon.
read -r ctld_port node_port < <("$python" -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
host=$(hostname -s)
# The node as slurmd sees the hardware ("NodeName=... CPUs=... RealMemory=...").
node=$(slurmd -C | head -n 1)
export SLURM_CONF="$work/slurm/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=formulon
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$work/munge.socket
CredType=cred/munge
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/slurmctld.log
SlurmdLogFile=$work/slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=local Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld || fail_now "slurmctld did not start"
slurmd || fail_now "slurmd did not start"
for _ in $(seq 1 100); do
  [ "$(sinfo -h -n "$host" -o %t 2>/dev/null)" = idle ] && break
  sleep 0.2
done
[ "$(sinfo -h -n "$host" -o %t 2>/dev/null)" = idle ] || fail_now "the node did not become idle: $(sinfo 2>&1)"

# The README's commands, with this build's formulon-cli first on the PATH.
export PATH="$(dirname "$cli"):$PATH"
readme_block submit >"$work/job/submit.sh"
readme_block search.sh >"$work/job/search.sh"
readme_block afterwards >"$work/job/afterwards.sh"
for f in submit.sh search.sh afterwards.sh; do
  [ -s "$work/job/$f" ] || fail_now "README.md has no block marked <!-- cluster-test: ${f%.sh} -->"
done
check "search.sh starts with #!/bin/sh" "#!/bin/sh" "$(head -n 1 "$work/job/search.sh")"
tasks=$(sed -n 's/.*sbatch .*--array=1-\([0-9][0-9]*\).*/\1/p' "$work/job/submit.sh")
[ -n "$tasks" ] || fail_now "the README's submission has no --array=1-N"
seconds=$(sed -n 's/.*--seconds \([0-9][0-9]*\).*/\1/p' "$work/job/search.sh")

submit_and_wait() {  # submit_and_wait SCRIPT: runs the README's submission, waits for its tasks; sets job and ran
  local started submitted
  started=$(date +%s)
  submitted=$(sh -e "$1" 2>&1) || fail_now "the README's submission $1 failed: $submitted"
  job=$(printf '%s\n' "$submitted" | sed -n 's/^Submitted batch job \([0-9][0-9]*\)$/\1/p')
  [ -n "$job" ] || fail_now "sbatch printed no job id: $submitted"
  while [ -n "$(squeue -h -j "$job" -o %i 2>/dev/null)" ]; do
    [ $(($(date +%s) - started)) -lt "$bound" ] || fail_now "the tasks of $1 had not ended after $bound s: $(squeue 2>&1)"
    sleep 1
  done
  ran=$(($(date +%s) - started))
}

task_states() {  # task_states: "ID STATE EXITCODE" of each task of $job
  scontrol show job -o "$job" | sed -n 's/.*ArrayTaskId=\([0-9]*\) .*JobState=\([A-Z]*\) .* ExitCode=\([0-9:]*\).*/\1 \2 \3/p' | sort -n
}

completed() {  # completed N: the states of N tasks that all ended well
  local i
  for i in $(seq 1 "$1"); do echo "$i COMPLETED 0:0"; done
}

# same_as_program PROGRAM_JSON ARGS: whether formula.py's f(ARGS) gives the values of eval --json
same_as_program() {
  "$python" -c '
import json, math, sys
exec(open("formula.py").read())
want = [float(v) for v in json.loads(sys.argv[1])["values"]]
got = [float(v) for v in eval("f(%s)" % sys.argv[2])]
def same(a, b):
    if math.isnan(a) or math.isnan(b): return math.isnan(a) and math.isnan(b)
    if math.isinf(a) or math.isinf(b): return a == b
    return abs(a - b) <= 1e-12 * max(abs(a), abs(b))
print("same" if len(want) == len(got) and all(map(same, want, got)) else "differ: %s / %s" % (want, got))' "$1" "$2" 2>&1
}

cd "$work/job" || exit 2
submit_and_wait submit.sh

# Every task ended well, and each one's run is in its own copy.
check "every task completed" "$(completed "$tasks")" "$(task_states)"
json() {  # json EXPR: a Python expression over the JSON object d read from stdin
  "$python" -c 'import json, sys; d = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"
}
# A task's run is the current period of its copy; merge sums the periods.
sum_processed=0
sum_seconds=0
for i in $(seq 1 "$tasks"); do
  read -r processed secs < <(formulon-cli dump --json "task-$i.flx" 2>/dev/null |
                             json '"%d %d" % (d["stats"]["current"]["processed"], d["stats"]["current"]["seconds"])')
  check "task $i searched" "True" "$([ "${processed:-0}" -gt 0 ] 2>/dev/null && echo True || echo False)"
  sum_processed=$((sum_processed + ${processed:-0}))
  sum_seconds=$((sum_seconds + ${secs:-0}))
done

afterwards=$(sh -e afterwards.sh 2>&1)
check "the README's merge, front and export" 0 $?
dump=$(formulon-cli dump --json all.flx)
check "the merged statistics hold every task's run" "$sum_processed $sum_seconds" \
  "$(echo "$dump" | json '"%d %d" % (d["stats"]["current"]["processed"], d["stats"]["current"]["seconds"])')"
results=$(echo "$dump" | json 'len(d["results"])')
check "the tasks stored results, not only pending variants" "True" "$([ "$results" -gt 0 ] && echo True || echo False)"
# front: the last row is the formula with the highest all-point score of all
top_score=$(echo "$dump" | json '"%.4f%%" % (100 * max(float(r["allScore"]) for r in d["results"] + d["pendings"]))')
check "front ends with the most accurate formula" "$top_score" \
  "$(printf '%s\n' "$afterwards" | grep -E '^ *[0-9]+  ' | tail -n 1 | awk '{print $2}')"
# export: the best formula of all, as Python that computes what the program computes
best=$(echo "$dump" | json 'max(d["results"] + d["pendings"], key=lambda r: float(r["fitness"]))["text"]')
check "formula.py holds the best formula" "# y = $best" "$(head -n 1 formula.py 2>/dev/null)"
# thirteen x across the goal's interval
xs=$(echo "$dump" | json '" ".join(repr(d["goal"]["minX"] + k * (d["goal"]["maxX"] - d["goal"]["minX"]) / 12) for k in range(13))')
# shellcheck disable=SC2086
program=$(formulon-cli eval --json -- "$best" $xs)
check "formula.py computes the best formula" "same" "$(same_as_program "$program" "[$(echo $xs | tr ' ' ',')]")"

echo "cluster test: $tasks tasks of ${seconds:-?} s ran in $ran s; all.flx: $results results," \
  "$(echo "$dump" | json 'len(d["pendings"])') pending; best: $best"

# The README's table: a CSV of a few thousand rows as the base project, the
# same search.sh, and the same merge, front and export afterwards.
readme_block table >"$work/job/table.sh"
[ -s "$work/job/table.sh" ] || fail_now "README.md has no block marked <!-- cluster-test: table -->"
rm -f task-*.flx all.flx formula.py
"$python" -c '
import math, random
random.seed(7)
print("a,b,y")
for _ in range(3000):
    a, b = random.uniform(-2, 2), random.uniform(-2, 2)
    print("%.17g,%.17g,%.17g" % (a, b, a * b + math.sin(a)))' >rows.csv
table_tasks=$(sed -n 's/.*sbatch .*--array=1-\([0-9][0-9]*\).*/\1/p' table.sh)
submit_and_wait table.sh
check "table: every task completed" "$(completed "$table_tasks")" "$(task_states)"
afterwards=$(sh -e afterwards.sh 2>&1)
check "table: the README's merge, front and export" 0 $?
dump=$(formulon-cli dump --json all.flx)
check "table: the merged project is the table" "['a', 'b'] 3000" \
  "$(echo "$dump" | json '"%s %d" % ([v["name"] for v in d["variables"]], d["goal"]["table"]["rows"])')"
best=$(echo "$dump" | json 'max(d["results"] + d["pendings"], key=lambda r: float(r["fitness"]))["text"]')
check "table: formula.py holds the best formula" "# y = $best" "$(head -n 1 formula.py 2>/dev/null)"
# The exported f(a, b) at a few rows against the program's own values there.
program=$(formulon-cli eval --json --project all.flx -- "$best" a=-1.5 b=0.5 a=0 b=0 a=1.25 b=-2 a=2 b=2)
check "table: formula.py computes the best formula" "same" \
  "$(same_as_program "$program" "[-1.5, 0, 1.25, 2], [0.5, 0, -2, 2]")"
echo "cluster test, table: $table_tasks tasks; best: $best"
[ "$failed" -eq 0 ] || show_logs
echo "cluster: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
