"""scripts/install-deps as a fresh machine sees it: every package missing. Stand-ins for
dpkg-query, sudo and apt-get on PATH record what would be installed, so nothing is."""

import os
import subprocess

import pytest

FAKES = {
    # Nothing is installed.
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    "sudo": '#!/bin/sh\nexec "$@"\n',
    # Prints a line as apt does (to stdout) and records its arguments.
    "apt-get": '#!/bin/sh\necho "apt-get $*" >> "$APT_LOG"\necho "Progresso do apt: $1"\n',
}


@pytest.fixture
def fresh_machine(tmp_path):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    for name, text in FAKES.items():
        (bin_dir / name).write_text(text)
        (bin_dir / name).chmod(0o755)
    log = tmp_path / "apt.log"
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}", APT_LOG=str(log))
    return env, log


@pytest.mark.parametrize("set_name", ["run", "test"])
def test_install_deps_says_what_it_installs_before_apt_runs(source_dir, fresh_machine, set_name):
    env, log = fresh_machine
    done = subprocess.run([str(source_dir / "scripts" / "install-deps"), set_name], env=env,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    installs = [line for line in log.read_text().splitlines() if line.startswith("apt-get install")]
    assert len(installs) == 1
    # Before apt runs: how many packages, and which (the same as apt is given).
    named = installs[0].split()[-1]
    assert lines[0].startswith("Instalando ") and "pacotes do Debian" in lines[0]
    assert named in lines[1].split() and "libwebkitgtk-6.0-dev" in lines[1].split()
    progress = [line for line in lines if line.startswith("Progresso do apt")]
    if set_name == "run":
        # The operator sees apt at work: its output is not hidden, nor made quiet.
        assert progress == ["Progresso do apt: update", "Progresso do apt: install"]
        assert "-qq" not in installs[0].split()
    else:  # CI's log keeps to what matters
        assert "Progresso do apt: install" not in progress
    assert lines[-1] == "Pacotes instalados."
