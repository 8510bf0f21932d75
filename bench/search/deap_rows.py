#!/usr/bin/python3
"""The DEAP peer on rows from files: the settings of deap_run.py (population 500, tournament 3, crossover 0.5,
mutation 0.1, height limit 17, the same primitives and constants, mean absolute error, a wall-clock budget), one
argument per input column, trained on TRAIN and judged on CHECK (CSV files with a header of the columns' names and
y last, as search_bench --write-data writes them). For measuring only.

  deap_rows.py PEER_DIR TRAIN CHECK SEED SECONDS LEVEL

PEER_DIR holds deap_run.py, whose primitives and population are used. Prints one JSON line: the best formula,
"dense_r2" (R^2 on the check rows), "solved" (dense_r2 >= LEVEL) and "t_solve" (seconds to the first best of the
run that was solved on the check rows, looked at whenever the best changed, as deap_run.py does)."""
import json, math, operator, os, random, sys, time
import numpy as np


def main():
    peer_dir, train, check = sys.argv[1], sys.argv[2], sys.argv[3]
    seed, budget, level = int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
    sys.path.insert(0, peer_dir)
    import deap_run as d
    from deap import algorithms, base, creator, gp, tools

    with open(train) as f:
        names = f.readline().strip().split(",")[:-1]
    tr = np.loadtxt(train, delimiter=",", skiprows=1, ndmin=2)
    ck = np.loadtxt(check, delimiter=",", skiprows=1, ndmin=2)
    rows = [(tuple(r[:-1]), r[-1]) for r in tr.tolist()]
    check_x, check_y = [tuple(r[:-1]) for r in ck.tolist()], ck[:, -1]

    ps = gp.PrimitiveSet("MAIN", len(names))
    ps.renameArguments(**{"ARG%d" % i: n for i, n in enumerate(names)})
    for f, n in ((operator.add, 2), (operator.sub, 2), (operator.mul, 2), (d.pdiv, 2), (operator.neg, 1),
                 (math.sin, 1), (math.cos, 1), (math.exp, 1), (d.plog, 1)):
        ps.addPrimitive(f, n, name=f.__name__)
    ps.addEphemeralConstant("rconst", lambda: random.uniform(-1.0, 1.0))
    creator.create("FitnessMin", base.Fitness, weights=(-1.0,))
    creator.create("Individual", gp.PrimitiveTree, fitness=creator.FitnessMin)

    def mae(func):
        try:
            s = 0.0
            for x, y in rows:
                v = func(*x)
                if not math.isfinite(v):
                    return math.inf
                s += abs(v - y)
            return s / len(rows)
        except (OverflowError, ValueError, ZeroDivisionError):
            return math.inf

    def values(func, xs):
        out = []
        for x in xs:
            try:
                out.append(float(func(*x)))
            except (OverflowError, ValueError, ZeroDivisionError):
                out.append(math.inf)
        return np.array(out)

    tb = base.Toolbox()
    tb.register("expr", gp.genHalfAndHalf, pset=ps, min_=1, max_=2)
    tb.register("individual", tools.initIterate, creator.Individual, tb.expr)
    tb.register("population", tools.initRepeat, list, tb.individual)
    tb.register("compile", gp.compile, pset=ps)
    tb.register("evaluate", lambda ind: (mae(tb.compile(expr=ind)),))
    tb.register("select", tools.selTournament, tournsize=3)
    tb.register("mate", gp.cxOnePoint)
    tb.register("expr_mut", gp.genFull, min_=0, max_=2)
    tb.register("mutate", gp.mutUniform, expr=tb.expr_mut, pset=ps)
    lim = gp.staticLimit(key=operator.attrgetter("height"), max_value=17)
    tb.decorate("mate", lim)
    tb.decorate("mutate", lim)
    random.seed(seed)
    hof = tools.HallOfFame(1)
    t0 = time.perf_counter()
    pop = tb.population(n=d.POP)
    for ind in pop:
        ind.fitness.values = tb.evaluate(ind)
    hof.update(pop)
    t_solve, last = None, None

    def score(ind):
        return d.metrics(values(tb.compile(expr=ind), check_x), check_y)[1]

    def look():
        nonlocal t_solve, last
        if t_solve is None and str(hof[0]) != last:
            last = str(hof[0])
            if score(hof[0]) >= level:
                t_solve = time.perf_counter() - t0

    look()
    gen = 0
    while time.perf_counter() - t0 < budget:
        gen += 1
        off = algorithms.varAnd(tb.select(pop, len(pop)), tb, cxpb=0.5, mutpb=0.1)
        for ind in off:
            if not ind.fitness.valid:
                ind.fitness.values = tb.evaluate(ind)
        pop[:] = off
        hof.update(pop)
        look()
    r2 = score(hof[0])
    print(json.dumps({"tool": "deap", "seed": seed, "budget": budget, "text": str(hof[0]), "size": len(hof[0]),
                      "mae": hof[0].fitness.values[0], "dense_r2": r2, "solved": bool(r2 >= level),
                      "t_solve": t_solve, "generations": gen}))


if __name__ == "__main__":
    main()
