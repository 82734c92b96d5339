// The data directory of the browser build: /data in emscripten's file
// system, kept in the page's IndexedDB. Loaded before the program starts
// (the run waits for it); every acknowledged write asks for a copy back
// (Files::Persist), made in order: one in flight, at most one more queued.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tolm-data');
  FS.syncfs(true, function (error) {
    if (error) console.warn('tolm: the saved data could not be read back: ' + error);
    removeRunDependency('tolm-data');
  });
});

Module.tolmStorage = { copying: false, again: false, copies: 0 };
Module.tolmPersist = function () {
  var state = Module.tolmStorage;
  if (state.copying) {
    state.again = true;
    return;
  }
  state.copying = true;
  FS.syncfs(false, function (error) {
    state.copying = false;
    if (error) console.error('tolm: the saved data could not be stored: ' + error);
    else state.copies++;
    if (state.again) {
      state.again = false;
      Module.tolmPersist();
    }
  });
};
// True when every acknowledged write is in IndexedDB.
Module.tolmStored = function () {
  return !Module.tolmStorage.copying && !Module.tolmStorage.again;
};
// A tab going to the background may be closed without another word: copy
// again then, in case a write is still only in memory.
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module.tolmPersist) Module.tolmPersist();
});
