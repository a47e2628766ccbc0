"""What the module's tests share: the sample font, the command to compare with, a scratch folder."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("SKRIB_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
SAMPLE = SOURCE / "samples" / "sans.skf"
HERSHEY = pathlib.Path("/usr/share/hershey-fonts")


@pytest.fixture
def sans():
    import skrib

    return skrib.Font.load(SAMPLE)


@pytest.fixture
def strokefont(tmp_path):
    """Runs the strokefont command the module is built with; gives (status, stdout, stderr)."""
    binary = os.environ.get("STROKEFONT")
    if not binary:
        pytest.skip("STROKEFONT is not set")

    def run(*args):
        r = subprocess.run([binary, *map(str, args)], capture_output=True, cwd=tmp_path)
        return r.returncode, r.stdout, r.stderr.decode()

    return run
