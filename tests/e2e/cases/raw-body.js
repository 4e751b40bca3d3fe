// Raw bodies and their headers arrive exactly as sent (through the test-only echo command).
const size = 64 * 1024 * 1024;
const body = new Uint8Array(size);
let seed = 0x1234567;
for (let i = 0; i < size; i += 4) {
  seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
  body[i] = seed & 0xff; body[i + 1] = (seed >>> 8) & 0xff; body[i + 2] = (seed >>> 16) & 0xff; body[i + 3] = seed >>> 24;
}
const digest = async (bytes) => Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))).join(",");
const unframe = (bytes) => {
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  return { header: JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length))), body: bytes.subarray(4 + length) };
};
const answer = await raw("test_echo", body, { "x-kadro-file-id": "7", "X-Kadro-Save-As": "tru\u00e9", "x-other": "ignored" });
check("binary answer", answer.status === 200 && answer.type.startsWith("application/octet-stream"), answer.type);
const echoed = unframe(answer.body);
check("64 MiB body arrives byte-exact", echoed.body.length === size && (await digest(echoed.body)) === (await digest(body)), echoed.body.length);
check("raw body", echoed.header.raw === true && echoed.header.window === "main", echoed.header);
const byName = Object.fromEntries(echoed.header.headers.map((h) => [h.name, h]));
check("x-kadro-file-id arrives as text", byName["x-kadro-file-id"]?.text === "7", byName);
check("a byte of 127 or more makes a header count as absent", byName["x-kadro-save-as"] && byName["x-kadro-save-as"].text === null, byName);
check("only x-kadro headers are passed on, in lower case", !("x-other" in byName) && !("X-Kadro-Save-As" in byName), Object.keys(byName));
const json = unframe((await call("test_echo", { a: 1 })).body);
check("JSON calls carry named arguments", json.header.raw === false && new TextDecoder().decode(json.body) === '{"a":1}', json.header);
return result();
