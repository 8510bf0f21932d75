#!/usr/bin/python3
"""Side by side: the program's two methods and a peer on the same problems,
seeds and budget, one process at a time, alternating, so that a shared and
noisy machine treats them alike. The peer is optional and only measured.

  side_by_side.py SEARCH_BENCH [--peer-dir DIR] [--seconds S] [--seeds N]
                  [--methods classic,evolution] [--problems A,B]

SEARCH_BENCH is build/bench/search_bench; DIR holds deap_run.py (a DEAP
runner printing one JSON line with "solved", "t_solve" and "dense_r2").
"""
import argparse, json, os, statistics, subprocess, sys

PROBLEMS = ["Nguyen-1", "Nguyen-2", "Nguyen-3", "Nguyen-4", "Nguyen-5", "Nguyen-6", "Nguyen-7", "Nguyen-8",
            "Poly4c", "XSin2pi", "Gauss", "XSinX", "Runge"]


def ours(bench, problem, method, seed, seconds):
    out = subprocess.run([bench, "--problem", problem, "--method", method, "--seeds", "1", "--first-seed", str(seed),
                          "--seconds", str(seconds), "--runs-only"], capture_output=True, text=True, check=True)
    f = out.stdout.split()
    return {"solved": f[3] == "1", "r2": float(f[4]), "t": None if f[5] == "nan" else float(f[5]), "size": int(f[6])}


def peer(directory, problem, seed, seconds):
    out = subprocess.run(["/usr/bin/python3", os.path.join(directory, "deap_run.py"), problem, str(seed), str(seconds)],
                         capture_output=True, text=True)
    line = out.stdout.strip().splitlines()[-1] if out.stdout.strip() else "{}"
    j = json.loads(line)
    return {"solved": bool(j.get("solved")), "r2": j.get("dense_r2") or float("-inf"), "t": j.get("t_solve"),
            "size": j.get("size", 0)}


def main():
    a = argparse.ArgumentParser()
    a.add_argument("bench")
    a.add_argument("--peer-dir")
    a.add_argument("--seconds", type=float, default=10)
    a.add_argument("--seeds", type=int, default=3)
    a.add_argument("--methods", default="classic,evolution")
    a.add_argument("--problems", default=",".join(PROBLEMS))
    o = a.parse_args()
    tools = o.methods.split(",") + (["DEAP"] if o.peer_dir else [])
    problems = o.problems.split(",")
    table = {(p, t): [] for p in problems for t in tools}
    for p in problems:
        for s in range(1, o.seeds + 1):
            for t in tools:
                r = peer(o.peer_dir, p, s, o.seconds) if t == "DEAP" else ours(o.bench, p, t, s, o.seconds)
                table[(p, t)].append(r)
                print(f"# {p} {t} seed {s}: solved={r['solved']} r2={r['r2']:.6f} t={r['t']}", file=sys.stderr, flush=True)
    print(f"{o.seconds:g} s per run, 1 worker, {o.seeds} seeds; solved = R^2 >= 0.9999 on a grid ten times denser\n")
    print("| problem | " + " | ".join(tools) + " |")
    print("|---|" + "---|" * len(tools))
    totals = {t: 0 for t in tools}
    times = {t: [] for t in tools}
    for p in problems:
        cells = []
        for t in tools:
            runs = table[(p, t)]
            n = sum(r["solved"] for r in runs)
            totals[t] += n
            times[t] += [r["t"] for r in runs if r["solved"] and r["t"] is not None]
            cells.append(f"{n}/{len(runs)}")
        print(f"| {p} | " + " | ".join(cells) + " |")
    print("| **total** | " + " | ".join(f"**{totals[t]}/{len(problems) * o.seeds}**" for t in tools) + " |")
    print("| median s to a solution | " +
          " | ".join(f"{statistics.median(times[t]):.2f}" if times[t] else "-" for t in tools) + " |")


if __name__ == "__main__":
    main()
