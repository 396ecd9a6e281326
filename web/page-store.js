// The page's own records in the browser's IndexedDB, beside the settings
// file that the game keeps there: the player (name, key, whether runs are
// ranked), the ranked runs waiting to be sent, and the player's best runs.
// A browser without IndexedDB (or one that refuses it) keeps none: every
// call then answers as an empty store would, and nothing fails.
const Name = "tavoni-page";
const Version = 1;
export const Stores = ["player", "pending", "best"];

let opened = null;

function open() {
  if (opened) return opened;
  opened = new Promise((resolve) => {
    if (!window.indexedDB) return resolve(null);
    let request = null;
    try {
      request = indexedDB.open(Name, Version);
    } catch (error) {
      return resolve(null);
    }
    request.onupgradeneeded = () => {
      for (const store of Stores) {
        if (!request.result.objectStoreNames.contains(store)) request.result.createObjectStore(store, {autoIncrement: true});
      }
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
    request.onblocked = () => resolve(null);
  });
  return opened;
}

// One transaction on a store: work(store) makes its requests; the answer
// is what the last of them gave, once the transaction is complete (null
// when it failed).
async function transact(name, mode, work) {
  const db = await open();
  if (!db) return null;
  return new Promise((resolve) => {
    let last = null;
    let transaction = null;
    try {
      transaction = db.transaction(name, mode);
      last = work(transaction.objectStore(name));
    } catch (error) {
      return resolve(null);
    }
    transaction.oncomplete = () => resolve(last ? last.result : null);
    transaction.onerror = () => resolve(null);
    transaction.onabort = () => resolve(null);
  });
}

export const get = (store, key) => transact(store, "readonly", (s) => s.get(key));
export const put = (store, value, key) => transact(store, "readwrite", (s) => s.put(value, key));
export const add = (store, value) => transact(store, "readwrite", (s) => s.add(value));
export const remove = (store, key) => transact(store, "readwrite", (s) => s.delete(key));

// Every record of a store, as [key, value] pairs in the order of the keys.
export async function all(store) {
  const pairs = [];
  const done = await transact(store, "readonly", (s) => {
    const cursor = s.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      pairs.push([at.key, at.value]);
      at.continue();
    };
    return {result: true};
  });
  return done ? pairs : [];
}
