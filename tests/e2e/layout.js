// Helpers of the cases that look at the editor at real window sizes
// (layout-*.js, dialogs-*.js): the editor's window sized as a user would
// drag it, documents of many frames built through the timeline's buttons, and
// what the editor shows measured as the page lays it out.

const byLabel = (label) => document.querySelector(`button[aria-label="${label}"]`);
const byText = (text) => [...document.querySelectorAll("button")].find((item) => item.textContent.trim() === text);
const boxOf = (element) => {
  const box = element.getBoundingClientRect();
  return { left: Math.round(box.left), top: Math.round(box.top), right: Math.round(box.right), bottom: Math.round(box.bottom), width: Math.round(box.width), height: Math.round(box.height) };
};
const insideWindow = (box) => box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
// Two display frames: what was changed has been laid out and painted.
const painted = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));

// The editor's window with a page area of `width` x `height`, in English (the
// language with the longer labels), idle.
const editorAt = async (width, height) => {
  await testHost("placeWindow", { width, height });
  const sized = await waitUntil(() => innerWidth === width && innerHeight === height, 20000);
  check(`the window's page area is ${width}x${height}`, sized, [innerWidth, innerHeight]);
  await waitUntil(() => byLabel("打开独立预览") && !byLabel("打开独立预览").disabled);
  document.querySelector(".language-button").click();
  check("the editor speaks English", await waitUntil(() => byLabel("Add frame") && !byLabel("Add frame").disabled));
  await painted();
};

const frameCount = () => document.querySelectorAll(".frame-card").length;

// Grows the document to `count` frames through the timeline's buttons:
// doubling by selecting every frame and duplicating, then adding one by one.
// The last frame ends up current.
const growFrames = async (count) => {
  while (frameCount() * 2 <= count) {
    const before = frameCount();
    byLabel("Select all frames").click();
    await waitUntil(() => byLabel("Duplicate selected frames") || before === 1);
    (byLabel("Duplicate selected frames") ?? byLabel("Duplicate frame")).click();
    await waitUntil(() => frameCount() === before * 2);
  }
  while (frameCount() < count) {
    const before = frameCount();
    const cards = document.querySelectorAll(".frame-card");
    cards[cards.length - 1].click();
    await waitUntil(() => cards[cards.length - 1].getAttribute("aria-current") === "true");
    byLabel("Add frame").click();
    await waitUntil(() => frameCount() === before + 1);
  }
  const cards = document.querySelectorAll(".frame-card");
  cards[cards.length - 1].click();
  await waitUntil(() => cards[cards.length - 1].getAttribute("aria-current") === "true");
  await painted();
};

// What the page shows, measured: the header's controls, the canvas viewport,
// the inspector, the timeline with its rows and cards.
const measureEditor = () => {
  const strip = document.querySelector(".frame-strip");
  const stripBox = strip && boxOf(strip);
  const stripInside = strip && { top: stripBox.top + strip.clientTop, bottom: stripBox.top + strip.clientTop + strip.clientHeight, left: stripBox.left + strip.clientLeft, right: stripBox.left + strip.clientLeft + strip.clientWidth };
  const cards = [...document.querySelectorAll(".frame-card")];
  const current = document.querySelector('.frame-card[aria-current="true"]');
  const thumb = document.querySelector(".frame-thumb");
  const rows = [...document.querySelectorAll(".frames-toolbar, .frames-selection-bar, .selection-bar")];
  return {
    page: { scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight, shellScrollWidth: document.querySelector(".app-shell").scrollWidth, workspaceScrollWidth: document.querySelector(".workspace").scrollWidth },
    headerOutside: [...document.querySelectorAll(".app-header button")].map((button) => ({ label: button.getAttribute("aria-label") ?? button.textContent.trim(), box: boxOf(button) })).filter((item) => !insideWindow(item.box)),
    viewport: boxOf(document.querySelector(".canvas-viewport")),
    inspector: document.querySelector(".inspector") && boxOf(document.querySelector(".inspector")),
    timeline: document.querySelector(".timeline") && boxOf(document.querySelector(".timeline")),
    statusBar: boxOf(document.querySelector(".status-bar")),
    strip: stripInside,
    thumb: thumb && boxOf(thumb),
    card: cards[0] && boxOf(cards[0]),
    cutCards: stripInside ? cards.map(boxOf).filter((box) => box.top < stripInside.top || box.bottom > stripInside.bottom).length : 0,
    currentShown: !current || (boxOf(current).left >= stripInside.left && boxOf(current).right <= stripInside.right),
    rows: rows.map((row) => ({ name: row.className, box: boxOf(row), overflowsDown: row.scrollHeight > row.clientHeight })),
  };
};

// The checks every window size shares; `name` tells the state.
const checkEditor = (name, m, timelineHeight) => {
  check(`${name}: the page does not scroll`, m.page.scrollWidth <= innerWidth && m.page.scrollHeight <= innerHeight && m.page.shellScrollWidth <= innerWidth && m.page.workspaceScrollWidth <= innerWidth, m.page);
  check(`${name}: every header control is inside the window`, m.headerOutside.length === 0, m.headerOutside);
  check(`${name}: the canvas viewport is inside the window`, insideWindow(m.viewport) && m.viewport.width > 0, m.viewport);
  check(`${name}: the inspector is inside the window`, m.inspector && insideWindow(m.inspector), m.inspector);
  check(`${name}: the status bar ends the window`, m.statusBar.bottom === innerHeight && m.statusBar.right === innerWidth, m.statusBar);
  check(`${name}: the timeline has its height`, m.timeline && m.timeline.height === timelineHeight && insideWindow(m.timeline), m.timeline);
  const thumbnail = Math.max(32, Math.min(160, timelineHeight - 164));
  check(`${name}: thumbnails are ${thumbnail} px`, m.thumb && m.thumb.width === thumbnail && m.thumb.height === thumbnail, m.thumb);
  check(`${name}: the frame cards show whole`, m.cutCards === 0 && m.card && m.card.bottom <= m.strip.bottom, { cut: m.cutCards, card: m.card, strip: m.strip });
  check(`${name}: the current frame's card is in view`, m.currentShown, m.strip);
  check(`${name}: each row of controls keeps to one line`, m.rows.every((row) => !row.overflowsDown && row.box.height <= 40), m.rows);
};

