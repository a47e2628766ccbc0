"""The README's Python session, and the module's own example, are what the module does."""

import doctest
import re

import pytest
import skrib
from conftest import SAMPLE, SOURCE


def _run(session, name):
    session = session.replace("/usr/share/skrib/sans.skf", str(SAMPLE))
    test = doctest.DocTestParser().get_doctest(session, {}, name, name, 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    return runner


@pytest.mark.parametrize("name", ["README.md", "skrib.__doc__"])
def test_the_examples_run_as_shown(name):
    if name == "README.md":
        readme = (SOURCE / "README.md").read_text()
        session = re.search(r"## Python\n.*?```pycon\n(.*?)```", readme, re.S).group(1)
    else:
        session = skrib.__doc__
    runner = _run(session, name)
    assert runner.failures == 0 and runner.tries >= 4
