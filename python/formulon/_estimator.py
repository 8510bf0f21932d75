"""FormulonRegressor: the search of Formulon Zizi as a scikit-learn estimator."""

import math
import numbers
import warnings

import numpy as np

from ._formulon import MAX_THREADS, MAX_VARIABLES, FormulonWarning, Project, clean_names, processor_limit

try:
    from sklearn.base import BaseEstimator, RegressorMixin
    from sklearn.exceptions import NotFittedError  # noqa: F401  (formulon.NotFittedError)
    from sklearn.utils.validation import check_is_fitted

    try:  # scikit-learn 1.6 and later
        from sklearn.utils.validation import validate_data as _sklearn_validate_data
    except ImportError:  # Debian 12's 1.2: the estimator's own method
        _sklearn_validate_data = None
    HAVE_SKLEARN = True
except ImportError:  # without scikit-learn: stand-ins of its base classes and checks
    HAVE_SKLEARN = False
    _sklearn_validate_data = None
    from ._fallback import BaseEstimator, NotFittedError, RegressorMixin, check_is_fitted  # noqa: F401
    from ._fallback import validate as _fallback_validate

# The checks of scikit-learn's check_estimator that fit twice and expect the
# same predictions. A search limited by time is not repeatable (how far it
# gets depends on the machine's load), so they are expected to fail unless
# the estimator is repeatable (FormulonRegressor._repeatable).
_REPEATABILITY_CHECKS = {
    "check_fit_idempotent": "two fits on the same data give the same predictions",
    "check_pipeline_consistency": "the estimator and a pipeline of it give the same score",
    "check_regressor_data_not_an_array": "fits on an array and on a list give the same predictions",
    "check_supervised_y_2d": "fits with y of shape (n,) and (n, 1) give the same predictions",
    "check_regressors_int": "fits with integer and float y give the same predictions",
}
_NOT_REPEATABLE = (
    "a search limited by time is not repeatable: it ends where the time ends; "
    "seconds=None, max_trials=N, threads=1 and a seed make it so"
)


