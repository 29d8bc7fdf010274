// Saved files live at /persist, kept in the browser's IndexedDB: read back before the game
// starts, written through after every flush of the settings or the scores.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  addRunDependency('persist');
  FS.syncfs(true, function (err) {
    if (err) console.warn('tumblekin: saved progress could not be read from this browser: ' + err);
    removeRunDependency('persist');
  });
});

var tumblekinSaving = { busy: false, again: false, writes: 0, failed: 0 };
Module['tumblekinSync'] = function () {
  if (tumblekinSaving.busy) { tumblekinSaving.again = true; return; }
  tumblekinSaving.busy = true;
  FS.syncfs(false, function (err) {
    tumblekinSaving.busy = false;
    if (err) { tumblekinSaving.failed++; console.warn('tumblekin: progress could not be saved in this browser: ' + err); }
    else tumblekinSaving.writes++;
    if (tumblekinSaving.again) { tumblekinSaving.again = false; Module['tumblekinSync'](); }
  });
};
// True when every flush so far has reached the browser's storage.
Module['tumblekinSaved'] = function () { return !tumblekinSaving.busy && !tumblekinSaving.again; };

// "?seed=N" in the page's address, as plain digits (at most nine), or -1.
Module['tumblekinSeed'] = function () {
  var s = new URLSearchParams(location.search).get('seed');
  return s !== null && /^[0-9]{1,9}$/.test(s) ? Number(s) : -1;
};
