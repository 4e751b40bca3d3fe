import { describe, expect, it } from "vitest";
import { readRgbaImageAnswer } from "./rgba-answer";

/** A response whose body arrives in chunks of `size` bytes. */
function chunked(text: string, size: number): Response {
  const bytes = new TextEncoder().encode(text);
  let at = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (at >= bytes.length) return controller.close();
      controller.enqueue(bytes.slice(at, at + size));
      at += size;
    },
  });
  return new Response(body);
}

const images = [
  ["a named image", { name: "walk", width: 2, height: 1, rgba: [0, 9, 10, 255, 100, 199, 200, 1] }],
  ["an image without a name", { width: 1, height: 1, rgba: [1, 2, 3, 4] }],
  ["a name that holds the list's key", { name: 'a,"rgba":[1', width: 1, height: 1, rgba: [0, 0, 0, 0] }],
  ["a name with a quote and a backslash", { name: 'x\\"y', width: 1, height: 1, rgba: [255, 255, 255, 255] }],
] as const;

describe("readRgbaImageAnswer", () => {
  it.each(images)("reads %s as JSON does, however the body is cut", async (_what, image) => {
    const text = JSON.stringify(image);
    const expected = { ...image, rgba: Uint8Array.from(image.rgba) };
    for (let size = 1; size <= text.length; size++) {
      expect(await readRgbaImageAnswer({ response: chunked(text, size) })).toEqual(expected);
    }
    expect(await readRgbaImageAnswer({ bytes: new TextEncoder().encode(text) })).toEqual(expected);
  });

  it.each([
    ["white space in the list", '{"name":"a","width":1,"height":1,"rgba":[1, 2,3,4]}', [1, 2, 3, 4]],
    ["a value above a byte", '{"name":"a","width":1,"height":1,"rgba":[1,2,3,256]}', [1, 2, 3, 256]],
    ["a key after the list", '{"width":1,"height":1,"rgba":[1,2,3,4],"x":0}', [1, 2, 3, 4]],
    ["too few numbers", '{"width":1,"height":1,"rgba":[1,2,3]}', [1, 2, 3]],
    ["too many numbers", '{"width":1,"height":1,"rgba":[1,2,3,4,5]}', [1, 2, 3, 4, 5]],
  ])("leaves %s to the generic reader", async (_what, text, rgba) => {
    for (const size of [1, 3, text.length]) {
      expect(Array.from((await readRgbaImageAnswer({ response: chunked(text, size) }))!.rgba)).toEqual(rgba);
    }
  });

  it("refuses what JSON refuses: a leading zero, text after the object", async () => {
    for (const text of ['{"width":1,"height":1,"rgba":[1,2,3,04]}', '{"width":1,"height":1,"rgba":[1,2,3,4]}}']) {
      await expect(readRgbaImageAnswer({ response: chunked(text, 5) })).rejects.toThrow(SyntaxError);
    }
  });

  it("answers null for a cancelled dialog and passes a parsed answer through", async () => {
    expect(await readRgbaImageAnswer({ response: new Response("null") })).toBeNull();
    const value = { name: "a", width: 1, height: 1, rgba: [1, 2, 3, 4] };
    expect(await readRgbaImageAnswer({ value })).toBe(value);
  });

  it("reads the largest image", async () => {
    const count = 8192 * 512 * 4;
    const rgba = new Array(count);
    for (let i = 0; i < count; i++) rgba[i] = (i * 7) & 255;
    const read = (await readRgbaImageAnswer({ response: chunked(JSON.stringify({ name: "sheet", width: 8192, height: 512, rgba }), 1 << 16) }))!;
    expect(read.rgba).toBeInstanceOf(Uint8Array);
    expect(read.rgba.length).toBe(count);
    expect(read.rgba[count - 1]).toBe(((count - 1) * 7) & 255);
  });
});
