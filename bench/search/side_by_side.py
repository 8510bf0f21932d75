#!/usr/bin/python3
"""Side by side: the program's two methods and peers on the same problems,
seeds and budget, one process at a time, alternating, so that a shared and
noisy machine treats them alike. The peers are optional and only measured.

  side_by_side.py SEARCH_BENCH [--peer-dir DIR] [--peers deap,operon]
                  [--seconds S] [--seeds N] [--methods classic,evolution]
                  [--problems A,B | one | multi | unseen | all]

SEARCH_BENCH is build/bench/search_bench; DIR holds deap_run.py (a DEAP
runner printing one JSON line with "solved", "t_solve" and "dense_r2") and,
for the peer operon, operon_run.py (the same for Operon's operon_gp). The
peers default to deap alone. --problems takes names, or one (the one-variable
problems, the default), multi (those of several variables), unseen (the ones
nobody tuned on: noise, sparse points, real exponents, rational functions,
measured data, harder shapes) or all.

The problems of several variables and the unseen ones are given to the peers
as rows: search_bench writes their training and check rows and the R^2 level
that counts as solved (--write-data); operon_gp is run here on the training
rows with operon_run.py's settings, DEAP by deap_rows.py (beside this script)
with deap_run.py's, and their models are judged on the check rows as
search_bench judges ours.
"""
import argparse, ast, json, os, statistics, subprocess, sys, tempfile

PROBLEMS = ["Nguyen-1", "Nguyen-2", "Nguyen-3", "Nguyen-4", "Nguyen-5", "Nguyen-6", "Nguyen-7", "Nguyen-8",
            "Poly4c", "XSin2pi", "Gauss", "XSinX", "Runge"]
MULTI = ["Nguyen-9", "Nguyen-10", "Nguyen-11", "Nguyen-12", "Kinetic", "IdealGas", "Coulomb", "Damped"]
UNSEEN = ["NoisyCubic", "NoisyLogistic", "NoisyDecay", "SparseSin", "SparseExp", "Pow1.5", "Pow0.7", "CobbDouglas",
          "Rational1", "Rational2", "Rational3", "Kepler", "WaterVapour", "DampedSine", "TwoBumps"]
ROWS = MULTI + UNSEEN  # given to the peers as rows


def ours(bench, problem, method, seed, seconds):
    out = subprocess.run([bench, "--problem", problem, "--method", method, "--seeds", "1", "--first-seed", str(seed),
                          "--seconds", str(seconds), "--runs-only"], capture_output=True, text=True, check=True)
    f = out.stdout.split()
    return {"solved": f[3] == "1", "r2": float(f[4]), "t": None if f[5] == "nan" else float(f[5]), "size": int(f[6])}


def peer(directory, runner, problem, seed, seconds):
    out = subprocess.run(["/usr/bin/python3", os.path.join(directory, runner), problem, str(seed), str(seconds)],
                         capture_output=True, text=True)
    line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "{}"
    j = json.loads(line)
    return {"solved": bool(j.get("solved")), "r2": j.get("dense_r2") or float("-inf"), "t": j.get("t_solve"),
            "size": j.get("size", 0)}


def model_values(text, columns, funcs, binops):
    """Values of an infix model text (numbers, the columns' names, + - * / ^ and the functions of `funcs`)
    at the rows of `columns` (name -> NumPy array), in float64."""
    import numpy as np

    def ev(n):
        if isinstance(n, ast.Constant) and isinstance(n.value, (int, float)):
            return np.float64(n.value)
        if isinstance(n, ast.UnaryOp) and isinstance(n.op, (ast.USub, ast.UAdd)):
            v = ev(n.operand)
            return -v if isinstance(n.op, ast.USub) else v
        if isinstance(n, ast.Name) and n.id in columns:
            return columns[n.id]
        if isinstance(n, ast.BinOp) and type(n.op) in binops:
            return binops[type(n.op)](ev(n.left), ev(n.right))
        if isinstance(n, ast.Call) and isinstance(n.func, ast.Name) and n.func.id in funcs and not n.keywords:
            return funcs[n.func.id](*[ev(a) for a in n.args])
        raise ValueError("unsupported element in model text: %s" % ast.dump(n)[:80])

    rows = len(next(iter(columns.values())))
    with np.errstate(all="ignore"):
        v = ev(ast.parse(text.replace("^", "**"), mode="eval").body)
        return np.broadcast_to(np.asarray(v, dtype=np.float64), (rows,))


