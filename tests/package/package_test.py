#!/usr/bin/python3
"""The Debian package, installed on this machine and used as a level maker would.

    package_test.py BUILD_DIR

Takes BUILD_DIR/skyvane-kit_<version>_<arch>.deb (made by `make package`),
checks its name, control fields and file list, runs lintian (no errors or warnings) and
desktop-file-validate on it, installs it with apt-get, starts the installed
programs from empty folders (the headless runner, the editor's window under
Xvfb, directly and as the menu entry starts it, varpack and skyvane-level),
compares what
they show and write with the build tree's programs in BUILD_DIR/bin, and
removes the package again, whatever happened. Needs root; skips without it,
and when the package is installed already (it is not this test's to remove).
"""
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import window_test  # noqa: E402  (the X server, xdotool and picture helpers)
from window_test import Failure, check  # noqa: E402

PACKAGE = "skyvane-kit"
WAIT_S = 600   # apt-get waits this long for another package manager to finish
PROGRAMS = {"/usr/bin/skyvane-editor": "editor",
            "/usr/bin/skyvane-editor-headless": "editor_headless",
            "/usr/bin/varpack": "VARPACK",
            "/usr/bin/skyvane-level": "skyvane-level"}
DATA = ["/usr/share/skyvane/STD.FNT", "/usr/share/skyvane/TILS.PCX"]
DESKTOP_ENTRY = "/usr/share/applications/skyvane-editor.desktop"
ICONS = [f"/usr/share/icons/hicolor/{s}x{s}/apps/skyvane-editor.png" for s in (16, 32, 48, 64, 128, 256)]
MANUAL_PAGE_NAMES = ("skyvane-editor", "skyvane-editor-headless", "varpack", "skyvane-level")
MANUAL_PAGES = [f"/usr/share/man/man1/{p}.1.gz" for p in MANUAL_PAGE_NAMES]
DOCUMENTS = ["/usr/share/doc/skyvane-kit/changelog.gz", "/usr/share/doc/skyvane-kit/copyright"]
FILES = sorted([*PROGRAMS, *DATA, DESKTOP_ENTRY, *ICONS, *MANUAL_PAGES, *DOCUMENTS])
RUN_TIME_LIBRARIES = ["libc6", "libstdc++6", "libsdl2-2.0-0", "libpng16-16", "libpugixml1v5"]
SCRIPT = 'd d s Space Right "SKY" 7 F1 "Package" Enter "Test" Enter F2 "PKG" Enter Esc'


def run(command, check_status=True, **kwargs):
    kwargs.setdefault("timeout", 120)
    result = subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL, **kwargs)
    if check_status:
        check(result.returncode == 0,
              f"{' '.join(command)}: status {result.returncode}\n{result.stdout}{result.stderr}")
    return result


def installed():
    status = run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], check_status=False).stdout
    return "installed" in status.split() and "not-installed" not in status.split()


def apt_get(*args):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run(["apt-get", "-o", f"DPkg::Lock::Timeout={WAIT_S}", "-y", *args], env=env, timeout=WAIT_S + 300)


# --- the package file ---------------------------------------------------------

def find_package(build):
    version = run([os.path.join(build, "bin", "VARPACK"), "--version"]).stdout.split()[-1]
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    name = f"{PACKAGE}_{version}_{arch}.deb"
    found = sorted(n for n in os.listdir(build) if n.startswith(PACKAGE + "_") and n.endswith(".deb"))
    check(found == [name], f"expected exactly {name} in {build}, found {found}")
    return os.path.join(build, name), version


def check_control(deb, version):
    fields = {}
    for line in run(["dpkg-deb", "-f", deb]).stdout.splitlines():
        if not line.startswith(" ") and ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    check(fields.get("Package") == PACKAGE, f"Package: {fields.get('Package')}")
    check(fields.get("Version") == version, f"Version {fields.get('Version')}, the programs say {version}")
    for key in ("Maintainer", "Section", "Priority", "Description", "Installed-Size"):
        check(fields.get(key), f"no {key} field")
    depends = [d.split()[0] for d in fields.get("Depends", "").split(",") if d.strip()]
    for library in RUN_TIME_LIBRARIES:
        check(library in depends, f"Depends lacks {library}: {fields.get('Depends')}")


def check_file_list(deb):
    entries = {}
    for line in run(["dpkg-deb", "-c", deb]).stdout.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        entries[path[1:].rstrip("/") or "/"] = (mode, owner)
    files = sorted(p for p, (mode, _) in entries.items() if not mode.startswith("d"))
    check(files == FILES, "file list differs:\n  extra: "
          f"{sorted(set(files) - set(FILES))}\n  missing: {sorted(set(FILES) - set(files))}")
    for path, (mode, owner) in entries.items():
        wanted = "drwxr-xr-x" if mode.startswith("d") else "-rwxr-xr-x" if path in PROGRAMS else "-rw-r--r--"
        check(mode == wanted and owner == "root/root", f"{path}: {mode} {owner}, expected {wanted} root/root")


