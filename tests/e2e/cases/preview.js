// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// The detached preview as a user meets it under a window manager: opened from
// the editor's button beside the editor, playing what the editor plays,
// following a stroke, pinned on top (also after a reload of its page),
// brought forward when opened again, and unable to open itself.
const button = (label) => document.querySelector(`button[aria-label="${label}"]`);
const preview = (script) => inWindow("animation-preview", script);
const previewStatus = () => preview(`return document.querySelector('.detached-preview-footer [role="status"]')?.textContent ?? ""`);

check("the editor is idle", await waitUntil(() => button("打开独立预览") && !button("打开独立预览").disabled));
document.querySelector(".language-button").click();
check("the editor speaks English", await waitUntil(() => button("Open detached preview")));
button("Add frame").click();
button("Add frame").click();
check("the document has three frames", await waitUntil(() => document.querySelectorAll(".frame-card").length === 3));

button("Open detached preview").click();
const address = await waitForPage("animation-preview", "app://localhost/preview.html?session=");
check("the button opens the preview window on the editor's session", /^app:\/\/localhost\/preview\.html\?session=[0-9a-f-]{36}$/.test(address ?? ""), address);
check("the preview shows the editor's frame", await waitUntil(async () => (await previewStatus()) === "32 × 32 · Frame 3 / 3 · 100 ms"), await previewStatus());
check("the editor's button shows the preview connected", await waitUntil(() => button("Open detached preview").getAttribute("aria-pressed") === "true"));
const page = await preview(`return { lang: document.documentElement.lang, title: document.title, canvas: !!document.querySelector('canvas[aria-label="Detached preview canvas"]') }`);
check("the preview speaks the editor's language and names the document", page.lang === "en" && page.title === "Untitled · Animation preview" && page.canvas, page);

// Placed apart: the window manager centres the 1280-pixel editor on this
// 1920-pixel screen, so neither side has room; the preview goes to the
// screen's bottom right corner, over a corner of the editor's panels and clear
// of its title bar. Both paint.
const look = async (label) => (await testHost("windowState", { label })).screen;
const m = await waitUntil(async () => { const s = await look("main"); return s.colours > 50 && s; }, 10000) || (await look("main"));
const p = await waitUntil(async () => { const s = await look("animation-preview"); return s.colours > 20 && s; }, 10000) || (await look("animation-preview"));
check("the preview sits in the screen's bottom right corner, clear of the editor's title bar", p.x + p.width === 1920 && p.y + p.height === 1200 && p.y > m.y + 100, { m, p });
check("the editor paints", m.colours > 50, m);
check("the preview paints", p.colours > 20, p);

// Playback in the editor plays in the preview.
button("Play animation").click();
const seen = new Set();
await waitUntil(async () => {
  seen.add(await preview(`return document.querySelector("canvas[data-frame]")?.dataset.frame + "/" + document.querySelector("canvas[data-frame]")?.dataset.playing`));
  return seen.has("0/true") && seen.has("1/true") && seen.has("2/true");
}, 20000);
check("the preview plays every frame", seen.has("0/true") && seen.has("1/true") && seen.has("2/true"), [...seen]);
// Pausing from the preview pauses the editor.
await preview(`document.querySelector('button[aria-label="Pause animation"]').click(); return true`);
check("the preview's pause stops the editor", await waitUntil(() => button("Play animation")));
check("and the preview shows it stopped", await waitUntil(async () => (await preview(`return document.querySelector("canvas[data-frame]").dataset.playing`)) === "false"));

// A stroke on the editor's canvas reaches the preview's picture.
const opaque = `const c = document.querySelector("canvas[data-frame]"); const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data; let n = 0; for (let i = 3; i < d.length; i += 4) n += d[i] > 0; return n;`;
check("the preview starts empty", (await preview(opaque)) === 0);
strokeOnCanvas(0.2, 0.8, 12);
check("the stroke shows in the preview", await waitUntil(async () => (await preview(opaque)) > 10), await preview(opaque));

