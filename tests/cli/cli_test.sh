#!/usr/bin/env bash
# Runs formulon-cli as a user does and checks its output and exit statuses.
# FORMULON_CLI names the binary.
set -u
cli=${FORMULON_CLI:?FORMULON_CLI must name the formulon-cli binary}
failures=0
out=""
err=""
status=0

# shellcheck source=cli_lib.sh
source "$(dirname "$0")/cli_lib.sh"

have_locale() { locale -a 2>/dev/null | grep -qix "$1"; }

json() {  # json EXPR: evaluates a Python expression over the JSON object d read from stdin
  python3 -c 'import json, sys; d = json.load(sys.stdin); print(eval(sys.argv[1]))' "$1"
}

export LC_ALL=C.UTF-8

# text, markup
run text "sin(x)+2*x";             check "text" "sin(x)+2*x" "$out"; check "text status" 0 $status
run text "x+(1+2)";                check "text regroups" "x+1+2" "$out"
run markup "x*(x+1)";              check "markup" "<math>x<mop>*</mop><mpar>(</mpar>x+1<mpar>)</mpar></math>" "$out"
run text --json "sin(x)"
check "text json" '{"elements":2,"markup":"<math><mfn>sin(</mfn>x<mfn>)</mfn></math>","text":"sin(x)"}' "$out"

# eval: leading minus signs are formulas and numbers, "--" ends the options
run eval -x^2 -3 2.5;              check "eval minus" $'9\n6.25' "$out"
run eval 1/x 0;                    check "eval inf" "inf" "$out"
run eval -- -1/x 0;                check "eval -inf" "-inf" "$out"
run eval "ind" 1;                  check "eval nan" "-ind" "$out"
run eval 0.1*x 1;                  check "eval 15 digits" "0.1" "$out"
run eval --json "1/x" 0 -1 2;      check "eval json" '{"values":["inf",-1.0,0.5]}' "$out"
run eval --json "sqrt(x)" -1;      check "eval json nan" '{"values":["nan"]}' "$out"
run eval x 1,5;                    check "eval wrong number status" 1 $status
check "eval wrong number" $'formulon-cli eval: \'1,5\' is not a number (the decimal separator here is \'.\')\nTry \'formulon-cli eval --help\'.' "$err"
run eval x -- --json;              check "eval -- keeps option text" "formulon-cli eval: '--json' is not a number" "$(echo "$err" | head -n 1)"
run eval -- --x 2;                 check "eval formula with two minus signs after --" "2" "$out"
run eval x;                        check "eval without x" 1 $status

# encode, decode
run encode "x*2";                  check "encode" "82 40 00 00 00 00 00 00 00 00 40" "$out"
run encode --json "-x";            check "encode json" '{"hex":"80 40"}' "$out"
run decode 82 40 00 00 00 00 00 00 00 00 40;  check "decode args" "x*2" "$out"
run decode "c6 80 40";             check "decode one argument" "sin(-x)" "$out"
out=$(echo "84 40 40" | "$cli" decode -); check "decode stdin" "x+x" "$out"
run decode --json 86 40;           check "decode json" '{"text":"sin(x)"}' "$out"
run decode 90;                     check "decode wrong op" "Wrong operation or function id" "$err"; check "decode wrong op status" 2 $status
run decode --json 41;              check "decode wrong var json" '{"error":{"message":"Wrong variable id"}}' "$out"
run decode 82 40;                  check "decode short" "Malformed tree" "$err"; check "decode short status" 2 $status
run decode 40 40;                  check "decode trailing" "Malformed tree" "$err"
run decode zz;                     check "decode not hex status" 2 $status
run decode "$(printf '80 %.0s' $(seq 1 20000))40";  check "decode too deep" "Formula nested deeper than 1000 levels" "$err"

# compile errors
run text "2x"
check "compile error status" 2 $status
check "compile error text" $'No operation for argument\nExpression: 2x\nCharacter Number: 2' "$err"
run text --json " x"
check "compile error json" '{"error":{"code":4,"message":"Wrong symbol","position":0}}' "$out"
check "compile error json status" 2 $status

# goal, range, fitness
run goal --expr x^2 --min 0 --max 2 --count 3 --apcf 1
check "goal" $'goal points (3):\n0\t0\n1\t1\n2\t4\nadditional points (2):\n0.5\t0.25\n1.5\t2.25\nyMin: 0\nyMax: 4\nxFirst: 0\nxLast: 2\nconstRange: 4' "$out"
run goal --json --expr 1/x --min -1 --max 1 --count 2
check "goal json with range warning" '{"additionalX":[],"additionalY":[],"constRange":1.0,"rangeWarning":true,"variables":[{"max":1.0,"min":-1.0,"name":"x"}],"x":[-1.0,1.0],"xFirst":-1.0,"xLast":1.0,"y":[-1.0,1.0],"yMax":1.0,"yMin":-1.0}' "$out"
run goal --json --expr 1/x --min -1 --max 1 --count 3
check "goal failure json" '{"error":{"level":"error","message":"Expression is infinite or indefinite at X = 0"}}' "$out"
check "goal failure status" 2 $status
run goal --expr x --min 1 --max 1 --count 2
check "goal min max" "Min X must be lower than Max X" "$err"; check "goal min max status" 2 $status
run goal --expr x --min 0 --max 1;  check "goal without count" 1 $status
run goal --expr x --min a --max 1 --count 2; check "goal bad number" 1 $status
run goal --expr x --min 0 --max 1 --count 1; check "goal count below 2" 1 $status
tmp=$(mktemp -d)
printf '0 0\n3 30\n1 10\n' >"$tmp/points.txt"
run goal --json --points "$tmp/points.txt" --count 5
check "goal from points" '[0.0,0.5,1.0,2.0,3.0]' "$(echo "$out" | sed -E 's/.*"x":(\[[^]]*\]).*/\1/')"
printf '1 2 3\n' >"$tmp/odd.txt"
run goal --points "$tmp/odd.txt";   check "goal odd points file" "$tmp/odd.txt:1: the x value '3' has no y value after it" "$err"
check "odd status" 2 $status
run goal --points "$tmp/missing.txt"; check "goal missing file status" 2 $status

# points files as data comes: comments, headers, separators, decimal points;
# errors name the file and the line
grid_or_error() {  # grid_or_error CONTENT [OPTIONS...]: the grid points, or the status and message
  printf '%b' "$1" >"$tmp/data.txt"
  shift
  run goal --json --points "$tmp/data.txt" "$@"
  if [ $status = 0 ]; then echo "$out" | json 'd["gridPoints"]'; else
    msg=$(echo "$out" | json 'd["error"]["message"]'); echo "$status ${msg//$tmp/TMP}"; fi
}
while IFS='|' read -r name content options expected; do
  # shellcheck disable=SC2086
  check "points: $name" "$expected" "$(grid_or_error "$content" $options)"
