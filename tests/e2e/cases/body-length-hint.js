// The body length a page states in the address ("?bytes=<n>") only sizes the
// host's buffer: a wrong, absurd or unreadable one still lets the body arrive
// whole and exact, and a body over its limit is still refused.
const unframe = (bytes) => {
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  return bytes.subarray(4 + length);
};
const send = async (command, body, stated, headers = {}) => {
  const response = await fetch(`ipc://localhost/${command}?bytes=${stated}`, {
    method: "POST",
    headers: { "Content-Type": "application/octet-stream", ...headers },
    body,
  });
  return answerOf(response);
};
const sameBytes = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

const mib = new Uint8Array(1024 * 1024).map((_, i) => (i * 7 + (i >> 9)) & 0xff);
const tiny = new Uint8Array([1, 2, 3]);
const rows = [
  ["its own length", mib, String(mib.length)],
  ["a far shorter length", mib, "10"],
  ["a longer length", tiny, "5000000"],
  ["a length past every limit", tiny, "1000000000000"],
  ["a length too large for any integer", tiny, "99999999999999999999999999"],
  ["a negative length", tiny, "-1"],
  ["no number", mib, "many"],
  ["nothing", tiny, ""],
];
for (const [label, body, stated] of rows) {
  const answer = await send("test_echo", body, stated);
  const echoed = answer.status === 200 ? unframe(answer.body) : new Uint8Array(0);
  check(`a body stated as ${label} arrives whole`, sameBytes(echoed, body), { status: answer.status, length: echoed.length });
}

// One byte over the 64 MiB limit, stated truthfully: refused as ever.
const over = new Uint8Array(64 * 1024 * 1024 + 1).fill(0x20);
const refused = await send("save_project_bytes", over, String(over.length), { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
check("a body over the limit is refused whatever it states", refused.status === 400 && refused.body === "Invalid project payload", refused);
check("no dialog was opened for it", (await testHost("dialogLog")).length === 0);
return result();
