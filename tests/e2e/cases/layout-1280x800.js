// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// include: layout.js
// shots: layout-1280x800
// The editor in a 1280x800 window as a new user meets it: Ctrl+N, a name
// typed straight away and Enter make a 32x32 canvas that shows whole at its
// new-canvas zoom; documents of 1, 14, 64 and 128 frames keep every control
// in the window, the frame strip scrolls inside its panel (wheel and
// Shift+wheel), keeps the playing frame's card in view while the animation
// plays, and the cards show whole, at every timeline height. Tab reaches
// every control, each showing its focus.
// At start the canvas takes the keyboard focus, quietly: no ring around the drawing.
const canvas = await canvasReady();
check("at start the canvas has the focus", await waitUntil(() => document.activeElement === canvas), document.activeElement?.outerHTML.slice(0, 80));
check("and shows no focus ring", !canvas.matches(":focus-visible") && getComputedStyle(canvas).outlineStyle === "none");
await editorAt(1280, 800);

await testHost("pressKey", { key: "n", modifiers: "control" });
const dialog = await waitUntil(() => document.querySelector("dialog.new-canvas-modal[open]"));
const nameField = dialog?.querySelector('input[type="text"]');
check("Ctrl+N opens the New dialog with the focus in its name field", await waitUntil(() => nameField && document.activeElement === nameField, 5000), document.activeElement?.outerHTML);
for (const key of ["h", "e", "r", "o"]) await testHost("pressKey", { key });
await testHost("pressKey", { key: "Return" });
check("Enter creates the named canvas", await waitUntil(() => !document.querySelector("dialog[open]") && textOf(".document-name") === "hero"), textOf(".document-name"));
// Closing the dialog hands the canvas keyboard focus for a moment before it
// takes the focus back quietly, ahead of the next paint: what counts is where
// the focus settles, two frames on.
const focusedCanvas = await waitUntil(() => document.activeElement?.matches("canvas.pixel-canvas[tabindex]") && document.activeElement);
await painted();
check("the focus goes back to the canvas, without a ring around the drawing", focusedCanvas && document.activeElement === focusedCanvas && !focusedCanvas.matches(":focus-visible"), document.activeElement?.outerHTML.slice(0, 80));
const viewport = boxOf(document.querySelector(".canvas-viewport"));
const surface = boxOf(document.querySelector(".pixel-surface"));
check("the new 32x32 canvas is drawn at 384 px", surface.width === 384 && surface.height === 384, surface);
check("and shows whole in the viewport", surface.top >= viewport.top && surface.bottom <= viewport.bottom && surface.left >= viewport.left && surface.right <= viewport.right, { surface, viewport });
await testHost("windowState", { label: "main", shot: "new-canvas" });

// A 1280x800 screen leaves the page 1278x775 once the window manager has
// drawn the window's frame: the tighter rows of a short window keep the new
// canvas whole there too.
await testHost("placeWindow", { width: 1278, height: 775 });
check("the page of a 1280x800 screen is 1278x775", await waitUntil(() => innerWidth === 1278 && innerHeight === 775, 20000), [innerWidth, innerHeight]);
{
  // The canvas is placed again after the viewport's new size is seen: wait for where it settles.
  const shown = () => {
    const viewport = boxOf(document.querySelector(".canvas-viewport"));
    const surface = boxOf(document.querySelector(".pixel-surface"));
    return { viewport, surface, whole: viewport.height >= 384 && surface.height === 384 && surface.top >= viewport.top && surface.bottom <= viewport.bottom };
  };
  await waitUntil(() => shown().whole, 5000);
  await painted();
  const { viewport, surface } = shown();
  check("there the viewport is at least 384 px high", viewport.height >= 384, viewport);
  check("and the new canvas shows whole", surface.height === 384 && surface.top >= viewport.top && surface.bottom <= viewport.bottom, { surface, viewport });
  check("every header control stays in the window", [...document.querySelectorAll(".app-header button, .editor-topbar button, .selection-bar button")].every((button) => button.getClientRects().length === 0 || insideWindow(boxOf(button))));
}
await testHost("windowState", { label: "main", shot: "new-canvas-1278x775" });
await testHost("placeWindow", { width: 1280, height: 800 });
check("back to 1280x800", await waitUntil(() => innerWidth === 1280 && innerHeight === 800, 20000), [innerWidth, innerHeight]);
await painted();

// Tab reaches every control of the editor, each showing its focus.
document.activeElement?.blur();
const walk = await walkTabStops(showsFocus);
check("Tab walks the editor's controls", walk.seen.length > 60, walk.seen.length);
check("every Tab stop of the editor shows its focus", walk.unseen.length === 0, walk.unseen);