done <<'ROWS'
numbers in pairs|1 2 3 4\n5 6\n||[[1.0, 2.0], [3.0, 4.0], [5.0, 6.0]]
comment line|# x y\n1 2\n2 4\n||[[1.0, 2.0], [2.0, 4.0]]
csv header|x,y\n1,2\n2.5,4\n||[[1.0, 2.0], [2.5, 4.0]]
semicolons and decimal commas|x;y\n1,5;2\n2;3\n||[[1.5, 2.0], [2.0, 3.0]]
tabs and a header|x\ty\n1\t2\n3\t4\n||[[1.0, 2.0], [3.0, 4.0]]
columns by name|t,v,e\n0,1,9\n1,2,8\n|--columns t,e|[[0.0, 9.0], [1.0, 8.0]]
columns by number|t v e\n0 1 9\n1 2 8\n|--columns 3,2|[[8.0, 2.0], [9.0, 1.0]]
a word on line 3|x y\n1 2\n3 abc\n||2 TMP/data.txt:3: 'abc' is not a number
no such column|x,y\n1,2\n2,3\n|--columns x,z|2 TMP/data.txt: there is no column named 'z' (the columns are: x, y)
ROWS
printf 'x y e\n1 2 3\n2 3 4\n' >"$tmp/data.txt"
run goal --verbose --points "$tmp/data.txt"
check "points: more columns than two make a table" \
  "$tmp/data.txt has 3 columns: a table of the inputs x (column 1), y (column 2) and the output e, the last numeric column (--columns A,B,...:Y or X,Y chooses others)" \
  "$(echo "$err" | grep 'has 3 columns')"
check "points: --verbose says how the table was read" \
  "$tmp/data.txt: columns separated by white space, '.' as decimal point, header on line 1, inputs from columns 1 (x), 2 (y) and y from column 3 (e) of 3; rows read: 2" \
  "$(echo "$err" | grep 'rows read')"
run goal --verbose --points "$tmp/data.txt" --columns x,y
check "points: --verbose says how the file was read" \
  "$tmp/data.txt: columns separated by white space, '.' as decimal point, header on line 1, x from column 1 (x) and y from column 2 (y) of 3; points read: 2" \
  "$(echo "$err" | grep 'points read')"
run goal --points "$tmp/data.txt" --columns 1
check "points: --columns needs two columns" 1 $status
run goal --expr x --min 0 --max 1 --count 2 --columns 1,2
check "points: --columns without --points" 1 $status
# Repeated measurements: one point for each x, said so, and no points made up between them.
printf '1 1.9\n1 2.1\n2 3.9\n2 4.1\n3 9.2\n3 8.8\n' >"$tmp/repeated.txt"
run goal --json --points "$tmp/repeated.txt"
check "repeated x: goal points" "[1.0, 2.0, 3.0] [[1.0, 1.9], [2.0, 3.9], [3.0, 9.2]]" \
  "$(echo "$out" | json '"%s %s" % (d["x"], d["gridPoints"])')"
check "repeated x: warning" \
  "$tmp/repeated.txt: 3 point(s) repeat the x of another point (the first such x is 1); the goal keeps one point for each x" \
  "$err"
# Tables of several inputs: chosen by --columns A,B,...:Y, or found in rows of
# more than two numeric columns; names from the header, rows as given.
printf 'T (K);p;V\n300;1;2\n310;3;4\n320;5;7\n' >"$tmp/gas.csv"
run goal --json --points "$tmp/gas.csv"
check "table: names, ranges and rows" "['T_K', 'p'] [300.0, 320.0] [1.0, 3.0, 5.0] V [2.0, 4.0, 7.0]" \
  "$(echo "$out" | json '"%s %s %s %s %s" % ([v["name"] for v in d["variables"]], [d["variables"][0]["min"], d["variables"][0]["max"]], d["columns"]["p"], d["yName"], d["y"])')"
check "table: the choice is said" \
  "$tmp/gas.csv has 3 columns: a table of the inputs T_K (column 1), p (column 2) and the output V, the last numeric column (--columns A,B,...:Y or X,Y chooses others)" "$err"
run goal --json --points "$tmp/gas.csv" --columns 'V,p:T (K)'
check "table: --columns by name" "['V', 'p'] [300.0, 310.0, 320.0]" \
  "$(echo "$out" | json '"%s %s" % ([v["name"] for v in d["variables"]], d["y"])')"
check "table: a choice is not said" "" "$err"
run goal --points "$tmp/gas.csv" --columns 1,3
check "table: --columns X,Y reads points" "goal points (3):" "$(echo "$out" | head -n 1)"
run goal --points "$tmp/gas.csv" --columns 'p,q:V'
check "table: unknown column" 2 $status
check "table: unknown column message" "$tmp/gas.csv: there is no column named 'q' (the columns are: T (K), p, V)" "$err"
run goal --points "$tmp/gas.csv" --count 10
check "table: --count refused" 1 $status
printf '1 2 3\n1 5 6\n' >"$tmp/plain3.txt"
run goal --json --points "$tmp/plain3.txt"
check "table: unnamed columns, rows kept" "['x1', 'x2'] [1.0, 1.0] [3.0, 6.0]" \
  "$(echo "$out" | json '"%s %s %s" % ([v["name"] for v in d["variables"]], d["columns"]["x1"], d["y"])')"
run fitness --json "T_K/100+p" --points "$tmp/gas.csv"
check "table: fitness over the rows" "5.3 True" "$(echo "$out" | json '"%s %s" % (round(d["mainDifferenceSum"], 9), d["rangeOk"])')"
# A table project: saved as version 1.4, searched, dumped with its rows on
# request, its formulas exported with the names, merged only with the same table.
run new "$tmp/gas.flx" --points "$tmp/gas.csv" --columns 'T (K),p:V' --method classic
check "table project: version 1.4" "20 ['T_K', 'p'] 3" \
  "$("$cli" dump --json "$tmp/gas.flx" | json '"%d %s %d" % (d["version"], [v["name"] for v in d["variables"]], d["goal"]["table"]["rows"])')"
check "table project: dump --rows" $'T_K\tp\tV\n300\t1\t2' "$("$cli" dump --rows "$tmp/gas.flx" | grep -A1 '^T_K')"
run add "$tmp/gas.flx" "T_K/100+p";             check "table project: add in the names" 0 $status
run add "$tmp/gas.flx" "x+1";                   check "table project: x is no variable of it" 2 $status
run eval --project "$tmp/gas.flx" "T_K/100+p" T_K=300 p=1; check "eval over a project's variables" "4" "$out"
run export "$tmp/gas.flx" --format c
check "table project: C export" "double formula(double T_K, double p) { return T_K/100.0+p; }" "$(echo "$out" | tail -n 1)"
cp "$tmp/gas.flx" "$tmp/gas2.flx"
run merge "$tmp/gas.flx" "$tmp/gas2.flx" --save "$tmp/gas-all.flx"; check "table projects merge" 0 $status
printf 'T (K);p;V\n300;1;2\n310;3;4\n320;5;8\n' >"$tmp/gas-b.csv"
run new "$tmp/gas-b.flx" --points "$tmp/gas-b.csv"
run merge "$tmp/gas.flx" "$tmp/gas-b.flx" --save "$tmp/gas-ab.flx"
check "tables that differ do not merge" 2 $status
check "tables that differ: no file" "no" "$([ -e "$tmp/gas-ab.flx" ] && echo yes || echo no)"
# Formulas over named variables: --vars, values as NAME=VALUE, ranges by --var.
run text "x1*x2+sin(x3)" --vars x1,x2,x3;      check "vars: names with digits" "x1*x2+sin(x3)" "$out"
run eval "a*b+1" --vars a,b a=2 b=3 a=-1 b=1;  check "vars: eval points" $'7\n0' "$out"
run eval "a*b" --vars a,b a=2;                 check "vars: eval needs every variable" 1 $status
run eval "a*b" --vars a,b 2 3;                 check "vars: eval needs names" 1 $status
run eval "a" --vars a,b c=1;                   check "vars: eval unknown name" 1 $status
run text "a+b" --vars a,sin;                   check "vars: a function is no name" 1 $status
run encode "b" --vars a,b;                     hex=$out
run decode $hex --vars a,b;                    check "vars: decode names" "b" "$out"
run decode $hex;                               check "vars: decode beyond the variables" 2 $status
run range --json "sqrt(a-b)" --var a=0:1 --var b=0:1
check "vars: range over the box fails" "False" "$(echo "$out" | json 'd["pass"]')"
run range "ln(a)+b" --vars a,b --var a=1:2 --var b=-1:1
check "vars: range per variable" $'lower: -1\nupper: 1.69314718055995\npass: yes' "$out"
run range "a" --vars a,b --var a=1:2;          check "vars: a range missing" 1 $status
run range "a" --var a=2:1;                     check "vars: a bad range" 1 $status
rm -rf "$tmp"
run range "1/(x-3)" --min 1 --max 2; check "range" $'lower: -1\nupper: -0.5\npass: yes' "$out"
run range --json "tan(x)" --min 0 --max 3; check "range json" '{"lower":"-inf","pass":false,"upper":"inf"}' "$out"
run range x;                         check "range without interval" 1 $status
run fitness --json "x+1" --expr x --min 0 --max 1 --count 11 --kind exponential --weight 0.05
check "fitness json" '{"allDifferenceSum":11.0,"allScore":0.6666666666666667,"elements":3,"fitness":0.6777831512668792,"mainDifferenceSum":11.0,"mainFitness":0.6777831512668792,"mainScore":0.6666666666666667,"maxDifference":1.0,"nonFinite":false,"rangeOk":true}' "$out"
run fitness --json "1/x" --expr x --min -1 --max 1 --count 3
check "fitness non-finite" 'true false' "$(echo "$out" | sed -E 's/.*"nonFinite":([a-z]+).*"rangeOk":([a-z]+).*/\1 \2/')"
run fitness x --expr x --min 0 --max 1 --count 2 --kind cubic; check "fitness bad kind" 1 $status