def r2(v, y):
    import numpy as np
    if not np.all(np.isfinite(v)):
        return float("-inf")
    ss = float(np.sum((y - y.mean()) ** 2))
    se = float(np.sum((v - y) ** 2))
    return 1 - se / ss if ss > 0 else (1.0 if se == 0 else float("-inf"))


def write_rows(bench, problem, tmp):
    """search_bench's training and check rows of `problem` in `tmp`: (train.csv, heldout.csv, level)."""
    out = subprocess.run([bench, "--problem", problem, "--write-data", tmp], capture_output=True, text=True, check=True)
    return os.path.join(tmp, "train.csv"), os.path.join(tmp, "heldout.csv"), float(out.stdout.split()[0])


def operon_rows(bench, directory, problem, seed, seconds):
    """Operon on rows: operon_gp with operon_run.py's settings on the training rows search_bench writes, its model
    judged on the check rows."""
    import numpy as np
    sys.path.insert(0, directory)
    import operon_run as o
    with tempfile.TemporaryDirectory(prefix="side_by_side_") as tmp:
        train, held, level = write_rows(bench, problem, tmp)
        with open(train) as f:
            names = f.readline().strip().split(",")[:-1]
        rows = sum(1 for _ in open(train)) - 1
        tlim = max(1, int(round(seconds)))
        cmd = [o.OPERON_GP, "--dataset", train, "--target", "y", "--inputs", ",".join(names),
               "--train", "0:%d" % rows, "--test", "0:%d" % rows,
               "--seed", str(seed), "--threads", "1", "--timelimit", str(tlim),
               "--generations", str(10 ** 12), "--evaluations", str(10 ** 15),
               "--population-size", str(o.POP), "--pool-size", str(o.POP),
               "--iterations", str(o.ITER), "--enable-symbols", o.SYMBOLS]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=tlim + 120)
        data = np.loadtxt(held, delimiter=",", skiprows=1, ndmin=2)
    progress, text = o.parse_output(p.stdout)
    try:
        if p.returncode != 0 or not progress:
            raise RuntimeError("operon_gp rc=%s: %s" % (p.returncode, p.stderr.strip()[-300:]))
        v = model_values(text, {n: data[:, i] for i, n in enumerate(names)}, o.FUNCS, o.BINOPS)
        score = r2(v, data[:, -1])
    except Exception as e:  # no model or unparsable text: a failure
        print("# Operon on %s: %s" % (problem, e), file=sys.stderr)
        score = float("-inf")
    solved = score >= level
    # As operon_run.py: the first generation whose best reached the level on the training rows (on noisy rows
    # perhaps never: then no time is given).
    t = next((r["elapsed"] for r in progress if r.get("nmse_tr", 1.0) <= 1.0 - level + 1e-12), None) if solved else None
    return {"solved": solved, "r2": score, "t": t, "size": 0, "model": text}


def deap_rows(bench, directory, problem, seed, seconds):
    """DEAP on rows: deap_rows.py (deap_run.py's settings) on the training rows search_bench writes, judged on the
    check rows."""
    with tempfile.TemporaryDirectory(prefix="side_by_side_") as tmp:
        train, held, level = write_rows(bench, problem, tmp)
        out = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)), "deap_rows.py"),
                              directory, train, held, str(seed), str(seconds), repr(level)],
                             capture_output=True, text=True)
    line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "{}"
    j = json.loads(line)
    if not j:
        print("# DEAP on %s: %s" % (problem, out.stderr.strip()[-300:]), file=sys.stderr)
    return {"solved": bool(j.get("solved")), "r2": j.get("dense_r2") or float("-inf"), "t": j.get("t_solve"),
            "size": j.get("size", 0), "model": j.get("text", "")}