class FormulonRegressor(RegressorMixin, BaseEstimator):
    """Finds a formula y = f(x1, ..., xn) for the rows of X and y.

    Worker threads of the core of Formulon Zizi grow and mutate expression
    trees over constants, the variables, ``+ - * / ^`` and sin, cos, tan,
    asin, acos, atan, sqrt, exp, log, ln, for ``seconds`` (as
    ``formulon-cli search --seconds`` does), and keep the formulas that fit
    best. ``predict`` evaluates the best one with the core's own evaluator.

    The variables are named after the columns of a DataFrame (made into
    variable names as the command line makes a file's header into them:
    ``formulon.clean_names``), otherwise x1 ... xn. One column is a goal of
    points (x, y) named x, whose repeated x keep their first row (a
    FormulonWarning says how many were dropped). At most ``MAX_VARIABLES``
    (16) columns.

    Parameters
    ----------
    seconds : float or None, default=10.0
        How long a fit searches. None for no time limit (then ``max_trials``
        ends it).
    max_trials : int or None, default=None
        Trials (processed variants) each worker thread runs at most; the fit
        ends when every worker has run them. With ``seconds=None``,
        ``threads=1`` and a ``seed`` a fit is repeatable: the same data give
        the same formulas.
    threads : int or None, default=None
        Worker threads, 1 to 8; None for one per processor (at most 8).
    seed : int or None, default=None
        Seeds the core's random table (0 to 2**32 - 1) as ``formulon-cli
        search --seed`` does; None draws a seed of the system's, so that
        every fit differs.
    method : {"evolution", "classic"}, default="evolution"
        The evolution with constant fitting (the command line's choice for a
        new goal) or the classic hill climber.
    population : int, default=200
        Individuals per worker (evolution), 10 to 100000.
    max_elements : int, default=40
        Largest formula the evolution breeds, in elements (5 to 1000).
    fit_constants : bool, default=True
        Fit the constants of new formulas to the data (evolution).
    kind : {"relative", "exponential"}, default="relative"
        The score of one point: relative to the range of y, or exponential
        in the distance.
    weight : float, default=0.01
        Weight of the formula's size in the fitness, 0 to 1.
    places : int or None, default=5
        Decimal places new constants are rounded to (0 to 17); None or -1
        leaves them unrounded.
    rangecheck : bool, default=True
        A formula counts only when its values are finite over the ranges of
        the variables.
    cancel_constants : bool, default=True
        Fold sub-expressions of constants into one constant.
    restart_seconds, restart_trials : int or None, default=None
        Store a formula and start anew after this many seconds, or trials,
        without progress (the core's default is 20 seconds; with
        ``max_trials`` and neither of these, restarts count trials, so that
        a repeatable fit stays repeatable).
    priority : {"normal", "low"}, default="normal"
        The workers' thread priority. The command line's default is "low",
        for searches that run for hours in the background; a fit waits for
        its result, so here the workers get their fair share of a busy
        machine.
    verbose : int, default=0
        1 or more prints the command line's progress line on stderr every
        second (time, processed variants and evaluations per second of
        processor time, the workers' share of a core, improvements, the best
        fitness and formula), and the core's status messages.

    Attributes
    ----------
    formula_ : str
        The best formula, as the program writes it.
    fitness_ : float
        Its fitness (0 to 1; what the search maximises).
    results_ : list of dict
        Every formula found, best first: the stored results
        (``id, currentPeriod, text, fitness, allScore, size``) and the
        pending variants the search was still improving (``text, fitness,
        allScore, elapsedMs, mutations, size``), as ``formulon-cli search
        --json`` prints them, each with ``pending`` as its ``best`` has it.
    front_ : list of dict
        The Pareto front of size against accuracy (``formulon-cli front``):
        for each size the formula of the highest all-point score among those
        of that size or smaller, smallest first.
    stats_ : dict
        The last search: ``end`` ("seconds", "trials" or "interrupted"),
        ``seconds``, ``processorSeconds``, ``evaluations`` and
        ``computedEvaluations`` (node values judged and computed),
        ``current`` and ``total`` (processed variants, seconds,
        improvements, rangecheck errors, formulas refused between points),
        as ``formulon-cli search --json`` gives them.
    variable_names_ : list of str
        The formula's variables, one per column of X.
    project_ : formulon.Project
        The whole search (goal, parameters, results, pending variants,
        statistics), as ``save`` writes it.
    n_features_in_ : int
    feature_names_in_ : ndarray of str
        The DataFrame's column names, when fitted on a DataFrame of string
        column names.

    Notes
    -----
    Ctrl+C during ``fit`` stops the search within about 100 ms, as the Stop
    command stops it: the formulas the workers were improving are kept as
    pending variants. The estimator is then fitted with what was found
    (``stats_["end"] == "interrupted"``), and KeyboardInterrupt is raised, so
    that a script, a notebook cell or a loop of fits ends as Ctrl+C ends
    them; catch it to go on with the model. The search releases the GIL;
    one search runs at a time in a process, a second fit from another thread
    waits for it.

    Each formula is judged over every row, and the evolution judges a
    population of ``population`` formulas per worker before it keeps one: a
    fit on millions of rows that ends before that raises RuntimeError (give
    it more ``seconds`` or a smaller ``population``). Pickling a fitted
    estimator keeps its project, the data included.
    """

    def __init__(
        self,
        seconds=10.0,
        *,
        max_trials=None,
        threads=None,
        seed=None,
        method="evolution",
        population=200,
        max_elements=40,
        fit_constants=True,
        kind="relative",
        weight=0.01,
        places=5,
        rangecheck=True,
        cancel_constants=True,
        restart_seconds=None,
        restart_trials=None,
        priority="normal",
        verbose=0,
    ):
        self.seconds = seconds
        self.max_trials = max_trials
        self.threads = threads
        self.seed = seed
        self.method = method
        self.population = population
        self.max_elements = max_elements
        self.fit_constants = fit_constants
        self.kind = kind
        self.weight = weight
        self.places = places
        self.rangecheck = rangecheck
        self.cancel_constants = cancel_constants
        self.restart_seconds = restart_seconds
        self.restart_trials = restart_trials
        self.priority = priority
        self.verbose = verbose

    # -- scikit-learn --------------------------------------------------------

    def _repeatable(self):
        """Whether two fits on the same data give the same formulas."""
        return self.seconds is None and self.max_trials is not None and self.threads == 1 and self.seed is not None

    def _more_tags(self):
        tags = {"requires_y": True}
        if not self._repeatable():
            tags["_xfail_checks"] = {
                name: f"{_NOT_REPEATABLE} (the check expects that {what})"
                for name, what in _REPEATABILITY_CHECKS.items()
            }
        return tags

    def _validate(self, X, y=None, reset=True):
        kwargs = dict(dtype=np.float64, reset=reset)
        if y is not None or reset:
            kwargs.update(y_numeric=True, ensure_min_samples=2)
            data = (X, y)
        else:
            data = (X,)
        if _sklearn_validate_data is not None:
            return _sklearn_validate_data(self, *data, **kwargs)
        if HAVE_SKLEARN:
            return self._validate_data(*data, **kwargs)
        return _fallback_validate(self, *data, **kwargs)

    # -- fitting -------------------------------------------------------------

    def fit(self, X, y, resume=False):
        """Searches for a formula y = f(X) for ``seconds`` (or ``max_trials``).

        Parameters
        ----------
        X : array-like or DataFrame of shape (n_samples, n_features)
            One column per variable, at most 16; finite numbers.
        y : array-like or Series of shape (n_samples,)
        resume : bool, default=False
            Go on with the search of this estimator (fitted, or read by
            ``load``) instead of starting anew: its formulas stay, are judged
            anew against X and y (which must have the same columns), and the
            formulas the last search was still improving are taken up first.
            An estimator not fitted yet starts anew.

        Returns
        -------
        self
        """
        y_name = getattr(y, "name", None)
        y_name = y_name if isinstance(y_name, str) else ""
        core = self._core_params()
        resume = bool(resume) and hasattr(self, "project_")
        if resume:
            X = self._loaded_columns(X)
            X, y = self._validate(X, y, reset=False)
            project = self.project_
            # The variables keep their names: the formulas read them.
            names = list(project.variables)
        else:
            X, y = self._validate(X, y, reset=True)
            if X.shape[1] > MAX_VARIABLES:
                raise ValueError(
                    f"X has {X.shape[1]} features, but a formula has at most {MAX_VARIABLES} variables"
                )
            project = Project()
            names = [str(n) for n in getattr(self, "feature_names_in_", [])]
        dropped = project.set_goal(X, y, names, y_name, keep_formulas=resume)
        if dropped:
            warnings.warn(
                f"{dropped} of {X.shape[0]} rows repeat the x of an earlier row; a goal of one "
                "variable keeps the first row of each x",
                FormulonWarning,
                stacklevel=2,
            )
        project.set_params(**core)
        try:
            run = project.search(
                seconds=None if self.seconds is None else float(self.seconds),
                trials=0 if self.max_trials is None else int(self.max_trials),
                seed=None if self.seed is None else int(self.seed),
                verbose=int(self.verbose),
            )
        except BaseException:
            # A signal handler raised (Ctrl+C): the run was stopped and its
            # formulas kept. The model is usable before the exception goes on.
            if project.last_run is not None and project.best_index() is not None:
                self._take(project, project.last_run)
            raise
        self._take(project, run)
        return self

    def _core_params(self):
        """The parameters of the core, checked; ValueError for a bad one."""
        if self.seconds is None:
            if self.max_trials is None:
                raise ValueError("seconds=None needs max_trials: a fit needs a time or a trial limit")
        elif not (isinstance(self.seconds, numbers.Real) and math.isfinite(self.seconds) and self.seconds > 0):
            raise ValueError(f"seconds: {self.seconds!r} is not a time above 0")
        if self.max_trials is not None and not (
            isinstance(self.max_trials, numbers.Integral) and self.max_trials > 0
        ):
            raise ValueError(f"max_trials: {self.max_trials!r} is not a whole number above 0")
        if self.seed is not None and not (
            isinstance(self.seed, numbers.Integral) and not isinstance(self.seed, bool) and 0 <= self.seed < 2**32
        ):
            raise ValueError(f"seed: {self.seed!r} is not a whole number from 0 to 2**32 - 1")
        if self.restart_seconds is not None and self.restart_trials is not None:
            raise ValueError("give restart_seconds or restart_trials, not both")
        params = dict(
            threads=processor_limit() if self.threads is None else self.threads,
            method=self.method,
            population=self.population,
            max_elements=self.max_elements,
            fit_constants=bool(self.fit_constants),
            kind=self.kind,
            weight=self.weight,
            places=-1 if self.places is None else self.places,
            rangecheck=bool(self.rangecheck),
            cancel_constants=bool(self.cancel_constants),
            priority=self.priority,
        )
        if self.restart_seconds is not None:
            params["restart_seconds"] = self.restart_seconds
        elif self.restart_trials is not None:
            params["restart_trials"] = self.restart_trials
        elif self.max_trials is not None:
            # No restart by time: a repeatable fit must not depend on the clock.
            params["restart_trials"] = int(self.max_trials)
        return params

    def _take(self, project, run):
        """The fitted attributes from a project after a search (or a read)."""
        records = project.formulas()
        if not records:
            raise RuntimeError(
                "the search found no formula in the time it had: give it more seconds or max_trials"
            )

        def key(i):
            fitness = records[i]["fitness"]
            return -fitness if not math.isnan(fitness) else math.inf

        order = sorted(range(len(records)), key=key)
        best = project.best_index()
        self.project_ = project
        self.variable_names_ = project.variables
        self.results_ = [records[i] for i in order]
        self.front_ = [records[i] for i in project.front()]
        self.formula_ = records[best]["text"]
        self.fitness_ = records[best]["fitness"]
        self.stats_ = run
        # Project index of results_[k], and of the best formula.
        self._order = order
        self._best = best

    # -- using the model ------------------------------------------------------

    def _index(self, formula):
        if formula is None:
            return self._best
        if isinstance(formula, numbers.Integral) and -len(self._order) <= formula < len(self._order):
            return self._order[formula]
        raise IndexError(f"formula: {formula!r} is not an index into results_ ({len(self._order)} formulas)")

    def predict(self, X, formula=None):
        """The best formula's values at the rows of X.

        Parameters
        ----------
        X : array-like or DataFrame of shape (n_samples, n_features)
        formula : int, optional
            Index into ``results_`` of another formula to evaluate.

        Returns
        -------
        ndarray of shape (n_samples,)
            The formula's values, computed as the search computes them;
            inf, -inf or nan where the formula is not finite.
        """
        check_is_fitted(self, "project_")
        X = self._loaded_columns(X)
        X = self._validate(X, reset=False)
        return self.project_.predict(X, self._index(formula))

    def _loaded_columns(self, X):
        """A DataFrame given to a model read by ``load``: its columns in the
        order of the variables, matched by their cleaned names."""
        if hasattr(self, "feature_names_in_") or not hasattr(X, "columns") or not hasattr(self, "variable_names_"):
            return X
        columns = [str(c) for c in X.columns]
        cleaned = clean_names(columns)
        if sorted(cleaned) == sorted(self.variable_names_) and len(columns) == len(self.variable_names_):
            by_name = dict(zip(cleaned, X.columns))
            return X[[by_name[v] for v in self.variable_names_]].to_numpy()
        return X

    def export(self, format="python", formula=None):
        """The best formula (or ``results_[formula]``) as ``formulon-cli
        export --format FORMAT`` writes it: "python" (``f(x1, ...)`` over
        NumPy arrays), "c" (``double formula(double x1, ...)``), "latex" or
        "text". The Python and C compute what the program computes."""
        check_is_fitted(self, "project_")
        return self.project_.export(self._index(formula), format)

    def to_python(self, formula=None):
        """The best formula (or ``results_[formula]``) as Python with NumPy:
        ``import numpy as np`` and ``def f(x1, ...)``, one argument per
        variable, as ``formulon-cli export --format python`` writes it."""
        return self.export("python", formula)

    def to_latex(self, formula=None):
        """The best formula (or ``results_[formula]``) as a LaTeX math
        expression, as ``formulon-cli export --format latex`` writes it."""
        return self.export("latex", formula).strip()

    def save(self, path):
        """Saves the search as a .flx project that ``formulon-cli`` and the
        window program open (``formulon-cli search --project`` resumes it,
        and so does ``load`` and ``fit(X, y, resume=True)``). The file is
        replaced atomically: never half-written."""
        check_is_fitted(self, "project_")
        self.project_.save(str(path))

    @classmethod
    def load(cls, path, **params):
        """A fitted estimator from a .flx project (written by ``save``, the
        command line or the window program); ``params`` are given to the
        constructor, whose other parameters follow the project's. Use
        ``predict``, or go on searching with ``fit(X, y, resume=True)``."""
        project = Project.load(str(path))
        p = project.params()
        settings = dict(
            method=p["searchMethod"] if p["searchMethod"] in ("classic", "evolution") else "evolution",
            population=p["populationSize"],
            max_elements=p["maxElements"],
            fit_constants=p["fitConstants"],
            kind="exponential" if p["pointFitness"] == 1 else "relative",
            weight=p["weightFactor"],
            places=None if p["roundingPlaces"] < 0 else p["roundingPlaces"],
            rangecheck=p["rangeCheck"],
            cancel_constants=p["cancelConstants"],
            priority="low" if p["lowPriority"] else "normal",
            threads=min(p["threadCount"], MAX_THREADS),
        )
        if p["restartByTime"]:
            settings["restart_seconds"] = p["restartValue"]
        else:
            settings["restart_trials"] = p["restartValue"]
        settings.update(params)
        model = cls(**settings)
        model.n_features_in_ = len(project.variables)
        model._take(project, dict(end="loaded", **project.stats()))
        return model
