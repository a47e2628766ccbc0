"""The README's Python session is what the module does."""

import doctest
import re

from conftest import SAMPLE, SOURCE


def test_the_readme_session_runs_as_shown():
    readme = (SOURCE / "README.md").read_text()
    session = re.search(r"## Python\n.*?```pycon\n(.*?)```", readme, re.S).group(1)
    session = session.replace("/usr/share/skrib/sans.skf", str(SAMPLE))
    test = doctest.DocTestParser().get_doctest(session, {}, "README", "README.md", 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test)
    assert runner.failures == 0 and runner.tries > 5
