"""FormulonRegressor and formulon.Project: fitting, variable names,
prediction, export, files, pickling, repeatability, parameters."""

import json
import os
import pickle
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import formulon
from formulon import FormulonRegressor, FormulonWarning, Project

# Short searches: the whole file runs in seconds on two busy processors.
FAST = dict(seconds=None, max_trials=3000, n_jobs=1, random_state=3)


def quadratic(n=200, seed=0):
    rng = np.random.default_rng(seed)
    X = rng.uniform(-2, 2, (n, 2))
    return X, X[:, 0] ** 2 + 3 * X[:, 1]


def test_module_describes_itself():
    assert formulon.__version__
    assert formulon.MAX_VARIABLES == 16
    assert formulon.LIMITS["threads"] == (1, 8)
    assert 1 <= formulon.processor_limit() <= 8
    assert issubclass(FormulonWarning, RuntimeWarning)


def test_fit_finds_the_formula_and_predicts_it():
    X, y = quadratic()
    model = FormulonRegressor(seconds=None, max_trials=20000, n_jobs=1, random_state=1).fit(X, y)
    assert model.score(X, y) > 0.999
    assert model.variable_names_ == ["x1", "x2"]
    assert model.n_features_in_ == 2
    assert model.stats_["end"] == "trials"
    assert model.stats_["current"]["processed"] == 20000
    assert model.stats_["evaluations"] >= model.stats_["computedEvaluations"] > 0
    # Best first, each as the command line's --json writes it.
    fitness = [f["fitness"] for f in model.formulas_]
    assert fitness == sorted(fitness, reverse=True)
    assert model.formulas_[0]["text"] == model.expression_
    assert model.formulas_[0]["fitness"] == model.fitness_
    for f in model.formulas_:
        keys = {"text", "fitness", "allScore", "size", "pending"}
        keys |= {"elapsedMs", "mutations"} if f["pending"] else {"id", "currentPeriod"}
        assert set(f) == keys
    # The front: growing sizes, growing scores.
    sizes = [f["size"] for f in model.front_]
    scores = [f["allScore"] for f in model.front_]
    assert sizes == sorted(sizes) and scores == sorted(scores)
    # Another formula than the best.
    last = model.predict(X, formula=len(model.formulas_) - 1)
    assert last.shape == (len(X),)


def test_predict_is_the_exported_code():
    X, y = quadratic()
    model = FormulonRegressor(**FAST).fit(X, y)
    namespace = {}
    exec(model.export("python"), namespace)
    X_new = np.random.default_rng(5).uniform(-3, 3, (1000, 2))
    np.testing.assert_allclose(model.predict(X_new), namespace["f"](X_new[:, 0], X_new[:, 1]), rtol=1e-12)
    # A Fortran-ordered X, and a view with strides, give the same values.
    np.testing.assert_array_equal(model.predict(np.asfortranarray(X_new)), model.predict(X_new))
    wide = np.random.default_rng(6).uniform(-3, 3, (1000, 4))
    np.testing.assert_array_equal(model.predict(wide[:, ::2]), model.predict(np.ascontiguousarray(wide[:, ::2])))
    assert model.export("text").strip() == model.expression_
    assert model.export("latex")
    assert "double formula(double x1, double x2)" in model.export("c")
    with pytest.raises(ValueError, match="not text, python, c or latex"):
        model.export("fortran")


def test_dataframe_columns_name_the_variables():
    pd = pytest.importorskip("pandas")
    X, y = quadratic()
    frame = pd.DataFrame(X, columns=["speed (m/s)", "2nd"])
    model = FormulonRegressor(**FAST).fit(frame, pd.Series(y, name="power"))
    assert model.variable_names_ == ["speed_m_s", "_2nd"]
    assert list(model.feature_names_in_) == ["speed (m/s)", "2nd"]
    assert formulon.clean_names(["speed (m/s)", "2nd", "", "sin", "a", "a"]) == [
        "speed_m_s", "_2nd", "x3", "sin_", "a", "a_2"]
    with pytest.warns(UserWarning, match="does not have valid feature names"):
        np.testing.assert_array_equal(model.predict(frame), model.predict(X))
    assert "def f(speed_m_s, _2nd)" in model.export("python")
    with pytest.raises(ValueError, match="feature names"):
        model.predict(frame.rename(columns={"2nd": "third"}))