// Pinned on top, and still shown pinned after its page reloads.
const pin = `document.querySelector('button[aria-label="Keep preview on top"]')`;
await preview(`${pin}.click(); return true`);
check("the pin keeps the window on top", await waitUntil(async () => (await preview(`return ${pin}.getAttribute("aria-pressed")`)) === "true" && (await testHost("windowState", { label: "animation-preview" })).above));
await preview(`location.reload(); return true`);
await sleep(500);
await waitForPage("animation-preview", "app://localhost/preview.html?session=");
check("after a reload the pin still shows the window on top", await waitUntil(async () => (await settle(preview(`return ${pin}?.getAttribute("aria-pressed")`))).value === "true"));
check("the reloaded page is served again", await waitUntil(async () => (await previewStatus()).startsWith("32 × 32")));
await preview(`${pin}.click(); return true`);
check("unpinning lets the window go", await waitUntil(async () => !(await testHost("windowState", { label: "animation-preview" })).above));
check("no pin failure was shown", (await preview(`return document.querySelector('[role="alert"]')`)) === null);

// The preview's own choices do what they show, and a choice picked with the
// mouse closes its list (each choice sits in a label, which passes a click on
// to its control).
const choose = async (label, option) => {
  const at = await preview(`
    document.querySelector('button[aria-label="${label}"]').click();
    await new Promise((resolve) => setTimeout(resolve, 100));
    const box = [...document.querySelectorAll('[role="option"]')].find((item) => item.textContent === "${option}").getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  `);
  await testHost("pointerClick", { label: "animation-preview", ...at });
  const picked = `document.querySelector('button[aria-label="${label}"]').textContent === "${option}"`;
  await waitUntil(() => preview(`return ${picked}`));
  return preview(`
    const canvas = document.querySelector("canvas[data-frame]");
    return { picked: ${picked}, open: document.querySelector('[role="listbox"]') !== null, background: canvas.dataset.background, width: canvas.style.width };
  `);
};
const dark = await choose("Preview background", "Dark");
check("a picked background shows and its list closes", dark.picked && dark.background === "dark" && !dark.open, dark);
const zoomed = await choose("Preview zoom", "400%");
check("a picked zoom shows and its list closes", zoomed.picked && zoomed.width === "128px" && !zoomed.open, zoomed);

// Opening again brings the same window forward: same page, now with the focus.
await preview(`window.__sameWindow = true; return true`);
await testHost("presentWindow", { label: "main" });
check("the editor has the focus", await waitUntil(async () => (await testHost("windowState", { label: "main" })).active));
button("Open detached preview").click();
check("opening again focuses the preview", await waitUntil(async () => (await testHost("windowState", { label: "animation-preview" })).active));
check("it is the same window and page", JSON.stringify(await testHost("windowLabels")) === '["main","animation-preview"]' && (await preview(`return window.__sameWindow === true`)));

// The preview may not open a preview: not by the command, not by claiming to be the editor, not over the message channel.
const refused = await preview(`
  const session = new URLSearchParams(location.search).get("session");
  const byFetch = async (body, headers = {}) => { const r = await fetch("ipc://localhost/open_preview", { method: "POST", headers: { "Content-Type": "application/json", ...headers }, body }); return r.status + " " + await r.text(); };
  const byMessage = await window.webkit.messageHandlers.ipc.postMessage({ command: "open_preview", args: JSON.stringify({ session }) }).then(() => "answered", (e) => String(e?.message ?? e));
  return {
    plain: await byFetch(JSON.stringify({ session })),
    claiming: await byFetch(JSON.stringify({ session, window: "main", label: "main" }), { "x-kadro-window": "main" }),
    byMessage,
  };
`);
check("open_preview from the preview is refused every way", refused.plain === "400 previewOpenFailed" && refused.claiming === "400 previewOpenFailed" && refused.byMessage === "previewOpenFailed", refused);
check("still two windows", JSON.stringify(await testHost("windowLabels")) === '["main","animation-preview"]');
return result();
