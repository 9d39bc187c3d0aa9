#!/usr/bin/python3
"""The real editor in a real X server of its own (Xvfb).

    window_test.py CASE EDITOR EDITOR_HEADLESS BIN_DIR

Keys go in through xdotool as a person's would; the window's picture is
compared, at the centre of every shown VGA pixel, with the frame that the
headless runner shows for the same keys. The mouse goes in through xdotool
too, aimed at picture pixels, and mouse_probe (BIN_DIR) says what the
machine's mouse driver made of it. CASE is one of the functions named in
CASES below.
"""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

TITLE = "Skyvane level editor"
FAREWELL = "Thanks for using the Skyvane level editor!"
WAIT_S = 30   # generous: the machine may be busy with other builds and tests

# Keys as xdotool names them, beside the same keys in the runner's key script.
# Each pair checks one way into the PC's codes; a key delivered twice, or
# once too often as text, moves or paints something the runner does not.
KEYS = [
    (["F10", "at"], "F10 @"),                          # a stage added, one inserted
    (["d", "d", "s"], 'd d s'),                       # picker right, right, down
    (["space"], "Space"),                              # place the picked tile
    (["Right"], "Right"),
    (["shift+h"], "H"),                                # Shift: a letter tile
    (["Caps_Lock", "i", "Caps_Lock"], "I"),            # Caps Lock as typed
    (["exclam", "question"], "! ?"),
    (["Down", "KP_Right", "KP_Down"], "Down Right Down"),  # keypad, Num Lock off
    (["7"], "7"),                                      # a brush
    (["alt+d"], "Space"),                              # Alt+D is scan code 0x20
    (["ctrl+Left", "ctrl+Right", "ctrl+End"], "ext:0x73 ext:0x74 ext:0x75"),
    (["z", "z", "plus", "plus"], "z z + +"),
    (["h", "ctrl+e", "Tab", "Return"], "h 0x05 Tab Enter"),   # keys without a command
    # Shifted function keys and the like have codes of their own, without a
    # command; taken for the plain keys they would open prompts or move.
    # F12 shows the help page, and the key after it only closes the page.
    (["shift+F1", "ctrl+F2", "alt+F3", "F11", "F12", "shift+Tab", "Insert", "alt+Prior"],
     "ext:0x54 ext:0x5F ext:0x6A ext:0x85 ext:0x86 ext:0x0F Ins ext:0x99"),
    (["F1", "S", "k", "y", "x", "BackSpace", "Return"], 'F1 "Skyx" Backspace Enter'),
    (["shift+m", "e", "Return"], '"Me" Enter'),
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def editor_env():
    """The environment without any display."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    # In the sanitizer build: D-Bus and the GL driver, loaded by SDL, keep
    # allocations to the end. The editor's own code is leak-checked headless.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


def die_with_parent():
    # Xvfb and the editor go when this script goes, even when it is killed.
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class Session:
    """A temporary folder, and the processes started in it; all go at the end."""

    def __init__(self, editor, headless, bin_dir):
        self.editor = editor
        self.headless = headless
        self.probe = os.path.join(bin_dir, "mouse_probe")
        self.bin_dir = bin_dir
        self.root = tempfile.mkdtemp(prefix="skyvane-window-")
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)
        for name in ("STD.FNT", "TILS.PCX"):
            shutil.copy(os.path.join(bin_dir, name), self.work)
        self.processes = []
        self.editor_args = []
        self.editor_env_extra = {}
        self.display = None
        self.editor_process = None
        self.editor_out = os.path.join(self.root, "editor.out")

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if os.environ.get("SKYVANE_KEEP_WINDOW_TEST"):
            print("kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    # --- the X server ------------------------------------------------------

    def start_x(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        self.processes.append(xvfb)
        os.close(write_end)
        # Xvfb picks a free display and writes its number once it answers.
        number = b""
        deadline = time.monotonic() + WAIT_S
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and xvfb.poll() is None, "Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], left)
            if ready:
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb did not name its display")
                number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def start_window_manager(self):
        # Full screen is the window manager's to grant; its files stay in our folder.
        env = self.x_env()
        env["HOME"] = env["XDG_CONFIG_HOME"] = env["XDG_CACHE_HOME"] = self.root
        self.processes.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent))
        deadline = time.monotonic() + WAIT_S
        while subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.x_env(),
                             capture_output=True, text=True,
                             stdin=subprocess.DEVNULL).stdout.find("window id") < 0:
            check(time.monotonic() < deadline, "the window manager did not start")
            time.sleep(0.1)

    def x_env(self):
        env = editor_env()
        env["DISPLAY"] = self.display
        env.update(self.editor_env_extra)
        return env

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.x_env(), capture_output=True,
                                text=True, timeout=WAIT_S, stdin=subprocess.DEVNULL)
        check(result.returncode == 0, f"xdotool {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    # --- the editor ----------------------------------------------------------

    def start_editor(self, env):
        with open(self.editor_out, "wb") as out:
            self.editor_process = subprocess.Popen(
                [self.editor, *self.editor_args], cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                stdout=out, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.processes.append(self.editor_process)

    def start_probe(self):
        """mouse_probe in a window, its lines read as they come."""
        process = subprocess.Popen(
            [self.probe], cwd=self.work, env=self.x_env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.processes.append(process)
        return Lines(process)

    def find_window(self, title):
        deadline = time.monotonic() + WAIT_S
        while True:
            found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"],
                                   env=self.x_env(), capture_output=True, text=True,
                                   stdin=subprocess.DEVNULL)
            if found.returncode == 0 and found.stdout.split():
                return found.stdout.split()[0]
            check(time.monotonic() < deadline, "no window titled " + title)
            time.sleep(0.1)

    def editor_ends(self):
        """The editor's exit status and all it printed."""
        try:
            status = self.editor_process.wait(WAIT_S)
        except subprocess.TimeoutExpired:
            raise Failure("the editor did not end")
        with open(self.editor_out, encoding="latin-1") as out:
            return status, out.read()

    def open_window(self, window_manager=False):
        self.start_x()
        if window_manager:
            self.start_window_manager()
        self.start_editor(self.x_env())
        deadline = time.monotonic() + WAIT_S
        while True:
            if self.editor_process.poll() is not None:
                raise Failure("the editor ended at start: " + self.editor_ends()[1])
            found = subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"],
                                   env=self.x_env(), capture_output=True, text=True,
                                   stdin=subprocess.DEVNULL)
            if found.returncode == 0 and found.stdout.split():
                window = found.stdout.split()[0]
                break
            check(time.monotonic() < deadline, "no window titled " + TITLE)
            time.sleep(0.1)
        self.xdotool("windowfocus", "--sync", window)
        # Keys typed before the editor shows its first frame can reach the window
        # before it takes the keyboard (a slow start under the sanitizers).
        memory, dac = self.headless_frame("")
        wait_for_picture(self, window, expected_rgb(memory, dac), "first frame")
        return window

    def keys(self, names):
        self.xdotool("key", "--delay", "20", *names)

    def settle(self, window, size):
        """Waits until the window has this size and stays where it is: the
        window manager may still move it after a resize."""
        deadline = time.monotonic() + WAIT_S
        previous = None
        while True:
            geometry = self.xdotool("getwindowgeometry", "--shell", window)
            if self.window_size(window) == size and geometry == previous:
                return
            check(time.monotonic() < deadline, f"window not settled at {size}: {geometry.split()}")
            previous = geometry
            time.sleep(0.2)

    def window_size(self, window):
        fields = dict(line.split("=", 1) for line in
                      self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(fields["WIDTH"]), int(fields["HEIGHT"])

    def screenshot(self, window):
        path = os.path.join(self.root, "window.png")
        result = subprocess.run(["import", "-window", window, "png:" + path],
                                env=self.x_env(), capture_output=True, text=True,
                                timeout=WAIT_S, stdin=subprocess.DEVNULL)
        check(result.returncode == 0, "import: " + result.stderr.strip())
        return Image.open(path).convert("RGB")

    # --- the expected picture ----------------------------------------------

    def run_headless(self, script):
        """The runner's folder after the script; its last frame is frame.raw."""
        folder = tempfile.mkdtemp(dir=self.root)
        for name in ("STD.FNT", "TILS.PCX"):
            shutil.copy(os.path.join(self.bin_dir, name), folder)
        result = subprocess.run([self.headless, "--keys", script, "--raw", "frame.raw"], cwd=folder,
                                capture_output=True, text=True, timeout=WAIT_S,
                                stdin=subprocess.DEVNULL)
        check(result.returncode == 0, f"editor_headless: {result.stdout}{result.stderr}")
        return folder

    def headless_frame(self, script):
        """Display memory and DAC of the runner's last frame for the script."""
        with open(os.path.join(self.run_headless(script), "frame.raw"), "rb") as f:
            data = f.read()
        check(len(data) == 64000 + 768, f"raw frame of {len(data)} bytes")
        return data[:64000], data[64000:]


def expected_rgb(memory, dac):
    def widen(v):
        return (v << 2) | (v >> 4)
    colours = [tuple(widen(dac[i * 3 + c]) for c in range(3)) for i in range(256)]
    return [colours[p] for p in memory]


def picture_box(width, height):
    """Where the 4:3 picture sits in whole pixels: as large as fits, centred."""
    if width * 3 >= height * 4:
        w, h = height * 4 // 3, height
    else:
        w, h = width, width * 3 // 4
    return (width - w) // 2, (height - h) // 2, w, h


def sample_at(start, size, count, i):
    """The window pixel whose centre falls nearest the centre of picture pixel i
    of count, the picture being size window pixels long from start."""
    return start + round((i + 0.5) * size / count - 0.5)


def differences(shot, expected):
    """Shown VGA pixels whose colour in the window is not the expected one, and
    letterbox bars that are not black."""
    left, top, w, h = picture_box(*shot.size)
    pixels = shot.load()
    wrong = []
    for y in range(200):
        sy = sample_at(top, h, 200, y)
        for x in range(320):
            sx = sample_at(left, w, 320, x)
            if pixels[sx, sy] != expected[y * 320 + x]:
                wrong.append(f"({x},{y}) shown {pixels[sx, sy]} expected {expected[y * 320 + x]}")
    width, height = shot.size
    bars = []
    if left > 0:
        bars += [(x, y) for y in range(0, height, 7) for x in (0, left - 1, left + w, width - 1)]
    if top > 0:
        bars += [(x, y) for x in range(0, width, 7) for y in (0, top - 1, top + h, height - 1)]
    wrong += [f"bar {xy} is {pixels[xy]}" for xy in bars if pixels[xy] != (0, 0, 0)]
    return wrong


def wait_for_picture(session, window, expected, what):
    """The window settles on the expected picture (keys take a moment to arrive)."""
    deadline = time.monotonic() + WAIT_S
    while True:
        shot = session.screenshot(window)
        wrong = differences(shot, expected)
        if not wrong:
            return shot
        if time.monotonic() > deadline:
            shot.save(os.path.join(session.root, "mismatch.png"))
            raise Failure(f"{what}: {len(wrong)} differences, first: {wrong[:5]}")
        time.sleep(0.2)


class Lines:
    """The output of a process, a line at a time, with a time limit."""

    def __init__(self, process):
        self.process = process
        self.buffer = b""
        self.skipped = []

    def next(self, what):
        deadline = time.monotonic() + WAIT_S
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            check(left > 0, f"no line from the program while waiting for {what}"
                            f" (moves before: {self.skipped[-3:]})")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                check(chunk, f"the program ended while waiting for {what}")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def next_not_move(self, what):
        """The next line that is no pointer motion (moving there makes some)."""
        self.skipped = []
        while True:
            line = self.next(what)
            if not line.startswith("move "):
                return line
            self.skipped.append(line)


def aim(size, pixel):
    """The window pixel nearest the centre of picture pixel (x, y)."""
    left, top, w, h = picture_box(*size)
    return sample_at(left, w, 320, pixel[0]), sample_at(top, h, 200, pixel[1])


def mouse_at_size(session, window, lines, size):
    """Clicks of each button, a drag, the wheel and a click in the bars, at a
    window of this size."""
    def move_to(pixel):
        x, y = aim(size, pixel)
        session.xdotool("mousemove", "--window", window, "--sync", str(x), str(y))

    where = f"at {size[0]} x {size[1]}"
    for pixel, button, name in (((0, 0), 1, "left"), ((319, 199), 1, "left"), ((160, 100), 3, "right"),
                                ((17, 123), 2, "middle"), ((300, 5), 1, "left")):
        move_to(pixel)
        session.xdotool("click", str(button))
        x, y = pixel
        bit = {"left": 1, "right": 2, "middle": 4}[name]
        got = [lines.next_not_move(f"a {name} click {where}") for _ in range(2)]
        check(got == [f"press {name} {x} {y} buttons {bit}", f"release {name} {x} {y} buttons 0"],
              f"{name} click on {pixel} {where}: {got}")

    # The wheel, where the pointer is: up is negative.
    move_to((40, 60))
    session.xdotool("click", "4")
    session.xdotool("click", "5")
    got = [lines.next_not_move(f"the wheel {where}") for _ in range(2)]
    check(got == ["wheel none 40 60 notches -1 buttons 0", "wheel none 40 60 notches 1 buttons 0"],
          f"the wheel {where}: {got}")

    # A drag: pressed at one pixel, moved with the button down, released at another.
    move_to((10, 20))
    session.xdotool("mousedown", "1")
    check(lines.next_not_move(f"a drag's press {where}") == "press left 10 20 buttons 1",
          f"a drag's press {where}")
    move_to((200, 150))
    session.xdotool("mouseup", "1")
    moves = []
    while True:
        line = lines.next(f"a drag's release {where}")
        if not line.startswith("move "):
            break
        moves.append(line)
    check(moves and moves[-1] == "move none 200 150 buttons 1", f"a drag's moves {where}: {moves}")
    check(line == "release left 200 150 buttons 0", f"a drag's release {where}: {line}")

    # A click in a black bar is no click on the picture; the next one is.
    left, top, w, h = picture_box(*size)
    bar = (left // 2, size[1] // 2) if left > 0 else (size[0] // 2, top // 2)
    session.xdotool("mousemove", "--window", window, "--sync", str(bar[0]), str(bar[1]))
    session.xdotool("click", "1")
    move_to((5, 6))
    session.xdotool("click", "1")
    got = lines.next_not_move(f"a click after one in the bars {where}")
    check(got == "press left 5 6 buttons 1", f"a click in the bars {where} reached the program: {got}")
    lines.next_not_move(f"the release {where}")


def mouse_lands_on_picture_pixels(session):
    """The window host's mouse: clicks of each button, a drag and the wheel,
    aimed at picture pixels, reach the program as those pixels at window sizes
    other than the default and in full screen; clicks in the bars do not."""
    session.start_x()
    session.start_window_manager()
    lines = session.start_probe()
    check(lines.next("the probe to start") == "ready", "the probe did not start")
    window = session.find_window("Skyvane mouse probe")
    for size in ((700, 400), (500, 700)):
        session.xdotool("windowsize", "--sync", window, str(size[0]), str(size[1]))
        session.settle(window, size)
        mouse_at_size(session, window, lines, size)
    session.xdotool("windowfocus", "--sync", window)
    session.keys(["alt+Return"])
    session.settle(window, (1280, 1024))
    mouse_at_size(session, window, lines, (1280, 1024))


class EditorMouse:
    """The mouse in the editor's window, aimed at picture pixels of a window
    of a given size, beside the key-script tokens of the same actions."""

    def __init__(self, session, window):
        self.session = session
        self.window = window
        self.size = session.window_size(window)
        self.script = []

    def move_to(self, pixel):
        x, y = aim(self.size, pixel)
        self.session.xdotool("mousemove", "--window", self.window, "--sync", str(x), str(y))

    def click(self, pixel, button=1):
        self.move_to(pixel)
        self.session.xdotool("click", str(button))
        token = {1: "click", 2: "mclick", 3: "rclick"}[button]
        self.script.append(f"{token}:{pixel[0]},{pixel[1]}")

    def drag(self, start, end, button=1):
        self.move_to(start)
        self.session.xdotool("mousedown", str(button))
        self.move_to(end)
        self.session.xdotool("mouseup", str(button))
        token = {1: "drag", 3: "rdrag"}[button]
        self.script.append(f"{token}:{start[0]},{start[1]},{end[0]},{end[1]}")

    def wheel(self, notches):
        for _ in range(abs(notches)):
            self.session.xdotool("click", "5" if notches > 0 else "4")
        self.script.append(f"wheel:{notches}")

    def holding(self, modifiers, gesture, *args):
        """A click or a drag with modifier keys held down around it, as a
        person holds them: pressed before the button, let go after it."""
        names = {"shift": "Shift", "ctrl": "Ctrl"}
        for key in modifiers:
            self.session.xdotool("keydown", key)
        gesture(*args)
        for key in reversed(modifiers):
            self.session.xdotool("keyup", key)
        prefix = "".join(names[key] + "+" for key in modifiers)
        self.script[-1] = prefix + self.script[-1]

    def keys(self, names, script):
        self.session.keys(names)
        self.script.append(script)


def cell(column, row):
    """The centre pixel of a stage-view cell."""
    return 8 * column + 4, 8 * row + 4


def picker_cell(column, row):
    return 150 + 8 * column + 4, 8 * row + 4


def mouse_paints_the_stage(session):
    """Clicks, drags and the wheel in the editor's window, at a window size
    other than the default and in full screen, land on the cells where the
    headless runner's same clicks land: the window shows the runner's frame,
    and a save writes the runner's level."""
    window = session.open_window(window_manager=True)
    session.xdotool("windowsize", "--sync", window, "700", "400")
    session.settle(window, (700, 400))
    mouse = EditorMouse(session, window)
    mouse.click(picker_cell(3, 2))                 # tile 23
    mouse.click(cell(2, 1))
    mouse.drag(cell(0, 3), cell(10, 3))
    mouse.click(cell(5, 3), button=3)              # cleared again
    mouse.move_to((40, 60))
    mouse.wheel(2)
    mouse.click(picker_cell(7, 4))                 # tile 47, then back to 23
    mouse.click(cell(2, 1), button=2)
    script = list(mouse.script)
    memory, dac = session.headless_frame(" ".join(script))
    wait_for_picture(session, window, expected_rgb(memory, dac), "after the mouse at 700 x 400")

    session.xdotool("windowfocus", "--sync", window)
    session.keys(["alt+Return"])
    session.settle(window, (1280, 1024))
    mouse = EditorMouse(session, window)
    mouse.click(picker_cell(6, 7))                 # tile 76, which pairs with 78
    mouse.drag(cell(0, 4), cell(3, 7))
    mouse.click((100, 68))                         # the scroll bar
    mouse.drag(cell(1, 1), cell(1, 6), button=3)
    script += mouse.script
    memory, dac = session.headless_frame(" ".join(script))
    wait_for_picture(session, window, expected_rgb(memory, dac), "after the mouse in full screen")

    session.xdotool("windowfocus", "--sync", window)
    session.keys(["F2", "M", "O", "U", "S", "E", "Return"])
    expected = os.path.join(session.run_headless(" ".join(script) + ' F2 "MOUSE" Enter'), "MOUSE.OBJ")
    with open(expected, "rb") as f:
        want = f.read()
    saved = os.path.join(session.work, "MOUSE.OBJ")
    deadline = time.monotonic() + WAIT_S
    while not os.path.isfile(saved):
        check(time.monotonic() < deadline, "the window's save wrote no MOUSE.OBJ")
        time.sleep(0.1)
    with open(saved, "rb") as f:
        check(f.read() == want, "the window's MOUSE.OBJ differs from the runner's")
    farewell_after_escape(session)


def regions_by_hand(session):
    """Shift with the cursor keys, Shift+drag in the view and in the picker,
    Ctrl+click and Ctrl+Shift+click, and the Ctrl keys of the clipboard and
    the stages, as a person does them in the window (the modifier held down
    with xdotool keydown around the button), give the frame and the saved
    level that the key-script tokens give the headless runner."""
    window = session.open_window()
    mouse = EditorMouse(session, window)
    mouse.keys(["d", "l", "Down", "d", "l", "Down", "d", "l"], "d l Down d l Down d l")
    mouse.holding(["shift"], mouse.drag, cell(1, 0), cell(4, 2))      # select 4 x 3
    mouse.keys(["ctrl+c"], "Ctrl+C")
    mouse.holding(["ctrl"], mouse.click, cell(8, 6))                  # paste there
    mouse.keys(["Left", "shift+Right", "shift+Right", "shift+Down", "ctrl+x"],
               "Left Shift+Right Shift+Right Shift+Down Ctrl+X")
    mouse.holding(["ctrl", "shift"], mouse.click, cell(12, 7))        # paste with holes
    mouse.holding(["shift"], mouse.drag, picker_cell(2, 1), picker_cell(4, 2))   # a stamp
    mouse.keys(["Home", "Down", "ctrl+v", "a", "ctrl+b", "ctrl+d", "ctrl+Prior", "shift+Up", "ctrl+l"],
               "Home Down Ctrl+V a Ctrl+B Ctrl+D Ctrl+PgUp Shift+Up Ctrl+L")
    script = " ".join(mouse.script)
    memory, dac = session.headless_frame(script)
    wait_for_picture(session, window, expected_rgb(memory, dac), "after the regions")
    # The same keys without Shift and Ctrl would leave another level.
    check(saved_level(session, script) != saved_level(session, script.replace("Shift+", "").replace("Ctrl+", "")),
          "the modifiers make no difference")
    session.keys(["F2", "R", "E", "F", "Return"])
    saved = os.path.join(session.work, "REF.OBJ")
    deadline = time.monotonic() + WAIT_S
    while not os.path.isfile(saved):
        check(time.monotonic() < deadline, "the window's save wrote no REF.OBJ")
        time.sleep(0.1)
    with open(saved, "rb") as f:
        check(f.read() == saved_level(session, script), "the window's REF.OBJ differs from the runner's")
    farewell_after_escape(session)


def farewell_after_escape(session):
    session.keys(["Escape"])
    status, out = session.editor_ends()
    check(status == 0, f"exit status {status} after Escape: {out}")
    check(FAREWELL in out.splitlines(), "no farewell after Escape: " + out)


# --- the cases --------------------------------------------------------------

def keys_and_picture(session):
    """Typed keys reach the editor as PC codes, the window shows its frames at
    the default size and after resizing, and Escape says farewell."""
    window = session.open_window()
    name = session.xdotool("getwindowname", window).strip()
    check(name == TITLE, f"window title {name!r}")
    check(session.window_size(window) == (960, 720),
          f"default size {session.window_size(window)}, expected three times 320 x 240")

    memory, dac = session.headless_frame("")
    wait_for_picture(session, window, expected_rgb(memory, dac), "first frame")

    for names, script in KEYS:
        session.keys(names)
    memory, dac = session.headless_frame(" ".join(script for _, script in KEYS))
    expected = expected_rgb(memory, dac)
    shot = wait_for_picture(session, window, expected, "after the keys")
    shot.save(os.path.join(session.root, "after-keys.png"))

    # Resized wider, then taller, than 4:3: the picture keeps its shape in black bars.
    for size in ((700, 400), (500, 700)):
        session.xdotool("windowsize", "--sync", window, str(size[0]), str(size[1]))
        check(session.window_size(window) == size, f"window not resized to {size}")
        wait_for_picture(session, window, expected, f"resized to {size}")

    # Taken off the screen and put back, with no key between: painted again.
    session.xdotool("windowunmap", "--sync", window)
    session.xdotool("windowmap", "--sync", window)
    wait_for_picture(session, window, expected, "shown again")
    session.xdotool("windowfocus", "--sync", window)

    farewell_after_escape(session)


def full_screen_toggle(session):
    """Alt+Enter fills the screen with the picture, letterboxed, and brings the
    window back; the keys do not reach the editor."""
    window = session.open_window(window_manager=True)
    session.keys(["d", "s", "space"])
    memory, dac = session.headless_frame("d s Space")
    expected = expected_rgb(memory, dac)
    wait_for_picture(session, window, expected, "before full screen")
    for size in ((1280, 1024), (960, 720)):
        session.keys(["alt+Return"])
        deadline = time.monotonic() + WAIT_S
        while session.window_size(window) != size:
            check(time.monotonic() < deadline,
                  f"Alt+Enter: window of {session.window_size(window)}, expected {size}")
            time.sleep(0.1)
        wait_for_picture(session, window, expected, f"Alt+Enter to {size}")
    farewell_after_escape(session)


def close_inside_prompt(session):
    """Closing the window from inside the save prompt ends the editor as Escape
    does, and saves nothing."""
    window = session.open_window()
    session.keys(["F2", "C", "A", "S", "T", "L", "E"])
    # The prompt is on screen with the name typed before the window goes.
    memory, dac = session.headless_frame('F2 "CASTLE"')
    wait_for_picture(session, window, expected_rgb(memory, dac), "save prompt")
    send_close_request(session.display, int(window))
    status, out = session.editor_ends()
    check(status == 0, f"exit status {status} after closing the window: {out}")
    check(FAREWELL in out.splitlines(), "no farewell after closing the window: " + out)
    left = sorted(os.listdir(session.work))
    check(left == ["STD.FNT", "TILS.PCX"], f"closing the window wrote files: {left}")


def held_key_repeats(session):
    """A held Right key moves the cursor more than one column."""
    window = session.open_window()
    session.xdotool("keydown", "Right")
    time.sleep(1.5)
    session.xdotool("keyup", "Right")
    # Settled: two screenshots alike.
    previous = None
    deadline = time.monotonic() + WAIT_S
    while True:
        shot = session.screenshot(window)
        if previous is not None and shot.tobytes() == previous.tobytes():
            break
        check(time.monotonic() < deadline, "the window did not settle after a held key")
        previous = shot
        time.sleep(0.5)
    for count in range(1, 128):
        memory, dac = session.headless_frame(f"Right*{count}")
        if not differences(shot, expected_rgb(memory, dac)):
            check(count >= 2, "a held Right key moved the cursor only once")
            print(f"a held Right key moved the cursor {count} columns")
            break
    else:
        raise Failure("the picture after a held Right key matches no count of Right keys")
    farewell_after_escape(session)


def levels_folder(session):
    """--levels-folder, as the menu entry starts the editor: the window opens
    with its tiles and font from beside the program, and a save lands in
    ~/Skyvane, made on the way, not in the folder it was started from."""
    home = os.path.join(session.root, "home")
    os.mkdir(home)
    for name in ("STD.FNT", "TILS.PCX"):
        os.remove(os.path.join(session.work, name))
    session.editor_args = ["--levels-folder"]
    session.editor_env_extra = {"HOME": home}
    window = session.open_window()
    session.keys(["d", "space", "F2", "L", "V", "Return"])
    memory, dac = session.headless_frame('d Space F2 "LV" Enter')
    wait_for_picture(session, window, expected_rgb(memory, dac), "after the save")
    farewell_after_escape(session)
    levels = os.path.join(home, "Skyvane")
    check(os.path.isfile(os.path.join(levels, "LV.OBJ")),
          f"no LV.OBJ in {levels}: {sorted(os.listdir(home))}")
    check(os.listdir(session.work) == [], f"the start folder got files: {os.listdir(session.work)}")


def saved_level(session, script):
    """The project file that the headless runner saves after the script."""
    folder = tempfile.mkdtemp(dir=session.root)
    for name in ("STD.FNT", "TILS.PCX"):
        shutil.copy(os.path.join(session.bin_dir, name), folder)
    result = subprocess.run([session.headless, "--keys", script + ' F2 "REF" Enter'], cwd=folder,
                            capture_output=True, text=True, timeout=WAIT_S, stdin=subprocess.DEVNULL)
    check(result.returncode == 0, f"editor_headless: {result.stdout}{result.stderr}")
    with open(os.path.join(folder, "REF.OBJ"), "rb") as f:
        return f.read()


def recovery_copies(folder):
    """The recovery copies in a state folder, by name, with their bytes."""
    if not os.path.isdir(folder):
        return {}
    copies = {}
    for name in os.listdir(folder):
        if name.endswith(".OBJ"):
            with open(os.path.join(folder, name), "rb") as f:
                copies[name] = f.read()
    return copies


def recovery_after_kill(session):
    """The real editor killed with SIGKILL a moment after its last change
    loses nothing: within about a second of the change its recovery copy
    holds the level, and --recover starts from it. The title marks the
    unsaved changes meanwhile."""
    state = os.path.join(session.root, "state")
    copies = os.path.join(state, "skyvane")
    session.editor_env_extra = {"XDG_STATE_HOME": state}
    window = session.open_window()
    names = ["d", "space", "Right", "s", "space", "F10", "F8", "shift+a", "z", "t", "7"]
    script = "d Space Right s Space F10 F8 A z t 7"
    expected = saved_level(session, script)
    session.keys(names)
    memory, dac = session.headless_frame(script)
    wait_for_picture(session, window, expected_rgb(memory, dac), "after the keys")
    shown = time.monotonic()
    name = session.xdotool("getwindowname", window).strip()
    check(name == "*" + TITLE, f"window title {name!r} with unsaved changes")

    deadline = time.monotonic() + WAIT_S
    while list(recovery_copies(copies).values()) != [expected]:
        check(time.monotonic() < deadline, f"no recovery copy of the level in {copies}: "
                                           f"{sorted(os.listdir(copies)) if os.path.isdir(copies) else []}")
        time.sleep(0.05)
    print(f"the copy held the level {time.monotonic() - shown:.2f} s after the window showed it")

    session.editor_process.send_signal(signal.SIGKILL)
    status = session.editor_process.wait(WAIT_S)
    check(status == -signal.SIGKILL, f"the editor ended with {status}, not by SIGKILL")
    left = sorted(os.listdir(copies))
    check(len(left) == 2 and left[0].endswith(".OBJ") and left[1].endswith(".folder"),
          f"the state folder holds {left}, not one copy and its note")
    check(sorted(os.listdir(session.work)) == ["STD.FNT", "TILS.PCX"],
          f"the working folder got files: {os.listdir(session.work)}")

    env = dict(os.environ, XDG_STATE_HOME=state)
    result = subprocess.run([session.headless, "--recover", "--keys", 'F2 "REC" Enter'], cwd=session.work,
                            env=env, capture_output=True, text=True, timeout=WAIT_S, stdin=subprocess.DEVNULL)
    check(result.returncode == 0, f"editor_headless --recover: {result.stdout}{result.stderr}")
    with open(os.path.join(session.work, "REC.OBJ"), "rb") as f:
        check(f.read() == expected, "the recovered level differs from the one killed")
    check(recovery_copies(copies) == {}, "the copy stayed after the recovered level was saved")


def start_second_window(session, known):
    """Another editor in the same folder and X server; its process and window."""
    out = open(os.path.join(session.root, f"editor-{len(known)}.out"), "wb")
    process = subprocess.Popen([session.editor], cwd=session.work, env=session.x_env(),
                               stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                               preexec_fn=die_with_parent)
    out.close()
    session.processes.append(process)
    deadline = time.monotonic() + WAIT_S
    while True:
        check(process.poll() is None, "an editor ended at start")
        found = subprocess.run(["xdotool", "search", "--name", f"^{TITLE}$"], env=session.x_env(),
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
        fresh = [w for w in found.stdout.split() if w not in known]
        if found.returncode == 0 and fresh:
            return process, fresh[0]
        check(time.monotonic() < deadline, "no window of the second editor")
        time.sleep(0.1)


def wait_for_copies(copies, expected, what):
    deadline = time.monotonic() + WAIT_S
    while sorted(recovery_copies(copies).values()) != sorted(expected):
        check(time.monotonic() < deadline, f"the state folder does not hold {what}: "
                                           f"{sorted(os.listdir(copies)) if os.path.isdir(copies) else []}")
        time.sleep(0.05)


def recovery_two_editors_at_once(session):
    """Two real editors in one folder at the same time each keep a recovery
    copy of their own. One is killed with SIGKILL while the other goes on and
    is killed after it, in both orders: both copies stay, each comes back
    exactly with --recover N, and saving one removes only that copy."""
    state = os.path.join(session.root, "state")
    copies = os.path.join(state, "skyvane")
    session.editor_env_extra = {"XDG_STATE_HOME": state}
    session.start_x()
    env = dict(os.environ, XDG_STATE_HOME=state)
    keys = [(["d", "space", "Right", "space"], "d Space Right Space"), (["s", "space", "F10"], "s Space F10")]
    more = (["F10", "z"], "F10 z")
    for first in (0, 1):
        shutil.rmtree(copies, ignore_errors=True)
        for name in os.listdir(session.work):
            if name.endswith(".OBJ"):
                os.remove(os.path.join(session.work, name))
        # Each shows its first frame before the next starts and covers it:
        # keys typed earlier could come before the window takes the keyboard.
        first_frame = expected_rgb(*session.headless_frame(""))
        editors = []
        for _ in keys:
            editors.append(start_second_window(session, [w for _, w in editors]))
            wait_for_picture(session, editors[-1][1], first_frame, "first frame")
        for (process, window), (names, _) in zip(editors, keys):
            session.xdotool("windowraise", window)
            session.xdotool("windowfocus", "--sync", window)
            session.keys(names)
        scripts = [script for _, script in keys]
        wait_for_copies(copies, [saved_level(session, s) for s in scripts], "a copy of each editor")

        # One killed; the other goes on, then is killed too.
        editors[first][0].send_signal(signal.SIGKILL)
        editors[first][0].wait(WAIT_S)
        other = 1 - first
        session.xdotool("windowraise", editors[other][1])
        session.xdotool("windowfocus", "--sync", editors[other][1])
        session.keys(more[0])
        scripts[other] += " " + more[1]
        expected = [saved_level(session, s) for s in scripts]
        wait_for_copies(copies, expected, f"editor {first + 1}'s copy and editor {other + 1}'s newest")
        editors[other][0].send_signal(signal.SIGKILL)
        check(editors[other][0].wait(WAIT_S) == -signal.SIGKILL, "an editor did not end by SIGKILL")
        wait_for_copies(copies, expected, "both copies after both kills")

        # Each recovered exactly; a recovered save removes only its own copy.
        for number, name in (("2", "OLDER"), ("1", "NEWER")):
            before = recovery_copies(copies)
            result = subprocess.run([session.headless, "--recover", number, "--keys", f'F2 "{name}" Enter'],
                                    cwd=session.work, env=env, capture_output=True, text=True, timeout=WAIT_S,
                                    stdin=subprocess.DEVNULL)
            check(result.returncode == 0, f"editor_headless --recover {number}: {result.stdout}{result.stderr}")
            with open(os.path.join(session.work, name + ".OBJ"), "rb") as f:
                saved = f.read()
            check(saved in expected, f"copy {number} came back as no editor's level")
            left = recovery_copies(copies)
            check(len(left) == len(before) - 1 and all(before.get(n) == b for n, b in left.items()),
                  f"saving recovered copy {number} touched another copy: {sorted(left)}")
        with open(os.path.join(session.work, "OLDER.OBJ"), "rb") as a, \
                open(os.path.join(session.work, "NEWER.OBJ"), "rb") as b:
            check(sorted([a.read(), b.read()]) == sorted(expected), "the two copies did not come back as both levels")
        print(f"killed editor {first + 1} first: both copies kept and recovered")


def no_display(session):
    """Without a display: one line saying so, status 1, and no waiting."""
    session.start_editor(editor_env())
    status, out = session.editor_ends()
    lines = [line for line in out.splitlines() if line.strip()]
    check(status == 1, f"exit status {status} without a display: {out}")
    check(len(lines) == 1 and "display" in lines[0].lower(),
          f"expected one line about the display, got: {out!r}")


def send_close_request(display, window):
    """What a window manager sends when the user clicks the close button."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open the X display " + display)
    event = XEvent()
    event.xclient.type = 33   # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0   # CurrentTime
    check(x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)) != 0, "XSendEvent failed")
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


CASES = {f.__name__: f for f in (keys_and_picture, full_screen_toggle, close_inside_prompt,
                                  held_key_repeats, levels_folder, no_display,
                                  mouse_lands_on_picture_pixels, recovery_after_kill,
                                  recovery_two_editors_at_once,
                                  mouse_paints_the_stage, regions_by_hand)}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        print("cases:", " ".join(CASES), file=sys.stderr)
        return 2
    case = sys.argv[1]
    editor, headless, bin_dir = (os.path.abspath(a) for a in sys.argv[2:])
    session = Session(editor, headless, bin_dir)
    # A terminating ctest still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        CASES[case](session)
    except Failure as failure:
        print(f"{case}: FAILED: {failure}")
        return 1
    finally:
        session.close()
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