# project files: new, add, dump
tmp=$(mktemp -d)
run new "$tmp/p.flx" --expr "x^2" --min 0 --max 2 --count 5 --apcf 1 --places 3 --threads 2 --restart-count 500
check "new" "created $tmp/p.flx" "$out"
run new "$tmp/p.flx" --expr x --min 0 --max 1 --count 2
check "new refuses to overwrite" 2 $status
run new "$tmp/p.flx" --force --expr x --min 0 --max 1 --count 2 --threads 9
check "new bad thread count" 1 $status
run new "$tmp/q.flx" --expr x --min 0 --max 1
check "new without count" 1 $status
run add "$tmp/p.flx" "x*x";         check "add" "#1 99.8890% (100.0000%) x*x" "$out"
run add --json "$tmp/p.flx" "x+1"
check "add json" '{"allScore":0.78125,"fitness":0.7823274635867091,"id":2,"text":"x+1"}' "$out"
run add "$tmp/p.flx" "2x";          check "add compile error" 2 $status
# With the rangecheck on, a formula with a pole between the goal points is
# refused (it would score 0 once the project is read again); the file stays.
cp "$tmp/p.flx" "$tmp/p-before.flx"
run add "$tmp/p.flx" "1/(x-0.3)";   check "add refuses a failing rangecheck" 2 $status
check "add refusal message" $'Expression may be infinite or indefinite between Min X and Max X\n(Ensure Distinctness of Results is on)' "$err"
check "add refusal leaves the file" "same" "$(cmp -s "$tmp/p.flx" "$tmp/p-before.flx" && echo same)"
run dump --json "$tmp/p.flx"
check "dump json params" '{"cancelConstants":true,"fitConstants":true,"lowPriority":true,"maxElements":40,"mutationCycles":2,"pointFitness":0,"populationSize":200,"rangeCheck":true,"restartByTime":false,"restartValue":500,"roundingPlaces":3,"searchMethod":"evolution","threadCount":2,"weightFactor":0.01}' \
  "$(echo "$out" | sed -E 's/.*"params":(\{[^}]*\}).*/\1/')"
check "dump json results" '[{"allScore":1.0,"currentPeriod":true,"fitness":0.9988899635867091,"id":1,"size":3,"text":"x*x"},{"allScore":0.78125,"currentPeriod":true,"fitness":0.7823274635867091,"id":2,"size":3,"text":"x+1"}]' \
  "$(echo "$out" | sed -E 's/.*"results":(\[[^]]*\]).*/\1/')"
run dump "$tmp/p.flx"
check "dump lists results" "  #2 current 78.2327% (78.1250%) x+1" "$(echo "$out" | grep '#2')"
printf 'garbage' >"$tmp/bad.flx"
run dump "$tmp/bad.flx"
check "dump bad file status" 2 $status
check "dump bad file message" "Error reading file: $tmp/bad.flx" "$(echo "$err" | tail -n 1)"
printf '1 2\n3 4\n' >"$tmp/data.txt"
run dump "$tmp/data.txt"
check "dump of a points file" $'The file is not a project file\nError reading file: '"$tmp/data.txt 2" "$err $status"
run dump --json "$tmp/missing.flx"; check "dump missing file" 2 $status

# search: a short run saved, then resumed from the project. Runs that must get
# somewhere in their fraction of a second take the normal priority: at the
# lowest one (the default) other tests running meanwhile may starve them.
run search --priority normal --json --expr "x^2+x" --min -1 --max 1 --count 10 --threads 2 --seconds 0.6 --save "$tmp/s.flx"
check "search status" 0 $status
check "search json has results and stats" "yes" "$(echo "$out" | grep -q '"results":\[' && echo "$out" | grep -q '"processed":' && echo yes)"
pend=$(echo "$out" | json 'len(d["pendings"])')
"$cli" dump --json "$tmp/s.flx" >"$tmp/dump.json" 2>/dev/null
check "search saved its pending variants" "$pend" "$(grep -o '"elapsedMs"' "$tmp/dump.json" | wc -l)"
run search --priority normal --json --project "$tmp/s.flx" --seconds 0.6 --threads 1
check "search json counts node evaluations" "yes" "$(echo "$out" | grep -Eq '"evaluations":[1-9][0-9]*' && echo yes)"
check "search resumes a project" 0 $status
check "resumed run counted a second period" "yes" \
  "$("$cli" dump --json "$tmp/s.flx" | grep -Eq '"total":\{"improvements":[0-9]+,"processed":[1-9]' && echo yes)"
run search --expr x --min 0 --max 1;  check "search without count" 1 $status

# search --project with new parameters: stored results and the resumed
# pending variant are judged with them before the run, so what the run prints
# is what the saved file reads back as.
run new "$tmp/w.flx" --expr "x^2+x" --min -1 --max 1 --count 10 --weight 0.5
run add --json "$tmp/w.flx" "x*x+x"
added=$(echo "$out" | sed -E 's/.*"fitness":([^,]*),.*/\1/')
# The results' fitness and id (not the "best" entry, which repeats one of them).
fitness_ids() { sed -E 's/"best":\{[^}]*\},?//' | grep -o '"fitness":[^,]*,"id":[0-9]*' | sort; }
for change in "--weight 0.01" "--places 2" "--kind exponential"; do
  # A run stopped long before its restart limit leaves its variant pending.
  run search --priority normal --json --project "$tmp/w.flx" --seconds 0.4 --threads 1 --seed 7 --restart-seconds 20
  check "search before $change leaves a pending variant" "yes" "$(echo "$out" | grep -Eq '"pendings":\[\{' && echo yes)"
  # shellcheck disable=SC2086
  run search --priority normal --json --project "$tmp/w.flx" --seconds 0.5 --threads 1 --seed 7 --restart-count 300 --top 100000 $change
  check "search $change status" 0 $status
  printed=$(echo "$out" | fitness_ids)
  run dump --json "$tmp/w.flx"
  check "search $change judged results as read back" "$(echo "$out" | fitness_ids)" "$printed"
