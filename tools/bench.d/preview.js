// The detached preview at the largest canvas, in the real program, run in the
// editor's page by tools/bench.d/preview.sh after lib/big-project.js:
// - frames per second that reach the preview while the editor plays four
//   1024x1024 frames of 10 ms each (every frame sent is one the preview drew
//   and acknowledged before the next went out), beside the editor's own
//   playback steps in that time and the rate at which the
//   two windows can bounce a bare 1024x1024 pixel array over a broadcast
//   channel and back (the channel's own limit);
// - the editor's stroke latency on that canvas (pointer move to the next
//   painted frame, median and 95th percentile of 60 moves) with the preview
//   connected, beside the same stroke with no preview.
const SIDE = 1024;
const openPreviewButton = () => document.querySelector(".preview-section .section-heading button");
const preview = (script) => inWindow("animation-preview", script);

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

async function strokeLatency(fy) {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  const box = canvas.getBoundingClientRect();
  const at = (fx) => ({ clientX: box.left + box.width * fx, clientY: box.top + box.height * fy });
  const send = (type, where) =>
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
      pointerType: "mouse", button: type === "pointermove" ? -1 : 0, buttons: type === "pointerup" ? 0 : 1, ...where }));
  send("pointerdown", at(0.1));
  await nextFrame();
  const times = [];
  for (let i = 1; i <= 60; i++) {
    const start = performance.now();
    send("pointermove", at(0.1 + (0.8 * i) / 60));
    await nextFrame();
    times.push(performance.now() - start);
  }
  send("pointerup", at(0.9));
  await nextFrame();
  times.sort((a, b) => a - b);
  return { median: times[30], p95: times[56] };
}

// A project of four 1024 x 1024 frames shown 10 ms each, opened through the open dialog.
const path = "@FILES@/preview-bench.vintra";
const text = projectText(SIDE, SIDE, 1, 4).replaceAll('"durationMs":100', '"durationMs":10');
await testHost("queueDialogAnswers", { answers: [path] });
const written = await raw("save_project_bytes", new TextEncoder().encode(text), { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
if (written.status !== 200) throw new Error(`writing the project failed: ${written.body}`);
await testHost("queueDialogAnswers", { answers: [path] });
await idle();
await runJob(OPEN);
await until(() => document.querySelector(".document-size")?.textContent.startsWith(`${SIDE} × ${SIDE}`), "the big document");
await new Promise((resolve) => setTimeout(resolve, 1000));

const alone = await strokeLatency(0.3);
figures["stroke latency without preview, median ms"] = alone.median;
figures["stroke latency without preview, p95 ms"] = alone.p95;

// Frames that leave the editor: counted where they are posted.
let framesSent = 0;
const post = BroadcastChannel.prototype.postMessage;
BroadcastChannel.prototype.postMessage = function (message) {
  if (message?.type === "frame") framesSent += 1;
  return post.call(this, message);
};

openPreviewButton().click();
await until(() => openPreviewButton().getAttribute("aria-pressed") === "true", "the preview to connect");
await new Promise((resolve) => setTimeout(resolve, 1000));

const joined = await strokeLatency(0.6);
figures["stroke latency with preview, median ms"] = joined.median;
figures["stroke latency with preview, p95 ms"] = joined.p95;
await new Promise((resolve) => setTimeout(resolve, 1000));

const playButton = () => document.querySelector(".preview-section .section-heading button:last-child");
const PLAY_MS = 5000;
playButton().click();
await new Promise((resolve) => setTimeout(resolve, 500));
const before = framesSent;
// The editor's own playback steps in the same time: the preview cannot get more frames than the editor shows.
let steps = 0;
const caption = document.querySelector(".preview-section .preview-caption");
const stepWatch = new MutationObserver(() => (steps += 1));
stepWatch.observe(caption, { childList: true, subtree: true, characterData: true });
const stopWatch = watchStalls();
await new Promise((resolve) => setTimeout(resolve, PLAY_MS));
stepWatch.disconnect();
figures["frames delivered to the preview per s (1024x1024, 10 ms frames)"] = ((framesSent - before) * 1000) / PLAY_MS;
figures["editor's own playback steps shown per s"] = (steps * 1000) / PLAY_MS;
figures["editor's longest page stall while playing, ms"] = stopWatch();
playButton().click();
const shown = await preview(`return document.querySelector('[role="status"]').textContent`);
if (!shown.startsWith(`${SIDE} × ${SIDE}`)) throw new Error(`the preview shows ${shown}`);

// Baseline: a bare pixel array of the same size bounced between the two windows.
await preview(`window.__echo = new BroadcastChannel("bench-echo"); window.__echo.onmessage = (e) => window.__echo.postMessage({ id: e.data.id }); return true`);
const echo = new BroadcastChannel("bench-echo");
const pixels = new Uint32Array(SIDE * SIDE).map((_, i) => i * 2654435761);
let bounced = 0;
const started = performance.now();
while (performance.now() - started < PLAY_MS) {
  await new Promise((resolve) => {
    echo.onmessage = resolve;
    echo.postMessage({ id: bounced, pixels });
  });
  bounced += 1;
}
figures["baseline: bare 1024x1024 arrays bounced per s"] = (bounced * 1000) / (performance.now() - started);
echo.close();
return finish();
