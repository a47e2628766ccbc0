"""What the module's tests share: the sample font, the command to compare with, a scratch folder."""

import hashlib
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("SKRIB_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
SAMPLE = SOURCE / "samples" / "sans.skf"
HERSHEY = pathlib.Path("/usr/share/hershey-fonts")
# The Hershey files the tests' figures were measured on (sha256sum's output).
HERSHEY_SHA256 = SOURCE / "tests" / "hershey.sha256"


def hershey_font(name):
    """/usr/share/hershey-fonts/NAME.jhf, once its checksum is the measured one's; a file that
    differs fails the test saying so, as a changed package rather than a fault of the import."""
    path = HERSHEY / f"{name}.jhf"
    if not path.exists():
        pytest.skip(f"{path} is not installed")
    measured = dict(reversed(line.split()) for line in HERSHEY_SHA256.read_text().splitlines())
    sha = hashlib.sha256(path.read_bytes()).hexdigest()
    if measured.get(path.name) != sha:
        pytest.fail(f"{path} differs from the file the tests were measured on (sha256 {sha}, "
                    f"{HERSHEY_SHA256} has {measured.get(path.name)}): the hershey-fonts-data "
                    "package has changed")
    return path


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