def check_lintian(deb):
    result = run(["lintian", "--fail-on", "error,warning", "--display-info", deb], check_status=False, timeout=600)
    print("lintian:", result.stdout.strip() or "nothing to say")
    check(result.returncode == 0, f"lintian found errors or warnings:\n{result.stdout}{result.stderr}")


def check_desktop_entry(deb, root):
    folder = os.path.join(root, "unpacked")
    run(["dpkg-deb", "-x", deb, folder])
    entry = folder + DESKTOP_ENTRY
    result = run(["desktop-file-validate", entry], check_status=False)
    check(result.returncode == 0 and not result.stdout.strip(), f"desktop-file-validate: {result.stdout}")


# --- the installed programs ----------------------------------------------------

def empty_folder(root, name):
    path = os.path.join(root, name)
    os.mkdir(path)
    return path


def headless_run(program, folder, script):
    """The runner's last frame and everything it left in its folder."""
    result = run([program, "--keys", script, "--raw", "frame.raw"], cwd=folder)
    with open(os.path.join(folder, "frame.raw"), "rb") as f:
        frame = f.read()
    saved = {}
    for name in sorted(os.listdir(folder)):
        if name != "frame.raw":
            with open(os.path.join(folder, name), "rb") as f:
                saved[name] = f.read()
    return result.stdout, frame, saved


def check_versions_and_help(build):
    for path, built in PROGRAMS.items():
        check(run(["sh", "-c", f"command -v {os.path.basename(path)}"]).stdout.strip() == path,
              f"{os.path.basename(path)} is not found as {path}")
        ours = run([path, "--version"]).stdout
        theirs = run([os.path.join(build, "bin", built), "--version"]).stdout
        check(ours == theirs and ours.strip(), f"{path} --version: {ours!r}, the build tree's: {theirs!r}")
        check(run([path, "--help"]).stdout.strip(), f"{path} --help says nothing")
    for page in MANUAL_PAGE_NAMES:
        shown = run(["man", page], env=dict(os.environ, MANPAGER="cat", MANWIDTH="80")).stdout
        check(page in shown and "SYNOPSIS" in shown, f"man {page} shows no page")


def check_headless(build, root):
    """From empty folders: the first frame, and a session's frame and saved files,
    as the build tree's runner gives them."""
    for script in ("", SCRIPT):
        ours = headless_run("/usr/bin/skyvane-editor-headless", empty_folder(root, f"installed-{len(script)}"),
                            script)
        theirs = headless_run(os.path.join(build, "bin", "editor_headless"),
                              empty_folder(root, f"built-{len(script)}"), script)
        what = "the first frame" if not script else "after the key script"
        check(len(ours[1]) == 64000 + 768, f"{what}: a raw frame of {len(ours[1])} bytes")
        check(ours[1] == theirs[1], f"{what}: the installed runner's frame differs from the build tree's")
        check(ours[2] == theirs[2], f"{what}: saved {sorted(ours[2])}, the build tree {sorted(theirs[2])}")
        check(ours[0] == theirs[0], f"{what}: printed {ours[0]!r}, the build tree {theirs[0]!r}")
    check("PKG.OBJ" in ours[2] and "MKLVL.BAT" in ours[2], f"the save wrote {sorted(ours[2])}")


def check_varpack(build, root):
    data = bytes((i * 7 + 3) & 0xFF for i in range(3000))
    outputs = []
    for program, name in (("/usr/bin/varpack", "installed"), (os.path.join(build, "bin", "VARPACK"), "built")):
        folder = empty_folder(root, "varpack-" + name)
        with open(os.path.join(folder, "CASTLE.BIN"), "wb") as f:
            f.write(data)
        result = run([program, "CASTLE.BIN", "86", "Skyvane", "level", "file"], cwd=folder)
        check(result.stdout.splitlines()[-1] == "Converting done", f"{program}: {result.stdout}")
        with open(os.path.join(folder, "CASTLE.86s"), "rb") as f:
            outputs.append(f.read())
    check(outputs[0] == outputs[1], "the installed varpack wrote another file than the build tree's")
    check(len(outputs[0]) == 67 + 6 + len(data), f"CASTLE.86s of {len(outputs[0])} bytes")


