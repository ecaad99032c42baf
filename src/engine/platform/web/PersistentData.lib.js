// fsync on a file of the stored data folder asks for the folder to be written back to IndexedDB
// (PersistentData.pre.js). Every durable write of the engine (DurableFile, the platform account file)
// flushes its file with fsync before it renames it into place, so each of them is stored.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync__sig: 'ii',
  fd_sync: function (fd) {
    var stream;
    try {
      stream = SYSCALLS.getStreamFromFD(fd);
    } catch (e) {
      if (typeof FS === 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
    if (stream.node && stream.node.mount && stream.node.mount.type === IDBFS && Module['briskoPersistData'])
      Module['briskoPersistData']();
    return 0;
  },
});
