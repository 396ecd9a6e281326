// The scores panel beside the picture: the Ranked switch, what the server
// said of the last run, the name form, and the tables (all time, this
// week, around me, and the player's own best runs), each entry with
// "Watch". Names and every other text from outside are set as text, never
// as HTML. Closed, the panel is a thin bar in the room the picture leaves;
// open, it takes room of its own beside or below the picture, which the
// layout shrinks to fit the rest, so that it never covers the picture.
import {addSide, layout} from "./page-layout.js";
import {grouped} from "./page-scores.js";

const Tabs = [["all-time", "All time"], ["week", "This week"], ["around-me", "Around me"], ["best", "My best"]];
const BarWidth = 300;
const Gap = 8;

function element(kind, properties = {}, children = []) {
  const made = document.createElement(kind);
  Object.assign(made, properties);
  made.append(...children);
  return made;
}

const dateOf = (when) => new Date(when).toLocaleString(undefined, {dateStyle: "medium", timeStyle: "short"});

// toggled(on), named(name) -> a promise of the problem ("" when taken),
// read(tab) -> a promise of the rows, watch(source).
export function createPanel({toggled, named, read, watch}) {
  const box = element("aside", {id: "scores", className: "closed"});
  box.setAttribute("aria-label", "Scores");
  const ranked = element("input", {id: "ranked", type: "checkbox", disabled: true});
  const rankedText = element("span", {id: "ranked-text", textContent: "Ranked"});
  const open = element("button", {id: "scores-open", type: "button", textContent: "Scores"});
  open.setAttribute("aria-expanded", "false");
  const status = element("p", {id: "scores-status"});
  status.setAttribute("aria-live", "polite");
  const bar = element("div", {id: "scores-bar"}, [element("label", {}, [ranked, rankedText]), open]);

  const nameInput = element("input", {id: "player-name", maxLength: 16, autocomplete: "nickname", spellcheck: false});
  const rules = element("p", {id: "name-rules"});
  const problem = element("p", {id: "name-problem"});
  problem.setAttribute("aria-live", "polite");
  const cancel = element("button", {type: "button", textContent: "Cancel"});
  const form = element("form", {id: "name-form", hidden: true}, [
    element("label", {htmlFor: "player-name", textContent: "Your name in the tables"}), nameInput, rules, problem,
    element("button", {type: "submit", textContent: "Play ranked"}), cancel]);

  const tabs = element("div", {id: "scores-tabs"});
  tabs.setAttribute("role", "tablist");
  const note = element("p", {id: "tables-note"});
  const rows = element("ol", {id: "table-rows"});
  const tables = element("div", {id: "tables", hidden: true}, [tabs, note, rows]);
  box.append(bar, status, form, tables);
  document.body.appendChild(box);

  // Keys typed in the panel (the name, Return or Space on its buttons) are
  // the panel's: the game's keys go to the game only from elsewhere.
  for (const kind of ["keydown", "keyup"]) {
    box.addEventListener(kind, (event) => event.stopPropagation());
  }

  let shown = "all-time";
  let isOpen = false;
  let reading = 0;
  let openBeforeName = false;

  function setOpen(now) {
    isOpen = now;
    box.classList.toggle("closed", !isOpen);
    open.setAttribute("aria-expanded", String(isOpen));
    tables.hidden = !isOpen || !form.hidden;
    layout();
    if (isOpen && form.hidden) showTab(shown);
  }

  function row(cells, source) {
    const item = element("li", {}, cells.map(([kind, text]) => element("span", {className: kind, textContent: text})));
    const button = element("button", {type: "button", className: "watch", textContent: "Watch"});
    button.addEventListener("click", () => {
      button.blur();
      watch(source);
    });
    item.appendChild(button);
    return item;
  }

  async function showTab(tab) {
    shown = tab;
    for (const button of tabs.children) button.setAttribute("aria-selected", String(button.dataset.tab === tab));
    const asked = ++reading;
    note.textContent = "Reading…";
    let answer = null;
    try {
      answer = await read(tab);
    } catch (error) {
      if (asked !== reading) return;
      rows.replaceChildren();
      note.textContent = "The tables cannot be read: " + error.message;
      return;
    }
    if (asked !== reading) return;
    note.textContent = "";
    if (tab === "best") {
      rows.replaceChildren(...answer.runs.map((run, i) =>
        row([["rank", `#${i + 1}`], ["score", grouped(run.score)], ["date", dateOf(run.when)]], run.bytes)));
      const damaged = answer.damaged ? `${answer.damaged} damaged ${answer.damaged === 1 ? "entry" : "entries"} skipped. ` : "";
      note.textContent = damaged + (answer.runs.length ? "" : "No run kept yet: play one to \"Game Over\".");
      return;
    }
    if (answer === undefined) {
      rows.replaceChildren();
      note.textContent = "Turn Ranked on to see your place.";
      return;
    }
    const entries = answer || [];
    rows.replaceChildren(...entries.map((entry) => row(
      [["rank", `#${grouped(entry.rank)}`], ["name", entry.name], ["score", grouped(entry.score)], ["date", entry.date.slice(0, 10)]],
      new URL("api/runs/" + entry.run + "/replay", location.href).href)));
    if (!entries.length) note.textContent = answer === null ? "No run of yours this week yet." : "No run in this table yet.";
  }

  for (const [tab, label] of Tabs) {
    const button = element("button", {type: "button", textContent: label});
    button.dataset.tab = tab;
    button.setAttribute("role", "tab");
    button.addEventListener("click", () => {
      button.blur();
      showTab(tab);
    });
    tabs.appendChild(button);
  }

  open.addEventListener("click", () => {
    open.blur();
    setOpen(!isOpen);
  });
  ranked.addEventListener("change", () => {
    ranked.blur();
    toggled(ranked.checked);
  });
  cancel.addEventListener("click", () => {
    form.hidden = true;
    setOpen(openBeforeName);
  });
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    problem.textContent = "";
    named(nameInput.value).then((said) => {
      problem.textContent = said;
      if (said) return;
      form.hidden = true;
      nameInput.blur();
      setOpen(openBeforeName);
    });
  });

  // Closed, the bar goes where the picture leaves room: beside it, above
  // it, below it, or over its lower left corner when there is none. Open,
  // the panel takes a column on the right of a wide page, or the lower part
  // of a tall one.
  addSide({
    take(room) {
      if (!isOpen) return room;
      let rect = null;
      let rest = null;
      if (room.width > room.height) {
        const width = Math.min(380, Math.max(240, room.width * 0.4));
        rect = {x: room.x + room.width - width, y: room.y, width, height: room.height};
        rest = {...room, width: room.width - width};
      } else {
        const height = Math.max(220, room.height * 0.42);
        rect = {x: room.x, y: room.y + room.height - height, width: room.width, height};
        rest = {...room, height: room.height - height};
      }
      Object.assign(box.style, {left: rect.x + "px", top: rect.y + "px", width: rect.width + "px", height: rect.height + "px"});
      return rest;
    },
    placed(picture, room) {
      if (isOpen) return;
      const right = room.x + room.width - (picture.x + picture.width);
      const above = picture.y - room.y;
      const below = room.y + room.height - (picture.y + picture.height);
      // Narrow enough, on a phone, to leave the buttons under the picture
      // clear on the right.
      const width = Math.min(BarWidth, room.width * 0.65);
      Object.assign(box.style, {width: width + "px", height: ""});
      // The bar and one line of what the server said.
      const height = box.getBoundingClientRect().height;
      // Without room, over the picture's lower left corner, clear of the
      // menu's entries at the top and its icon at the lower right.
      let x = picture.x;
      let y = picture.y + picture.height - height;
      if (right >= width + 2 * Gap) {
        y = picture.y;
        x = picture.x + picture.width + Gap;
      } else if (above >= height) {
        x = picture.x + picture.width - width;
        y = picture.y - height;
      } else if (below >= height && !document.body.classList.contains("watching")) {
        y = picture.y + picture.height;
      }
      // Watching without room beside the picture, the bar would cover the
      // replay (its bar of controls is under the picture): it waits until
      // the watch view closes.
      const covers = document.body.classList.contains("watching") && !(right >= width + 2 * Gap) && !(above >= height);
      box.style.visibility = covers ? "hidden" : "";
      Object.assign(box.style, {left: Math.max(room.x, x) + "px", top: y + "px"});
    },
  });

  layout();
  return {
    setSwitch({available, on, name}) {
      ranked.disabled = !available;
      ranked.checked = !!on;
      rankedText.textContent = available === false ? "Ranked (not available)" : on ? `Ranked as ${name}` : "Ranked";
    },
    askName(rulesText) {
      rules.textContent = "The name: " + rulesText + ".";
      problem.textContent = "";
      if (form.hidden) openBeforeName = isOpen;
      form.hidden = false;
      setOpen(true);
      nameInput.focus();
    },
    say(text) {
      status.textContent = text;
      layout();
    },
    bestChanged() {
      if (isOpen && shown === "best") showTab("best");
    },
  };
}
