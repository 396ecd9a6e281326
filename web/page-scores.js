// The scores server as the page speaks to it (the server serves the page,
// so its API is under api/ beside it): the player's name and key, a ticket
// before each ranked session, the run submitted at its "Game Over" and the
// server's verdict, the tables. Nothing is sent unless the player turned
// Ranked on; turning it off stops all of it. Every answer is read as any
// outside input: at most 256 KiB, JSON of the expected shape, each field of
// its type and range. A run that could not be sent for the network is kept
// in the browser and sent at the next start (the last ten, for a week).
import {readBody} from "./page-body.js";
import * as store from "./page-store.js";

const LargestAnswer = 256 << 10;
const StatusWaitMs = 2000;
const TicketWaitMs = 1500;
const RequestMs = 8000;
const VerdictWaitMs = 60000;
const VerdictPollMs = 500;
export const MostPending = 10;
export const PendingLifetimeMs = 7 * 24 * 3600 * 1000;
const MostRuns = 2 ** 50;
export const NameRules = "1 to 16 letters, digits, spaces, '-', '_' and '.', not starting or ending with a space";

// No usable answer (no network, a dead, busy or failing server, or an
// answer that makes no sense): the same may work later.
export class Unreachable extends Error {}
// The server said no to this request, for good; the message says why.
export class Refused extends Error {}

// The server's names, as it checks them.
export function nameProblem(name) {
  if (!name.length) return "a name needs at least 1 character";
  if (name.length > 16) return "a name has at most 16 characters";
  if (!/^[A-Za-z0-9 ._-]*$/.test(name)) return "a name holds only letters, digits, spaces, '-', '_' and '.'";
  if (name.startsWith(" ") || name.endsWith(" ")) return "a name neither starts nor ends with a space";
  return "";
}

// 64 lower-case hexadecimal digits from the browser's random numbers.
export function makeKey() {
  const bytes = crypto.getRandomValues(new Uint8Array(32));
  return [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
}

const isKey = (text) => typeof text === "string" && /^[0-9a-f]{64}$/.test(text);
export const whole = (value, low, high) => Number.isSafeInteger(value) && value >= low && value <= high;
export const text = (value, longest) => typeof value === "string" && value.length <= longest;
// What the server said, as plain printable text.
export const plain = (said) => String(said).replace(/[\u0000-\u001f\u007f]/g, "?").slice(0, 300);

// "3,410".
export function grouped(number) {
  return String(number).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}

// The body's text, refused past LargestAnswer (by its Content-Length
// before it comes, or as it streams).
async function boundedText(response, controller) {
  if (Number(response.headers.get("Content-Length")) > LargestAnswer) {
    controller.abort();
    throw new Unreachable("the scores server's answer is too large");
  }
  const bytes = await readBody(response, (size) => {
    if (size <= LargestAnswer) return;
    controller.abort();
    throw new Unreachable("the scores server's answer is too large");
  });
  return new TextDecoder().decode(bytes);
}

// One request to the API; its JSON answer when it succeeded. signal (the
// Ranked switch's) stops it.
export async function request(method, path, {key = "", body, type = "application/json", timeoutMs = RequestMs, signal} = {}) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  const stop = () => controller.abort();
  if (signal) signal.addEventListener("abort", stop);
  try {
    const headers = {};
    if (key) headers.Authorization = "Bearer " + key;
    if (body !== undefined) headers["Content-Type"] = type;
    let response = null;
    let said = "";
    try {
      response = await fetch(new URL("api/" + path, location.href).href,
                             {method, headers, body, signal: controller.signal, credentials: "same-origin", cache: "no-store"});
      said = await boundedText(response, controller);
    } catch (error) {
      if (error instanceof Unreachable) throw error;
      throw new Unreachable("no answer from the scores server");
    }
    let json = null;
    try {
      json = JSON.parse(said);
    } catch (error) {
      throw new Unreachable("the scores server's answer is not JSON");
    }
    if (response.ok) return json;
    const why = json && text(json.error, 1000) ? plain(json.error) : `the scores server answered ${response.status}`;
    if (response.status === 429 || response.status >= 500) throw new Unreachable(why);
    const refusal = new Refused(why);
    refusal.status = response.status;
    throw refusal;
  } finally {
    clearTimeout(timer);
    if (signal) signal.removeEventListener("abort", stop);
  }
}

function makesNoSense(what) {
  return new Unreachable("the scores server's answer makes no sense: " + what);
}

// Whether the page's own address answers as the scores server does.
export async function serverThere(timeoutMs = StatusWaitMs) {
  try {
    const status = await request("GET", "status", {timeoutMs});
    return !!status && text(status.build, 200) && whole(status.schema, 0, 1e6) && whole(status.unverified, 0, MostRuns);
  } catch (error) {
    return false;
  }
}

