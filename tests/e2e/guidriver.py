"""Drives our Windows GUI programs under Wine from a separate process.

Every call has a time limit, and `Session.close()` ends every process the
session started, so a stuck dialog fails a test instead of hanging the run.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

WINE_RUN = os.environ["TESS_WINE_RUN"]
GUIDRIVER = os.environ["TESS_GUIDRIVER"]
SCREENSHOT = os.environ["TESS_SCREENSHOT"]
SCREENSHOT_DIR = Path(os.environ["TESS_SCREENSHOT_DIR"])
# Session folders live in the build tree: its file system keeps DOS attributes.
SESSION_ROOT = Path(os.environ["TESS_E2E_TMP"])


def win_path(path):
    """The Windows name of a Linux path under Wine's Z: drive."""
    return "Z:" + str(path).replace("/", "\\")


class DriverError(AssertionError):
    pass


def driver(*args, timeout=None):
    """Runs one guidriver command; returns its JSON lines as dicts.

    The driver's own waits end by themselves; the outer limit only catches a
    Wine start that hangs, with room for a loaded machine. A command that
    succeeded ends its output with {"end": true}, and every failure of the
    driver itself prints an error line. A run that ends with neither never got
    to the driver (Wine failed to start it, seen on a loaded machine, at times
    with status 0), so it is tried again, twice at most. A run that outlives
    its own wait by a minute hung in Wine's start (seen on a loaded machine
    too); it is ended and tried once more, and a second hang fails."""
    if timeout is None:
        waits = [int(args[i + 1]) for i, a in enumerate(args[:-1]) if a == "--timeout"]
        timeout = max(waits, default=0) / 1000 + 60
    hung = False
    for _ in range(3):
        try:
            returncode, lines, errors = _run_driver(args, timeout)
        except subprocess.TimeoutExpired:
            if hung:
                raise
            hung = True
            continue
        ended = bool(lines) and lines[-1] == END
        if ended or (returncode != 0 and (lines or errors.strip())):
            break
        time.sleep(1)
    if returncode != 0 or not ended:
        raise DriverError(f"guidriver {' '.join(map(str, args))} failed ({returncode}): {lines} {errors}")
    return lines[:-1]


END = {"end": True}


def _run_driver(args, timeout):
    # Output goes through files, not pipes: a program the driver starts would
    # inherit a pipe and keep it open long after the driver has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE_RUN, GUIDRIVER, *map(str, args)], stdout=out, stderr=err,
                              stdin=subprocess.DEVNULL, timeout=timeout)
        out.seek(0)
        err.seek(0)
        lines = [json.loads(line) for line in out.read().decode("utf-8").splitlines() if line.strip()]
        return done.returncode, lines, err.read().decode("utf-8", "replace")


def end_leftovers():
    """Ends programs that an earlier, interrupted run left in the session folders."""
    driver("kill", "--under", win_path(SESSION_ROOT))


class Session:
    """Programs started in a fresh folder; all of them are ended by close()."""

    def __init__(self):
        SESSION_ROOT.mkdir(parents=True, exist_ok=True)
        self.folder = Path(tempfile.mkdtemp(prefix="session-", dir=SESSION_ROOT))
        self.exe_names = set()
        self.processes = []

    def copy_program(self, source, name):
        target = self.folder / name
        shutil.copyfile(source, target)
        self.exe_names.add(name)
        return target

    def start(self, program):
        self.exe_names.add(Path(program).name)
        process = subprocess.Popen([WINE_RUN, str(program)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def start_detached(self, program, cwd=None, unset=None, set_var=None, arguments=()):
        """Starts a program through the driver, which can change its environment."""
        self.exe_names.add(Path(str(program).replace("\\", "/")).name)
        args = ["start", win_path(program) if str(program).startswith("/") else program, *arguments]
        for option, value in (("--cwd", cwd), ("--unset", unset), ("--set", set_var)):
            if value:
                args += [option, value]
        return driver(*args)[0]["pid"]

    def close(self):
        for name in self.exe_names:
            try:
                driver("kill", "--exe", name)
            except (DriverError, subprocess.TimeoutExpired):
                pass
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)

    # Window helpers: times are in milliseconds, the driver's unit.

    def wait_window(self, exe, title=None, timeout=10000):
        args = ["wait-window", "--exe", exe, "--timeout", timeout]
        if title is not None:
            args += ["--title", title]
        return driver(*args)[0]

    def wait_msgbox(self, exe, timeout=10000):
        return driver("wait-msgbox", "--exe", exe, "--timeout", timeout)[0]

    def windows(self, exe):
        return driver("windows", "--exe", exe)

    def controls(self, hwnd):
        return driver("controls", hwnd)

    def control(self, hwnd, control_id):
        return next(c for c in self.controls(hwnd) if c["id"] == control_id)

    def set_text(self, hwnd, control_id, text):
        driver("set-text", hwnd, control_id, text)

    def click(self, hwnd, control_id):
        driver("click", hwnd, control_id)

    def type_text(self, hwnd, text):
        """Types into the control that has the keyboard focus in hwnd's thread."""
        driver("type", hwnd, text)

    def focus(self, hwnd):
        """The focused control's id and its edit selection (selStart, selEnd)."""
        return driver("focus", hwnd)[0]

    def answer(self, hwnd, button):
        driver("answer", hwnd, button)

    def syscommand(self, hwnd, command):
        driver("syscommand", hwnd, command)

    def progress(self, hwnd, control_id):
        return driver("progress", hwnd, control_id)[0]

    def attributes(self, path):
        return driver("attributes", path)[0]["attributes"]

    def files(self, folder):
        return {f["name"]: f["attributes"] for f in driver("files", folder)}

    def wait_exit(self, exe, timeout=10000):
        driver("wait-exit", "--exe", exe, "--timeout", timeout)

    def capture(self, hwnd, name):
        """Saves one window as Wine's own view of the screen holds it. What a
        person sees is screenshot(); this shows a window alone, at full size."""
        SCREENSHOT_DIR.mkdir(parents=True, exist_ok=True)
        bmp = self.folder / f"{name}.bmp"
        time.sleep(0.5)
        driver("capture", hwnd, win_path(bmp))
        path = SCREENSHOT_DIR / f"{name}.png"
        with open(path, "wb") as png:
            pnm = subprocess.run(["bmptopnm", str(bmp)], capture_output=True, check=True, timeout=30).stdout
            png.write(subprocess.run(["pnmtopng"], input=pnm, capture_output=True, check=True, timeout=30).stdout)
        return path

    def screenshot(self, name):
        """Saves the whole X screen; a short pause lets the window finish painting."""
        time.sleep(0.5)
        SCREENSHOT_DIR.mkdir(parents=True, exist_ok=True)
        path = SCREENSHOT_DIR / f"{name}.png"
        subprocess.run([SCREENSHOT, str(path)], check=True, timeout=30)
        return path
