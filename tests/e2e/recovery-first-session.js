// First session of the crash case (run by recovery-first-session.sh, not a
// case of its own): draw one stroke on the canvas and stay open until the
// runner kills the program.
if (!(await canvasReady())) return { pass: false, reason: "the canvas never took input" };
strokeOnCanvas(0.2, 0.7, 10);
// The autosaver writes the draft; the runner kills the program once it is on disk.
await sleep(120000);
return { pass: false, reason: "not killed" };