await checkFrameCounts(async (count, m) => {
  check(`${count} frames: the canvas viewport is at least 384 px high`, m.viewport.height >= 384, m.viewport);
  if (count === 64) {
    // The strip scrolls sideways under the wheel, with and without Shift; the page stays put.
    const strip = document.querySelector(".frame-strip");
    const at = boxOf(strip);
    const where = { x: at.left + at.width / 2, y: at.top + at.height / 2 };
    const before = strip.scrollLeft;
    check("the strip starts scrolled towards the current (last) frame", before > 0, [before, strip.scrollWidth, strip.clientWidth]);
    await testHost("wheel", { ...where, direction: "up", clicks: 3 });
    check("the wheel scrolls the strip back", await waitUntil(() => strip.scrollLeft < before, 5000), strip.scrollLeft);
    const back = strip.scrollLeft;
    await testHost("wheel", { ...where, direction: "down", clicks: 2, shift: true });
    check("Shift and the wheel scroll it on", await waitUntil(() => strip.scrollLeft > back, 5000), [back, strip.scrollLeft]);
    check("the page itself never scrolled", document.scrollingElement.scrollLeft === 0 && document.querySelector(".workspace").scrollLeft === 0);
    // Home on a card makes the first frame current, and the strip shows it.
    document.querySelector(".frame-card").focus();
    await testHost("pressKey", { key: "Home" });
    check("Home makes frame 1 current and scrolls it into view", await waitUntil(() => document.querySelector(".frame-card").getAttribute("aria-current") === "true" && measureEditor().currentShown, 5000));
    document.querySelectorAll(".frame-card")[63].click();
    check("the last card clicked is scrolled into view", await waitUntil(() => measureEditor().currentShown, 5000));
    // While the animation plays, its running card stays in view as the strip
    // scrolls along; after a pause the strip is the user's again.
    const playButton = (label) => document.querySelector(`.frames-toolbar button[aria-label="${label}"]`);
    const playingIndex = () => [...document.querySelectorAll(".frame-card")].findIndex((card) => card.classList.contains("playing"));
    const playingShown = () => {
      const card = document.querySelector(".frame-card.playing");
      const view = measureEditor().strip;
      return { shown: Boolean(card) && boxOf(card).left >= view.left && boxOf(card).right <= view.right, index: playingIndex(), card: card && boxOf(card), view };
    };
    await waitUntil(() => playButton("Play animation") && !playButton("Play animation").disabled);
    playButton("Play animation").click();
    check("the frames panel's play button starts playback", await waitUntil(() => playingIndex() >= 0, 5000), playingIndex());
    const playingFrom = async (far) => {
      await waitUntil(() => playingIndex() >= far);
      const now = playingShown();
      check(`while playing, the running card stays in view at frame ${far + 1} and on`, now.index >= far && now.shown, now);
      return now;
    };
    await playingFrom(20);
    await testHost("windowState", { label: "main", shot: "frames-64-playing" });
    const pausedAt = await playingFrom(40);
    // Paused in the task that looked: playback cannot wrap round to the strip's start in between.
    playButton("Pause animation").click();
    check("the pause button stops playback", await waitUntil(() => playingIndex() < 0 && playButton("Play animation"), 5000), playingIndex());
    await painted();
    check("pausing leaves the strip where playback took it", strip.scrollLeft > 0 && boxOf(document.querySelectorAll(".frame-card")[pausedAt.index]).left === pausedAt.card.left, [strip.scrollLeft, pausedAt]);
    const pausedScroll = strip.scrollLeft;
    // One notch: one wheel event, so nothing of the user's own scroll is still to come.
    await testHost("wheel", { ...where, direction: "up", clicks: 1 });
    const settled = await waitUntil(() => strip.scrollLeft < pausedScroll && { at: strip.scrollLeft }, 5000);
    check("after the pause the wheel scrolls the strip back", settled, [pausedScroll, strip.scrollLeft]);
    // Twelve pairs of painted frames span several playback steps of 100 ms: nothing pulls the strip back.
    for (let frame = 0; frame < 12; frame++) await painted();
    check("and playback no longer scrolls it", settled && strip.scrollLeft === settled.at && playingIndex() < 0, [settled, strip.scrollLeft, playingIndex()]);
    // The next document sizes start from the last frame current, with the strip at its end.
    document.querySelector(".frame-card").click();
    await waitUntil(() => document.querySelector(".frame-card").getAttribute("aria-current") === "true");
    document.querySelectorAll(".frame-card")[63].click();
    check("the last card is current again, with the strip at its end", await waitUntil(() => measureEditor().currentShown && strip.scrollLeft >= strip.scrollWidth - strip.clientWidth - 1, 5000), strip.scrollLeft);
  }
  if (count === 128) {
    const note = document.querySelector(".frame-capacity");
    const strip = measureEditor().strip;
    check("at 128 frames the note on the limit shows beside the last card", note && boxOf(note).right <= strip.right && boxOf(note).left >= strip.left, note && [boxOf(note), strip]);
  }
});
await checkTimelineHeights("1280x800");
return result();