done
first=$(echo "$out" | grep -o '"fitness":[^,]*,"id":1,' | sed -E 's/"fitness":([^,]*),.*/\1/')
check "first result re-judged" "yes" "$([ -n "$first" ] && [ "$first" != "$added" ] && echo yes)"
rm -rf "$tmp"

# files that must not betray the user
tmp=$(mktemp -d)
"$cli" new "$tmp/p.flx" --expr "x^2" --min 0 --max 1 --count 5 >/dev/null
mkdir "$tmp/sub" && mv "$tmp/p.flx" "$tmp/sub/real.flx" && ln -s sub/real.flx "$tmp/link.flx"
run add "$tmp/link.flx" "x*x"
check "add through a link" 0 $status
check "the link stays a link" "sub/real.flx" "$(readlink "$tmp/link.flx")"
check "the real file got the result" "1" "$("$cli" dump --json "$tmp/sub/real.flx" | grep -o '"text":"x\*x"' | wc -l)"
mkfifo "$tmp/fifo.flx"
cp "$tmp/sub/real.flx" "$tmp/ro.flx" && chmod 444 "$tmp/ro.flx"
mkdir "$tmp/folder.flx"
node_ok=no
mknod "$tmp/node.flx" c 1 3 2>/dev/null && node_ok=yes
# name | verb and arguments | expected last line of stderr
while IFS='|' read -r name args message; do
  [ "$name" = node ] && [ $node_ok = no ] && { echo "SKIP device node: mknod not permitted"; continue; }
  before=$(ls -l --time-style=+%s.%N "$tmp" | md5sum)
  eval "run $args"
  check "$name: status" 2 $status
  check "$name: message" "$message" "$(echo "$err" | tail -n 1)"
  check "$name: untouched" "$before" "$(ls -l --time-style=+%s.%N "$tmp" | md5sum)"
