"""scikit-learn's own checks of an estimator (check_estimator), for a short
timed fit and for a repeatable one.

A fit limited by time is not repeatable: how far it gets depends on the
machine. Five checks fit twice and compare the predictions; for a timed
estimator they are expected to fail and are listed in its _xfail_checks tag
(FormulonRegressor._more_tags), where check_estimator skips them and
parametrize_with_checks marks them xfail. A repeatable estimator
(seconds=None, max_trials=N, threads=1 and a seed) passes every check."""

import pytest

pytest.importorskip("sklearn")

from sklearn.utils.estimator_checks import parametrize_with_checks  # noqa: E402

from formulon import FormulonRegressor  # noqa: E402

TIMED = FormulonRegressor(seconds=0.1)
REPEATABLE = FormulonRegressor(seconds=None, max_trials=2000, threads=1, seed=0)


@parametrize_with_checks([TIMED, REPEATABLE])
def test_sklearn_compatible_estimator(estimator, check):
    check(estimator)


def test_expected_failures_are_those_of_repeatability():
    assert set(TIMED._get_tags()["_xfail_checks"]) == {
        "check_fit_idempotent",
        "check_pipeline_consistency",
        "check_regressor_data_not_an_array",
        "check_supervised_y_2d",
        "check_regressors_int",
    }
    assert not REPEATABLE._get_tags()["_xfail_checks"]
