"""Formulon Zizi from Python: formulas y = f(x1, ..., xn) found for data.

The search core of the program Formulon Zizi grows and mutates expression
trees in worker threads, as ``formulon-cli search`` does, and keeps the
formulas that fit the data best. This package drives it:

- :class:`FormulonRegressor`, an estimator in the manner of scikit-learn
  (``fit``, ``predict``, ``score``; a scikit-learn estimator when
  scikit-learn is installed)::

      import pandas as pd
      from formulon import FormulonRegressor
      data = pd.read_csv("rows.csv")
      model = FormulonRegressor(seconds=10).fit(data[["a", "b"]], data["y"])
      print(model.formula_, model.score(data[["a", "b"]], data["y"]))

- :class:`Project`, the project itself (goal, parameters, results, pending
  variants, statistics) as a ``.flx`` file holds it, which the window
  program and ``formulon-cli`` open too.

Ctrl+C during ``fit`` stops the search as the Stop command does; the model
is then fitted with what was found, and KeyboardInterrupt is raised.
"""

from ._formulon import (  # noqa: F401
    LIMITS,
    MAX_THREADS,
    MAX_VARIABLES,
    FormulonWarning,
    Project,
    __version__,
    clean_names,
    processor_limit,
)
from ._estimator import FormulonRegressor, NotFittedError  # noqa: F401

__all__ = [
    "FormulonRegressor",
    "FormulonWarning",
    "NotFittedError",
    "Project",
    "clean_names",
    "processor_limit",
    "MAX_VARIABLES",
    "MAX_THREADS",
    "LIMITS",
    "__version__",
]
