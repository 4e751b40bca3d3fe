// The first editor of the two-editor case (run by recovery-live-session.sh,
// not a case of its own): draw one stroke, so that the window keeps a draft
// of its unsaved work, keep one more draft under a known id, and stay open
// until the runner ends the program.
if (!(await canvasReady())) return { pass: false, reason: "the canvas never took input" };
strokeOnCanvas(0.2, 0.7, 10);
const project = JSON.stringify({
  format: "kadro", version: 5, name: "kept by a running editor", width: 1, height: 1,
  layers: [{ id: "L", name: "", visible: true, locked: false, opacity: 1 }],
  frames: [{ id: "F", durationMs: 100, cels: [[4278190335]]}],
});
const written = await raw("write_recovery_bytes", new TextEncoder().encode(project),
  { "x-kadro-recovery-id": "5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d" });
if (written.status !== 200) return { pass: false, reason: "the known draft was not written", written };
await sleep(140000);
return { pass: false, reason: "not ended" };
