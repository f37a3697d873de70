// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's storage of the page (IndexedDB, database "ondokei"): the settings files
// loaded into the page, by name.

function OpenStore() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("ondokei", 1);
    request.onupgradeneeded = () => {
      request.result.createObjectStore("settings");
      request.result.createObjectStore("runs", { keyPath: "name" });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// Runs `work` on the object store `store` in one transaction; resolves with the result of
// the request `work` returns, once the transaction is complete.
export async function WithStore(store, mode, work) {
  const db = await OpenStore();
  try {
    return await new Promise((resolve, reject) => {
      const transaction = db.transaction(store, mode);
      const result = work(transaction.objectStore(store));
      transaction.oncomplete = () => resolve(result.result);
      transaction.onerror = () => reject(transaction.error);
    });
  } finally {
    db.close();
  }
}

// The kept settings files: {NAME: bytes}.
export async function KeptSettings() {
  const names = await WithStore("settings", "readonly", (s) => s.getAllKeys());
  const kept = {};
  for (const name of names) kept[name] = await WithStore("settings", "readonly", (s) => s.get(name));
  return kept;
}

export const KeptSettingNames = () => WithStore("settings", "readonly", (s) => s.getAllKeys());
export const KeepSetting = (name, bytes) => WithStore("settings", "readwrite", (s) => s.put(bytes, name));
export const ClearSettings = () => WithStore("settings", "readwrite", (s) => s.clear());
