// Where the picture and the on-screen buttons go. The picture is the
// largest whole multiple of 240 x 320 device pixels that fits, when that
// fills most of the room; otherwise the largest size that fits (the canvas
// keeps its pixels square-edged). On a touch screen the buttons take a
// strip below the picture (Left, A, Right, and above them the menu and the
// fullscreen buttons) or, held sideways, a column on each side, so that both
// thumbs turn the bird. Nothing goes under a phone's rounded corners or its
// home indicator.

// A whole multiple is taken when it is at least this share of the largest
// size that fits.
export const WholeShare = 0.9;
// The smallest a button a thumb must hit may be, in CSS pixels.
export const SmallButton = 48;
const Gap = 8;
// The watch view's bar under the picture, and its narrowest.
export const WatchBarHeight = 48;
const WatchBarWidth = 360;

// The picture's size in CSS pixels for the room (width x height), at the
// screen's device pixel ratio.
export function fitPicture(width, height, ratio) {
  const largest = width * 320 <= height * 240 ? [width, (width * 320) / 240] : [(height * 240) / 320, height];
  const scale = Math.floor(Math.min((width * ratio) / 240, (height * ratio) / 320));
  const whole = [(240 * scale) / ratio, (320 * scale) / ratio];
  if (scale >= 1 && whole[0] >= WholeShare * largest[0]) return whole;
  const across = Math.floor(largest[0]);
  return [across, (across * 320) / 240];
}

export function isTouchScreen() {
  return navigator.maxTouchPoints > 0 || window.matchMedia("(pointer: coarse)").matches;
}

function place(element, x, y, width, height) {
  Object.assign(element.style, {left: x + "px", top: y + "px", width: width + "px", height: height + "px"});
}

// The safe area's insets, as the browser gives them to CSS.
function insets() {
  let probe = document.getElementById("probe");
  if (!probe) {
    probe = document.createElement("div");
    probe.id = "probe";
    document.body.appendChild(probe);
  }
  const style = getComputedStyle(probe);
  const px = (value) => parseFloat(value) || 0;
  return {top: px(style.paddingTop), right: px(style.paddingRight), bottom: px(style.paddingBottom), left: px(style.paddingLeft)};
}

// The buttons below the picture: the room left for the picture, and where
// each button goes.
function below(x0, y0, width, height) {
  const strip = Math.max(64, Math.min(120, height * 0.14));
  const each = Math.min(144, (width - 4 * Gap) / 3);
  const first = x0 + (width - 3 * each - 2 * Gap) / 2;
  const top = y0 + height - strip - Gap;
  const smallTop = top - Gap - SmallButton;
  const end = first + 3 * each + 2 * Gap;
  return {
    area: {x: x0, y: y0, width, height: height - strip - SmallButton - 3 * Gap},
    left: [first, top, each, strip],
    a: [first + each + Gap, top, each, strip],
    right: [first + 2 * (each + Gap), top, each, strip],
    menu: [end - SmallButton, smallTop, SmallButton, SmallButton],
    fullscreen: [end - 2 * SmallButton - Gap, smallTop, SmallButton, SmallButton],
  };
}

// A column on each side: Left on the left under the menu and fullscreen
// buttons, A and Right on the right.
function beside(x0, y0, width, height) {
  const side = Math.max(64, Math.min(160, width * 0.18));
  const sideBySide = side >= 2 * SmallButton + Gap;
  return {
    area: {x: x0 + side + 2 * Gap, y: y0, width: width - 2 * (side + 2 * Gap), height},
    left: [x0 + Gap, y0 + height * 0.3, side, height * 0.6],
    a: [x0 + width - side - Gap, y0 + Gap, side, height * 0.25],
    right: [x0 + width - side - Gap, y0 + height * 0.3, side, height * 0.6],
    menu: [x0 + Gap, y0 + Gap, SmallButton, SmallButton],
    fullscreen: [x0 + Gap + (sideBySide ? SmallButton + Gap : 0), y0 + Gap + (sideBySide ? 0 : SmallButton + Gap),
                 SmallButton, SmallButton],
  };
}

// Parts of the page beside the picture (the scores panel): take(room)
// gives the room left once the part has taken its own, placed(picture,
// room) says where the picture went in the whole room.
const sides = [];
export function addSide(side) {
  sides.push(side);
}

export function layout() {
  const inset = insets();
  const whole = {x: inset.left, y: inset.top, width: window.innerWidth - inset.left - inset.right,
                 height: window.innerHeight - inset.top - inset.bottom};
  const room = sides.reduce((left, side) => side.take(left), whole);
  const {x: x0, y: y0, width, height} = room;
  const ratio = window.devicePixelRatio || 1;
  const touch = document.body.classList.toggle("touch", isTouchScreen() || document.body.classList.contains("touched"));
  let plan = {area: {x: x0, y: y0, width, height}};
  // While a replay is watched the bar takes the pad's place.
  const watching = document.body.classList.contains("watching");
  if (watching) plan.area.height = Math.max(1, height - WatchBarHeight - Gap);
  if (touch && !watching) {
    // Whichever leaves the picture the more room.
    const plans = [below(x0, y0, width, height), beside(x0, y0, width, height)];
    const sizes = plans.map((p) => fitPicture(Math.max(1, p.area.width), Math.max(1, p.area.height), ratio)[0]);
    plan = sizes[0] >= sizes[1] ? plans[0] : plans[1];
    for (const [id, name] of [["left", "left"], ["button-a", "a"], ["right", "right"], ["menu", "menu"], ["fullscreen", "fullscreen"]]) {
      place(document.getElementById(id), ...plan[name]);
    }
  }
  const area = plan.area;
  const size = fitPicture(area.width, area.height, ratio);
  const canvas = document.getElementById("screen");
  canvas.style.width = size[0] + "px";
  canvas.style.height = size[1] + "px";
  if (watching) {
    const across = Math.min(width, Math.max(size[0], WatchBarWidth));
    place(document.getElementById("watch-bar"), x0 + (width - across) / 2, area.y + (area.height + size[1]) / 2 + Gap / 2,
          across, WatchBarHeight);
  }
  Object.assign(document.getElementById("stage").style, {
    left: area.x + "px", top: area.y + "px",
    right: window.innerWidth - area.x - area.width + "px", bottom: window.innerHeight - area.y - area.height + "px"});
  const picture = {x: area.x + (area.width - size[0]) / 2, y: area.y + (area.height - size[1]) / 2, width: size[0], height: size[1]};
  for (const side of sides) side.placed(picture, whole);
}
