// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's storage of the page (IndexedDB, database "ondokei"): the settings files
// loaded into the page, by name, and the kept runs, as the pieces the program appended to
// their files (one record each, so that keeping a sample never writes the run again).

const kVersion = 2;
let opened = null;

function OpenStore() {
  opened ??= new Promise((resolve, reject) => {
    const request = indexedDB.open("ondokei", kVersion);
    request.onupgradeneeded = (event) => {
      const db = request.result;
      if (event.oldVersion < 1) db.createObjectStore("settings");
      if (event.oldVersion < 2) {
        if (db.objectStoreNames.contains("runs")) db.deleteObjectStore("runs");
        // {run: its file's name, at: the piece's offset in the file, text}
        db.createObjectStore("pieces", { autoIncrement: true }).createIndex("run", "run");
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  return opened;
}

// Runs `work` on the object store `store` in one transaction; resolves with the result of
// the request `work` returns, once the transaction is complete. With `commit`, the
// transaction is committed at once (no request follows the ones of `work`).
export async function WithStore(store, mode, work, commit = false) {
  const db = await OpenStore();
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(store, mode);
    const result = work(transaction.objectStore(store));
    transaction.oncomplete = () => resolve(result?.result);
    transaction.onerror = () => reject(transaction.error);
    if (commit) transaction.commit?.();
  });
}

// The kept settings files: {NAME: bytes}.
export async function KeptSettings() {
  const names = await KeptSettingNames();
  const kept = {};
  for (const name of names) kept[name] = await WithStore("settings", "readonly", (s) => s.get(name));
  return kept;
}

export const KeptSettingNames = () => WithStore("settings", "readonly", (s) => s.getAllKeys());
export const KeepSetting = (name, bytes) => WithStore("settings", "readwrite", (s) => s.put(bytes, name));
export const ClearSettings = () => WithStore("settings", "readwrite", (s) => s.clear());

// Every kept piece of every run.
export const KeptPieces = () => WithStore("pieces", "readonly", (s) => s.getAll());
export const KeepPiece = (run, at, text) => WithStore("pieces", "readwrite", (s) => s.add({ run, at, text }), true);
// Forgets the run `run`; with `text`, keeps that as its whole file instead.
export const ReplaceRun = (run, text) =>
  WithStore("pieces", "readwrite", (s) => {
    s.index("run").openKeyCursor(IDBKeyRange.only(run)).onsuccess = (event) => {
      const cursor = event.target.result;
      if (!cursor) {
        if (text !== undefined) s.add({ run, at: 0, text });
        return;
      }
      s.delete(cursor.primaryKey);
      cursor.continue();
    };
  });
