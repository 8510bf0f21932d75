"""FormulonRegressor and formulon.Project: fitting, variable names,
prediction, export, files, resuming, pickling, repeatability, parameters,
Ctrl+C and the GIL."""

import io
import json
import os
import pickle
import signal
import subprocess
import sys
import threading

import numpy as np
import pytest

import formulon
from formulon import FormulonRegressor, FormulonWarning, Project

# A repeatable search of a fraction of a second.
FAST = dict(seconds=None, max_trials=3000, threads=1, seed=3)


def quadratic(n=200, seed=0):
    rng = np.random.default_rng(seed)
    X = rng.uniform(-2, 2, (n, 2))
    return X, X[:, 0] ** 2 + 3 * X[:, 1]


def test_finds_a_formula_of_three_variables_on_one_thread():
    rng = np.random.default_rng(7)
    X = rng.uniform(-3, 3, (300, 3))
    y = 2.5 * X[:, 0] * X[:, 1] - X[:, 2]
    # At most 10 s; the trial limit ends it long before on any machine, and
    # makes the test repeatable.
    model = FormulonRegressor(seconds=10, max_trials=60000, threads=1, seed=11).fit(X, y)
    assert model.stats_["end"] == "trials", model.stats_
    assert model.results_[0]["allScore"] == 1.0, model.formula_
    np.testing.assert_allclose(model.predict(X), y, rtol=1e-12, atol=1e-12)
    assert model.variable_names_ == ["x1", "x2", "x3"]


def test_what_a_fit_leaves():
    X, y = quadratic()
    model = FormulonRegressor(**FAST).fit(X, y)
    assert model.n_features_in_ == 2
    assert model.stats_["current"]["processed"] == 3000
    assert model.stats_["evaluations"] >= model.stats_["computedEvaluations"] > 0
    # Best first, each as `formulon-cli search --json` prints it.
    fitness = [f["fitness"] for f in model.results_]
    assert fitness == sorted(fitness, reverse=True)
    assert model.results_[0]["text"] == model.formula_
    assert model.results_[0]["fitness"] == model.fitness_
    for f in model.results_:
        keys = {"text", "fitness", "allScore", "size", "pending"}
        keys |= {"elapsedMs", "mutations"} if f["pending"] else {"id", "currentPeriod"}
        assert set(f) == keys
    # The front: growing sizes and growing scores, its last the best score.
    sizes = [f["size"] for f in model.front_]
    scores = [f["allScore"] for f in model.front_]
    assert sizes == sorted(sizes) and scores == sorted(scores)
    assert scores[-1] == max(f["allScore"] for f in model.results_)
    # Another formula than the best.
    last = model.results_[-1]
    namespace = {}
    exec(model.to_python(formula=len(model.results_) - 1), namespace)
    np.testing.assert_allclose(model.predict(X, formula=-1), namespace["f"](X[:, 0], X[:, 1]), rtol=1e-12)
    assert model.export("text", formula=-1).strip() == last["text"]
    with pytest.raises(IndexError):
        model.predict(X, formula=len(model.results_))


def test_predict_is_the_exported_code():
    X, y = quadratic()
    model = FormulonRegressor(**FAST).fit(X, y)
    namespace = {}
    exec(model.to_python(), namespace)
    X_new = np.random.default_rng(5).uniform(-3, 3, (1000, 2))
    np.testing.assert_allclose(model.predict(X_new), namespace["f"](X_new[:, 0], X_new[:, 1]), rtol=1e-12)
    # Columns in place (Fortran order), copied by blocks, or read through strides.
    np.testing.assert_array_equal(model.predict(np.asfortranarray(X_new)), model.predict(X_new))
    wide = np.random.default_rng(6).uniform(-3, 3, (5000, 4))
    np.testing.assert_array_equal(model.predict(wide[:, ::2]), model.predict(np.ascontiguousarray(wide[:, ::2])))
    assert model.export("text").strip() == model.formula_
    assert model.to_latex() and "\n" not in model.to_latex()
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
    assert model.project_.is_table
    assert formulon.clean_names(["speed (m/s)", "2nd", "", "sin", "a", "a"]) == [
        "speed_m_s", "_2nd", "x3", "sin_", "a", "a_2"]
    with pytest.warns(UserWarning, match="does not have valid feature names"):
        np.testing.assert_array_equal(model.predict(frame), model.predict(X))
    assert "def f(speed_m_s, _2nd)" in model.to_python()
    with pytest.raises(ValueError, match="feature names"):
        model.predict(frame.rename(columns={"2nd": "third"}))


