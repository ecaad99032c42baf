// The data folder (preferences, the account file, the log) lives in the browser's IndexedDB, so that a
// reload keeps it. Before main runs, the stored copy is loaded into the mounted folder; after each
// durable write (the fsync that the engine's file replacements end with, see PersistentData.lib.js) the
// folder is written back. One write-back runs at a time; writes during it cause one more.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // Paths::PersistentDataPath: $HOME/.local/share/<product>, HOME being Emscripten's /home/web_user.
  var folder = '/home/web_user/.local/share';
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  var state = { running: false, again: false };
  function writeBack() {
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    FS.syncfs(false, function (error) {
      state.running = false;
      if (error) err('[Storage] cannot write the data folder to the browser\'s storage: ' + error);
      if (state.again) {
        state.again = false;
        writeBack();
      }
    });
  }
  // After the write that asked for it has finished (the rename that follows the fsync included).
  Module['briskoPersistData'] = function () {
    setTimeout(writeBack, 0);
  };
  // A closing or hidden page may not come back: what the log gained goes too.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') writeBack();
  });
  addRunDependency('brisko-data-folder');
  FS.syncfs(true, function (error) {
    if (error) err('[Storage] cannot read the data folder from the browser\'s storage: ' + error);
    removeRunDependency('brisko-data-folder');
  });
});
