// A large raw body may come in pieces: the host keeps a body's pieces and runs
// its command once the last one has come, with the whole body and the last
// piece's headers. A large raw answer may go in pieces: to a page that takes
// them, the host answers a note and hands the answer over piece by piece. A
// faulty, foreign or partial sequence is refused with its own text and runs
// nothing; a page that goes away takes its unfinished uploads and answers along.
const piece = async (command, place, bytes, headers = {}, type = "application/octet-stream") => {
  const [upload, at, total] = place;
  const response = await fetch(`ipc://localhost/${command}?bytes=${bytes.length}&upload=${upload}&at=${at}&total=${total}`, {
    method: "POST",
    headers: { "Content-Type": type, ...headers },
    body: bytes,
  });
  return answerOf(response);
};
const unframe = (bytes) => {
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  return { header: JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length))), body: bytes.subarray(4 + length) };
};
const sameBytes = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);
const patterned = (length, seed) => new Uint8Array(length).map((_, i) => (i * 31 + seed + (i >> 11)) & 0xff);
const refusal = (text) => `Body upload failed: ${text}`;
const OUT_OF_ORDER = refusal("a piece came out of order or its upload is gone");

// Three pieces of 9 MiB through the echo command: only the last one's headers count.
const MiB = 1024 * 1024;
const body = patterned(9 * MiB, 5);
const first = await piece("test_echo", ["whole", 0, body.length], body.subarray(0, 4 * MiB), { "x-kadro-file-id": "1" });
const second = await piece("test_echo", ["whole", 4 * MiB, body.length], body.subarray(4 * MiB, 8 * MiB));
check("pieces before the last are taken without an answer of the command's", first.status === 200 && first.body === "null" && second.status === 200 && second.body === "null", { first, second });
const last = await piece("test_echo", ["whole", 8 * MiB, body.length], body.subarray(8 * MiB), { "x-kadro-file-id": "2", "x-kadro-save-as": "true" });
const echoed = last.status === 200 ? unframe(last.body) : null;
check("the last piece runs the command with the whole body, byte for byte", echoed && sameBytes(echoed.body, body), { status: last.status, length: echoed?.body.length });
check("as a raw body of the calling window", echoed?.header.raw === true && echoed.header.window === "main", echoed?.header);
const headers = Object.fromEntries((echoed?.header.headers ?? []).map((h) => [h.name, h.text]));
check("with the last piece's headers", headers["x-kadro-file-id"] === "2" && headers["x-kadro-save-as"] === "true", headers);

// Two bodies on their way at once stay apart.
const a = patterned(10, 1);
const b = patterned(7, 2);
await piece("test_echo", ["a", 0, a.length], a.subarray(0, 6));
await piece("test_echo", ["b", 0, b.length], b.subarray(0, 3));
const lastB = await piece("test_echo", ["b", 3, b.length], b.subarray(3));
const lastA = await piece("test_echo", ["a", 6, a.length], a.subarray(6));
check("two uploads at once arrive each whole", sameBytes(unframe(lastA.body).body, a) && sameBytes(unframe(lastB.body).body, b));

// The command checks the headers of the assembled call: those of the last piece.
await piece("save_project_bytes", ["checked", 0, 4], new TextEncoder().encode("{}"), { "x-kadro-file-id": "1", "x-kadro-save-as": "true" });
const checked = await piece("save_project_bytes", ["checked", 2, 4], new TextEncoder().encode("  "), { "x-kadro-file-id": "-1", "x-kadro-save-as": "true" });
check("a real command answers the whole call with its own text", checked.status === 400 && checked.body === "Invalid file token", checked);
check("and opened no dialog", (await testHost("dialogLog")).length === 0);

