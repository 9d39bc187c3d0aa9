#!/usr/bin/python3
"""The editor's web page in a real headless Chromium, driven by selenium.

    web_test.py CASE SITE EDITOR_HEADLESS DOCS

SITE is the page's folder (make web builds it); a web server on 127.0.0.1
serves it, and each case starts a Chromium of its own with a fresh profile,
so the page's storage starts empty. Keys go in as real key events and the
mouse as real pointer events; the canvas's pixels are compared with the
frames that the headless runner (EDITOR_HEADLESS) shows for the same key
script, and saved files with the runner's. CASE is one of the functions
named in CASES below.
"""
import base64
import functools
import http.server
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

TITLE = "Skyvane level editor"
FAREWELL = "Thanks for using the Skyvane level editor!"
STATE = "/skyvane/state/skyvane"   # the page's state folder
WAIT_S = 30   # generous: the machine may be busy with other builds and tests
WIDTH, HEIGHT = 320, 200
WINDOW_SIZE = (1200, 800)
WHEEL_NOTCH_PX = 100   # the page's notch of a wheel that scrolls by pixels
# Chromium as root, without a display, a GPU or the network.
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--disable-quic", "--disable-extensions",
                  "--window-size=%d,%d" % WINDOW_SIZE]

# Key names of key scripts as selenium sends them.
NAMED_KEYS = {
    "esc": Keys.ESCAPE, "escape": Keys.ESCAPE, "enter": Keys.ENTER, "backspace": Keys.BACKSPACE,
    "tab": Keys.TAB, "space": " ", "home": Keys.HOME, "end": Keys.END, "pgup": Keys.PAGE_UP,
    "pgdn": Keys.PAGE_DOWN, "up": Keys.UP, "down": Keys.DOWN, "left": Keys.LEFT, "right": Keys.RIGHT,
    "ins": Keys.INSERT, "del": Keys.DELETE,
    **{f"f{n}": getattr(Keys, f"F{n}") for n in range(1, 13)},
}
MODIFIERS = {"ctrl": Keys.CONTROL, "alt": Keys.ALT, "shift": Keys.SHIFT}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=WAIT_S):
    """probe() until it gives something true; that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def script_tokens(script):
    """The tokens of a key script: comments dropped, quoted texts kept whole."""
    tokens = []
    for line in script.splitlines():
        for match in re.finditer(r'"((?:[^"\\]|\\.)*)"|(#.*)|(\S+)', line):
            if match.group(2):
                break
            tokens.append(('"' + match.group(1) + '"') if match.group(1) is not None else match.group(3))
    return tokens


def send_script_keys(driver, script):
    """The keys of a key script (keys only) as real key events."""
    actions = ActionChains(driver)
    for token in script_tokens(script):
        if token.startswith('"'):
            actions.send_keys(token[1:-1])
            continue
        count = 1
        if re.search(r".\*\d+$", token):
            token, count = token.rsplit("*", 1)
            count = int(count)
        for _ in range(count):
            parts = token.split("+") if len(token) > 1 else [token]
            held = [MODIFIERS[p.lower()] for p in parts[:-1]]
            key = parts[-1]
            key = NAMED_KEYS.get(key.lower(), key.lower() if held else key)
            for modifier in held:
                actions.key_down(modifier)
            actions.send_keys(key)
            for modifier in reversed(held):
                actions.key_up(modifier)
    actions.perform()


def widen(level):
    return (level << 2) | (level >> 4)


class Page:
    """One Chromium with a fresh profile on the page, and the headless runner beside it."""

    def __init__(self, site, headless, docs, root):
        self.site, self.headless, self.docs, self.root = site, headless, docs, root
        handler = functools.partial(QuietHandler, directory=site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.downloads = os.path.join(root, "downloads")
        os.makedirs(self.downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + os.path.join(root, "profile")]:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.runs = 0

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()

    # --- the page -------------------------------------------------------
    def open(self):
        self.driver.get(self.url)
        self.wait_for_editor()

    def reload(self):
        self.driver.refresh()
        self.wait_for_editor()

    def wait_for_editor(self):
        wait_until("the page's first frame",
                   lambda: self.driver.execute_script("return window.skyvane && window.skyvane.timing.firstFrame"))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def call(self, script, *args):
        """An async script: its last argument is the callback."""
        return self.driver.execute_async_script(script, *args)

    def canvas_rgb(self):
        data = self.js("""
            const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data;
            let s = '';
            for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return btoa(s);""")
        rgba = base64.b64decode(data)
        return [tuple(rgba[i:i + 3]) for i in range(0, len(rgba), 4)]

    def wait_for_picture(self, expected, what):
        """The canvas settles on the expected picture."""
        deadline = time.monotonic() + WAIT_S
        while True:
            shown = self.canvas_rgb()
            wrong = [i for i in range(WIDTH * HEIGHT) if shown[i] != expected[i]]
            if not wrong:
                return
            if time.monotonic() > deadline:
                i = wrong[0]
                raise Failure(f"{what}: {len(wrong)} pixels differ from the runner's frame, first at "
                              f"({i % WIDTH},{i // WIDTH}): shown {shown[i]}, expected {expected[i]}")
            time.sleep(0.1)

    def files(self):
        return self.call("window.skyvane.files().then(arguments[0])")

    def read(self, name):
        data = self.call("""const done = arguments[1];
            window.skyvane.read(arguments[0]).then((b) => {
              let s = '';
              for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode.apply(null, b.subarray(i, i + 8192));
              done(btoa(s));
            });""", name)
        return base64.b64decode(data)

    def write(self, name, data):
        self.call("window.skyvane.write(arguments[0], arguments[1]).then(() => arguments[2]())", name, list(data))

    def in_browser_storage(self):
        """The paths the browser's storage (IndexedDB, as emscripten's IDBFS
        keeps it) holds for the page, straight from the database."""
        return self.call("""const done = arguments[0];
            const open = indexedDB.open('/skyvane');
            open.onerror = () => done([]);
            open.onsuccess = () => {
              const db = open.result;
              if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done([]); return; }
              const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
              keys.onsuccess = () => { db.close(); done(keys.result); };
              keys.onerror = () => { db.close(); done([]); };
            };""")

    def keys(self, script):
        send_script_keys(self.driver, script)

    def picture_point(self, x, y):
        """The viewport point at the centre of picture pixel (x, y)."""
        box = self.js("const r = document.getElementById('screen').getBoundingClientRect();"
                      "return [r.left, r.top, r.width, r.height];")
        return (box[0] + (x + 0.5) * box[2] / WIDTH, box[1] + (y + 0.5) * box[3] / HEIGHT)

    def pointer(self):
        return ActionBuilder(self.driver)

    # --- the runner -----------------------------------------------------
    def runner(self, script, folder=None, recover=None):
        """The runner's last frame for script, run in folder (a new one when
        None), as RGB; and the folder. recover: the copy to start with (a
        number of the runner's --list-recovery)."""
        self.runs += 1
        if folder is None:
            folder = os.path.join(self.root, f"runner-{self.runs}")
            os.makedirs(folder)
        raw = os.path.join(self.root, f"frame-{self.runs}.raw")
        command = ["--keys", script, "--raw", raw] + (["--recover", str(recover)] if recover else [])
        done = self.run_runner(command, folder)
        check(done.returncode == 0, f"editor_headless {script!r}: status {done.returncode}: {done.stderr}")
        with open(raw, "rb") as f:
            data = f.read()
        memory, dac = data[:WIDTH * HEIGHT], data[WIDTH * HEIGHT:]
        colours = [tuple(widen(dac[i * 3 + c]) for c in range(3)) for i in range(256)]
        return [colours[p] for p in memory], folder

    def run_runner(self, arguments, folder):
        env = dict(os.environ, XDG_STATE_HOME=os.path.join(self.root, "runner-state"))
        return subprocess.run([self.headless] + arguments, cwd=folder, env=env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=WAIT_S)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def editor_keys(page):
    with open(os.path.join(page.docs, "editor.keys")) as f:
        return f.read()


def wait_for_files(page, names):
    """The working folder's names once all of names are among them."""
    return wait_until(f"{names} in the page's storage", lambda: set(names) <= set(page.files()) and page.files())


# --- the cases --------------------------------------------------------------

def keys_and_frames(page):
    """The first frame, and the frame after docs/editor.keys typed as real
    keys, are the runner's; the canvas is 320 x 200 and shown in the largest
    4:3 box with crisp pixels; keys a browser would act on reach the editor."""
    page.open()
    check(page.js("const c = document.getElementById('screen'); return [c.width, c.height];") == [WIDTH, HEIGHT],
          "the canvas's backing store is not 320 x 200")
    first, _ = page.runner("")
    page.wait_for_picture(first, "first frame")
    check(page.driver.title == TITLE, f"title {page.driver.title!r}")

    # No click first: the keyboard is the editor's from the start.
    page.keys(editor_keys(page))
    script = editor_keys(page)
    expected, _ = page.runner(script)
    page.wait_for_picture(expected, "after docs/editor.keys")
    check(page.driver.title == "*" + TITLE, f"title after a change {page.driver.title!r}")

    # Keys a browser has uses of its own: reload, find, back, focus moves, menus.
    page.js("window.stillHere = true;")
    more = ("F10 F10 F5 F7 F6 Ctrl+Z Ctrl+Y Tab Backspace Alt+D F12 x Ctrl+Left Ctrl+Right F3 Esc F1 Esc Esc "
            "Home Shift+Right*3 Shift+Down Ctrl+C Right*5 Ctrl+V Shift+Left Ctrl+X")
    page.keys(more)
    expected, _ = page.runner(script + " " + more)
    page.wait_for_picture(expected, "after keys a browser also uses")
    check(page.js("return window.stillHere === true;"), "a key made the browser leave or reload the page")

    # Shown in the largest 4:3 box of the picture's area, each VGA pixel crisp.
    stage = page.driver.find_element(By.ID, "stage")
    shot = Image.open(io.BytesIO(stage.screenshot_as_png)).convert("RGB")
    w, h = shot.size
    box_w, box_h = (h * 4 // 3, h) if w * 3 >= h * 4 else (w, w * 3 // 4)
    left, top = (w - box_w) // 2, (h - box_h) // 2
    rect = page.js("const r = document.getElementById('screen').getBoundingClientRect();"
                   "const s = document.getElementById('stage').getBoundingClientRect();"
                   "return [r.left - s.left, r.top - s.top, r.width, r.height];")
    check([round(v) for v in rect] == [left, top, box_w, box_h],
          f"picture at {rect}, expected the 4:3 box {[left, top, box_w, box_h]} of {w} x {h}")
    pixels = shot.load()
    wrong = 0
    for y in range(0, HEIGHT, 3):
        for x in range(0, WIDTH, 3):
            at = (left + int((x + 0.5) * box_w / WIDTH), top + int((y + 0.5) * box_h / HEIGHT))
            wrong += pixels[at] != expected[y * WIDTH + x]
    check(wrong == 0, f"{wrong} sampled pixels on screen are not the VGA pixel's colour (blurred?)")

    # Alt+Enter: the browser's full screen for the picture's area and back,
    # the picture in the largest 4:3 box again, the editor given no key.
    for shown in ("stage", "null"):
        page.keys("Alt+Enter")
        wait_until(f"full screen element {shown}", lambda: page.js(
            "return String(document.fullscreenElement && document.fullscreenElement.id);") == shown)
        wait_until(f"the picture placed anew, full screen element {shown}", lambda: page.js("""
            const r = document.getElementById('screen').getBoundingClientRect();
            const s = document.getElementById('stage');
            const w = s.clientWidth, h = s.clientHeight;
            const [bw, bh] = w * 3 >= h * 4 ? [Math.floor(h * 4 / 3), h] : [w, Math.floor(w * 3 / 4)];
            return Math.round(r.width) === bw && Math.round(r.height) === bh;"""))
    page.wait_for_picture(expected, "after full screen on and off")


def mouse_clicks_and_drags(page):
    """Clicks of each button, drags and the wheel, as real pointer events at
    picture pixels, do what the runner's mouse tokens do."""
    page.open()
    tokens = []
    actions = page.pointer()

    # The keyboard and the pointer go step by step together: each action of
    # one is a pause of the other.
    def pointer(do):
        do(actions.pointer_action)
        actions.key_action.pause(0)

    def key(do):
        do(actions.key_action)
        actions.pointer_action.pause(0)

    def at(x, y):
        pointer(lambda p: p.move_to_location(*[round(v) for v in page.picture_point(x, y)]))

    def held(modifiers, token, act):
        for m in modifiers:
            key(lambda k: k.key_down(MODIFIERS[m.lower()]))
        act()
        for m in reversed(modifiers):
            key(lambda k: k.key_up(MODIFIERS[m.lower()]))
        tokens.append("".join(m + "+" for m in modifiers) + token)

    def click(x, y, button, name, modifiers=()):
        def act():
            at(x, y)
            pointer(lambda p: p.pointer_down(button=button))
            pointer(lambda p: p.pointer_up(button=button))
        held(modifiers, f"{name}:{x},{y}", act)

    def drag(start, end, button, name, modifiers=()):
        def act():
            at(*start)
            pointer(lambda p: p.pointer_down(button=button))
            at(*end)
            pointer(lambda p: p.pointer_up(button=button))
        held(modifiers, f"{name}:{start[0]},{start[1]},{end[0]},{end[1]}", act)

    LEFT, MIDDLE, RIGHT = 0, 1, 2
    click(200, 60, LEFT, "click")               # pick a tile in the picker
    click(20, 60, LEFT, "click")                # place it in the stage view
    drag((4, 100), (150, 100), LEFT, "drag")    # a row of it
    drag((44, 20), (44, 180), LEFT, "drag")     # a column, past the view's edge
    drag((60, 100), (100, 100), RIGHT, "rdrag")  # cleared again
    click(240, 90, MIDDLE, "mclick")
    click(12, 12, RIGHT, "rclick")
    # With the keyboard's modifiers: a selection dragged out, copied, pasted.
    drag((4, 92), (60, 108), LEFT, "drag", ("Shift",))
    for press in (lambda k: k.key_down(Keys.CONTROL), lambda k: k.key_down("c"), lambda k: k.key_up("c"),
                  lambda k: k.key_up(Keys.CONTROL)):
        key(press)
    tokens.append("Ctrl+C")
    click(100, 20, LEFT, "click", ("Ctrl",))
    actions.perform()
    expected, _ = page.runner(" ".join(tokens))
    page.wait_for_picture(expected, "after clicks and drags: " + " ".join(tokens))

    # The wheel, where the pointer is.
    x, y = [round(v) for v in page.picture_point(100, 100)]
    ActionChains(page.driver).scroll_from_origin(ScrollOrigin.from_viewport(x, y), 0, 3 * WHEEL_NOTCH_PX).perform()
    expected, _ = page.runner(" ".join(tokens) + " move:100,100 wheel:3")
    page.wait_for_picture(expected, "after the wheel")


def save_reload_and_load(page):
    """F2 stores files byte for byte as the desktop editor saves them; they
    are in the browser's storage at once and still there after a reload,
    where F3 brings the level back."""
    page.open()
    script = editor_keys(page) + ' F2 "CASTLE" Enter'
    page.keys(script)
    expected, folder = page.runner(script)
    page.wait_for_picture(expected, "after the save")
    desktop = sorted(os.listdir(folder))
    check("CASTLE.OBJ" in desktop, f"the runner saved {desktop}")
    stored = wait_for_files(page, desktop)
    check(sorted(stored) == desktop, f"the page stored {sorted(stored)}, the desktop saved {desktop}")
    for name in desktop:
        with open(os.path.join(folder, name), "rb") as f:
            check(page.read(name) == f.read(), f"{name} differs from the desktop editor's")
    check(page.driver.title == "CASTLE - " + TITLE, f"title after the save {page.driver.title!r}")
    listed = page.js("return Array.from(document.querySelectorAll('#levels li'), (li) => li.dataset.level);")
    check(listed == ["CASTLE"], f"the page lists the levels {listed}")

    # The files reach IndexedDB by themselves (within a second of the save;
    # the benchmark's business, not this test's), and a reload finds them there.
    wait_until("the save in IndexedDB", lambda: {"/skyvane/levels/" + n for n in desktop} <=
               set(page.in_browser_storage()))
    page.reload()
    check(sorted(page.files()) == desktop, f"after a reload the page has {sorted(page.files())}")
    page.keys('F3 "CASTLE" Enter')
    expected, _ = page.runner('F3 "CASTLE" Enter', folder=folder)
    page.wait_for_picture(expected, "F3 after a reload")


def recovery_copies(page):
    """The state folder's copies, as the page's storage holds them."""
    return page.js("try { return Module.FS.readdir(arguments[0]).filter((n) => n.endsWith('.OBJ')).sort(); }"
                   "catch (e) { return []; }", STATE)


def offered_copies(page):
    """The copies the page offers: each one's line, and whether it can be picked."""
    return [(item.find_element(By.CLASS_NAME, "facts").text,
             bool(item.find_elements(By.CLASS_NAME, "recover")))
            for item in page.driver.find_elements(By.CSS_SELECTOR, "#recovery-copies li")]


def facts(line):
    """A line of the list without its number and time, which differ between
    the page and the runner: the level's name, stages and cells."""
    return re.split(r"  +", line.strip(), maxsplit=2)[2]


def recovery_after_reload(page):
    """Two sessions, each ending in a reload with unsaved changes: the page
    offers both copies, newest first, with the facts the runner's
    --list-recovery gives, and a damaged copy shown but not offered; taking
    the older gives the level back as the runner's --recover 2 does."""
    page.open()
    offer = page.driver.find_element(By.ID, "recovery")
    check(not offer.is_displayed(), "a recovery offer with no earlier session")
    scripts = [editor_keys(page), "Down*2 Right*3 5"]
    for count, script in enumerate(scripts, start=1):
        page.keys(script)
        # The copy is written about a second after the change, then stored.
        wait_until(f"recovery copy {count}", lambda: len(recovery_copies(page)) == count)
        page.write("PROBE", b"")   # waits for a store of every file
        page.reload()
        offer = page.driver.find_element(By.ID, "recovery")
        check(offer.is_displayed(), f"no recovery offer after session {count}'s unsaved changes and a reload")
        check(len(offered_copies(page)) == count, f"after session {count} the page offers {offered_copies(page)}")

    # A damaged copy, the oldest: shown as damaged, with no way to pick it.
    page.call("""const [state, done] = [arguments[0], arguments[1]];
        const name = Module.FS.readdir(state).filter((n) => n.endsWith('.OBJ'))[0];
        const damaged = state + '/' + name.replace(/\.OBJ$/, '9.OBJ');
        Module.FS.writeFile(damaged, new Uint8Array([1, 2, 3]));
        Module.FS.writeFile(damaged.replace(/\.OBJ$/, '.folder'),
                            Module.FS.readFile(state + '/' + name.replace(/\.OBJ$/, '.folder')));
        Module.FS.utime(damaged, 0, 0);
        window.skyvane.write('PROBE', []).then(() => done());""", STATE)
    page.reload()
    offer = page.driver.find_element(By.ID, "recovery")
    offered = offered_copies(page)

    _, folder = page.runner(scripts[0])
    page.runner(scripts[1], folder=folder)
    listed = page.run_runner(["--list-recovery"], folder).stdout.splitlines()
    check(len(listed) == 2, f"the runner lists {listed}")
    check([facts(line) for line, _ in offered[:2]] == [facts(line) for line in listed] and
          [line.split()[0] for line, _ in offered] == ["1", "2", "3"] and
          [pick for _, pick in offered] == [True, True, False] and "damaged" in offered[2][0],
          f"the page offers {offered}; the runner lists {listed}")
    check(offered[0][0] != offered[1][0], f"the two sessions' copies look alike: {offered}")

    page.driver.find_elements(By.CSS_SELECTOR, "#recovery-copies li")[1].find_element(
        By.CLASS_NAME, "recover").click()
    expected, _ = page.runner("", folder=folder, recover=2)
    page.wait_for_picture(expected, "after recovering the older copy")
    check(page.driver.title == "*" + TITLE, f"title after recovering {page.driver.title!r}")
    check(not offer.is_displayed(), "the offer stays after recovering")


def downloads_are_the_stored_files(page):
    """The level's .OBJ and its build files' .zip hold the stored bytes."""
    page.open()
    page.keys(editor_keys(page) + ' F2 "CASTLE" Enter')
    wait_for_files(page, ["CASTLE.OBJ", "MKLVL.BAT"])
    time.sleep(0.5)
    stored = {name: page.read(name) for name in page.files()}
    item = wait_until("the level in the list", lambda: page.driver.find_elements(
        By.CSS_SELECTOR, "#levels li[data-level='CASTLE']"))[0]
    item.find_element(By.CLASS_NAME, "download-obj").click()
    item.find_element(By.CLASS_NAME, "download-zip").click()

    def downloaded(name):
        path = os.path.join(page.downloads, name)
        return path if os.path.exists(path) else None
    with open(wait_until("CASTLE.OBJ downloaded", lambda: downloaded("CASTLE.OBJ")), "rb") as f:
        check(f.read() == stored["CASTLE.OBJ"], "the downloaded CASTLE.OBJ differs from the stored one")
    with zipfile.ZipFile(wait_until("CASTLE.zip downloaded", lambda: downloaded("CASTLE.zip"))) as z:
        check(z.testzip() is None, "a damaged .zip")
        names = sorted(z.namelist())
        build = sorted(n for n in stored if n.startswith("CASTLE.") or n == "MKLVL.BAT")
        check(names == build, f"the .zip holds {names}, expected {build}")
        for name in names:
            check(z.read(name) == stored[name], f"{name} in the .zip differs from the stored one")


def level_files_opened_or_refused(page):
    """A damaged level file is refused with the decoder's reason and nothing
    is stored; a sound one is stored and loaded as F3 would, as one undo step;
    deleting asks first."""
    page.open()
    _, folder = page.runner(editor_keys(page) + ' F2 "HARBOUR" Enter')
    with open(os.path.join(folder, "HARBOUR.OBJ"), "rb") as f:
        sound = f.read()
    damaged = os.path.join(page.root, "BROKEN.OBJ")
    with open(damaged, "wb") as f:
        f.write(sound[:len(sound) - 40])
    before = page.files()
    page.driver.find_element(By.ID, "open-file").send_keys(damaged)
    result = page.driver.find_element(By.ID, "open-result")
    text = wait_until("the refusal", lambda: result.text)
    check(re.search(r"BROKEN\.OBJ refused: cut short in stage \d+\. Nothing was stored\.", text),
          f"the page said {text!r}")
    check(page.files() == before, f"a refused file changed the stored files: {page.files()}")

    upload = os.path.join(page.root, "upload", "HARBOUR.OBJ")
    os.makedirs(os.path.dirname(upload))
    shutil.copy(os.path.join(folder, "HARBOUR.OBJ"), upload)
    page.driver.find_element(By.ID, "open-file").send_keys(upload)
    wait_until("the level stored", lambda: "HARBOUR.OBJ" in page.files())
    check(page.read("HARBOUR.OBJ") == sound, "the stored HARBOUR.OBJ differs from the file opened")
    expected, _ = page.runner('F3 "HARBOUR" Enter', folder=folder)
    page.wait_for_picture(expected, "after opening HARBOUR.OBJ")
    page.keys("Ctrl+Z")
    expected, _ = page.runner('F3 "HARBOUR" Enter Ctrl+Z', folder=folder)
    page.wait_for_picture(expected, "the opened level undone in one step")

    item = page.driver.find_element(By.CSS_SELECTOR, "#levels li[data-level='HARBOUR']")
    item.find_element(By.CLASS_NAME, "delete").click()
    page.driver.switch_to.alert.dismiss()
    check("HARBOUR.OBJ" in page.files(), "deleted without asking")
    item.find_element(By.CLASS_NAME, "delete").click()
    page.driver.switch_to.alert.accept()
    wait_until("the level deleted", lambda: "HARBOUR.OBJ" not in page.files())


def two_tabs_keep_each_others_files(page):
    """Two tabs of one browser share its storage: a tab that started before
    the other one saved a level and wrote its recovery copy keeps both in
    storage when it stores files of its own; a level deleted from the list
    stays deleted after a reload."""
    page.open()
    tab_a = page.driver.current_window_handle
    page.driver.switch_to.new_window("window")
    page.open()
    tab_b = page.driver.current_window_handle

    def save_and_change(level, change):
        """Saves level, makes a change kept in a recovery copy, waits for
        both in IndexedDB; this tab's copy."""
        page.keys(f'{editor_keys(page)} F2 "{level}" Enter')
        wait_for_files(page, [level + ".OBJ"])
        page.keys(change)
        copy = wait_until(f"{level}'s recovery copy", lambda: recovery_copies(page))
        check(len(copy) == 1, f"the tab saving {level} has the copies {copy}")
        page.write("TAB-" + level, b"")   # waits for a store of every file
        wait_until(f"{level} in IndexedDB", lambda: {f"/skyvane/levels/{level}.OBJ", f"{STATE}/{copy[0]}"} <=
                   set(page.in_browser_storage()))
        return copy[0]

    copy_b = save_and_change("CASTLE", "Down*2 Right*3 5")
    page.driver.switch_to.window(tab_a)
    copy_a = save_and_change("HARBOUR", "Right*2 7")
    check(copy_a != copy_b, f"both tabs wrote the recovery copy {copy_a}")
    page.reload()
    files = page.files()
    check({"CASTLE.OBJ", "TAB-CASTLE", "HARBOUR.OBJ", "TAB-HARBOUR"} <= set(files),
          f"after tab B's save and tab A's own, storage holds {files}")
    check(recovery_copies(page) == sorted([copy_a, copy_b]),
          f"storage holds the recovery copies {recovery_copies(page)}, expected {copy_a} and {copy_b}")
    check(len(offered_copies(page)) == 2, f"the page offers {offered_copies(page)}")

    # A level deleted from the list is gone from storage, not brought back by a reload.
    harbour = [name for name in files if name.startswith("HARBOUR.")]
    item = page.driver.find_element(By.CSS_SELECTOR, "#levels li[data-level='HARBOUR']")
    item.find_element(By.CLASS_NAME, "delete").click()
    page.driver.switch_to.alert.accept()
    wait_until("HARBOUR deleted from IndexedDB", lambda: not any(
        path.startswith("/skyvane/levels/HARBOUR.") for path in page.in_browser_storage()))
    page.reload()
    files = page.files()
    check(not set(harbour) & set(files) and {"CASTLE.OBJ", "TAB-CASTLE", "TAB-HARBOUR"} <= set(files),
          f"after deleting {harbour} and a reload, storage holds {files}")


def farewell_after_escape(page):
    """Escape shows the farewell, and the page can start the editor again."""
    page.open()
    page.keys("Esc")
    farewell = wait_until("the farewell", lambda: page.driver.find_element(By.ID, "farewell").is_displayed()
                          and page.driver.find_element(By.ID, "farewell-text").text)
    check(farewell.splitlines()[0] == FAREWELL, f"the farewell says {farewell!r}")
    check(not page.driver.find_element(By.ID, "screen").is_displayed(), "the picture stays after Escape")
    page.driver.find_element(By.ID, "start-again").click()
    page.wait_for_editor()
    first, _ = page.runner("")
    page.wait_for_picture(first, "first frame after starting again")


CASES = {f.__name__: f for f in (keys_and_frames, mouse_clicks_and_drags, save_reload_and_load,
                                  recovery_after_reload, downloads_are_the_stored_files,
                                  level_files_opened_or_refused, two_tabs_keep_each_others_files,
                                  farewell_after_escape)}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        print("cases:", " ".join(CASES), file=sys.stderr)
        return 2
    case = sys.argv[1]
    site, headless, docs = (os.path.abspath(a) for a in sys.argv[2:])
    check(os.path.exists(os.path.join(site, "index.html")), f"no page in {site}: make web builds it")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    root = tempfile.mkdtemp(prefix="web-test-")
    page = None
    try:
        page = Page(site, headless, docs, root)
        CASES[case](page)
    except (Failure, WebDriverException) as failure:
        print(f"{case}: FAILED: {failure}")
        return 1
    finally:
        if page is not None:
            page.close()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
