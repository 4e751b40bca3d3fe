import { describe, expect, it } from "vitest";
import { byteList, jsonArguments } from "./json-arguments";

const text = (body: string | Uint8Array) => (typeof body === "string" ? body : new TextDecoder().decode(body));

describe("jsonArguments", () => {
  it("writes byte lists as lists of numbers inside the same JSON as JSON.stringify", () => {
    const bytes = new Uint8ClampedArray([0, 9, 10, 99, 100, 255]);
    const args = { name: "像 \"x\"", width: 2, frames: [{ durationMs: 10, rgba: byteList(bytes) }, { durationMs: 20, rgba: byteList([]) }], skip: undefined };
    const body = jsonArguments(args);
    expect(body).toBeInstanceOf(Uint8Array);
    const plain = { ...args, frames: [{ durationMs: 10, rgba: Array.from(bytes) }, { durationMs: 20, rgba: [] }] };
    expect(text(body)).toBe(JSON.stringify(plain));
    expect(JSON.parse(text(body))).toEqual(JSON.parse(JSON.stringify(plain)));
  });

  it("leaves arguments without byte lists to JSON.stringify", () => {
    const args = { content: "x", fileId: null, saveAs: false };
    expect(jsonArguments(args)).toBe(JSON.stringify(args));
  });

  it("writes a sheet's worth of bytes without making a list of numbers", () => {
    const bytes = new Uint8Array(8 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i++) bytes[i] = i & 255;
    const body = jsonArguments({ rgba: byteList(bytes) }) as Uint8Array;
    const decoded = JSON.parse(text(body)) as { rgba: number[] };
    expect(decoded.rgba.length).toBe(bytes.length);
    expect(decoded.rgba[257]).toBe(1);
    expect(decoded.rgba[bytes.length - 1]).toBe(255);
  });
});