def test_one_column_is_x_and_keeps_the_first_of_a_repeated_x():
    x = np.array([0.0, 1, 2, 3, 3, 4, 5, 5])
    y = x * 2 + 1
    with pytest.warns(FormulonWarning, match="2 of 8 rows repeat the x"):
        model = FormulonRegressor(**FAST).fit(x.reshape(-1, 1), y)
    assert model.variable_names_ == ["x"]
    assert not model.project_.is_table
    assert model.score(x.reshape(-1, 1), y) > 0.99
    with pytest.raises(ValueError, match="more than one"):
        FormulonRegressor(**FAST).fit(np.ones((5, 1)), np.arange(5.0))


@pytest.mark.parametrize(
    "X, y, message",
    [
        ([[1.0, np.nan], [2, 3], [3, 4]], [1, 2, 3], "NaN"),
        ([[1.0, 2], [2, 3], [3, 4]], [1, np.inf, 3], "infinity"),
        ([[1.0, 2], [2, 3], [3, 4]], [1, 2], "inconsistent numbers of samples"),
        (np.ones((20, 17)), np.arange(20.0), "at most 16 variables"),
        ([[1.0, 2]], [1], "1 sample"),
        ([1.0, 2, 3], [1, 2, 3], "2D array"),
    ],
)
def test_bad_input_is_refused(X, y, message):
    with pytest.raises(ValueError, match=message):
        FormulonRegressor(**FAST).fit(X, y)


def test_sixteen_columns_and_their_count_at_predict():
    rng = np.random.default_rng(0)
    model = FormulonRegressor(**FAST).fit(rng.uniform(size=(30, 16)), rng.uniform(size=30))
    assert model.variable_names_ == [f"x{i}" for i in range(1, 17)]
    with pytest.raises(ValueError, match="expecting 16 features"):
        model.predict(rng.uniform(size=(3, 2)))


def test_predict_before_fit():
    with pytest.raises(formulon.NotFittedError):
        FormulonRegressor().predict([[1.0, 2.0]])