def test_one_column_is_x_and_keeps_the_first_of_a_repeated_x():
    x = np.array([0.0, 1, 2, 3, 3, 4, 5, 5])
    y = x * 2 + 1
    with pytest.warns(FormulonWarning, match="2 of 8 rows repeat the x"):
        model = FormulonRegressor(**FAST).fit(x.reshape(-1, 1), y)
    assert model.variable_names_ == ["x"]
    assert model.score(x.reshape(-1, 1), y) > 0.99
    with pytest.raises(ValueError, match="more than one"):
        FormulonRegressor(**FAST).fit(np.ones((5, 1)), np.arange(5.0))


def test_limits_of_the_input():
    rng = np.random.default_rng(0)
    with pytest.raises(ValueError, match="at most 16 variables"):
        FormulonRegressor(**FAST).fit(rng.uniform(size=(20, 17)), rng.uniform(size=20))
    model = FormulonRegressor(**FAST).fit(rng.uniform(size=(30, 16)), rng.uniform(size=30))
    assert model.variable_names_ == [f"x{i}" for i in range(1, 17)]
    with pytest.raises(ValueError, match="NaN"):
        FormulonRegressor(**FAST).fit([[1.0, np.nan], [2, 3]], [1, 2])
    with pytest.raises(ValueError, match="expecting 16 features"):
        model.predict(rng.uniform(size=(3, 2)))


def test_not_fitted():
    with pytest.raises(formulon.NotFittedError):
        FormulonRegressor().predict([[1.0, 2.0]])


@pytest.mark.parametrize(
    "params, message",
    [
        (dict(n_jobs=9), "n_jobs"),
        (dict(method="genetic"), "method: 'genetic' is not 'classic' or 'evolution'"),
        (dict(population=5), "population: 5 is not from 10 to 100000"),
        (dict(max_elements=2000), "max_elements: 2000 is not from 5 to 1000"),
        (dict(weight=2.0), "weight: 2 is not from 0 to 1"),
        (dict(places=18), "places: 18 is not from -1 to 17"),
        (dict(kind="absolute"), "kind"),
        (dict(seconds=0), "seconds: 0 is not a time above 0"),
        (dict(seconds=None), "needs max_trials"),
        (dict(restart_seconds=5, restart_trials=5), "not both"),
        (dict(random_state=-1), "random_state"),
    ],
)
def test_bad_parameters_are_refused_at_fit(params, message):
    X, y = quadratic(20)
    model = FormulonRegressor(**params)  # __init__ only stores them
    with pytest.raises(ValueError, match=message):
        model.fit(X, y)


def test_parameters_reach_the_project():
    X, y = quadratic(50)
    model = FormulonRegressor(
        seconds=None, max_trials=500, n_jobs=2, method="classic", kind="exponential", weight=0.1, places=None,
        rangecheck=False, cancel_constants=False, restart_seconds=7, priority="low",
    ).fit(X, y)
    p = model.project_.params()
    assert (p["threadCount"], p["searchMethod"], p["pointFitness"], p["weightFactor"]) == (2, "classic", 1, 0.1)
    assert (p["roundingPlaces"], p["rangeCheck"], p["cancelConstants"]) == (-1, False, False)
    assert (p["restartByTime"], p["restartValue"], p["lowPriority"]) == (True, 7, True)


def test_repeatable_with_a_trial_limit():
    X, y = quadratic()
    first = FormulonRegressor(**FAST).fit(X, y)
    second = FormulonRegressor(**FAST).fit(X, y)
    assert [f["text"] for f in first.formulas_] == [f["text"] for f in second.formulas_]
    np.testing.assert_array_equal(first.predict(X), second.predict(X))


