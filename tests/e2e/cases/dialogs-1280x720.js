// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// setup: convert -size 640x256 xc:none -fill red -draw "rectangle 10,10 40,50" -draw "rectangle 100,20 140,60" sheet.png
// setup: convert -size 16x16 xc:red xc:blue xc:green -set delay 10 anim.gif && printf 'not a project' > broken.vintra
// include: layout.js
// shots: dialogs-1280x720
// Every dialog of the editor in a 1280x720 window, as the keyboard and the
// mouse meet it: it fits the window with its title and its actions in view
// (only its body scrolls), no field sits under a scroll bar, it opens with the
// focus where it belongs, Tab and Shift+Tab cycle through its controls and
// every stop shows its focus; a tooltip never stands over a dialog opened by
// a click, and the play button's tooltip follows playback.
await editorAt(1280, 720);

// ---- tooltips --------------------------------------------------------------
const centre = (element) => {
  const box = element.getBoundingClientRect();
  return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
};
const tooltip = () => testHost("tooltip");
// No tooltip for as long as one takes to show after the pointer stops (GTK waits half a second).
const noTooltipFor = async (ms) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const text = await tooltip();
    if (text !== null) return text;
    await sleep(50);
  }
  return null;
};
const appearanceButton = byLabel("Appearance settings");
const hover = async (element, dx = 0) => {
  const at = centre(element);
  await testHost("pointerHover", { label: "main", x: at.x + dx, y: at.y });
};
const hoverAt = (x, y) => testHost("pointerHover", { label: "main", x, y });
await hover(appearanceButton);
check("a resting pointer shows a button's tooltip", (await waitUntil(async () => (await tooltip()) === "Appearance settings", 10000)) !== null, await tooltip());
await hoverAt(700, 300);
await waitUntil(async () => (await tooltip()) !== "Appearance settings", 10000);
// A user's click right after moving there: the dialog opens under the pointer.
await hoverAt(5, 400);
await testHost("pointerClick", { label: "main", ...centre(appearanceButton) });
check("the click opens the appearance dialog", await waitUntil(() => document.querySelector("dialog.appearance-modal[open]")));
await painted();
const staleOverDialog = await noTooltipFor(2000);
check("no tooltip stands over the dialog opened by the click", staleOverDialog === null, staleOverDialog);
await testHost("pressKey", { key: "Escape" });
await waitUntil(() => !document.querySelector("dialog[open]"));

// Each click on the play button turns it into the other: no stale tooltip
// after the click, and the new one once the pointer moves.
const playButton = () => document.querySelector(".frames-toolbar .icon-button");
for (const [step, now] of [[1, "Pause animation"], [2, "Play animation"]]) {
  await testHost("pointerClick", { label: "main", ...centre(playButton()) });
  check(`click ${step} turns the play button into "${now}"`, await waitUntil(() => playButton().getAttribute("aria-label") === now));
  const stale = await noTooltipFor(2000);
  check(`after click ${step} no stale tooltip shows`, stale === null, stale);
  await hover(playButton(), step);
  check(`moved over it again, its tooltip says "${now}"`, (await waitUntil(async () => (await tooltip()) === now, 10000)) !== null, await tooltip());
}
await hoverAt(700, 300);

// ---- dialogs ---------------------------------------------------------------
const CONTROLS = "input:not([type=hidden]), select:not([hidden]), textarea, button";
const scrollers = (root) =>
  [root, ...root.querySelectorAll("*")].filter((element) => {
    const style = getComputedStyle(element);
    return /auto|scroll/.test(style.overflowY) && element.scrollHeight > element.clientHeight + 1;
  });
const visibleIn = (box, frame) => box.top >= frame.top - 1 && box.bottom <= frame.bottom + 1 && box.left >= frame.left - 1 && box.right <= frame.right + 1;

