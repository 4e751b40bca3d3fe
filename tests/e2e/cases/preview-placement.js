// shots: preview-placement
// The detached preview opens whole on the screen beside the editor, also when
// the user has dragged the editor partly below the screen's bottom edge: on
// the side with room, lifted to the screen's bottom. Without a window manager
// the host's own placement is all there is (one would also keep a new window
// on the screen); preview.js shows the placement under one.
const SCREEN = { width: 1920, height: 1200 };
const openButton = () => document.querySelector('button[aria-label="打开独立预览"]');
check("the editor is idle", await waitUntil(() => openButton() && !openButton().disabled));
const state = (label, shot) => testHost("windowState", { label, shot }).then((answer) => answer?.screen ?? null);

const openBesideEditorAt = async (x, y, side) => {
  await testHost("placeWindow", { width: 1280, height: 720, x, y });
  check(`the editor moved to ${x}, ${y}`, await waitUntil(async () => { const m = await state("main"); return m && m.x === x && m.y === y; }), await state("main"));
  openButton().click();
  await waitForPage("animation-preview", "app://localhost/preview.html?session=");
  const p = await waitUntil(async () => { const s = await state("animation-preview", `preview-${side}`); return s && s.colours > 20 && s; }, 10000);
  const m = await state("main");
  check(`the preview opens whole on the screen (${side})`, p && p.x >= 0 && p.y >= 0 && p.x + p.width <= SCREEN.width && p.y + p.height <= SCREEN.height && p.height > 400, { p, m });
  const beside = side === "right" ? p && p.x >= m.x + m.width : p && p.x + p.width <= m.x;
  check(`it sits ${side} of the editor, down to the screen's bottom`, beside && p.y + p.height === SCREEN.height, { p, m });
  await testHost("requestClose", { label: "animation-preview" });
  await waitUntil(async () => !(await testHost("windowLabels")).includes("animation-preview"));
};

// Unframed, the editor is 1280 x 720; at y 800 its lower part is off the screen.
await openBesideEditorAt(0, 800, "right");
await openBesideEditorAt(SCREEN.width - 1280, 800, "left");
return result();
