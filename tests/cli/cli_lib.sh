# What the formulon-cli test scripts share: run the binary named by $cli,
# capturing its output, and compare, counting failures.

run() {  # run ARGS...: captures stdout, stderr and the status
  local o e
  o=$(mktemp) e=$(mktemp)
  "$cli" "$@" >"$o" 2>"$e"
  status=$?
  out=$(cat "$o") err=$(cat "$e")
  rm -f "$o" "$e"
}

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