const checkDialog = async (name, dialog, focusField) => {
  await painted();
  const frame = boxOf(dialog);
  check(`${name}: the dialog fits the window`, insideWindow(frame), frame);
  const heading = boxOf(dialog.querySelector(".modal-heading"));
  check(`${name}: its title is in view`, visibleIn(heading, frame) && heading.top - frame.top < 40, { heading, frame });
  const actions = [...dialog.querySelectorAll(".modal-actions")].pop();
  if (actions) check(`${name}: its actions are in view`, visibleIn(boxOf(actions), frame), { actions: boxOf(actions), frame });
  // Scrolled to its end, the body still leaves the title and the actions in view.
  const body = dialog.querySelector(".modal-scroll") ?? dialog;
  if (body.scrollHeight > body.clientHeight) {
    body.scrollTop = body.scrollHeight;
    await painted();
    check(`${name}: scrolled down, the title stays`, visibleIn(boxOf(dialog.querySelector(".modal-heading")), boxOf(dialog)));
    if (actions) check(`${name}: scrolled down, the actions stay`, visibleIn(boxOf(actions), boxOf(dialog)), boxOf(actions));
    body.scrollTop = 0;
    await painted();
  }
  // The web view draws scroll bars over the content's right edge: no control may sit there.
  const cut = [];
  for (const scroller of scrollers(dialog)) {
    const edge = scroller.getBoundingClientRect().left + scroller.clientLeft + scroller.clientWidth;
    for (const control of scroller.querySelectorAll(CONTROLS)) {
      const box = control.getBoundingClientRect();
      if (box.width > 0 && box.right > edge - 8) cut.push(`${control.getAttribute("aria-label") ?? control.textContent.trim().slice(0, 24) ?? control.type} in ${scroller.className}`);
    }
  }
  check(`${name}: no control lies under a scroll bar`, cut.length === 0, cut);
  if (focusField) check(`${name}: it opens with the focus in ${focusField.name}`, document.activeElement === focusField.element, document.activeElement?.outerHTML.slice(0, 120));
  else check(`${name}: it opens with the focus inside`, dialog.contains(document.activeElement), document.activeElement?.outerHTML.slice(0, 120));
  await testHost("windowState", { label: "main", shot: name });

  // Tab through every stop and round to the first again; each shows its focus.
  const { seen, unseen, cameRound } = await walkTabStops((stop) => dialog.contains(stop) && stop !== dialog && showsFocus(stop) && visibleIn(boxOf(stop), boxOf(dialog)));
  check(`${name}: Tab comes round to its first stop, staying in the dialog`, cameRound, seen.map((stop) => stop.tagName));
  check(`${name}: every Tab stop is inside and shows its focus`, unseen.length === 0, unseen);
  // Shift+Tab from the stop first in the page goes round to the one last in it.
  const inPageOrder = [...seen].sort((a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
  const first = inPageOrder[0];
  const last = inPageOrder[inPageOrder.length - 1];
  first.focus();
  await testHost("pressKey", { key: "Tab", modifiers: "shift" });
  await waitUntil(() => document.activeElement !== first, 3000);
  check(`${name}: Shift+Tab from the first stop goes to the last`, document.activeElement === last, document.activeElement?.outerHTML.slice(0, 120));
};

const closeDialog = async (name) => {
  await testHost("pressKey", { key: "Escape" });
  check(`${name}: Escape closes it`, await waitUntil(() => !document.querySelector("dialog[open]")));
  await waitUntil(() => byLabel("Add frame") && !byLabel("Add frame").disabled);
};

const dialogCase = async (name, className, open, focusOf) => {
  await open();
  const dialog = await waitUntil(() => document.querySelector(`dialog.${className}[open]`));
  check(`${name}: it opens`, dialog);
  if (!dialog) return;
  await checkDialog(name, dialog, focusOf?.(dialog));
  await closeDialog(name);
};

const fromImportMenu = (entry, answer) => async () => {
  await testHost("queueDialogAnswers", { answers: [answer] });
  byText("Import assets").click();
  const menu = await waitUntil(() => document.querySelector("dialog.import-assets-modal[open]"));
  [...menu.querySelectorAll("button")].find((item) => item.textContent.includes(entry)).click();
};

await dialogCase("new", "new-canvas-modal", () => byText("New").click(), (dialog) => ({ name: "the name field", element: dialog.querySelector('input[type="text"]') }));
await dialogCase("import-assets", "import-assets-modal", () => byText("Import assets").click());
await dialogCase("system-clipboard", "clipboard-modal", () => byLabel("System clipboard").click());
await dialogCase("appearance", "appearance-modal", () => byLabel("Appearance settings").click());
await dialogCase("workspace", "workspace-modal", () => byLabel("Workspace layout").click());
await dialogCase("shortcuts", "shortcut-modal", () => byLabel("Keyboard shortcuts").click());
await dialogCase("export", "export-modal", () => byText("Export").click());
await dialogCase("tags", "tag-modal", () => byLabel("Animation tags").click(), (dialog) => ({ name: "the tag name", element: dialog.querySelector('input[type="text"]') }));
await dialogCase("resize", "resize-modal", () => byLabel("Canvas size & scale").click());
await dialogCase("onion", "onion-modal", () => byLabel("Onion skin settings").click());
await dialogCase("batch-transform", "transform-modal", () => document.querySelector('[data-action="canvasTransform"]').click());
await dialogCase("clone-to-frames", "cel-modal", () => document.querySelector('[data-action="cloneToFrames"]').click());
await dialogCase("palettes", "palette-modal", () => byLabel("Manage palettes").click());
await dialogCase("replace-colors", "replace-modal", () => byText("Replace colors").click());
await dialogCase("import-png", "import-modal", fromImportMenu("Import PNG", "@FILES@/sheet.png"));
await dialogCase("import-png-detect", "import-modal", async () => {
  await fromImportMenu("Import PNG", "@FILES@/sheet.png")();
  const dialog = await waitUntil(() => document.querySelector("dialog.import-modal[open]"));
  [...dialog.querySelectorAll("label")].find((label) => label.textContent.trim() === "Sprite sheet").querySelector("input").click();
  const slicing = await waitUntil(() => dialog.querySelector('button[aria-label="Slicing"]'));
  slicing.click();
  const option = await waitUntil(() => [...document.querySelectorAll('[role="option"]')].find((item) => item.textContent === "Detect sprites"));
  option.click();
  await waitUntil(() => [...dialog.querySelectorAll("button")].some((item) => item.textContent.trim() === "Detect"));
});
await dialogCase("pixelize", "pixelize-modal", fromImportMenu("Image to pixel art", "@FILES@/sheet.png"));
await dialogCase("import-gif", "import-confirm-modal", fromImportMenu("GIF", "@FILES@/anim.gif"));
await dialogCase("error", "error-modal", async () => {
  await testHost("queueDialogAnswers", { answers: ["@FILES@/broken.vintra"] });
  byText("Open").click();
});
byLabel("Add frame").click();
await waitUntil(() => document.querySelector(".dirty-dot"));
await dialogCase("discard", "discard-modal", () => byText("New").click());
return result();
