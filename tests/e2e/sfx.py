"""Self-decrypting files for the tests, made by sfxmaker from our own pieces."""
import os
import subprocess

from guidriver import WINE_RUN, win_path

SFXMAKER = os.environ["TESS_SFXMAKER"]
UNSEALER = os.environ["TESS_UNSEALER"]


def make_sfx(output, password="pw", folder=None, cab=None, timeout=600):
    """Packs `folder` (or takes the cabinet `cab`) into the self-decrypting file `output`."""
    args = [WINE_RUN, SFXMAKER, win_path(output), "--unsealer", win_path(UNSEALER), "--password", password]
    args += ["--folder", win_path(folder)] if folder else ["--cab", win_path(cab)]
    subprocess.run(args, check=True, timeout=timeout, stdin=subprocess.DEVNULL, capture_output=True)
    return output
