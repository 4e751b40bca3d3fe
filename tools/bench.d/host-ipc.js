// Command-channel figures, run in the editor's page by tools/bench.d/host-ipc.sh.
const figures = {};
const timed = async (runs, body) => {
  const start = performance.now();
  await body();
  return (performance.now() - start) / runs;
};
await call("release_pixel_source", { id: 0 });
figures.sequentialSmallCallMs = await timed(1000, async () => {
  for (let i = 0; i < 1000; i++) await call("release_pixel_source", { id: 0 });
});
figures.sequentialMessageChannelCallMs = await timed(1000, async () => {
  for (let i = 0; i < 1000; i++) {
    await window.webkit.messageHandlers.ipc.postMessage({ command: "release_pixel_source", args: '{"id":0}' });
  }
});
figures.concurrent1000CallsMs = await timed(1, () => Promise.all(Array.from({ length: 1000 }, () => call("release_pixel_source", { id: 0 }))));
const size = 64 * 1024 * 1024;
const body = new Uint8Array(size).fill(7);
const up = [];
const upPieces = [];
const down = [];
const downWhole = [];
const upUnstated = [];
// As the page's bridge reads a raw answer: piece by piece into a buffer of the declared length.
async function source(length) {
  const response = await fetch("ipc://localhost/test_source", {
    method: "POST",
    headers: { "Content-Type": "application/octet-stream" },
    body: new TextEncoder().encode(String(length)),
  });
  const declared = Number(response.headers.get("content-length"));
  if (!(declared > 0)) throw new Error("no declared length");
  const bytes = new Uint8Array(declared);
  const reader = response.body.getReader();
  let at = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return bytes.subarray(0, at);
    bytes.set(value, at);
    at += value.length;
  }
}
// As the page's bridge sends a large raw body: in pieces of 4 MiB, one after
// the other, which the host puts together before the command runs.
async function inPieces(command, bytes) {
  const piece = 4 * 1024 * 1024;
  const upload = `bench${upPieces.length}`;
  for (let at = 0; ; at += piece) {
    const end = Math.min(bytes.length, at + piece);
    const response = await fetch(`ipc://localhost/${command}?bytes=${end - at}&upload=${upload}&at=${at}&total=${bytes.length}`, {
      method: "POST",
      headers: { "Content-Type": "application/octet-stream" },
      body: bytes.subarray(at, end),
    });
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    if (end === bytes.length) return text;
  }
}
// The longest stall of the page's thread while `body` runs: a 4 ms interval timer notes how late it fires.
const stalls = { up: [], upPieces: [], down: [], downWhole: [] };
async function watched(list, body) {
  let last = performance.now();
  let worst = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last);
    last = now;
  }, 4);
  try {
    return await body();
  } finally {
    clearInterval(timer);
    list.push(Math.max(worst, performance.now() - last));
  }
}
for (let i = 0; i < 3; i++) {
  // As the page's bridge sends a raw body: its length stated in the address.
  up.push(await watched(stalls.up, () => timed(1, () => fetch(`ipc://localhost/test_sink?bytes=${size}`, {
    method: "POST",
    headers: { "Content-Type": "application/octet-stream" },
    body,
  }).then((response) => response.text()))));
  upUnstated.push(await timed(1, () => raw("test_sink", body)));
  upPieces.push(await watched(stalls.upPieces, () => timed(1, () => inPieces("test_sink", body))));
  down.push(await watched(stalls.down, () => timed(1, async () => {
    const answer = await source(size);
    if (answer.length !== size) throw new Error("short answer");
  })));
  downWhole.push(await watched(stalls.downWhole, () => timed(1, async () => {
    const answer = await raw("test_source", new TextEncoder().encode(String(size)));
    if (answer.body.length !== size) throw new Error("short answer");
  })));
}
figures.upload64MiBMs = Math.min(...up);
figures.download64MiBMs = Math.min(...down);
figures.download64MiBWholeMs = Math.min(...downWhole);
figures.upload64MiBUnstatedLengthMs = Math.min(...upUnstated);
figures.upload64MiBInPiecesMs = Math.min(...upPieces);
// Of the three runs, the least stalled: the others may have met a busy machine.
figures.upload64MiBLongestPageStallMs = Math.min(...stalls.up);
figures.upload64MiBInPiecesLongestPageStallMs = Math.min(...stalls.upPieces);
figures.download64MiBLongestPageStallMs = Math.min(...stalls.down);
figures.download64MiBWholeLongestPageStallMs = Math.min(...stalls.downWhole);
// The baseline of both: the same bytes copied once into fresh memory on the page.
const copies = [];
for (let i = 0; i < 3; i++) copies.push(await timed(1, async () => {
  if (body.slice().length !== size) throw new Error("short copy");
}));
figures.memcpy64MiBMs = Math.min(...copies);
for (const key of Object.keys(figures)) figures[key] = Math.round(figures[key] * 1000) / 1000;
check("figures measured", true);
return { ...result(), figures };