// Faulty sequences: each refused with its text; the piece that would have
// come next finds nothing to continue.
const bytes4 = patterned(4, 9);
const rows = [
  ["a first piece not at the start", [], ["test_echo", ["f1", 4, 8], bytes4], OUT_OF_ORDER],
  ["a piece skipped", [["test_echo", ["f2", 0, 12], bytes4]], ["test_echo", ["f2", 8, 12], bytes4], OUT_OF_ORDER],
  ["a piece sent twice", [["test_echo", ["f3", 0, 12], bytes4]], ["test_echo", ["f3", 0, 12], bytes4], OUT_OF_ORDER],
  ["a piece past the body's end", [["test_echo", ["f4", 0, 6], bytes4]], ["test_echo", ["f4", 4, 6], bytes4], refusal("the piece runs past the body's end")],
  ["another total", [["test_echo", ["f5", 0, 12], bytes4]], ["test_echo", ["f5", 4, 16], bytes4], refusal("the piece belongs to another body")],
  ["another command", [["test_echo", ["f6", 0, 12], bytes4]], ["test_sink", ["f6", 4, 12], bytes4], refusal("the piece belongs to another body")],
  ["a body larger than any command takes", [], ["test_echo", ["f7", 0, 64 * MiB + 1], bytes4], refusal("the body is larger than any command takes")],
  ["an unreadable place", [], ["test_echo", ["f8", "x", 8], bytes4], refusal("the piece's place is not readable")],
  ["a name with other characters", [], ["test_echo", ["f/9", 0, 8], bytes4], refusal("the piece's place is not readable")],
  ["named arguments in pieces", [], ["test_echo", ["f10", 0, 8], bytes4, {}, "application/json"], refusal("only raw bodies travel in pieces")],
];
for (const [label, before, [command, place, bytes, extra, type], text] of rows) {
  for (const [c, p, b] of before) await piece(c, p, b);
  const refused = await piece(command, place, bytes, extra, type);
  check(`${label} is refused`, refused.status === 400 && refused.body === text, refused);
  if (before.length > 0) {
    const [c, [upload, at, total], b] = before[before.length - 1];
    const next = await piece(c, [upload, at + b.length, total], b);
    check(`${label}: its upload is gone`, next.status === 400 && next.body === OUT_OF_ORDER, next);
  }
}

// A large answer to a page that takes pieces: a note of its number and length, then the pieces in order.
const HELD = "application/vnd.vintra.answer-pieces+json";
const fetchPiece = async (command, answer, at, length) =>
  answerOf(await fetch(`ipc://localhost/${command}?answer=${answer}&at=${at}&length=${length}`, { method: "POST" }));
const echoedInPieces = await (async () => {
  await piece("test_echo", ["held", 0, body.length], body.subarray(0, 8 * MiB));
  const response = await fetch(`ipc://localhost/test_echo?upload=held&at=${8 * MiB}&total=${body.length}&answer-pieces=1`, {
    method: "POST",
    headers: { "Content-Type": "application/octet-stream" },
    body: body.subarray(8 * MiB),
  });
  return { type: response.headers.get("content-type"), note: JSON.parse(await response.text()) };
})();
check("a large answer to a page that takes pieces is a note of its number and length", echoedInPieces.type === HELD && echoedInPieces.note.answer > 0 && echoedInPieces.note.length > body.length, echoedInPieces);
const { answer: number, length } = echoedInPieces.note;
const whole = new Uint8Array(length);
const sizes = [];
for (let at = 0; at < length; at += 4 * MiB) {
  const got = await fetchPiece("test_echo", number, at, Math.min(4 * MiB, length - at));
  sizes.push(got.status === 200 ? got.body.length : got.body);
  if (got.status === 200) whole.set(got.body, at);
}
check("its pieces come in order, whole", sizes.every((size, i) => size === Math.min(4 * MiB, length - i * 4 * MiB)), sizes);
check("and make up the answer, byte for byte", sameBytes(unframe(whole).body, body));
const again = await fetchPiece("test_echo", number, 0, 4);
check("an answer fetched to its end is gone", again.status === 400 && again.body === "Answer download failed: a piece asked out of order or its answer is gone", again);
const small = await fetch("ipc://localhost/test_echo?answer-pieces=1", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: a });
check("a small answer comes whole all the same", small.headers.get("content-type").startsWith("application/octet-stream") && sameBytes(unframe(new Uint8Array(await small.arrayBuffer())).body, a));
const holdSource = async (bytes) => JSON.parse(await (await fetch("ipc://localhost/test_source?answer-pieces=1", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: new TextEncoder().encode(String(bytes)) })).text());
const source = await holdSource(5 * MiB);
const answerRows = [
  ["an unreadable place", ["test_source", source.answer, "x", 4], "Answer download failed: the piece's place is not readable"],
  ["a piece past the answer's end", ["test_source", source.answer, 0, 5 * MiB + 1], "Answer download failed: the piece runs past the answer's end"],
  ["a piece of the dropped answer", ["test_source", source.answer, 0, 4], "Answer download failed: a piece asked out of order or its answer is gone"],
];
for (const [label, args, text] of answerRows) {
  const refused = await fetchPiece(...args);
  check(`${label} is refused`, refused.status === 400 && refused.body === text, refused);
}
const other = await holdSource(5 * MiB);
const wrongCommand = await fetchPiece("test_echo", other.answer, 0, 4);
check("another command's answer is refused", wrongCommand.status === 400 && wrongCommand.body === "Answer download failed: the piece belongs to another command's answer", wrongCommand);