done <<EOF2
fifo dump|dump "\$tmp/fifo.flx"|Can't open file: $tmp/fifo.flx for reading (not a regular file)
fifo points|goal --points "\$tmp/fifo.flx"|Can't open file: $tmp/fifo.flx for reading (not a regular file)
fifo new|new "\$tmp/fifo.flx" --force --expr x --min 0 --max 1 --count 3|Can't open file $tmp/fifo.flx for writing (not a regular file)
folder dump|dump "\$tmp/folder.flx"|Can't open file: $tmp/folder.flx for reading (not a regular file)
folder new|new "\$tmp/folder.flx" --force --expr x --min 0 --max 1 --count 3|Can't open file $tmp/folder.flx for writing (not a regular file)
node|new "\$tmp/node.flx" --force --expr x --min 0 --max 1 --count 3|Can't open file $tmp/node.flx for writing (not a regular file)
read-only add|add "\$tmp/ro.flx" x+1|Can't open file $tmp/ro.flx for writing (error 13: Permission denied)
EOF2
check "read-only keeps its content" "$(cmp -s "$tmp/ro.flx" "$tmp/sub/real.flx" && echo same)" "$(cmp -s "$tmp/ro.flx" "$tmp/sub/real.flx" && echo same)"
if command -v runuser >/dev/null && [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  # A folder everybody may write: rename alone would let nobody replace root's project.
  shared=$(mktemp -d) && chmod 777 "$shared" && cp "$tmp/sub/real.flx" "$shared/root.flx" && chmod 644 "$shared/root.flx"
  sum=$(md5sum <"$shared/root.flx")
  runuser -u nobody -- "$cli" add "$shared/root.flx" x+2 >/dev/null 2>"$tmp/nobody.err"
  check "nobody: status" 2 $?
  check "nobody: message" "Can't open file $shared/root.flx for writing (error 13: Permission denied)" "$(tail -n 1 "$tmp/nobody.err")"
  check "nobody: root's project untouched" "$sum" "$(md5sum <"$shared/root.flx")"
  check "nobody: no file left" "root.flx" "$(ls "$shared")"
  rm -rf "$shared"
else
  echo "SKIP ordinary-user checks: not root or no runuser"
fi

# bad numbers and bad options: a message that names them, nothing done.
# Status 1 for what the command line gets wrong, 2 for what cannot be done.
while IFS='|' read -r name args expected message; do
  eval "run $args"
  check "$name: status" "$expected" $status
  check "$name: message" "$message" "$(echo "$err" | head -n 1)"
  [ "$expected" = 1 ] && check "$name: points to the help" "Try 'formulon-cli ${args%% *} --help'." "$(echo "$err" | sed -n 2p)"
  check "$name: no output" "" "$out"
done <<'EOF2'
seconds 0|search --expr x --min 0 --max 1 --count 3 --seconds 0|1|formulon-cli search: --seconds: 0 is not a time above 0
seconds -1|search --expr x --min 0 --max 1 --count 3 --seconds -1|1|formulon-cli search: --seconds: -1 is not a time above 0
seconds nan|search --expr x --min 0 --max 1 --count 3 --seconds nan|1|formulon-cli search: --seconds: nan is not a time above 0
misspelt option|search --expr x --min 0 --max 1 --count 3 --second 2|1|formulon-cli search: unknown option --second (did you mean --seconds?)
unknown option|eval x 1 --bogus|1|formulon-cli eval: unknown option --bogus
formula with two minus signs|eval --x 2|1|formulon-cli eval: unknown option --x
option without its value|search --expr x --min 0 --max 1 --count 3 --top|1|formulon-cli search: option --top needs a value
option before another|new p.flx --points --force|1|formulon-cli new: option --points needs a value
flag with a value|text --json=yes x|1|formulon-cli text: option --json takes no value
top not a number|search --expr x --min 0 --max 1 --count 3 --top abc|1|formulon-cli search: --top: 'abc' is not a whole number
seed out of range|search --expr x --min 0 --max 1 --count 3 --seed -1|1|formulon-cli search: --seed: -1 is not from 0 to 4294967295
threads out of range|new p.flx --expr x --min 0 --max 1 --count 3 --threads 9|1|formulon-cli new: --threads: 9 is not from 1 to 8
count not a number|goal --expr x --min 0 --max 1 --count many|1|formulon-cli goal: --count: 'many' is not a whole number
min not a number|goal --expr x --min 0.5x --max 1 --count 3|1|formulon-cli goal: --min: '0.5x' is not a number
weight out of range|fitness x --expr x --min 0 --max 1 --count 2 --weight 2|1|formulon-cli fitness: --weight: 2 is not from 0 to 1
kind unknown|fitness x --expr x --min 0 --max 1 --count 2 --kind cubic|1|formulon-cli fitness: --kind: 'cubic' is not relative or exponential
priority unknown|new p.flx --expr x --min 0 --max 1 --count 3 --priority high|1|formulon-cli new: --priority: 'high' is not low or normal
format unknown|export p.flx --format cobol|1|formulon-cli export: --format: 'cobol' is not text, python, c, latex or csv
id not a number|export p.flx --id one|1|formulon-cli export: --id: 'one' is not a whole number
id and best|export p.flx --id 1 --best|1|formulon-cli export: --id names one result; it takes neither --best nor --results-only
goal options missing|goal --expr x --min 0 --max 1|1|formulon-cli goal: an expression goal needs --min, --max and --count
two goals|search --project p.flx --expr x|1|formulon-cli search: give either goal options or --project, not both
goal infinite|goal --expr x --min -inf --max inf --count 3|2|Min X and Max X must be finite numbers
goal overflowing step|goal --expr x --min -1e308 --max 1e308 --count 3|2|The range from Min X to Max X is too wide
goal reversed|goal --expr x --min 2 --max 1 --count 3|2|Min X must be lower than Max X
range reversed|range x --min 2 --max 1|2|Min X must be lower than Max X
range empty|range x --min 1 --max 1|2|Min X must be lower than Max X
range infinite|range x --min 0 --max inf|2|Min X and Max X must be finite numbers
EOF2
run serch --seconds 1
check "unknown verb" $'formulon-cli: unknown verb "serch" (did you mean search?)\nTry \'formulon-cli --help\'. 1' "$err $status"
run eval --json x abc
check "usage error as JSON" '{"error":{"message":"'"'abc'"' is not a number","usage":true}} 1' "$out $status"

# Waits until a process holds the flock on FILE (seen in /proc/locks, without
# taking the lock, which would make the holder's own attempt fail).
wait_locked() {
  local inode
  inode=$(stat -c %i "$1")
  for _ in $(seq 200); do
    grep -Eq "FLOCK .*:$inode " /proc/locks && return 0
    sleep 0.02
  done
  echo "no lock appeared on $1"
}

# signals: SIGTERM and repeated Ctrl+C stop and save; the file is complete and no temp file stays
for how in TERM INT-burst; do
  "$cli" new "$tmp/sig.flx" --force --expr "x^3-x" --min -1 --max 1 --count 20 --threads 2 >/dev/null
  "$cli" search --project "$tmp/sig.flx" --threads 2 >"$tmp/sig.out" 2>/dev/null &
  pid=$!
  wait_locked "$tmp/sig.flx"
  sleep 0.3
  if [ $how = TERM ]; then
    kill -TERM $pid
  else
    # The first Ctrl+C stops; those during the stop and the save wait until the file is complete.
    for _ in $(seq 40); do kill -INT $pid 2>/dev/null || break; sleep 0.01; done
  fi
  wait $pid
  st=$?
  # Saved, yet not finished: 128 + the signal.
  [ $how = TERM ] && check "SIGTERM: status" 143 $st
  [ $how = INT-burst ] && check "SIGINT: status" 130 $st
  check "$how: saved project reads" 0 "$("$cli" dump "$tmp/sig.flx" >/dev/null 2>&1; echo $?)"
  check "$how: the run was counted" "yes" \
    "$("$cli" dump --json "$tmp/sig.flx" | grep -Eq '"current":\{"improvements":[0-9]+,"processed":[1-9]' && echo yes)"
  check "$how: no temp file" "" "$(ls "$tmp" | grep 'tmp-')"
done
check "SIGTERM: results printed" "yes" "$(grep -q '^run: ' "$tmp/sig.out" && echo yes)"

# one writer per project
"$cli" new "$tmp/one.flx" --expr "x^2+1" --min -1 --max 1 --count 10 >/dev/null
"$cli" search --priority normal --json --project "$tmp/one.flx" --threads 2 --restart-count 200 --seconds 1 --top 1000000 >"$tmp/first.json" 2>/dev/null &
pid=$!
wait_locked "$tmp/one.flx"
run search --project "$tmp/one.flx" --seconds 1
check "second search: status" 2 $status
check "second search: message" "$tmp/one.flx is in use by another process" "$err"
run add "$tmp/one.flx" "x+123"
check "add while a search runs: status" 2 $status
check "add while a search runs: message" "$tmp/one.flx is in use by another process" "$err"
run add --json "$tmp/one.flx" "x+123"
check "add --json while a search runs" "{\"error\":{\"message\":\"$tmp/one.flx is in use by another process\"}}" "$out"
wait $pid
check "first search: status" 0 $?
"$cli" dump --json "$tmp/one.flx" >"$tmp/one.json"
check "first search: all its results are in the file" \
  "$(sed -E 's/"best":\{[^}]*\},?//' "$tmp/first.json" | grep -o '"id":[0-9]*' | sort)" \
  "$(grep -o '"id":[0-9]*' "$tmp/one.json" | sort)"
check "first search: it stored results" "yes" "$(grep -q '"id":1,' "$tmp/first.json" && echo yes)"
check "first search: no result from another writer" "0" "$(grep -c 'x+123' "$tmp/one.json")"
rm -rf "$tmp"

# JSON of search and dump: pending variants listed like results, sizes, the best formula
tmp=$(mktemp -d)
run search --priority normal --json --expr "x^2+x" --min -1 --max 1 --count 10 --threads 2 --seconds 0.5 --save "$tmp/s1.flx"
check "search json keys" "['best', 'pendings', 'results', 'stats']" "$(echo "$out" | json 'sorted(d)')"
check "search json pending keys" "['allScore', 'elapsedMs', 'fitness', 'mutations', 'size', 'text']" \
  "$(echo "$out" | json 'sorted(d["pendings"][0])')"
check "search json best is the highest fitness" "True" \
  "$(echo "$out" | json 'd["best"]["fitness"] == max(v["fitness"] for v in d["pendings"] + d["results"])')"
check "search json best says pending" "True" \
  "$(echo "$out" | json '"pending" in d["best"] and d["best"]["size"] > 0')"
run search --priority normal --expr "x^2+x" --min -1 --max 1 --count 10 --threads 1 --seconds 0.3 --top 0 --save "$tmp/s2.flx"
check "search prints the best last" "best: " "$(echo "$out" | tail -n 1 | cut -c1-6)"
run search --priority normal --expr "x^2+x" --min -1 --max 1 --count 10 --threads 1 --seconds 0.3 --top 3 --save "$tmp/s3.flx"
check "search summary heads its columns" "   fitness  all-point score  size  formula" "$(echo "$out" | sed -n 2p)"
check "search summary rows" "yes" "$(echo "$out" | sed -n 3p | grep -Eq '^ *[0-9.]+%  +[0-9.]+%  +[0-9]+  ' && echo yes)"
check "search summary says where it saved" "saved to $tmp/s3.flx" "$(echo "$out" | tail -n 2 | head -n 1)"
run dump "$tmp/s3.flx"
check "dump shows the totals of all runs" "yes" "$(echo "$out" | grep -Eq '^total of all runs: processed [1-9]' && echo yes)"
# On a terminal the progress line is redrawn within the terminal's width.
if command -v script >/dev/null 2>&1; then
  COLUMNS=40 script -qefc "$cli search --priority normal --expr x^2+x --min -1 --max 1 --count 5 --threads 1 --seconds 0.8" \
    /dev/null >"$tmp/tty.out" 2>&1 </dev/null
  widths=$(tr '\r' '\n' <"$tmp/tty.out" | sed 's/\x1b\[K//g' | grep -E '^ *[0-9.]+ s ' | awk '{ print length }' | sort -n)
  check "progress lines on a terminal" "yes" "$([ -n "$widths" ] && echo yes)"
  check "progress line fits 40 columns" "yes" "$([ "$(echo "$widths" | tail -n 1)" -le 39 ] 2>/dev/null && echo yes)"
else
  echo "SKIP progress line on a terminal: no script(1)"
fi
run dump --json "$tmp/s1.flx"
check "dump json pending keys" "['allScore', 'elapsedMs', 'fitness', 'mutations', 'size', 'text']" \
  "$(echo "$out" | json 'sorted(d["pendings"][0])')"

# --priority for new and search
for row in "low:True" "normal:False" ":True"; do
  prio=${row%%:*} expected=${row#*:}
  run new "$tmp/prio.flx" --force --expr x --min 0 --max 1 --count 2 ${prio:+--priority "$prio"}
  check "new --priority '$prio'" "$expected" "$("$cli" dump --json "$tmp/prio.flx" | json 'd["params"]["lowPriority"]')"
done
run search --expr x --min 0 --max 1 --count 2 --seconds 0.2 --priority high;  check "search --priority high" 1 $status
run new "$tmp/prio.flx" --force --expr x --min 0 --max 1 --count 2 --priority; check "new --priority without value" 1 $status

# The search method and the evolution's settings for new and search; dump shows them
version_byte() { python3 -c 'import sys; print(open(sys.argv[1], "rb").read(1)[0])' "$1"; }
run new "$tmp/m.flx" --force --expr x --min 0 --max 1 --count 2
check "new: the evolution by default" "evolution 200 True 40 1.3" \
  "$("$cli" dump --json "$tmp/m.flx" | json '" ".join(str(d["params"][k]) for k in ("searchMethod", "populationSize", "fitConstants", "maxElements")) + " %d.%d" % divmod(d["version"], 16)')"
run new "$tmp/m.flx" --force --expr x --min 0 --max 1 --count 2 --method classic
check "new --method classic" "classic 1.1" \
  "$("$cli" dump --json "$tmp/m.flx" | json 'd["params"]["searchMethod"] + " %d.%d" % divmod(d["version"], 16)')"
check "dump names the classic method" "search method: classic" "$("$cli" dump "$tmp/m.flx" | grep '^search method')"
run search --priority normal --expr x --min 0 --max 1 --count 2 --threads 1 --seconds 0.2 --save "$tmp/s.flx"
check "search: the evolution by default for a new goal" "evolution" \
  "$("$cli" dump --json "$tmp/s.flx" | json 'd["params"]["searchMethod"]')"
run new "$tmp/m.flx" --force --expr x --min 0 --max 1 --count 2 --method evolution --population 500 --no-fit-constants --max-elements 60
check "new evolution status" 0 $status
check "new evolution" "evolution 500 False 60" \
  "$("$cli" dump --json "$tmp/m.flx" | json '" ".join(str(d["params"][k]) for k in ("searchMethod", "populationSize", "fitConstants", "maxElements"))')"
check "an evolution project is version 1.3" 19 "$(version_byte "$tmp/m.flx")"
check "dump shows the evolution's settings" \
  "search method: evolution; population 500 per thread; constant fitting off; at most 60 elements" \
  "$("$cli" dump "$tmp/m.flx" | grep '^search method')"
# search keeps the project's method and takes changes of its settings
run search --priority normal --project "$tmp/m.flx" --threads 1 --seconds 0.2 --population 300 --fit-constants
check "search --population status" 0 $status
check "search keeps the method and saves the settings" "evolution 300 True 60" \
  "$("$cli" dump --json "$tmp/m.flx" | json '" ".join(str(d["params"][k]) for k in ("searchMethod", "populationSize", "fitConstants", "maxElements"))')"
run search --priority normal --project "$tmp/m.flx" --threads 1 --seconds 0.2 --method classic
check "back to the classic method: version 1.1" 17 "$(version_byte "$tmp/m.flx")"
run new "$tmp/m2.flx" --expr x --min 0 --max 1 --count 2 --population 300 --method classic
check "an evolution setting with the classic method warns" \
  "--population applies only to --method evolution; the classic method ignores it" "$err"
# bad values: the message names the option, and no project is made
while IFS='|' read -r options expected_status expected_error; do
  rm -f "$tmp/bad.flx"
  # shellcheck disable=SC2086
  run new "$tmp/bad.flx" --expr x --min 0 --max 1 --count 2 $options
  check "new $options status" "$expected_status" "$status"
  case "$err" in *"$expected_error"*) ;; *) check "new $options message" "*$expected_error*" "$err" ;; esac
  check "new $options makes no project" "no" "$([ -e "$tmp/bad.flx" ] && echo yes || echo no)"