def check_level_tool(build, root):
    """From empty folders, on a level the installed runner saved: what the
    installed skyvane-level shows, draws (with the installed data files) and
    builds, as the build tree's gives it."""
    results = []
    for program, name in (("/usr/bin/skyvane-level", "installed"), (os.path.join(build, "bin", "skyvane-level"), "built")):
        folder = empty_folder(root, "level-tool-" + name)
        headless_run("/usr/bin/skyvane-editor-headless", folder, SCRIPT)
        os.remove(os.path.join(folder, "frame.raw"))
        with open(os.path.join(folder, "join.sh"), "w") as f:
            f.write('#!/bin/sh\nout=$1\nset -- $2\ncat "$@" > "$out"\n')
        os.chmod(os.path.join(folder, "join.sh"), 0o755)
        info = run([program, "info", "--json", "PKG.OBJ"], cwd=folder).stdout
        drawn = run([program, "render", "PKG.OBJ", "-o", "pkg.png", "--scale", "2"], cwd=folder).stdout
        built = run([program, "build", "PKG", "--compressor", "./join.sh"], cwd=folder).stdout
        checked = run([program, "check", "PKG.OBJ", "PKG.86s"], cwd=folder).stdout
        files = {}
        for file in ("pkg.png", "PKG.86s"):
            with open(os.path.join(folder, file), "rb") as f:
                files[file] = f.read()
        results.append((info, drawn, built, checked, files, sorted(os.listdir(folder))))
    check(results[0] == results[1], "the installed skyvane-level gave another result than the build tree's")
    check('"title": "Package"' in results[0][0], f"info: {results[0][0]}")
    check(results[0][5] == ["MKLVL.BAT", "PKG.86s", "PKG.OBJ", "join.sh", "pkg.png"], f"left {results[0][5]}")


class InstalledEditor(window_test.Session):
    """The installed editor in Xvfb, started from an empty folder; the expected
    pictures come from the build tree's runner."""

    def __init__(self, build, command, home):
        super().__init__(command[0], os.path.join(build, "bin", "editor_headless"), os.path.join(build, "bin"))
        for name in ("STD.FNT", "TILS.PCX"):
            os.remove(os.path.join(self.work, name))
        self.editor_args = command[1:]
        self.editor_env_extra = {"HOME": home}


def check_window(build, root):
    # Typed in an empty folder: the window with its tiles and font.
    session = InstalledEditor(build, ["/usr/bin/skyvane-editor"], empty_folder(root, "home-typed"))
    try:
        session.open_window()   # waits for the build tree's first frame in the window
        window_test.farewell_after_escape(session)
        check(os.listdir(session.work) == [], f"the editor left {os.listdir(session.work)}")
    finally:
        session.close()

    # As the menu entry starts it: in ~/Skyvane, made on first use.
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        exec_line = next(line.split("=", 1)[1].strip() for line in f if line.startswith("Exec="))
    command = shlex.split(exec_line)
    check(not any(field.startswith("%") for field in command), f"Exec takes file arguments: {exec_line}")
    command[0] = run(["sh", "-c", f"command -v {shlex.quote(command[0])}"]).stdout.strip()
    home = empty_folder(root, "home-menu")
    session = InstalledEditor(build, command, home)
    try:
        window = session.open_window()
        session.keys(["d", "space", "F2", "M", "E", "N", "U", "Return"])
        memory, dac = session.headless_frame('d Space F2 "MENU" Enter')
        window_test.wait_for_picture(session, window, window_test.expected_rgb(memory, dac), "after a save")
        window_test.farewell_after_escape(session)
        levels = os.path.join(home, "Skyvane")
        check(os.path.isfile(os.path.join(levels, "MENU.OBJ")), f"the save is not in {levels}")
        check(os.listdir(session.work) == [], f"the start folder got {os.listdir(session.work)}")
    finally:
        session.close()


def check_removed():
    check(not installed(), f"{PACKAGE} is still installed")
    left = [p for p in FILES if os.path.exists(p)]
    check(not left, f"left after removal: {left}")


# --- the whole check -------------------------------------------------------------

def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0:
        print(f"package test skipped: installing {PACKAGE} needs root (run `make test-package` as root)")
        return 0
    if installed():
        print(f"package test skipped: {PACKAGE} is installed on this machine already; "
              f"remove it (apt-get remove {PACKAGE}) to let the test install its own")
        return 0
    # A terminated run still removes the package.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGINT, lambda *_: sys.exit(1))
    with tempfile.TemporaryDirectory(prefix="skyvane-package-") as root:
        step = "the package file"
        try:
            deb, version = find_package(build)
            check_control(deb, version)
            check_file_list(deb)
            step = "lintian"
            check_lintian(deb)
            step = "the desktop entry"
            check_desktop_entry(deb, root)
            step = "installing"
            apt_get("install", "--no-install-recommends", deb)
            check(installed(), f"{PACKAGE} is not installed after apt-get install")
            for step, checked in (("versions and manual pages", lambda: check_versions_and_help(build)),
                                  ("the installed headless runner", lambda: check_headless(build, root)),
                                  ("the installed varpack", lambda: check_varpack(build, root)),
                                  ("the installed skyvane-level", lambda: check_level_tool(build, root)),
                                  ("the installed editor's window", lambda: check_window(build, root))):
                checked()
                print(f"package test: {step}: passed")
        except Failure as failure:
            print(f"package test: {step}: FAILED: {failure}")
            return 1
        finally:
            try:
                if installed():
                    apt_get("purge", PACKAGE)
                check_removed()
            except Failure as failure:
                print(f"package test: removal: FAILED: {failure}")
                return 1
    print(f"package test: {os.path.basename(deb)} installed, used and removed: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
