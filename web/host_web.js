// host_web.js -- the browser side of platform/host_web.cpp, linked into the
// page's program as an emscripten --js-library. The page's own script
// (page.js) finds what it needs on Module.skyvaneHost.
mergeInto(LibraryManager.library, {
  $SkyvaneHost: {
    wakeUp: null,          // ends the program's wait for input
    syncTimer: null,       // the next write of the files to the browser's storage
    syncing: false,
    syncAgain: false,
    context: null,
    SYNC_DELAY_MS: 200,    // a save is in the browser's storage well within a second

    // Files written since the last sync go to IndexedDB; then the page hears of it.
    sync: function() {
      if (SkyvaneHost.syncing) {
        SkyvaneHost.syncAgain = true;
        return;
      }
      SkyvaneHost.syncing = true;
      FS.syncfs(false, function(err) {
        SkyvaneHost.syncing = false;
        if (err) console.error('Skyvane: the browser did not store the files:', err);
        if (Module.skyvaneStored) Module.skyvaneStored(!err);
        if (SkyvaneHost.syncAgain) {
          SkyvaneHost.syncAgain = false;
          SkyvaneHost.sync();
        }
      });
    },
  },

  // The storage that tabs of one browser share. IDBFS's own store makes the
  // database match this tab's files exactly, so a tab that started before
  // another one saved a level or wrote its recovery copy would delete them.
  // This one stores what this tab wrote (where its copy is newer than the
  // database's) and deletes only what this tab itself removed since it last
  // stored; reading the database at start is IDBFS's own.
  $SkyvaneStorage__deps: ['$IDBFS', '$MEMFS', '$FS', '$PATH'],
  $SkyvaneStorage: {
    removed: {},   // path -> when this tab unlinked, removed or renamed it away

    // Notes each removal under the mount. Every MEMFS folder shares one table
    // of node operations, so the wrappers look at the folder's mount.
    watch: function(mount) {
      var ops = MEMFS.ops_table.dir.node;
      function note(parent, name) {
        if (parent.mount === mount) SkyvaneStorage.removed[PATH.join2(FS.getPath(parent), name)] = Date.now();
      }
      ['unlink', 'rmdir'].forEach(function(op) {
        var original = ops[op];
        ops[op] = function(parent, name) {
          original.apply(this, arguments);
          note(parent, name);
        };
      });
      var rename = ops.rename;
      ops.rename = function(node, newParent, newName) {
        var parent = node.parent, name = node.name;
        rename.apply(this, arguments);
        note(parent, name);
      };
    },

    // Was path, or a folder holding it, removed here after the database's copy was written?
    removedHere: function(removed, path, timestamp) {
      for (var gone = path; gone !== '/'; gone = PATH.dirname(gone)) {
        if (gone in removed && timestamp.getTime() <= removed[gone]) return true;
      }
      return false;
    },

    // IDBFS with a store that merges into the database.
    type: function() {
      return Object.assign({}, IDBFS, {
        syncfs: function(mount, populate, callback) {
          if (populate) return IDBFS.syncfs(mount, populate, callback);
          var removed = SkyvaneStorage.removed;
          SkyvaneStorage.removed = {};
          function done(err) {
            // Removals not stored yet are tried again with the next store.
            if (err) for (var path in removed) {
              SkyvaneStorage.removed[path] = Math.max(removed[path], SkyvaneStorage.removed[path] || 0);
            }
            callback(err);
          }
          IDBFS.getLocalSet(mount, function(err, local) {
            if (err) return done(err);
            IDBFS.getRemoteSet(mount, function(err, remote) {
              if (err) return done(err);
              var store = {type: 'local', entries: {}};
              var remove = {type: 'remote', db: remote.db, entries: {}};
              Object.keys(local.entries).forEach(function(path) {
                var theirs = remote.entries[path];
                if (!theirs || local.entries[path].timestamp.getTime() > theirs.timestamp.getTime()) {
                  store.entries[path] = local.entries[path];
                }
              });
              Object.keys(remote.entries).forEach(function(path) {
                if (!(path in local.entries) &&
                    SkyvaneStorage.removedHere(removed, path, remote.entries[path].timestamp)) {
                  remove.entries[path] = remote.entries[path];
                }
              });
              // Stores every entry of the one and deletes every entry of the other.
              IDBFS.reconcile(store, remove, done);
            });
          });
        },
      });
    },
  },

  skyvane_mount__deps: ['$SkyvaneHost', '$SkyvaneStorage'],
  skyvane_mount: function(folder) {
    var path = UTF8ToString(folder);
    return Asyncify.handleSleep(function(wakeUp) {
      FS.mkdir(path);
      try {
        SkyvaneStorage.watch(FS.mount(SkyvaneStorage.type(), {}, path).mount);
      } catch (e) {
        wakeUp(0);
        return;
      }
      FS.syncfs(true, function(err) {
        if (err) console.error('Skyvane: the browser keeps no files:', err);
        wakeUp(err ? 0 : 1);
      });
    });
  },

  skyvane_wait__deps: ['$SkyvaneHost', '$SkyvanePage'],
  skyvane_wait: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      SkyvaneHost.wakeUp = wakeUp;
    });
  },

  skyvane_request_sync__deps: ['$SkyvaneHost'],
  skyvane_request_sync: function() {
    if (SkyvaneHost.syncTimer !== null) return;
    SkyvaneHost.syncTimer = setTimeout(function() {
      SkyvaneHost.syncTimer = null;
      SkyvaneHost.sync();
    }, SkyvaneHost.SYNC_DELAY_MS);
  },

  skyvane_present__deps: ['$SkyvaneHost'],
  skyvane_present: function(rgba) {
    if (!SkyvaneHost.context) {
      SkyvaneHost.context = document.getElementById('screen').getContext('2d', {alpha: false});
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 320 * 200 * 4);
    SkyvaneHost.context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
    if (Module.skyvanePresented) Module.skyvanePresented();
  },

  skyvane_video: function(mode) {
    document.getElementById('screen').hidden = mode !== 0x13;
  },

  skyvane_title: function(title) {
    document.title = UTF8ToString(title);
  },

  skyvane_place_picture: function(x, y, w, h) {
    var ratio = window.devicePixelRatio || 1;
    var style = document.getElementById('screen').style;
    style.left = (x / ratio) + 'px';
    style.top = (y / ratio) + 'px';
    style.width = (w / ratio) + 'px';
    style.height = (h / ratio) + 'px';
  },

  skyvane_offer_recovery: function(offer) {
    if (Module.skyvaneOfferRecovery) Module.skyvaneOfferRecovery(offer !== 0);
  },

  skyvane_ended__deps: ['$SkyvaneHost'],
  skyvane_ended: function() {
    SkyvaneHost.sync();
    if (Module.skyvaneEnded) Module.skyvaneEnded();
  },

  // What the page's script needs of the host: handing over events and
  // requests (each call wakes the program), and writing the files to
  // storage now. The program's entry points are called directly, never
  // through ccall, which answers with a Promise while the program waits.
  $SkyvanePage__deps: ['$SkyvaneHost'],
  $SkyvanePage__postset: 'Module["skyvaneHost"] = SkyvanePage;',
  $SkyvanePage: {
    wake: function() {
      var wakeUp = SkyvaneHost.wakeUp;
      if (wakeUp) {
        SkyvaneHost.wakeUp = null;
        wakeUp();
      }
    },
    sync: function() { SkyvaneHost.sync(); },
    // A keydown; the answer's bits: 1 the browser must leave it alone, 2 Alt+Enter.
    keyDown: function(event) {
      var top = stackSave();
      var answer = _web_key_down(allocateUTF8OnStack(event.key), allocateUTF8OnStack(event.code),
                                 event.ctrlKey, event.shiftKey, event.altKey,
                                 event.getModifierState('AltGraph'), event.getModifierState('NumLock'),
                                 event.metaKey);
      stackRestore(top);
      SkyvanePage.wake();
      return answer;
    },
    mouse: function(action, event, x, y, wheel) {
      _web_mouse(action, event.button, x, y, wheel, event.shiftKey, event.ctrlKey, event.altKey);
      SkyvanePage.wake();
    },
    layout: function(width, height, ratio) { _web_layout(width, height, ratio); },
    // Why bytes cannot be stored as NAME.OBJ, or '' when they can.
    checkLevelFile: function(name, bytes) {
      var top = stackSave();
      var data = _malloc(Math.max(bytes.length, 1));
      HEAPU8.set(bytes, data);
      var why = UTF8ToString(_web_check_level_file(allocateUTF8OnStack(name), data, bytes.length));
      _free(data);
      stackRestore(top);
      return why;
    },
    openLevel: function(name) {
      var top = stackSave();
      _web_open_level(allocateUTF8OnStack(name));
      stackRestore(top);
      SkyvanePage.wake();
    },
    // The copies on offer, newest first: [{number, sound, line}], line as
    // --list-recovery prints it.
    recoveryCopies: function() {
      var text = UTF8ToString(_web_recovery_copies());
      return text.split('\n').filter(function(row) { return row !== ''; }).map(function(row, index) {
        var tab = row.indexOf('\t');
        return {number: index + 1, sound: row.slice(0, tab) === 'sound', line: row.slice(tab + 1)};
      });
    },
    recover: function(number) {
      _web_recover(number);
      SkyvanePage.wake();
    },
  },

  // A file's data reaches the browser's storage with the next sync of the
  // whole folder; fsync() itself has nothing to wait for. (With Asyncify,
  // emscripten's own fd_sync waits for an IndexedDB sync of its own, which
  // cannot be done from a timer's callback.)
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return 0;
  },
});