def main():
    a = argparse.ArgumentParser()
    a.add_argument("bench")
    a.add_argument("--peer-dir")
    a.add_argument("--peers", default="deap")
    a.add_argument("--seconds", type=float, default=10)
    a.add_argument("--seeds", type=int, default=3)
    a.add_argument("--methods", default="classic,evolution")
    a.add_argument("--problems", default="one")
    o = a.parse_args()
    peers = {"deap": ("DEAP", "deap_run.py"), "operon": ("Operon", "operon_run.py")}
    chosen = [peers[p] for p in o.peers.split(",") if p] if o.peer_dir else []
    tools = o.methods.split(",") + [name for name, _ in chosen]
    runner = dict(chosen)
    sets = {"one": PROBLEMS, "multi": MULTI, "unseen": UNSEEN, "all": PROBLEMS + MULTI + UNSEEN}
    problems = sets.get(o.problems) or o.problems.split(",")
    table = {(p, t): [] for p in problems for t in tools}
    for p in problems:
        for s in range(1, o.seeds + 1):
            for t in tools:
                if t not in runner:
                    r = ours(o.bench, p, t, s, o.seconds)
                elif p not in ROWS:
                    r = peer(o.peer_dir, runner[t], p, s, o.seconds)
                elif t == "Operon":
                    r = operon_rows(o.bench, o.peer_dir, p, s, o.seconds)
                else:
                    r = deap_rows(o.bench, o.peer_dir, p, s, o.seconds)
                table[(p, t)].append(r)
                print(f"# {p} {t} seed {s}: solved={r['solved']} r2={r['r2']:.6f} t={r['t']}" +
                      (f" model={r['model']}" if "model" in r else ""), file=sys.stderr, flush=True)
    judged = []
    if any(p not in ROWS for p in problems):
        judged.append("R^2 >= 0.9999 on a grid ten times denser (one variable)")
    if any(p in MULTI for p in problems):
        judged.append("R^2 >= 0.9999 on 1000 held-out rows from the training rows' box (several variables)")
    if any(p in UNSEEN for p in problems):
        judged.append("R^2 >= the problem's level on its noise-free check rows (unseen; see search_bench's "
                      "--set unseen)")
    print(f"{o.seconds:g} s per run, 1 worker, {o.seeds} seeds; solved = " + ", ".join(judged))
    print("cells: solved runs, and the median seconds to a solution of the solved ones\n")
    print("| problem | " + " | ".join(tools) + " |")
    print("|---|" + "---|" * len(tools))
    totals = {t: 0 for t in tools}
    counts = {t: 0 for t in tools}
    times = {t: [] for t in tools}
    for p in problems:
        cells = []
        for t in tools:
            runs = table[(p, t)]
            if not runs:
                cells.append("-")
                continue
            n = sum(r["solved"] for r in runs)
            totals[t] += n
            counts[t] += len(runs)
            solved_times = [r["t"] for r in runs if r["solved"] and r["t"] is not None]
            times[t] += solved_times
            cells.append(f"{n}/{len(runs)}" + (f", {statistics.median(solved_times):.2f} s" if solved_times else ""))
        print(f"| {p} | " + " | ".join(cells) + " |")
    print("| **total** | " + " | ".join(f"**{totals[t]}/{counts[t]}**" for t in tools) + " |")
    print("| median s to a solution | " +
          " | ".join(f"{statistics.median(times[t]):.2f}" if times[t] else "-" for t in tools) + " |")


if __name__ == "__main__":
    main()