def test_a_timed_fit_takes_its_seconds():
    X, y = quadratic()
    start = time.monotonic()
    model = FormulonRegressor(seconds=0.5, n_jobs=2).fit(X, y)
    elapsed = time.monotonic() - start
    assert model.stats_["end"] == "seconds"
    assert 0.5 <= model.stats_["seconds"] < 0.5 + 0.15
    assert elapsed < 2.0


def test_pickle_keeps_the_model():
    X, y = quadratic()
    model = FormulonRegressor(**FAST).fit(X, y)
    copy = pickle.loads(pickle.dumps(model))
    np.testing.assert_array_equal(copy.predict(X), model.predict(X))
    assert copy.formulas_ == model.formulas_
    assert copy.project_.variables == ["x1", "x2"]


def test_save_and_load(tmp_path, cli):
    pd = pytest.importorskip("pandas")
    X, y = quadratic()
    frame = pd.DataFrame(X, columns=["a", "b"])
    model = FormulonRegressor(**FAST).fit(frame, y)
    path = tmp_path / "model.flx"
    model.save(path)
    assert sorted(os.listdir(tmp_path)) == ["model.flx"]  # nothing half-written left beside it
    loaded = FormulonRegressor.load(path)
    assert loaded.variable_names_ == ["a", "b"]
    assert loaded.n_jobs == 1 and loaded.method == "evolution"
    expected = model.predict(frame)
    np.testing.assert_array_equal(loaded.predict(X), expected)
    np.testing.assert_array_equal(loaded.predict(frame), expected)  # columns matched by name
    np.testing.assert_array_equal(loaded.predict(frame[["b", "a"]]), expected)
    # The command line reads it and finds the same best formula and records.
    dump = json.loads(subprocess.run([cli, "dump", str(path), "--json"], capture_output=True, text=True,
                                     check=True).stdout)
    assert [v["name"] for v in dump["variables"]] == ["a", "b"]
    records = dump["results"] + dump["pendings"]
    assert sorted(r["text"] for r in records) == sorted(f["text"] for f in model.formulas_)
    exported = subprocess.run([cli, "export", str(path), "--best", "--format", "python"], capture_output=True,
                              text=True, check=True).stdout
    assert exported == model.export("python")
    # A project the command line made and searched.
    made = tmp_path / "cli.flx"
    subprocess.run([cli, "new", str(made), "--expr", "x^2+1", "--min", "-1", "--max", "1", "--count", "20"],
                   check=True, capture_output=True)
    subprocess.run([cli, "add", str(made), "x*x+1"], check=True, capture_output=True)
    from_cli = FormulonRegressor.load(made)
    assert from_cli.expression_ == "x*x+1"
    np.testing.assert_allclose(from_cli.predict([[0.5], [2.0]]), [1.25, 5.0])


def test_save_refuses_what_it_cannot_write(tmp_path):
    X, y = quadratic(20)
    model = FormulonRegressor(**FAST).fit(X, y)
    with pytest.raises(OSError, match="missing"):
        model.save(tmp_path / "missing" / "model.flx")
    with pytest.raises(OSError):
        FormulonRegressor.load(tmp_path / "nothing.flx")


def test_search_json_and_project_records_agree(tmp_path, cli):
    """The records of the module and of `formulon-cli search --json` come
    from one function of the core: same keys, same values for one project."""
    X, y = quadratic(40)
    model = FormulonRegressor(**FAST).fit(X, y)
    path = tmp_path / "p.flx"
    model.save(path)
    out = subprocess.run([cli, "search", "--project", str(path), "--seconds", "0.3", "--threads", "1", "--json"],
                         capture_output=True, text=True, check=True).stdout
    run = json.loads(out)
    again = FormulonRegressor.load(path)
    results = {r["id"]: r for r in again.project_.formulas() if not r["pending"]}
    for r in run["results"]:
        assert results[r["id"]] == dict(r, pending=False)
    pendings = [r for r in again.project_.formulas() if r["pending"]]
    assert pendings == [dict(r, pending=True) for r in run["pendings"]]
    assert set(run["stats"]) == {"total", "current", "evaluations", "computedEvaluations"}
    assert set(model.stats_["current"]) == set(run["stats"]["current"])