done <<'CASES'
--method genetic|1|--method: 'genetic' is not classic or evolution
--method|1|--method
--population 9|1|--population: 9 is not from 10 to 100000
--population 100001|1|--population: 100001 is not from 10 to 100000
--population many|1|--population: 'many' is not a whole number
--max-elements 4|1|--max-elements: 4 is not from 5 to 1000
--max-elements 1001|1|--max-elements: 1001 is not from 5 to 1000
--fit-constants --no-fit-constants|1|give --fit-constants or --no-fit-constants, not both
CASES
run new --json "$tmp/bad.flx" --expr x --min 0 --max 1 --count 2 --method genetic
check "json names the bad --method" "--method: 'genetic' is not classic or evolution" "$(echo "$out" | json 'd["error"]["message"]')"

# A hand-made project for export and front: pow, guarded functions, negative constants
run new "$tmp/h.flx" --expr "x^2-1" --min -2 --max 2 --count 9 --places -1 --no-rangecheck
formulas=("x*x-1" "x^2+-1.5" "x*x" "x" "2^(1/x)-exp(1/x)*-3" "atan(1/x)*x+sqrt(x)" "log(x)-ln(x)+asin(x/2)*acos(-x/3)"
          "(x-0.5)^-2*tan(x)" "sin(x)*cos(x)/x")
