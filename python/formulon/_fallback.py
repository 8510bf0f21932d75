"""What FormulonRegressor takes from scikit-learn, for Pythons without it:
parameters by name, the R² score, input checks and NotFittedError, after
scikit-learn's conventions (a sketch of them, not all of their checks)."""

import inspect

import numpy as np


class NotFittedError(ValueError, AttributeError):
    """The estimator is used before fit."""


class BaseEstimator:
    """get_params and set_params from the constructor's parameters."""

    @classmethod
    def _param_names(cls):
        signature = inspect.signature(cls.__init__)
        return sorted(p.name for p in signature.parameters.values() if p.name != "self" and p.kind != p.VAR_KEYWORD)

    def get_params(self, deep=True):
        return {name: getattr(self, name) for name in self._param_names()}

    def set_params(self, **params):
        valid = self._param_names()
        for name, value in params.items():
            if name not in valid:
                raise ValueError(f"Invalid parameter {name!r} for estimator {self!r}")
            setattr(self, name, value)
        return self

    def __repr__(self):
        defaults = {
            p.name: p.default for p in inspect.signature(type(self).__init__).parameters.values() if p.name != "self"
        }
        changed = [f"{k}={v!r}" for k, v in self.get_params().items() if defaults.get(k) is not v and defaults.get(k) != v]
        return f"{type(self).__name__}({', '.join(changed)})"


class RegressorMixin:
    """score: the coefficient of determination R² of predict."""

    _estimator_type = "regressor"

    def score(self, X, y, sample_weight=None):
        y = np.asarray(y, dtype=np.float64).ravel()
        predicted = self.predict(X)
        w = np.ones_like(y) if sample_weight is None else np.asarray(sample_weight, dtype=np.float64)
        residual = np.sum(w * (y - predicted) ** 2)
        total = np.sum(w * (y - np.average(y, weights=w)) ** 2)
        if total == 0:
            return 1.0 if residual == 0 else 0.0
        return 1.0 - residual / total


def check_is_fitted(estimator, attributes):
    if not hasattr(estimator, attributes):
        raise NotFittedError(
            f"This {type(estimator).__name__} instance is not fitted yet. Call 'fit' with appropriate "
            "arguments before using this estimator."
        )


def validate(estimator, X, y=None, reset=True, dtype=np.float64, y_numeric=False, ensure_min_samples=1):
    """X (and y) as arrays of finite numbers; records or checks n_features_in_
    and feature_names_in_ as scikit-learn's estimators do."""
    names = None
    columns = getattr(X, "columns", None)
    if columns is not None and len(columns) and all(isinstance(c, str) for c in columns):
        names = np.asarray(list(columns), dtype=object)
    X = np.asarray(X, dtype=dtype)
    if X.ndim != 2:
        raise ValueError(f"Expected 2D array, got {X.ndim}D array instead")
    if not np.isfinite(X).all():
        raise ValueError("Input X contains NaN or infinity.")
    if X.shape[0] < ensure_min_samples:
        raise ValueError(f"Found array with {X.shape[0]} sample(s) while a minimum of {ensure_min_samples} is required.")
    if X.shape[1] < 1:
        raise ValueError("Found array with 0 feature(s) while a minimum of 1 is required.")
    if reset:
        estimator.n_features_in_ = X.shape[1]
        if names is not None:
            estimator.feature_names_in_ = names
        elif hasattr(estimator, "feature_names_in_"):
            del estimator.feature_names_in_
    else:
        if X.shape[1] != estimator.n_features_in_:
            raise ValueError(
                f"X has {X.shape[1]} features, but {type(estimator).__name__} is expecting "
                f"{estimator.n_features_in_} features as input."
            )
        fitted = getattr(estimator, "feature_names_in_", None)
        if fitted is not None and names is not None and list(fitted) != list(names):
            raise ValueError("The feature names should match those that were passed during fit.")
    if y is None:
        return X
    y = np.asarray(y, dtype=dtype)
    if y.ndim == 2 and y.shape[1] == 1:
        y = y.ravel()
    if y.ndim != 1 or y.shape[0] != X.shape[0]:
        raise ValueError("y must be one value for each row of X")
    if not np.isfinite(y).all():
        raise ValueError("Input y contains NaN or infinity.")
    return X, y