def test_project_directly():
    project = Project()
    X, y = quadratic(30)
    assert project.set_goal(X, y, ["u", "v"], "w") == 0
    assert project.variables == ["u", "v"] and project.is_table
    project.set_params(threads=1, population=50)
    with pytest.raises(ValueError, match="threads: 0 is not from 1 to 8"):
        project.set_params(threads=0)
    with pytest.raises(TypeError, match="unknown parameter"):
        project.set_params(speed=3)
    run = project.search(trials=500, seed=4)
    assert run["end"] == "trials" and project.last_run == run
    best = project.best_index()
    assert project.formulas()[best]["text"]
    assert project.stats()["current"]["processed"] == 500
    assert project.from_bytes(project.to_bytes()).formulas() == project.formulas()
    with pytest.raises(ValueError, match="time limit"):
        project.search()


def test_the_gil_is_released_while_searching():
    X, y = quadratic()
    counted = []

    def count():
        n, end = 0, time.monotonic() + 0.4
        while time.monotonic() < end:
            n += 1
        counted.append(n)

    alone = threading.Thread(target=count)
    alone.start()
    alone.join()
    beside = threading.Thread(target=count)
    model = FormulonRegressor(seconds=0.6, n_jobs=1)
    beside.start()
    model.fit(X, y)
    beside.join()
    # The counting thread ran while the search did (it gets no GIL otherwise).
    assert counted[1] > counted[0] / 4


def test_fits_from_two_threads_take_turns():
    X, y = quadratic()
    models = [FormulonRegressor(seconds=0.3, n_jobs=1) for _ in range(2)]
    threads = [threading.Thread(target=m.fit, args=(X, y)) for m in models]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert time.monotonic() - start >= 0.6
    for m in models:
        assert m.score(X, y) > 0.5


def test_verbose_prints_progress_every_second(capfd):
    X, y = quadratic()
    FormulonRegressor(seconds=2.2, n_jobs=1, verbose=1).fit(X, y)
    lines = [line for line in capfd.readouterr().err.splitlines() if "processed" in line]
    assert len(lines) == 2, lines
    assert "evals/cpu s" in lines[0] and "cpu " in lines[0] and "best" in lines[0]


SIGINT_SCRIPT = """
import sys, time, numpy as np
from formulon import FormulonRegressor
X = np.random.default_rng(0).uniform(-1, 1, (300, 2))
y = np.exp(X[:, 0]) * X[:, 1]
model = FormulonRegressor(seconds=60, n_jobs=2)
print("fitting", flush=True)
try:
    model.fit(X, y)
except KeyboardInterrupt:
    print("interrupted", model.stats_["end"], model.predict(X[:2]).shape, flush=True)
"""


def test_ctrl_c_stops_the_fit_and_keeps_the_model():
    env = dict(os.environ)
    process = subprocess.Popen([sys.executable, "-c", SIGINT_SCRIPT], stdout=subprocess.PIPE, text=True, env=env,
                               start_new_session=True)
    assert process.stdout.readline().strip() == "fitting"
    time.sleep(1.0)
    sent = time.monotonic()
    process.send_signal(2)
    out, _ = process.communicate(timeout=30)
    assert time.monotonic() - sent < 5
    assert out.strip() == "interrupted interrupted (2,)"


def test_works_without_scikit_learn():
    script = """
import sys
sys.modules["sklearn"] = None  # as if it were not installed
import numpy as np
import formulon._estimator as e
assert not e.HAVE_SKLEARN
from formulon import FormulonRegressor
X = np.random.default_rng(0).uniform(-1, 1, (50, 2))
y = 2 * X[:, 0] - X[:, 1]
model = FormulonRegressor(seconds=None, max_trials=4000, n_jobs=1, random_state=0).fit(X, y)
assert model.score(X, y) > 0.99, model.expression_
assert model.get_params()["max_trials"] == 4000
model.set_params(seconds=1.0)
try:
    FormulonRegressor().predict(X)
except e.NotFittedError:
    pass
else:
    raise AssertionError("predict before fit")
print("ok")
"""
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert out.stdout.strip() == "ok", out.stderr
