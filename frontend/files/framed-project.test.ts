import { describe, expect, it } from "vitest";
import { parseFramedProject } from "./framed-project";

function frame(header: string | Uint8Array, body: Uint8Array | string, length?: number): Uint8Array {
  const head = typeof header === "string" ? new TextEncoder().encode(header) : header;
  const rest = typeof body === "string" ? new TextEncoder().encode(body) : body;
  const out = new Uint8Array(4 + head.length + rest.length);
  new DataView(out.buffer).setUint32(0, length ?? head.length, true);
  out.set(head, 4);
  out.set(rest, 4 + head.length);
  return out;
}

describe("parseFramedProject", () => {
  it("reads the host's frame byte for byte", () => {
    const header = '{"fileId":7,"fileName":"hé llo.vintra"}';
    const reply = frame(header, "{}");
    expect(Array.from(reply.subarray(0, 4))).toEqual([40, 0, 0, 0]);
    const framed = parseFramedProject(reply)!;
    expect(framed.fileId).toBe(7);
    expect(framed.fileName).toBe("hé llo.vintra");
    expect(new TextDecoder().decode(framed.bytes)).toBe("{}");
    // A view, not a copy.
    expect(framed.bytes.buffer).toBe(reply.buffer);
  });

  it("gives null for an empty answer", () => {
    expect(parseFramedProject(new Uint8Array(0))).toBeNull();
  });

  it.each([
    ["three bytes", new Uint8Array(3)],
    ["header length 0", frame("", "{}", 0)],
    ["no project bytes after the header", frame('{"fileId":1,"fileName":"a"}', "")],
    ["header length past the end", frame('{"fileId":1,"fileName":"a"}', "{}", 100)],
    ["header longer than 4096", frame(`{"fileId":1,"fileName":"${"a".repeat(4100)}"}`, "{}")],
    ["id 0", frame('{"fileId":0,"fileName":"a"}', "{}")],
    ["id not whole", frame('{"fileId":1.5,"fileName":"a"}', "{}")],
    ["id past the safe range", frame('{"fileId":9007199254740993,"fileName":"a"}', "{}")],
    ["id as text", frame('{"fileId":"1","fileName":"a"}', "{}")],
    ["name missing", frame('{"fileId":1}', "{}")],
    ["name too long", frame(`{"fileId":1,"fileName":"${"a".repeat(1025)}"}`, "{}")],
    ["header an array", frame("[1]", "{}")],
    ["header null", frame("null", "{}")],
  ])("refuses %s", (_what, reply) => {
    expect(() => parseFramedProject(reply)).toThrow("Invalid project response");
  });

  it("passes on the decoder's and the reader's own errors", () => {
    expect(() => parseFramedProject(frame(new Uint8Array([0x7b, 0xff, 0x7d]), "{}"))).toThrow(TypeError);
    expect(() => parseFramedProject(frame("{fileId:1}", "{}"))).toThrow(SyntaxError);
  });

  it("keeps a name of exactly 1024 code units", () => {
    const name = "é".repeat(1024);
    expect(parseFramedProject(frame(`{"fileId":1,"fileName":"${name}"}`, "x"))!.fileName).toBe(name);
  });
});
