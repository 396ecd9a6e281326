// The player's ten best runs, kept in the browser as replays with their
// score and date: every live session records itself, and a run whose score
// enters the ten is kept at its "Game Over" (the 44-byte settings file
// keeps its one high score as ever). An entry that does not hold a whole
// replay is skipped and counted, never fatal.
import * as store from "./page-store.js";

export const MostBestRuns = 10;
const Magic = [0x54, 0x56, 0x52, 0x50, 0x0d, 0x0a, 0x1a, 0x0a];
// The header and the trailer of the smallest replay.
const SmallestReplay = 56 + 8;

const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// Whether the bytes are a replay as the game writes one: its magic, and
// the CRC-32 of all before the last four bytes in those four.
export function wholeReplay(bytes) {
  if (!(bytes instanceof Uint8Array) || bytes.length < SmallestReplay) return false;
  if (!Magic.every((byte, i) => bytes[i] === byte)) return false;
  let crc = 0xffffffff;
  const end = bytes.length - 4;
  for (let i = 0; i < end; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  const stored = (bytes[end] | (bytes[end + 1] << 8) | (bytes[end + 2] << 16) | (bytes[end + 3] << 24)) >>> 0;
  return ((crc ^ 0xffffffff) >>> 0) === stored;
}

function wholeEntry(value) {
  return value && typeof value === "object" && Number.isSafeInteger(value.score) && value.score >= 0 &&
         Number.isFinite(value.when) && wholeReplay(value.bytes);
}

// The kept runs, best first (equal scores: the earlier first), and how
// many entries were skipped as damaged.
export async function listBest() {
  const runs = [];
  let damaged = 0;
  for (const [key, value] of await store.all("best")) {
    if (wholeEntry(value)) runs.push({key, score: value.score, when: value.when, bytes: value.bytes});
    else damaged += 1;
  }
  runs.sort((a, b) => b.score - a.score || a.when - b.when);
  return {runs, damaged};
}

// Keeps the run when its score enters the ten, and lets go of what falls
// out. Returns whether it was kept.
export async function offerBest(bytes, score, when) {
  if (!wholeReplay(bytes) || !Number.isSafeInteger(score) || score < 0) return false;
  const {runs} = await listBest();
  if (runs.length >= MostBestRuns && score <= runs[MostBestRuns - 1].score) return false;
  if ((await store.add("best", {score, when, bytes})) === null) return false;
  const after = await listBest();
  for (const run of after.runs.slice(MostBestRuns)) await store.remove("best", run.key);
  return true;
}
