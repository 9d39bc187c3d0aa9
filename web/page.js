// page.js -- the page around the editor: the picture's area, keys and the
// mouse handed to the editor's host (platform/host_web.cpp), the list of
// levels kept in the browser with their downloads, opening a level file,
// the recovery copies on offer, the farewell, and window.skyvane for scripts.
'use strict';

(function () {
  const LEVELS = '/skyvane/levels';
  const LEVEL_EXTENSION = '.OBJ';
  const BUILD_SCRIPT = 'MKLVL.BAT';
  // The page's mouse actions and browser buttons, as host_web.cpp numbers them.
  const MOUSE_MOVE = 0, MOUSE_PRESS = 1, MOUSE_RELEASE = 2, MOUSE_WHEEL = 3;
  // Wheel movement per notch, by the event's deltaMode: pixels, lines, pages.
  const WHEEL_NOTCH = [100, 3, 1];

  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const farewell = document.getElementById('farewell');
  const farewellText = document.getElementById('farewell-text');
  const levelList = document.getElementById('levels');
  const noLevels = document.getElementById('no-levels');
  const openFile = document.getElementById('open-file');
  const openResult = document.getElementById('open-result');

  let running = false;      // the editor takes input
  let readyResolve;
  const ready = new Promise((resolve) => { readyResolve = resolve; });
  let storedWaiters = [];   // resolved once the files reach the browser's storage
  let wheelRest = 0;
  let listed = null;        // the levels the list shows

  const timing = { firstFrame: null, keyToFrame: [] };   // milliseconds, for the benchmark
  let presented = 0;

  function host() { return Module.skyvaneHost; }

  // ---- Files -------------------------------------------------------------
  function checkedPath(name) {
    if (typeof name !== 'string' || name === '' || name === '.' || name === '..' || name.includes('/')) {
      throw new Error('not a file name of the working folder: ' + name);
    }
    return LEVELS + '/' + name;
  }

  function fileNames() {
    const fs = Module.FS;
    return fs.readdir(LEVELS)
      .filter((name) => name !== '.' && name !== '..' && fs.isFile(fs.stat(LEVELS + '/' + name).mode))
      .sort();
  }

  // A promise of the next write of the files to the browser's storage.
  function stored() {
    return new Promise((resolve, reject) => {
      storedWaiters.push({ resolve, reject });
      host().sync();
    });
  }

  window.skyvane = {
    files: () => ready.then(() => fileNames()),
    read: (name) => ready.then(() => Module.FS.readFile(checkedPath(name))),
    write: (name, bytes) => ready.then(() => {
      Module.FS.writeFile(checkedPath(name), new Uint8Array(bytes));
      return stored();
    }),
    remove: (name) => ready.then(() => {
      Module.FS.unlink(checkedPath(name));
      return stored();
    }),
    timing,
  };

  // ---- The list of levels ------------------------------------------------
  function buildFileNames(level, names) {
    const numbered = new RegExp('^' + level.replace(/[^A-Za-z0-9_-]/g, '') + '\\.[0-9]{3}$');
    return names.filter((name) => name === level + LEVEL_EXTENSION || name === level + '.TMP' ||
                                  numbered.test(name) || name === BUILD_SCRIPT);
  }

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  async function downloadBuildFiles(level) {
    const entries = {};
    for (const name of buildFileNames(level, await window.skyvane.files())) {
      entries[name] = await window.skyvane.read(name);
    }
    download(level + '.zip', fflate.zipSync(entries));
  }

  async function deleteLevel(level) {
    const names = buildFileNames(level, await window.skyvane.files()).filter((name) => name !== BUILD_SCRIPT);
    if (!window.confirm('Delete the level ' + level + ' from this browser (' + names.join(', ') + ')?')) return;
    for (const name of names) await window.skyvane.remove(name);
    refreshLevels();
  }

  function button(text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', (event) => { event.currentTarget.blur(); action(); });
    return b;
  }

  function refreshLevels() {
    if (!Module.FS) return;
    const levels = fileNames().filter((name) => name.endsWith(LEVEL_EXTENSION))
      .map((name) => name.slice(0, -LEVEL_EXTENSION.length));
    // Made again only when the levels changed: a button under the pointer stays.
    if (levels.join('/') === listed) return;
    listed = levels.join('/');
    levelList.replaceChildren(...levels.map((level) => {
      const item = document.createElement('li');
      item.dataset.level = level;
      const title = document.createElement('span');
      title.className = 'name';
      title.textContent = level;
      const obj = button(level + LEVEL_EXTENSION, async () => download(level + LEVEL_EXTENSION,
                                                                      await window.skyvane.read(level + LEVEL_EXTENSION)));
      obj.className = 'download-obj';
      const zip = button('build files (.zip)', () => downloadBuildFiles(level));
      zip.className = 'download-zip';
      const remove = button('delete', () => deleteLevel(level));
      remove.className = 'delete';
      item.append(title, obj, zip, remove);
      return item;
    }));
    noLevels.hidden = levels.length > 0;
  }

  // ---- Opening a level file ---------------------------------------------
  async function openLevelFile(file) {
    if (!running) {
      openResult.className = 'refused';
      openResult.textContent = 'The editor has ended: start it again to open ' + file.name + '.';
      return;
    }
    const name = file.name.replace(/\.obj$/i, '');
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = host().checkLevelFile(name, bytes);
    openResult.className = why ? 'refused' : '';
    if (why) {
      openResult.textContent = file.name + ' refused: ' + why + '. Nothing was stored.';
      return;
    }
    const stored = name + LEVEL_EXTENSION;
    if ((await window.skyvane.files()).includes(stored) &&
        !window.confirm('Replace the level ' + name + ' kept in this browser with ' + file.name + '?')) {
      openResult.textContent = '';
      return;
    }
    await window.skyvane.write(stored, bytes);
    refreshLevels();
    openResult.textContent = 'Stored and loaded ' + stored + '.';
    host().openLevel(name);
  }

  openFile.addEventListener('change', () => {
    const file = openFile.files[0];
    openFile.value = '';
    openFile.blur();
    if (file) openLevelFile(file);
  });

  // ---- Keys and the mouse -------------------------------------------------
  function isTextField(target) {
    return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen();
  }

  window.addEventListener('keydown', (event) => {
    if (!running || isTextField(event.target)) return;
    const before = presented;
    const start = performance.now();
    const answer = host().keyDown(event);
    if (answer & 1) event.preventDefault();
    if (answer & 2 && !event.repeat) toggleFullScreen();
    if (presented !== before) timing.keyToFrame.push(performance.now() - start);
  }, true);

  function mouse(action, event, wheel) {
    const box = stage.getBoundingClientRect();
    host().mouse(action, event, event.clientX - box.left, event.clientY - box.top, wheel);
  }

  function overStage(event) {
    const box = stage.getBoundingClientRect();
    return event.clientX >= box.left && event.clientX < box.right &&
           event.clientY >= box.top && event.clientY < box.bottom;
  }

  stage.addEventListener('mousedown', (event) => {
    if (!running) return;
    event.preventDefault();
    if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
    mouse(MOUSE_PRESS, event, 0);
  });
  window.addEventListener('mouseup', (event) => { if (running) mouse(MOUSE_RELEASE, event, 0); });
  window.addEventListener('mousemove', (event) => {
    if (running && (event.buttons !== 0 || overStage(event))) mouse(MOUSE_MOVE, event, 0);
  });
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  stage.addEventListener('wheel', (event) => {
    if (!running) return;
    event.preventDefault();
    wheelRest += event.deltaY / WHEEL_NOTCH[event.deltaMode];
    const notches = Math.trunc(wheelRest);
    wheelRest -= notches;
    if (notches !== 0) mouse(MOUSE_WHEEL, event, notches);
  }, { passive: false });

  function layout() {
    host().layout(stage.clientWidth, stage.clientHeight, window.devicePixelRatio || 1);
  }

  // ---- The program's life -------------------------------------------------
  // Each copy with its facts; a damaged one is shown but cannot be picked.
  function offerRecovery(offer) {
    const copies = offer ? host().recoveryCopies() : [];
    document.getElementById('recovery-copies').replaceChildren(...copies.map((copy) => {
      const item = document.createElement('li');
      item.dataset.copy = copy.number;
      const facts = document.createElement('span');
      facts.className = 'facts';
      facts.textContent = copy.line;
      item.append(facts);
      if (copy.sound) {
        const recover = button('Recover unsaved changes', () => host().recover(copy.number));
        recover.className = 'recover';
        item.append(recover);
      } else {
        item.className = 'damaged';
      }
      return item;
    }));
    document.getElementById('recovery').hidden = copies.length === 0;
  }

  document.getElementById('start-again').addEventListener('click', () => window.location.reload());
  window.addEventListener('beforeunload', () => { if (host()) host().sync(); });

  window.Module = {
    print: (line) => { farewellText.textContent += line + '\n'; },
    printErr: (line) => console.warn(line),
    onRuntimeInitialized: () => {
      new ResizeObserver(layout).observe(stage);
      layout();
    },
    skyvanePresented: () => {
      ++presented;
      if (timing.firstFrame === null) {
        timing.firstFrame = performance.now();   // since the page started loading
        running = true;
        statusLine.textContent = 'Your levels are kept in this browser.';
        refreshLevels();
        readyResolve();
      }
    },
    skyvaneStored: (ok) => {
      const waiters = storedWaiters;
      storedWaiters = [];
      for (const w of waiters) {
        if (ok) w.resolve();
        else w.reject(new Error('the browser did not store the files'));
      }
      refreshLevels();
    },
    skyvaneOfferRecovery: offerRecovery,
    skyvaneEnded: () => {
      running = false;
      farewell.hidden = false;
      document.getElementById('recovery').hidden = true;
      readyResolve();
      refreshLevels();
    },
  };
})();