for f in "${formulas[@]}"; do "$cli" add "$tmp/h.flx" "$f" >/dev/null; done
xs=$("$cli" goal --json --expr "x^2-1" --min -2 --max 2 --count 9 | json '" ".join(repr(v) for v in d["x"])')
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import numpy' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || echo "SKIP export to Python: no python3 with numpy"
cc_ok=yes; command -v cc >/dev/null || { cc_ok=""; echo "SKIP export to C: no C compiler"; }
same_values() {  # same_values PROGRAM_JSON EXPORTED_LINES: within 1e-12 relative, inf/nan alike
  python3 -c '
import json, math, sys
want = [float(v) for v in json.loads(sys.argv[1])["values"]]
got = [float(v) for v in sys.argv[2].split()]
def same(a, b):
    if math.isnan(a) or math.isnan(b): return math.isnan(a) and math.isnan(b)
    if math.isinf(a) or math.isinf(b): return a == b
    return abs(a - b) <= 1e-12 * max(abs(a), abs(b))
print("same" if len(want) == len(got) and all(same(a, b) for a, b in zip(want, got)) else "differ: %s / %s" % (want, got))
' "$1" "$2"
}
for id in $(seq 1 ${#formulas[@]}); do
  text=$("$cli" export "$tmp/h.flx" --id "$id")
  # shellcheck disable=SC2086
  program=$("$cli" eval --json -- "$text" $xs)
  if [ -n "$python" ]; then
    code=$("$cli" export "$tmp/h.flx" --id "$id" --format python)
    got=$("$python" -c "$code
import sys
for v in f([float(a) for a in sys.argv[1:]]): print(repr(float(v)))" $xs)
    check "python export #$id ($text)" "same" "$(same_values "$program" "$got")"
  fi
  if [ -n "$cc_ok" ]; then
    { "$cli" export "$tmp/h.flx" --id "$id" --format c
      printf '#include <stdio.h>\n#include <stdlib.h>\nint main(int c, char** v) { for (int i = 1; i < c; ++i) printf("%%.17g\\n", formula(strtod(v[i], 0))); return 0; }\n'
    } >"$tmp/f.c"
    if cc -std=c99 -Wall -Werror -Wno-unused-function -fno-builtin -o "$tmp/f" "$tmp/f.c" -lm; then
      # shellcheck disable=SC2086
      check "c export #$id ($text)" "same" "$(same_values "$program" "$("$tmp/f" $xs)")"
    else
      check "c export #$id compiles" 0 1
    fi
  fi
done
run export "$tmp/h.flx";                         check "export best as text" "x*x-1" "$out"
for format in python c; do
  run export "$tmp/h.flx" --id 1 --format $format
  check "$format export says it may differ in the last bits" 1 "$(echo "$out" | head -n 4 | grep -c 'may differ in the last bits')"
done
run export "$tmp/h.flx" --id 2 --format latex;   check "export latex" "x^{2} + \\left(-1.5\\right)" "$out"
run export "$tmp/h.flx" --format csv
check "export csv header" "id,period,fitness,allScore,size,text" "$(echo "$out" | head -n 1)"
check "export csv rows" "${#formulas[@]}" "$(echo "$out" | tail -n +2 | wc -l)"
check "export csv row" '4,current,0.6338653846153846,0.6305555555555555,1,"x"' "$(echo "$out" | sed -n 5p)"
run export --json "$tmp/h.flx" --id 3 --format c
check "export json" "3 c True" "$(echo "$out" | json '"%d %s %s" % (d["id"], d["format"], "double formula(double x)" in d["code"])')"
while IFS='|' read -r name expected args; do
  # shellcheck disable=SC2086
  run export $args
  check "export $name" "$expected" "$status"
done <<ROWS
without a file|1|
with --id and --best|1|$tmp/h.flx --id 1 --best
unknown format|1|$tmp/h.flx --format cobol
id not a number|1|$tmp/h.flx --id one
csv of one result|1|$tmp/h.flx --format csv --id 1
unknown id|2|$tmp/h.flx --id 99
missing project|2|$tmp/none.flx
ROWS
run new "$tmp/empty.flx" --expr x --min 0 --max 1 --count 2
run export "$tmp/empty.flx" --best;  check "export of an empty project" 2 $status

# front: the best result for each size, smallest first
run front "$tmp/h.flx"
check "front" $'size  all-point score  fitness  id  formula\n   1        63.0556%    63.3865%  #4  x\n   3        75.0000%    75.1390%  #3  x*x\n   5       100.0000%    99.8219%  #1  x*x-1' "$out"
run front --json "$tmp/h.flx"
check "front json" "[(1, 4), (3, 3), (5, 1)]" "$(echo "$out" | json '[(r["size"], r["id"]) for r in d["front"]]')"
run front;                           check "front without a file" 1 $status
run front "$tmp/empty.flx";          check "front of no results" "size  all-point score  fitness  id  formula" "$out"

# A run shorter than the restart limit leaves its formulas pending: front,
# export --best and CSV show them, marked, beside the results
run search --priority normal --expr "x^2-1" --min -2 --max 2 --count 9 --places -1 --threads 2 --seconds 0.5 \
  --restart-seconds 600 --save "$tmp/p.flx"
"$cli" add "$tmp/p.flx" "x" >/dev/null; "$cli" add "$tmp/p.flx" "x*x" >/dev/null
dump=$("$cli" dump --json "$tmp/p.flx")
pendings=$(echo "$dump" | json 'len(d["pendings"])')
check "a short run leaves pending variants" "True" "$([ "$pendings" -gt 0 ] && echo True || echo False)"
# The front worked out anew from dump's lists: the best of each size that
# beats every smaller formula; results first, so a result wins a tie
expected_front=$(echo "$dump" | python3 -c '
import json, sys
d = json.load(sys.stdin)
rows = [dict(r, pending=False) for r in d["results"]] + [dict(r, pending=True) for r in d["pendings"]]
rows = sorted((r for r in rows if r["allScore"] != "nan"),
              key=lambda r: (r["size"], -float(r["allScore"]), -float(r["fitness"])))
front = []
for r in rows:
    if not front or float(r["allScore"]) > float(front[-1]["allScore"]): front.append(r)
print([(r["size"], r["text"], r["pending"]) for r in front])')
run front --json "$tmp/p.flx"
check "front with pending variants" "$expected_front" "$(echo "$out" | json '[(r["size"], r["text"], r["pending"]) for r in d["front"]]')"
run front "$tmp/p.flx"
check "front marks pending variants" "$(echo "$expected_front" | grep -o True | wc -l)" "$(echo "$out" | grep -c '%  pending  ')"
run front --results-only "$tmp/p.flx"
check "front --results-only" $'size  all-point score  fitness  id  formula\n   1        63.0556%    63.3865%  #1  x\n   3        75.0000%    75.1390%  #2  x*x' "$out"
best_fitness=$(echo "$dump" | json 'max(r["fitness"] for r in d["results"] + d["pendings"])')
run export --json "$tmp/p.flx" --best
check "export --best considers pending variants" "$best_fitness True" \
  "$(echo "$out" | json '"%r %s" % (d["fitness"], d["pending"] == (d.get("id") is None))')"
run export "$tmp/p.flx" --best --results-only;  check "export --best --results-only" "x*x" "$out"
run export "$tmp/p.flx" --format python --best
check "exported pending variant is marked" "$(echo "$dump" | json '"pending variant" if max(r["fitness"] for r in d["pendings"]) > max(r["fitness"] for r in d["results"]) else "result #2"')" \
  "$(echo "$out" | sed -n 2p | sed 's/^# \(pending variant\|result #[0-9]*\),.*/\1/')"
run export "$tmp/p.flx" --format csv
check "csv lists pending variants" "$pendings" "$(echo "$out" | grep -c '^,pending,')"
run export "$tmp/p.flx" --format csv --results-only
check "csv --results-only" "2" "$(echo "$out" | tail -n +2 | wc -l)"
run export "$tmp/p.flx" --id 1 --results-only;  check "export --id with --results-only" 1 $status
run export "$tmp/empty.flx" --best --results-only;  check "export --best --results-only without results" 2 $status

# merge: two task copies of one project
run new "$tmp/base.flx" --expr "x^2-1" --min -2 --max 2 --count 9 --places -1
"$cli" add "$tmp/base.flx" "x" >/dev/null
cp "$tmp/base.flx" "$tmp/t1.flx"; cp "$tmp/base.flx" "$tmp/t2.flx"
"$cli" add "$tmp/t1.flx" "x*x" >/dev/null; "$cli" add "$tmp/t1.flx" "x+1" >/dev/null
"$cli" add "$tmp/t2.flx" "x*x-1" >/dev/null
run merge "$tmp/t1.flx" "$tmp/t2.flx" --save "$tmp/all.flx"
check "merge" "merged 2 project(s) into $tmp/all.flx: 4 results, 0 pending, 1 duplicate(s) dropped" "$out"
check "merged results in fitness order" "[(1, 'x*x-1'), (2, 'x*x'), (3, 'x'), (4, 'x+1')] 5" \
  "$("$cli" dump --json "$tmp/all.flx" | json '"%s %d" % ([(r["id"], r["text"]) for r in d["results"]], d["nextId"])')"
run merge --json "$tmp/s1.flx" "$tmp/s2.flx" --save "$tmp/runs.flx"
check "merge sums statistics" "True" "$("$cli" dump --json "$tmp/runs.flx" | json "d['stats']['current']['processed'] == $("$cli" dump --json "$tmp/s1.flx" | json "d['stats']['current']['processed']") + $("$cli" dump --json "$tmp/s2.flx" | json "d['stats']['current']['processed']")")"
run merge "$tmp/t1.flx" "$tmp/empty.flx" "$tmp/t2.flx" --save "$tmp/mixed.flx"
check "merge refuses another goal" "$tmp/empty.flx has another goal than $tmp/t1.flx; only projects with the same goal can be merged" "$err"
check "merge refuses another goal status" 2 $status
check "refused merge writes nothing" "no" "$([ -e "$tmp/mixed.flx" ] && echo yes || echo no)"
while IFS='|' read -r name expected args; do
  # shellcheck disable=SC2086
  run merge $args
  check "merge $name" "$expected" "$status"
done <<ROWS
without --save|1|$tmp/t1.flx $tmp/t2.flx
without projects|1|--save $tmp/x.flx
over an existing file|2|$tmp/t1.flx --save $tmp/all.flx
missing project|2|$tmp/t1.flx $tmp/none.flx --save $tmp/x.flx
ROWS
run merge "$tmp/t1.flx" "$tmp/t2.flx" --save "$tmp/all.flx" --force; check "merge --force" 0 $status
cp "$tmp/t1.flx" "$tmp/t1-before.flx"
run merge "$tmp/t1.flx" "$tmp/t2.flx" --save "$tmp/t1.flx"; check "merge into an input" 2 $status
check "merge into an input: message" "$tmp/t1.flx already exists; give --force to replace it" "$err"
check "merge into an input: the input stays" "same" "$(cmp -s "$tmp/t1.flx" "$tmp/t1-before.flx" && echo same)"
run merge "$tmp/t1.flx" "$tmp/t2.flx" --save "$tmp/t1.flx" --force; check "merge into an input with --force" 0 $status
rm -rf "$tmp"

# usage
run;                               check "no verb" 1 $status
run frobnicate;                    check "unknown verb" 1 $status
run text;                          check "text without formula" 1 $status
run text a b;                      check "text with two formulas" 1 $status
run --help;                        check "help" 0 $status
check "help lists every verb" "text markup eval encode decode goal range fitness new dump add search export front merge" \
  "$(printf '%s\n' "$out" | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' | tr '\n' ' ' | sed 's/ $//')"
synopsis() {  # the "Usage:" lines of one verb's help, joined
  printf '%s\n' "$1" | sed -n '/^Usage:/,/^  [^ ]/p' | sed '$d' | tr -s ' \n' ' '
}
for verb in text markup eval encode decode goal range fitness new dump add search export front merge; do
  run "$verb" --help
  check "$verb --help status" 0 $status
  line=$(synopsis "$out")
  case "$line" in "Usage: formulon-cli $verb "*) ;; *) check "$verb --help names the verb" "Usage: formulon-cli $verb ..." "$line" ;; esac
  check "$verb --help names each option once" "" "$(printf '%s\n' "$line" | grep -o -- '--[a-z][a-z-]*' | sort | uniq -d)"
  check "$verb --help shows only its verb" "0 1" "$(printf '%s\n' "$out" | grep -c '^Verbs:') $(printf '%s\n' "$out" | grep -c '^Usage:')"
done
run search -h;                     check "search -h" 0 $status
search_line=$(synopsis "$out")
for option in "[--seconds S]" "[--save FILE.flx]" "[--top K]" "[--seed N]" "--project FILE.flx" "[parameter options]" "<goal options>"; do
  case "$search_line" in *"$option"*) ;; *) check "search usage shows $option" "$option" "$search_line" ;; esac
