// Shared helpers for the end-to-end cases. The runner puts this in front of a
// case; together they form the body of an async function that the test build
// runs in the editor's page once it has loaded. A case returns result().
const checks = [];
const check = (name, ok, detail) => {
  checks.push({ name, ok: Boolean(ok), detail: ok ? undefined : detail });
};
const result = () => ({
  pass: checks.length > 0 && checks.every((c) => c.ok),
  count: checks.length,
  failed: checks.filter((c) => !c.ok),
});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Polls `test` (which may answer a promise) until it answers something truthy,
// and answers that; null after `ms`.
const waitUntil = async (test, ms = 20000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const value = await test();
    if (value) return value;
    await sleep(50);
  }
  return null;
};
// The text of the first element that matches, or null.
const textOf = (selector) => document.querySelector(selector)?.textContent ?? null;
// A logged dialog's filters as "name: ext, ext; ...". Records reach the page
// through WebKit's reply channel, which does not keep the order of object keys,
// so they are never compared as JSON text.
const filtersOf = (record) => (record?.filters ?? []).map((filter) => `${filter.name}: ${filter.extensions.join(", ")}`).join("; ");
// The same for a real chooser's report: each filter's name and its patterns.
const patternsOf = (report) => (report?.filters ?? []).map((filter) => `${filter.name}: ${filter.patterns.join(", ")}`).join("; ");
const settle = async (promise) => {
  try {
    return { ok: true, value: await promise };
  } catch (error) {
    return { ok: false, error: String(error?.message ?? error) };
  }
};
const answerOf = async (response) => {
  const type = response.headers.get("content-type") ?? "";
  const body = type.startsWith("application/octet-stream") ? new Uint8Array(await response.arrayBuffer()) : await response.text();
  return { status: response.status, type, body };
};
const call = async (command, args = {}) =>
  answerOf(await fetch(`ipc://localhost/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(args),
  }));
const raw = async (command, bytes, headers = {}) =>
  answerOf(await fetch(`ipc://localhost/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "Content-Type": "application/octet-stream", ...headers },
    body: bytes,
  }));
const testHost = (operation, extra = {}) => window.webkit.messageHandlers.vintraTest.postMessage({ operation, ...extra });
const windowOp = (operation, extra = {}) => window.webkit.messageHandlers.window.postMessage({ operation, ...extra });
const inWindow = (label, script) => testHost("evalIn", { label, script });
const SESSION = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
// A new window's page loads in a web process of its own; wait until it shows `prefix`.
const waitForPage = async (label, prefix, timeoutMs = 20000) => {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const href = await settle(inWindow(label, "return document.readyState === 'complete' ? location.href : ''"));
    if (href.ok && href.value.startsWith(prefix)) return href.value;
    await sleep(100);
  }
  return null;
};
// Waits until the drawing canvas takes pointer input: laid out, and not locked
// while an action runs (the startup document, a restore) or playback plays; a
// stroke sent before that is dropped. Answers the canvas, or null.
const canvasReady = () =>
  waitUntil(() => {
    const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
    const surface = canvas?.closest(".pixel-surface");
    return surface && surface.dataset.cursor !== "blocked" && canvas.getBoundingClientRect().width > 0 ? canvas : null;
  });
// A mouse stroke across the editor's drawing canvas at half its height, from
// `fromX` to `toX` (fractions of its width) in `moves` pointer moves.
const strokeOnCanvas = (fromX, toX, moves) => {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  const box = canvas.getBoundingClientRect();
  const at = (fx) => ({ clientX: box.left + box.width * fx, clientY: box.top + box.height * 0.5 });
  const pointer = (type, where) =>
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
      pointerType: "mouse", button: 0, buttons: type === "pointerup" ? 0 : 1, ...where }));
  pointer("pointerdown", at(fromX));
  for (let i = 1; i <= moves; i++) pointer("pointermove", at(fromX + ((toX - fromX) * i) / moves));
  pointer("pointerup", at(toX));
};
