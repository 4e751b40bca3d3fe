// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { BODY_PIECE_BYTES, invoke } from "./bridge";

type Handler = { postMessage: ReturnType<typeof vi.fn> };

function installHandlers(handlers: Record<string, Handler>) {
  (globalThis as unknown as { webkit?: unknown }).webkit = { messageHandlers: handlers };
}

function answer(status: number, type: string, body: BodyInit) {
  return new Response(body, { status, headers: { "content-type": type } });
}

afterEach(() => {
  vi.unstubAllGlobals();
  delete (globalThis as unknown as { webkit?: unknown }).webkit;
});

describe("invoke", () => {
  it.each([
    ["a JSON answer is parsed", answer(200, "application/json", '{"fileId":3}'), { fileId: 3 }],
    ["a text answer stays text", answer(200, "text/plain", "done"), "done"],
    ["a binary answer is bytes", answer(200, "application/octet-stream", new Uint8Array([1, 2, 3])), new Uint8Array([1, 2, 3])],
  ])("%s", async (_, response, expected) => {
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(response));
    await expect(invoke("open_png")).resolves.toEqual(expected);
  });

  it.each([
    ["the length it declares", "5"],
    ["a shorter length than it declares", "9"],
    ["a longer length than it declares", "2"],
    ["no declared length", null],
    ["an unreadable declared length", "many"],
  ])("reads a raw answer whole, in pieces, with %s", async (_, declared) => {
    const pieces = [new Uint8Array([1, 2]), new Uint8Array([3]), new Uint8Array([4, 5])];
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const piece of pieces) controller.enqueue(piece);
        controller.close();
      },
    });
    const headers: Record<string, string> = { "content-type": "application/octet-stream" };
    if (declared !== null) headers["content-length"] = declared;
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(new Response(body, { status: 200, headers })));
    const bytes = await invoke<Uint8Array>("open_project_bytes");
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(Array.from(bytes)).toEqual([1, 2, 3, 4, 5]);
    expect(bytes.buffer.byteLength).toBe(5);
  });

  it("sends named arguments as JSON to the command's address", async () => {
    const fetch = vi.fn().mockResolvedValue(answer(200, "application/json", "null"));
    vi.stubGlobal("fetch", fetch);
    await invoke("save_project", { content: "{}", fileId: null });
    expect(fetch).toHaveBeenCalledWith("ipc://localhost/save_project?answer-pieces=1", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: '{"content":"{}","fileId":null}',
    });
  });

  it("sends raw bytes with their headers", async () => {
    const fetch = vi.fn().mockResolvedValue(answer(200, "application/json", "true"));
    vi.stubGlobal("fetch", fetch);
    const body = new Uint8Array([7, 8]);
    await invoke("save_project_bytes", { body, headers: { "x-kadro-file-id": "7" } });
    expect(fetch.mock.calls[0][1]).toEqual({
      method: "POST",
      headers: { "Content-Type": "application/octet-stream", "x-kadro-file-id": "7" },
      body,
    });
  });

  describe("a large raw body", () => {
    const headers = { "x-kadro-file-id": "7", "x-kadro-save-as": "false" };
    const octets = { "Content-Type": "application/octet-stream" };
    const sent = (fetch: ReturnType<typeof vi.fn>) =>
      fetch.mock.calls.map(([address, init]) => ({ address, headers: init.headers, length: (init.body as Uint8Array).byteLength, first: (init.body as Uint8Array)[0] }));

    it.each([
      ["of one piece's size goes whole", BODY_PIECE_BYTES],
      ["over the largest any command takes goes whole, for its command to refuse", 64 * 1024 * 1024 + 1],
    ])("%s", async (_, size) => {
      const fetch = vi.fn().mockResolvedValue(answer(400, "text/plain", "Invalid project payload"));
      vi.stubGlobal("fetch", fetch);
      await expect(invoke("save_project_bytes", { body: new Uint8Array(size), headers })).rejects.toBe("Invalid project payload");
      expect(sent(fetch)).toEqual([{ address: `ipc://localhost/save_project_bytes?bytes=${size}&answer-pieces=1`, headers: { ...octets, ...headers }, length: size, first: 0 }]);
    });

    it("goes in pieces, in order, the command's headers with the last; its answer is the last piece's", async () => {
      const size = 2 * BODY_PIECE_BYTES + 5;
      const body = new Uint8Array(size);
      body[0] = 1;
      body[BODY_PIECE_BYTES] = 2;
      body[2 * BODY_PIECE_BYTES] = 3;
      const fetch = vi
        .fn()
        .mockResolvedValueOnce(answer(200, "application/json", "null"))
        .mockResolvedValueOnce(answer(200, "application/json", "null"))
        .mockResolvedValueOnce(answer(200, "application/json", '{"fileId":4,"fileName":"a.vintra"}'));
      vi.stubGlobal("fetch", fetch);
      await expect(invoke("save_project_bytes", { body, headers })).resolves.toEqual({ fileId: 4, fileName: "a.vintra" });
      const upload = /upload=([^&]+)/.exec(fetch.mock.calls[0][0])![1];
      const place = (at: number, length: number) => `ipc://localhost/save_project_bytes?bytes=${length}&upload=${upload}&at=${at}&total=${size}&answer-pieces=1`;
      expect(sent(fetch)).toEqual([
        { address: place(0, BODY_PIECE_BYTES), headers: octets, length: BODY_PIECE_BYTES, first: 1 },
        { address: place(BODY_PIECE_BYTES, BODY_PIECE_BYTES), headers: octets, length: BODY_PIECE_BYTES, first: 2 },
        { address: place(2 * BODY_PIECE_BYTES, 5), headers: { ...octets, ...headers }, length: 5, first: 3 },
      ]);
      // The pieces are views of the body, not copies made on the page.
      expect(fetch.mock.calls.every(([, init]) => (init.body as Uint8Array).buffer === body.buffer)).toBe(true);
    });

    it("sends each piece once the one before was taken, and stops at a refused one with its text", async () => {
      let take: (response: Response) => void = () => {};
      const fetch = vi
        .fn()
        .mockReturnValueOnce(new Promise<Response>((resolve) => (take = resolve)))
        .mockResolvedValueOnce(answer(400, "text/plain", "Body upload failed: a piece came out of order or its upload is gone"));
      vi.stubGlobal("fetch", fetch);
      const call = invoke("write_recovery_bytes", { body: new Uint8Array(3 * BODY_PIECE_BYTES), headers });
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(fetch).toHaveBeenCalledTimes(1);
      take(answer(200, "application/json", "null"));
      await expect(call).rejects.toBe("Body upload failed: a piece came out of order or its upload is gone");
      expect(fetch).toHaveBeenCalledTimes(2);
    });

    it("names each body's pieces apart", async () => {
      const fetch = vi.fn().mockImplementation(() => Promise.resolve(answer(200, "application/json", "null")));
      vi.stubGlobal("fetch", fetch);
      await Promise.all([0, 1].map(() => invoke("write_recovery_bytes", { body: new Uint8Array(BODY_PIECE_BYTES + 1) })));
      const uploads = new Set(fetch.mock.calls.map(([address]) => /upload=([^&]+)/.exec(address)![1]));
      expect(uploads.size).toBe(2);
    });
  });

  describe("a large raw answer the host holds", () => {
    const held = (answerNumber: unknown, length: unknown) =>
      new Response(JSON.stringify({ answer: answerNumber, length }), { status: 200, headers: { "content-type": "application/vnd.vintra.answer-pieces+json" } });
    const bytes = (length: number, first: number) => {
      const piece = new Uint8Array(length);
      piece[0] = first;
      return answer(200, "application/octet-stream", piece);
    };

    it("is fetched piece by piece, each after the one before, into one buffer", async () => {
      const length = 2 * BODY_PIECE_BYTES + 3;
      const fetch = vi
        .fn()
        .mockResolvedValueOnce(held(7, length))
        .mockResolvedValueOnce(bytes(BODY_PIECE_BYTES, 1))
        .mockResolvedValueOnce(bytes(BODY_PIECE_BYTES, 2))
        .mockResolvedValueOnce(bytes(3, 3));
      vi.stubGlobal("fetch", fetch);
      const answer = await invoke<Uint8Array>("open_project_bytes");
      expect([answer.length, answer[0], answer[BODY_PIECE_BYTES], answer[2 * BODY_PIECE_BYTES]]).toEqual([length, 1, 2, 3]);
      expect(fetch.mock.calls.map(([address]) => address)).toEqual([
        "ipc://localhost/open_project_bytes?answer-pieces=1",
        `ipc://localhost/open_project_bytes?answer=7&at=0&length=${BODY_PIECE_BYTES}`,
        `ipc://localhost/open_project_bytes?answer=7&at=${BODY_PIECE_BYTES}&length=${BODY_PIECE_BYTES}`,
        `ipc://localhost/open_project_bytes?answer=7&at=${2 * BODY_PIECE_BYTES}&length=3`,
      ]);
    });

    it.each([
      ["a refused piece with its text", [held(7, 10), answer(400, "text/plain", "Answer download failed: the piece runs past the answer's end")], "Answer download failed: the piece runs past the answer's end"],
      ["a short piece", [held(7, 10), bytes(9, 0)], "Answer download failed: a piece came short"],
      ["an unreadable note", [held("7", 10)], "Answer download failed: the host's note is not readable"],
      ["a note of a length past every answer", [held(7, 2 ** 40)], "Answer download failed: the host's note is not readable"],
    ])("fails at %s", async (_, responses, text) => {
      const fetch = vi.fn();
      for (const response of responses) fetch.mockResolvedValueOnce(response);
      vi.stubGlobal("fetch", fetch);
      await expect(invoke("open_project_bytes")).rejects.toBe(text);
    });
  });

  it("escapes the command name into the address", async () => {
    const fetch = vi.fn().mockResolvedValue(answer(400, "text/plain", "Command open_png  not found"));
    vi.stubGlobal("fetch", fetch);
    await expect(invoke("open_png ")).rejects.toBe("Command open_png  not found");
    expect(fetch.mock.calls[0][0]).toBe("ipc://localhost/open_png%20?answer-pieces=1");
  });

  it("rejects with the failure text of a non-2xx answer", async () => {
    vi.stubGlobal("fetch", vi.fn().mockResolvedValue(answer(400, "text/plain; charset=utf-8", "EXTERNAL_FILE_CHANGED")));
    await expect(invoke("save_project", {})).rejects.toBe("EXTERNAL_FILE_CHANGED");
  });

  it("falls back to the message channel when a JSON request cannot be made", async () => {
    vi.stubGlobal("fetch", vi.fn().mockRejectedValue(new TypeError("Load failed")));
    const ipc = { postMessage: vi.fn().mockResolvedValue([1]) };
    installHandlers({ ipc });
    await expect(invoke("list_recoveries", { a: 1 })).resolves.toEqual([1]);
    expect(ipc.postMessage).toHaveBeenCalledWith({ command: "list_recoveries", args: '{"a":1}' });
    ipc.postMessage.mockRejectedValue(new Error("Invalid recovery identifier"));
    await expect(invoke("read_recovery", {})).rejects.toBe("Invalid recovery identifier");
  });

  it("passes the request failure on when there is no message channel", async () => {
    const failure = new TypeError("Load failed");
    vi.stubGlobal("fetch", vi.fn().mockRejectedValue(failure));
    await expect(invoke("open_png")).rejects.toBe(failure);
  });
});