export async function takeTicket(options) {
  const answer = await request("POST", "tickets", {body: "", type: "text/plain", ...options});
  if (!answer || !text(answer.ticket, 64) || !/^[0-9a-f]{32}:[0-9]{1,7}$/.test(answer.ticket)) throw makesNoSense("no ticket");
  return answer.ticket;
}

export async function register(key, name, options) {
  const answer = await request("PUT", "players/me", {key, body: JSON.stringify({name}), ...options});
  if (!answer || !text(answer.name, 64)) throw makesNoSense("no name");
}

export async function submitRun(key, bytes, options) {
  const answer = await request("POST", "runs", {key, body: bytes, type: "application/octet-stream", ...options});
  if (!answer || !whole(answer.id, 1, MostRuns)) throw makesNoSense("no run id");
  return answer.id;
}

// The run's verdict once it is in: {status: "accepted", score} or
// {status: "refused", reason}; polls until then, or throws Unreachable
// after VerdictWaitMs.
export async function awaitVerdict(id, {signal} = {}) {
  const end = Date.now() + VerdictWaitMs;
  for (;;) {
    const run = await request("GET", "runs/" + id, {signal});
    if (!run || !text(run.status, 16)) throw makesNoSense("no status");
    if (run.status === "accepted") {
      if (!whole(run.score, 0, 2 ** 40)) throw makesNoSense("no score");
      return {status: "accepted", score: run.score};
    }
    if (run.status === "refused") {
      if (!text(run.reason, 1000)) throw makesNoSense("no reason");
      return {status: "refused", reason: plain(run.reason)};
    }
    if (run.status !== "queued" && run.status !== "verifying") throw makesNoSense("an unknown status");
    if (Date.now() > end) throw new Unreachable("the scores server has not verified the run yet");
    if (signal && signal.aborted) throw new Unreachable("stopped");
    await new Promise((resolve) => setTimeout(resolve, VerdictPollMs));
  }
}

function standing(value) {
  return value && whole(value.rank, 1, MostRuns) && whole(value.of, value.rank, MostRuns);
}

// The player's place in this week's table, or null without a run there.
export async function weekStanding(key, options) {
  const me = await request("GET", "players/me", {key, ...options});
  if (!me || !("week" in me)) throw makesNoSense("no week");
  if (me.week === null) return null;
  if (!standing(me.week)) throw makesNoSense("no rank");
  return {rank: me.week.rank, of: me.week.of};
}

function entries(list) {
  if (!Array.isArray(list) || list.length > 1000) throw makesNoSense("no entries");
  return list.map((entry) => {
    if (!entry || !whole(entry.rank, 1, MostRuns) || !text(entry.name, 64) || !whole(entry.score, 0, 2 ** 40) ||
        !text(entry.date, 64) || !whole(entry.run, 1, MostRuns)) {
      throw makesNoSense("an entry of the wrong shape");
    }
    return {rank: entry.rank, name: plain(entry.name), score: entry.score, date: plain(entry.date), run: entry.run};
  });
}

// A table: "all-time", "week", or "week/around-me" (with the key; null
// when the player has no run there).
export async function readTable(table, key = "") {
  let answer = null;
  try {
    answer = await request("GET", "tables/" + table, {key});
  } catch (error) {
    if (key && error instanceof Refused && error.status === 404) return null;
    throw error;
  }
  if (!answer || typeof answer !== "object") throw makesNoSense("no table");
  if (key && !standing(answer)) throw makesNoSense("no rank");
  return entries(answer.entries);
}

// The address a run's replay is watched from.
export const replayAddress = (run) => new URL("api/runs/" + run + "/replay", location.href).href;

// ---- The player, kept in the browser ----------------------------------------

// {key, name, ranked}, or null before the first time Ranked was turned on.
export async function loadPlayer() {
  const player = await store.get("player", "me");
  if (!player || !isKey(player.key) || !text(player.name, 64) || nameProblem(player.name)) return null;
  return {key: player.key, name: player.name, ranked: player.ranked === true};
}

export const savePlayer = (player) => store.put("player", {key: player.key, name: player.name, ranked: player.ranked}, "me");

// ---- Runs kept for later ------------------------------------------------------

// The kept runs, oldest first, once those older than a week and those past
// the newest ten are let go.
export async function pendingRuns(now = Date.now()) {
  let runs = [];
  for (const [key, value] of await store.all("pending")) {
    const fine = value && value.bytes instanceof Uint8Array && Number.isFinite(value.kept) && now - value.kept < PendingLifetimeMs;
    if (fine) runs.push({key, bytes: value.bytes, kept: value.kept});
    else await store.remove("pending", key);
  }
  runs.sort((a, b) => a.kept - b.kept || a.key - b.key);
  while (runs.length > MostPending) await store.remove("pending", runs.shift().key);
  return runs;
}

export async function keepPending(bytes, now = Date.now()) {
  const kept = (await store.add("pending", {bytes, kept: now})) !== null;
  await pendingRuns(now);
  return kept;
}

export const removePending = (key) => store.remove("pending", key);
