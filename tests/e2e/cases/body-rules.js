// How a body reaches its command: headers ride along with every body, and a
// body over its limit is refused, never read as if it were whole.
const json = { "Content-Type": "application/json" };
const RECOVERY_ID = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const unframe = (bytes) => {
  const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
  return JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
};

const echoed = unframe((await raw("test_echo", '{"a":1}', { ...json, "x-kadro-file-id": "7" })).body);
check("named arguments carry their x-kadro headers", echoed.raw === false && echoed.headers.some((h) => h.name === "x-kadro-file-id" && h.text === "7"), echoed);

// Raw-body commands check their headers before the body: with valid headers,
// named arguments are refused as the wrong kind of body.
const cases = [
  { command: "save_project_bytes", headers: { "x-kadro-file-id": "0", "x-kadro-save-as": "false" }, expected: "Invalid project payload" },
  { command: "save_project_bytes", headers: { "x-kadro-save-as": "false" }, expected: "Invalid file token" },
  { command: "write_recovery_bytes", headers: { "x-kadro-recovery-id": RECOVERY_ID }, expected: "Invalid project payload" },
  { command: "write_recovery_bytes", headers: {}, expected: "Invalid recovery identifier" },
];
for (const { command, headers, expected } of cases) {
  const answer = await raw(command, '{"content":"{}"}', { ...json, ...headers });
  check(`${command} with named arguments and headers ${JSON.stringify(headers)} answers "${expected}"`, answer.status === 400 && answer.body === expected, answer);
}

// Named arguments one byte over their 256 MiB limit, whose first bytes alone
// would read as a complete call: refused as a whole.
const limit = 256 * 1024 * 1024;
const over = new Uint8Array(limit + 1).fill(0x20);
over.set(new TextEncoder().encode('{"content":"{}","saveAs":true}'));
const refused = await raw("save_project", over, json);
check("named arguments over the limit are refused", refused.status === 400 && refused.body === "Invalid project payload", refused);
check("no dialog was opened for them", (await testHost("dialogLog")).length === 0);
return result();
