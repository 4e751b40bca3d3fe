// The first editor of the two-editor case (run by recovery-live-session.sh,
// not a case of its own): draw one stroke, so that the window keeps a draft
// of its unsaved work, and stay open until the runner ends the program.
if (!(await canvasReady())) return { pass: false, reason: "the canvas never took input" };
strokeOnCanvas(0.2, 0.7, 10);
await sleep(140000);
return { pass: false, reason: "not ended" };