done
check "search help explains goal options" 1 "$(printf '%s\n' "$out" | grep -c '^Goal options:')"
check "search help explains parameter options" 1 "$(printf '%s\n' "$out" | grep -c '^Parameter options:')"
run fitness --help
case "$(synopsis "$out")" in *"[--kind relative|exponential] [--weight W] [--places P]"*) ;;
  *) check "fitness usage names its own options" "[--kind relative|exponential] [--weight W] [--places P]" "$(synopsis "$out")" ;; esac
check "fitness help explains only its parameter options" "--places --weight --kind" \
  "$(printf '%s\n' "$out" | sed -n '/^Parameter options:/,/^$/p' | grep -o '^  --[a-z-]*' | tr -d ' ' | tr '\n' ' ' | sed 's/ $//')"
run text --help
check "text help has no goal paragraph" 0 "$(printf '%s\n' "$out" | grep -c 'Goal options\|Parameter options')"
run help merge;                    merge_help=$out
run merge --save x.flx --help;     check "help VERB is VERB --help" "$merge_help" "$out"
run eval x -- -h;                  check "-h after -- is an argument" "formulon-cli eval: '-h' is not a number" "$(echo "$err" | head -n 1)"
run text;                          check "wrong usage shows the verb's usage" "Usage: formulon-cli text EXPR [--vars A,B,... | --project FILE.flx]" "$(printf '%s\n' "$err" | head -n 1)"

# a project made for a larger machine keeps its thread count through search and merge
tdir=$(mktemp -d)
"$cli" new "$tdir/big.flx" --expr "x^2" --min 0 --max 1 --count 5 --threads 8 >/dev/null
run search --priority normal --project "$tdir/big.flx" --seconds 0.3
check "search keeps the stored thread count" 8 "$("$cli" dump --json "$tdir/big.flx" | json 'd["params"]["threadCount"]')"
run merge "$tdir/big.flx" "$tdir/big.flx" --save "$tdir/merged.flx"
check "merge keeps the stored thread count" 8 "$("$cli" dump --json "$tdir/merged.flx" | json 'd["params"]["threadCount"]')"
rm -rf "$tdir"

# the user's number format
tmp=$(mktemp -d)
if have_locale de_DE.utf8; then
  LC_ALL=de_DE.UTF-8 run eval "0,5*x" 1,5 3
  check "de eval" $'0,75\n1,5' "$out"
  LC_ALL=de_DE.UTF-8 run eval --json "0,5*x" 1,5
  check "de json uses C numbers" '{"values":[0.75]}' "$out"
  # Files from instruments and scripts use "." whatever the desktop's format.
  printf '1.5 2.25\n2.5 3\n' >"$tmp/point.txt"
  LC_ALL=de_DE.UTF-8 run goal --json --points "$tmp/point.txt"
  check "de reads a file with '.'" "[1.5, 2.5] [2.25, 3.0]" "$(echo "$out" | json '"%s %s" % (d["x"], d["y"])')"
  printf '1.500 2\n2.000 3\n' >"$tmp/grouped.txt"
  LC_ALL=de_DE.UTF-8 run goal --json --verbose --points "$tmp/grouped.txt"
  check "de reads 1.500 as grouped" "[1500.0, 2000.0]" "$(echo "$out" | json 'd["x"]')"
  check "de says which reading" "yes" "$(echo "$err" | grep -q "',' as decimal point" && echo yes)"
else
  echo "SKIP de_DE.UTF-8 is not installed"
fi
if have_locale en_US.utf8; then
  LC_ALL=en_US.UTF-8 run eval "x*1000" 1234.5; check "us grouping" "1,234,500" "$out"
fi

rm -rf "$tmp"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all formulon-cli checks passed"