@pytest.mark.parametrize(
    "params, message",
    [
        (dict(threads=9), "threads: 9 is not from 1 to 8"),
        (dict(method="genetic"), "method: 'genetic' is not 'classic' or 'evolution'"),
        (dict(population=5), "population: 5 is not from 10 to 100000"),
        (dict(population=200.0), "population: 200.0 is not a whole number"),
        (dict(max_elements=2000), "max_elements: 2000 is not from 5 to 1000"),
        (dict(weight=2.0), "weight: 2 is not from 0 to 1"),
        (dict(weight="heavy"), "weight: 'heavy' is not a number"),
        (dict(places=18), "places: 18 is not from -1 to 17"),
        (dict(kind="absolute"), "kind: 'absolute' is not 'relative' or 'exponential'"),
        (dict(seconds=0), "seconds: 0 is not a time above 0"),
        (dict(seconds=None), "needs max_trials"),
        (dict(restart_seconds=5, restart_trials=5), "not both"),
        (dict(seed=-1), "seed: -1 is not a whole number"),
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
        seconds=None, max_trials=500, threads=2, method="classic", kind="exponential", weight=0.1, places=None,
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
    assert [f["text"] for f in first.results_] == [f["text"] for f in second.results_]
    np.testing.assert_array_equal(first.predict(X), second.predict(X))
    other = FormulonRegressor(**dict(FAST, seed=4)).fit(X, y)
    assert [f["text"] for f in other.results_] != [f["text"] for f in first.results_]


def test_a_timed_fit_ends_at_its_time():
    X, y = quadratic()
    model = FormulonRegressor(seconds=0.3, threads=2).fit(X, y)
    assert model.stats_["end"] == "seconds"
    assert model.stats_["seconds"] >= 0.3
    assert model.stats_["processorSeconds"] > 0


def test_pickle_keeps_the_model():
    X, y = quadratic()
    model = FormulonRegressor(**FAST).fit(X, y)
    copy = pickle.loads(pickle.dumps(model))
    np.testing.assert_array_equal(copy.predict(X), model.predict(X))
    assert copy.results_ == model.results_
    assert copy.project_.variables == ["x1", "x2"]


def test_save_load_and_resume(tmp_path, cli):
    pd = pytest.importorskip("pandas")
    X, y = quadratic()
    frame = pd.DataFrame(X, columns=["a", "b"])
    model = FormulonRegressor(**FAST).fit(frame, y)
    path = tmp_path / "model.flx"
    model.save(path)
    assert sorted(os.listdir(tmp_path)) == ["model.flx"]  # nothing half-written beside it
    loaded = FormulonRegressor.load(path)
    assert loaded.variable_names_ == ["a", "b"]
    assert (loaded.threads, loaded.method, loaded.restart_trials) == (1, "evolution", 3000)
    expected = model.predict(frame)
    np.testing.assert_array_equal(loaded.predict(X), expected)
    np.testing.assert_array_equal(loaded.predict(frame[["b", "a"]]), expected)  # columns matched by name
    # The command line reads it: the same formulas, the same export.
    dump = json.loads(subprocess.run([cli, "dump", str(path), "--json"], capture_output=True, text=True,
                                     check=True).stdout)
    assert [v["name"] for v in dump["variables"]] == ["a", "b"]
    assert sorted(r["text"] for r in dump["results"] + dump["pendings"]) == sorted(f["text"] for f in model.results_)
    exported = subprocess.run([cli, "export", str(path), "--best", "--format", "python"], capture_output=True,
                              text=True, check=True).stdout
    assert exported == model.to_python()
    # Resuming: the formulas stay and the search goes on from them.
    loaded.set_params(seconds=None, max_trials=3000, seed=5).fit(frame, y, resume=True)
    assert loaded.stats_["total"]["processed"] == 6000
    assert loaded.stats_["current"]["processed"] == 3000
    assert loaded.fitness_ >= model.fitness_
    with pytest.raises(ValueError, match="expecting 2 features"):
        loaded.fit(X[:, :1], y, resume=True)
    # A project the command line made.
    made = tmp_path / "cli.flx"
    subprocess.run([cli, "new", str(made), "--expr", "x^2+1", "--min", "-1", "--max", "1", "--count", "20"],
                   check=True, capture_output=True)
    subprocess.run([cli, "add", str(made), "x*x+1"], check=True, capture_output=True)
    from_cli = FormulonRegressor.load(made)
    assert from_cli.formula_ == "x*x+1"
    np.testing.assert_allclose(from_cli.predict([[0.5], [2.0]]), [1.25, 5.0])


def test_files_that_cannot_be_written_or_read(tmp_path):
    X, y = quadratic(20)
    model = FormulonRegressor(**FAST).fit(X, y)
    with pytest.raises(OSError, match="missing"):
        model.save(tmp_path / "missing" / "model.flx")
    with pytest.raises(OSError):
        FormulonRegressor.load(tmp_path / "nothing.flx")
    (tmp_path / "text.flx").write_text("not a project")
    with pytest.raises(OSError):
        FormulonRegressor.load(tmp_path / "text.flx")


def test_search_json_and_the_module_give_the_same_records(tmp_path, cli):
    """One function of the core makes the records of both."""
    X, y = quadratic(40)
    path = tmp_path / "p.flx"
    FormulonRegressor(**FAST).fit(X, y).save(path)
    out = subprocess.run([cli, "search", "--project", str(path), "--seconds", "0.3", "--threads", "1", "--json"],
                         capture_output=True, text=True, check=True).stdout
    run = json.loads(out)
    listed = FormulonRegressor.load(path).project_.formulas()
    results = {r["id"]: r for r in listed if not r["pending"]}
    assert run["results"]
    for r in run["results"]:
        assert results[r["id"]] == dict(r, pending=False)
    assert [r for r in listed if r["pending"]] == [dict(r, pending=True) for r in run["pendings"]]
    assert set(FormulonRegressor(**FAST).fit(X, y).stats_["current"]) == set(run["stats"]["current"])


def test_kept_formulas_are_judged_against_the_new_goal(tmp_path):
    X, y = quadratic(60)
    project = Project()
    project.set_goal(X, y)
    project.set_params(threads=1)
    project.search(trials=3000, seed=2)
    before = {f["text"]: f["fitness"] for f in project.formulas()}
    project.set_goal(X, 10 * np.sin(X[:, 0]), keep_formulas=True)
    after = {f["text"]: f["fitness"] for f in project.formulas()}
    assert after.keys() == before.keys()
    assert max(after.values()) < max(before.values())
    # As a fresh reading judges them.
    project.save(tmp_path / "p.flx")
    assert Project.load(str(tmp_path / "p.flx")).formulas() == project.formulas()
    with pytest.raises(ValueError, match="the formulas read 2 variables, but X has 3 columns"):
        project.set_goal(np.ones((5, 3)), np.arange(5.0), keep_formulas=True)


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
    assert project.formulas()[project.best_index()]["text"]
    assert project.stats()["current"]["processed"] == 500
    assert Project.from_bytes(project.to_bytes()).formulas() == project.formulas()
    with pytest.raises(ValueError, match="time limit"):
        project.search()


def test_fits_from_two_threads_each_get_their_own_search():
    X, y = quadratic()
    models = [FormulonRegressor(**dict(FAST, max_trials=2000)) for _ in range(2)]
    threads = [threading.Thread(target=m.fit, args=(X, y)) for m in models]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    # One search at a time: each ran its own trials, and both are what a fit alone gives.
    alone = FormulonRegressor(**dict(FAST, max_trials=2000)).fit(X, y)
    for m in models:
        assert m.stats_["current"]["processed"] == 2000
        assert [f["text"] for f in m.results_] == [f["text"] for f in alone.results_]


def test_verbose_prints_a_progress_line_a_second(capfd):
    X, y = quadratic()
    FormulonRegressor(seconds=2.5, threads=1, verbose=1).fit(X, y)
    lines = [line for line in capfd.readouterr().err.splitlines() if "processed" in line]
    assert lines
    assert "evals/cpu s" in lines[0] and "cpu " in lines[0] and "best" in lines[0]
    times = [float(line.split()[0]) for line in lines]
    assert all(b - a >= 1.0 for a, b in zip(times, times[1:])), times


def test_ctrl_c_from_a_thread_stops_the_fit_and_keeps_the_model(monkeypatch):
    """A thread sends SIGINT once the search writes its first line. That
    thread runs Python code only because the search released the GIL; the
    search then stops, the model is usable and KeyboardInterrupt reaches the
    caller."""
    searching = threading.Event()

    class Stderr(io.StringIO):
        def write(self, text):
            searching.set()
            return super().write(text)

    monkeypatch.setattr(sys, "stderr", Stderr())
    X = np.random.default_rng(0).uniform(-1, 1, (300, 2))
    y = np.exp(X[:, 0]) * X[:, 1]
    model = FormulonRegressor(seconds=120, threads=2, verbose=1)
    sender = threading.Thread(target=lambda: searching.wait(120) and os.kill(os.getpid(), signal.SIGINT))
    sender.start()
    with pytest.raises(KeyboardInterrupt):
        model.fit(X, y)
    sender.join()
    assert model.stats_["end"] == "interrupted"
    assert model.results_
    assert model.predict(X).shape == (300,)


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
model = FormulonRegressor(seconds=None, max_trials=4000, threads=1, seed=0).fit(X, y)
assert model.score(X, y) > 0.99, model.formula_
assert model.get_params()["max_trials"] == 4000
model.set_params(seconds=1.0)
for bad in ([[1.0, float("nan")], [1, 2]], [[1.0, 2.0]]):
    try:
        FormulonRegressor(seconds=1).fit(bad, [1, 2][:len(bad)])
    except ValueError:
        pass
    else:
        raise AssertionError("bad input taken")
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