// The timeline's height, set through its splitter's keys: Home for its least,
// then ten pixels a press and one with Shift.
const setTimelineHeight = async (height) => {
  const splitter = document.querySelector(".workspace-splitter.horizontal");
  const key = (init) => splitter.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
  key({ key: "Home" });
  await waitUntil(() => Number(splitter.getAttribute("aria-valuenow")) === 148);
  let now = 148;
  while (now + 10 <= height) {
    key({ key: "ArrowUp" });
    now += 10;
    await waitUntil(() => Number(splitter.getAttribute("aria-valuenow")) === now);
  }
  while (now < height) {
    key({ key: "ArrowUp", shiftKey: true });
    now += 1;
    await waitUntil(() => Number(splitter.getAttribute("aria-valuenow")) === now);
  }
  await waitUntil(() => document.querySelector(".timeline").getBoundingClientRect().height === height);
  await painted();
};

// A tag over the selected frames, made in the tag dialog.
const addTag = async (name) => {
  byLabel("Animation tags").click();
  const dialog = await waitUntil(() => document.querySelector("dialog.tag-modal[open]"));
  const field = dialog.querySelector('input[type="text"]');
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, name);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  await waitUntil(() => [...dialog.querySelectorAll("button")].find((item) => item.textContent.trim() === "Save tag" && !item.disabled));
  [...dialog.querySelectorAll("button")].find((item) => item.textContent.trim() === "Save tag").click();
  await waitUntil(() => !document.querySelector("dialog[open]") && document.querySelector(".tag-playback-select"));
  await painted();
};

// Documents of 1, 14, 64 and 128 frames with the default timeline: the
// shared checks and a picture of each, then `more(count, measured)`.
const checkFrameCounts = async (more) => {
  for (const count of [1, 14, 64, 128]) {
    await growFrames(count);
    const measured = measureEditor();
    checkEditor(`${count} frames`, measured, 216);
    await testHost("windowState", { label: "main", shot: `frames-${count}` });
    await more?.(count, measured);
  }
};

// Every timeline height from its least to its most, with and without a tag:
// the rows keep their room and the cards show whole.
const checkTimelineHeights = async (prefix) => {
  const heights = [148, 160, 180, 195, 196, 216, 240, 280, 320, 360];
  for (const tagged of [false, true]) {
    if (tagged && !document.querySelector(".tag-playback-select")) await addTag("walk");
    for (const height of heights) {
      await setTimelineHeight(height);
      const name = `${prefix} timeline ${height}${tagged ? " with a tag" : ""}`;
      checkEditor(name, measureEditor(), height);
      if (height === 148 || height === 216 || height === 360) {
        await testHost("windowState", { label: "main", shot: `${prefix}-timeline-${height}${tagged ? "-tag" : ""}` });
      }
    }
  }
  await setTimelineHeight(216);
};

// Whether the focused element shows its focus to the user: a focus ring (a
// splitter its soft accent, a box of a drawing its thicker stroke), inside
// the window and inside the part of its scrolling boxes in view.
const showsFocus = (element) => {
  const style = getComputedStyle(element);
  const stroke = element instanceof SVGElement && element.querySelector("rect:last-of-type");
  const ring = element.classList.contains("workspace-splitter")
    ? style.backgroundColor !== getComputedStyle(document.querySelector(".inspector-section") ?? element).borderTopColor
    : stroke
      ? parseFloat(getComputedStyle(stroke).strokeWidth) >= 2
      : style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
  if (!element.matches(":focus-visible") || !ring) return false;
  const box = boxOf(element);
  if (!insideWindow(box)) return false;
  for (let scroller = element.parentElement; scroller; scroller = scroller.parentElement) {
    const scrolls = /auto|scroll|hidden/.test(getComputedStyle(scroller).overflow);
    if (!scrolls) continue;
    const view = boxOf(scroller);
    if (box.right < view.left || box.left > view.right || box.bottom < view.top || box.top > view.bottom) return false;
  }
  return true;
};

// Presses Tab until the focus comes round to the first stop or leaves the
// page; answers the stops in order, whether it came round, and the stops
// `shown` says show no focus.
const walkTabStops = async (shown) => {
  const seen = [];
  const unseen = [];
  for (let press = 0; press < 300; press++) {
    const before = document.activeElement;
    await testHost("pressKey", { key: "Tab" });
    await waitUntil(() => document.activeElement !== before, 3000);
    const now = document.activeElement;
    if (now === document.body || seen.includes(now)) return { seen, unseen, cameRound: now === seen[0] };
    seen.push(now);
    await painted();
    if (!shown(now)) unseen.push(`${now.tagName}.${now.getAttribute("class")} ${now.getAttribute("aria-label") ?? now.textContent.trim().slice(0, 24)}`);
  }
  return { seen, unseen, cameRound: false };
};

// Grows the document to `count` layers through the layer panel's add button.
const growLayers = async (count) => {
  const rows = () => document.querySelectorAll(".layer-row").length;
  while (rows() < count) {
    const before = rows();
    byLabel("Add layer").click();
    await waitUntil(() => rows() === before + 1);
  }
  await painted();
};
