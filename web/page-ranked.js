// Ranked runs and the player's best runs, as the page's sessions go: the
// Ranked switch (the first time, the player's name, and a key made in the
// browser), a ticket before each ranked session's first title frame, and
// at "Game Over" the run kept among the best when it enters the ten and,
// in a ranked session, submitted, with the server's verdict and rank said
// beside the picture. A ranked session ends with its run: back on the
// title the page starts the next one with a new ticket. All the talk with
// the server is asynchronous; the frames never wait for it.
import {listBest, offerBest} from "./page-best.js";
import * as scores from "./page-scores.js";
import {createPanel} from "./page-tables.js";

const RecordingPath = "/tmp/recording.tvr";
const Playing = 1;
const GameOverScreen = 2;
const TitleScreen = 0;

export function startScores({game, restart}) {
  let player = null;        // {key, name, ranked}
  let available = null;     // null while the server is being asked
  let stop = new AbortController();  // the Ranked switch's: turning it off aborts
  let ticket = "";          // taken for the next session
  let asking = false;       // a ticket is being asked for
  let live = false;         // the session is a game, not a replay
  let armed = false;        // a run has begun since the last "Game Over"
  let submitted = false;    // this session's run has been handed over
  let restarting = false;
  // Runs kept from an earlier visit and sent at this start.
  const report = {sent: 0};

  const ranked = () => !!(player && player.ranked && available);

  const panel = createPanel({
    toggled: (on) => (on ? turnOn() : turnOff()),
    named: (name) => register(name),
    read: (tab) => readTab(tab),
    watch,
  });

  // The watch view plays it; without one, the page plays an address given
  // as ?replay=.
  function watch(source) {
    if (typeof window.tavoniWatch === "function") {
      window.tavoniWatch(source);
    } else if (typeof source === "string") {
      location.href = location.pathname + "?replay=" + encodeURIComponent(source);
    } else {
      panel.say("This page cannot play the run");
    }
  }

  function showSwitch() {
    panel.setSwitch({available, on: ranked(), name: player ? player.name : ""});
  }

  // ---- Tickets -----------------------------------------------------------
  async function askTicket(timeoutMs) {
    if (asking || ticket || !ranked()) return;
    asking = true;
    try {
      ticket = await scores.takeTicket({signal: stop.signal, timeoutMs});
    } catch (error) {
      if (ranked()) panel.say("This session is not ranked: " + error.message);
    } finally {
      asking = false;
    }
  }

  // A ticket given to the game goes with its next start.
  function giveTicket() {
    const given = ticket && game.ccall("tavoni_set_ticket", "number", ["string"], [ticket]) === 1;
    ticket = "";
    return given;
  }

  // ---- The switch -----------------------------------------------------------
  async function turnOn() {
    if (!available) return showSwitch();
    if (!player) {
      panel.askName(scores.NameRules);
      return showSwitch();
    }
    player.ranked = true;
    await scores.savePlayer(player);
    showSwitch();
    panel.say("Ranked as " + player.name);
    // A ranked session whose run is still to come needs no other ticket.
    if (!(live && game._tavoni_session_ranked() && !submitted)) askTicket();
  }

  async function turnOff() {
    stop.abort();
    stop = new AbortController();
    ticket = "";
    game.ccall("tavoni_set_ticket", "number", ["string"], [""]);
    if (player) {
      player.ranked = false;
      await scores.savePlayer(player);
    }
    showSwitch();
    panel.say("");
  }

  // The name form's answer: the key is made once, the name registered.
  async function register(name) {
    const problem = scores.nameProblem(name);
    if (problem) return "The name is refused: " + problem + ".";
    const key = player ? player.key : scores.makeKey();
    try {
      await scores.register(key, name, {signal: stop.signal});
    } catch (error) {
      return (error instanceof scores.Refused ? "The name is refused: " : "The scores server cannot be reached: ") +
             error.message + ".";
    }
    player = {key, name, ranked: true};
    await scores.savePlayer(player);
    showSwitch();
    panel.say("Ranked as " + name);
    askTicket();
    return "";
  }

  // ---- Submissions ----------------------------------------------------------
  async function keepForLater(bytes) {
    const kept = await scores.keepPending(bytes);
    panel.say(kept ? "Not sent yet: kept, sent at the next start" : "Not sent: the browser cannot keep it");
  }

  async function submit(bytes) {
    const signal = stop.signal;
    panel.say("verifying…");
    let id = 0;
    let step = "Name refused: ";
    try {
      await scores.register(player.key, player.name, {signal});
      step = "Not counted: ";
      id = await scores.submitRun(player.key, bytes, {signal});
    } catch (error) {
      if (signal.aborted) return;
      if (error instanceof scores.Refused) return panel.say(step + error.message);
      return keepForLater(bytes);
    }
    try {
      const verdict = await scores.awaitVerdict(id, {signal});
      if (signal.aborted) return;
      if (verdict.status === "refused") return panel.say("Not counted: " + verdict.reason);
      const score = "Score " + scores.grouped(verdict.score);
      const standing = await scores.weekStanding(player.key, {signal}).catch(() => null);
      if (signal.aborted) return;
      panel.say(standing ? `${score}: #${scores.grouped(standing.rank)} of ${scores.grouped(standing.of)} this week`
                         : score + ": counted");
    } catch (error) {
      if (!signal.aborted) panel.say("Sent; the verdict comes later (" + error.message + ")");
    }
  }

  // The runs an earlier visit could not send: each is sent once more, and
  // kept while the server is still out of reach.
  async function sendPending() {
    const runs = await scores.pendingRuns();
    if (!runs.length || !ranked()) return;
    const signal = stop.signal;
    try {
      await scores.register(player.key, player.name, {signal});
    } catch (error) {
      return;
    }
    for (const run of runs) {
      try {
        await scores.submitRun(player.key, run.bytes, {signal});
        report.sent += 1;
      } catch (error) {
        if (!(error instanceof scores.Refused)) return;
      }
      await scores.removePending(run.key);
    }
    if (report.sent) panel.say("The runs kept from an earlier visit were sent");
  }

  // ---- The sessions -----------------------------------------------------------
  function gameOver() {
    const size = game.ccall("tavoni_write_recording", "number", ["string"], [RecordingPath]);
    if (!size) return;
    const bytes = game.FS.readFile(RecordingPath);
    game.FS.unlink(RecordingPath);
    offerBest(bytes, game._tavoni_points(), Date.now()).then((kept) => { if (kept) panel.bestChanged(); });
    if (!ranked()) return;
    if (!submitted && game._tavoni_session_ranked()) {
      submitted = true;
      submit(bytes);
    }
    // The next session is ranked too (this one may not have been, when its
    // ticket did not come in time).
    askTicket();
  }

  function readTab(tab) {
    if (tab === "best") return listBest();
    if (tab === "around-me") return player && ranked() ? scores.readTable("week/around-me", player.key) : Promise.resolve(undefined);
    return scores.readTable(tab);
  }

  const loaded = scores.loadPlayer().then((kept) => {
    player = kept;
    showSwitch();
  });
  const found = loaded.then(() => scores.serverThere()).then((there) => {
    available = there;
    showSwitch();
    if (!available) return panel.say("The scores are not available here; the game plays unranked");
    if (!ranked()) return;
    sendPending();
    // A server slower to answer than the first session was to start: the
    // next session, on the title, is ranked.
    if (live && !game._tavoni_session_ranked()) askTicket();
  });

  // For the browser's console and the page's tests.
  window.tavoniScores = {report, listBest, offerBest, ranked, sessionRanked: () => live && game._tavoni_session_ranked() === 1};

  return {
    // Before the first session: a ranked player's ticket, waited for a
    // moment at most.
    async beforeStart() {
      await loaded;
      if (!player || !player.ranked) return;
      await Promise.race([found, new Promise((resolve) => setTimeout(resolve, 2500))]);
      if (!ranked()) return;
      await askTicket(1500);
      giveTicket();
    },
    sessionStarted(isLive) {
      live = isLive;
      armed = false;
      submitted = false;
      restarting = false;
    },
    // After every call that ran frames: a run's "Game Over", and a new
    // ranked session once the title shows again and a ticket is here.
    afterTick() {
      if (!live || restarting) return;
      const state = game._tavoni_game_state();
      if (state === Playing) armed = true;
      if (state === GameOverScreen && armed) {
        armed = false;
        gameOver();
      }
      if (state !== TitleScreen) return;
      if (ticket && ranked() && giveTicket()) {
        restarting = true;
        restart();
      } else if (!game._tavoni_session_whole()) {
        // The game put back after watching a replay records nothing whole:
        // a new session starts on the title (ranked once its ticket comes).
        askTicket();
        restarting = true;
        restart();
      }
    },
  };
}