// A page that reloads leaves its unfinished upload behind: its new page cannot continue it.
check("the preview opens", (await testHost("openPreview", { session: SESSION })) === null);
await waitForPage("animation-preview", `app://localhost/preview.html?session=${SESSION}`);
// A page about to reload marks itself: a script runs in the page after the
// reload once the mark is gone.
const RELOAD = "window.reloading = true; setTimeout(() => location.reload(), 0);";
const afterReload = (script) =>
  waitUntil(async () => {
    const answer = await settle(inWindow("animation-preview", `if (window.reloading || document.readyState !== "complete") return null;${script}`));
    return answer.ok && answer.value;
  });
const send = (at, reload) => `
  const response = await fetch("ipc://localhost/test_echo?upload=left&at=${at}&total=8", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: new Uint8Array(4) });
  const text = await response.text();
  ${reload ? RELOAD : ""}
  return { status: response.status, text };`;
const started = await inWindow("animation-preview", send(0, true));
check("the preview's page starts an upload", started.status === 200, started);
const continued = await afterReload(send(4, false));
check("after a reload the upload is gone", continued?.status === 400 && continued.text === OUT_OF_ORDER, continued);
// Nor can another window continue one, or fetch an answer held for this page.
await piece("test_echo", ["left", 0, 8], bytes4);
const crossed = await inWindow("animation-preview", send(4, false));
check("another window cannot continue an upload", crossed.status === 400 && crossed.text === OUT_OF_ORDER, crossed);
const mine = await holdSource(5 * MiB);
const taken = await inWindow("animation-preview", `const r = await fetch("ipc://localhost/test_source?answer=${mine.answer}&at=0&length=4", { method: "POST" }); return { status: r.status, text: await r.text() };`);
check("another window cannot fetch a page's answer", taken.status === 400 && taken.text.startsWith("Answer download failed"), taken);
check("which stays the page's", (await fetchPiece("test_source", mine.answer, 0, 4)).status === 200);
// A page that reloads leaves its held answer behind.
const leftAnswer = await inWindow("animation-preview", `
  const r = await fetch("ipc://localhost/test_source?answer-pieces=1", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: new TextEncoder().encode("${5 * MiB}") });
  const note = JSON.parse(await r.text());
  ${RELOAD}
  return note;`);
const fetchedAfter = await afterReload(`const r = await fetch("ipc://localhost/test_source?answer=${leftAnswer.answer}&at=0&length=4", { method: "POST" }); return { status: r.status, text: await r.text() };`);
check("after a reload the held answer is gone", fetchedAfter?.status === 400 && fetchedAfter.text === "Answer download failed: a piece asked out of order or its answer is gone", fetchedAfter);
return result();
