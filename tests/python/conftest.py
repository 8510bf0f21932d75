"""The tests of the Python module. ctest runs them with PYTHONPATH at the
build tree's python folder and FORMULON_CLI naming the command-line tool;
by hand: PYTHONPATH=build/python python3 -m pytest tests/python"""

import os
import sys

import pytest

try:
    import formulon  # noqa: F401
except ImportError:  # run by hand from the source tree without PYTHONPATH
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    sys.path.insert(0, os.path.join(root, "build", "python"))


@pytest.fixture
def cli():
    """The formulon-cli of the same build, or a skip."""
    path = os.environ.get("FORMULON_CLI")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("FORMULON_CLI does not name formulon-cli")
    return path
