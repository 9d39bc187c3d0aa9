#!/usr/bin/python3
"""The web page's figures beside its goals, in one run:

    web_bench.py SITE [ROUNDS]

the page's size (every file of SITE, raw and each gzipped at level 9), the
time from the page's start to its first frame (performance.now() at the
first picture, the median of ROUNDS loads with the browser's cache off),
and the time from a key event to its new frame inside the page (the
page's own count, from its keydown handler to the end of the picture it
drew, over a few hundred keys), and the time from a save's Enter to its
file in IndexedDB. Runs this machine's headless Chromium
against a web server on 127.0.0.1.
"""
import functools
import gzip
import http.server
import os
import statistics
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

GOALS = {"size": 400 * 1024, "gzipped": 160 * 1024, "first_frame_ms": 250, "key_to_frame_ms": 2}
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--disable-quic", "--disable-extensions", "--window-size=1200,800"]
# Keys that each change the frame: the cursor and the picker back and forth, a time limit.
KEY_ROUND = [Keys.RIGHT, Keys.DOWN, "d", "z", Keys.LEFT, Keys.UP, "a", "u"]
KEY_ROUNDS = 40


# Resolves with the milliseconds from window.saveStart until the path is in
# the page's IndexedDB database (as emscripten's IDBFS keeps it), or -1.
STORED_POLL = """
const [path, done] = arguments;
const poll = () => {
  const open = indexedDB.open('/skyvane');
  open.onsuccess = () => {
    const db = open.result;
    const ask = db.transaction('FILE_DATA').objectStore('FILE_DATA').getKey(path);
    ask.onsuccess = () => {
      db.close();
      const waited = performance.now() - window.saveStart;
      if (ask.result !== undefined) done(waited);
      else if (waited > 10000) done(-1);
      else setTimeout(poll, 10);
    };
  };
};
poll();
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def sizes(site):
    raw = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9))
    return raw, packed


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    site = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 9
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.TemporaryDirectory(prefix="web-bench-")
    for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + profile.name]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        first_frames = []
        for _ in range(rounds + 1):
            driver.get(url)
            first = None
            while first is None:
                first = driver.execute_script("return window.skyvane && window.skyvane.timing.firstFrame")
            first_frames.append(first)
        first_frames = first_frames[1:]   # the first load also starts the browser's own machinery
        ActionChains(driver).send_keys(*(KEY_ROUND * KEY_ROUNDS)).perform()
        key_times = driver.execute_script("return window.skyvane.timing.keyToFrame")
        # A save: from its Enter to the file in IndexedDB, polled every 10 ms.
        ActionChains(driver).send_keys(Keys.F2, "BENCH").perform()
        driver.execute_script("window.saveStart = performance.now();")
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        save_ms = driver.execute_async_script(STORED_POLL, "/skyvane/levels/BENCH.OBJ")
    finally:
        driver.quit()
        server.shutdown()
    raw, packed = sizes(site)
    key_median = statistics.median(key_times)
    key_high = sorted(key_times)[int(len(key_times) * 0.95)]
    rows = [
        ("Whole page (HTML, JavaScript, wasm, font and tile sheet)", f"{raw / 1024:.0f} KB",
         f"<= {GOALS['size'] // 1024} KB", raw <= GOALS["size"]),
        ("The same, each file gzipped (level 9)", f"{packed / 1024:.0f} KB",
         f"<= {GOALS['gzipped'] // 1024} KB", packed <= GOALS["gzipped"]),
        (f"Page start to first frame, median of {len(first_frames)} loads without the cache "
         f"(range {min(first_frames):.0f}-{max(first_frames):.0f} ms)", f"{statistics.median(first_frames):.0f} ms",
         f"<= {GOALS['first_frame_ms']} ms", statistics.median(first_frames) <= GOALS["first_frame_ms"]),
        ("A save (F2's Enter) to its file in the browser's storage (IndexedDB)", f"{save_ms:.0f} ms",
         "within a second", 0 <= save_ms <= 1000),
        (f"Key event to new frame inside the page, median of {len(key_times)} keys "
         f"(95th percentile {key_high:.2f} ms)", f"{key_median:.2f} ms",
         f"<= {GOALS['key_to_frame_ms']} ms", key_median <= GOALS["key_to_frame_ms"]),
    ]
    print("| What | Figure | Goal | Stands |")
    print("|---|---|---|---|")
    for what, figure, goal, met in rows:
        print(f"| {what} | {figure} | {goal} | {'met' if met else 'NOT met'} |")
    for name in sorted(os.listdir(site)):
        print(f"    {name}: {os.path.getsize(os.path.join(site, name))} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
