// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createProject, type Project } from "../model/document";
import { serializeProjectText } from "../model/project-codec";
import { PROJECT_CODEC_FAILURE, runProjectCodecJob } from "../model/project-codec-job";
import { mockWorkerClass } from "../workers/mock-worker";
import { byteList } from "./json-arguments";
import { decodePngToRgba } from "./png-codec";

const invoke = vi.fn();
const invokeForResponse = vi.fn();

/** The wrappers module as the desktop host or a plain browser loads it. */
async function load(desktop: boolean) {
  vi.resetModules();
  vi.doMock("./bridge", () => ({ isDesktop: desktop, invoke, invokeForResponse }));
  return import("./commands");
}

function framed(fileId: number, fileName: string, project: string): Uint8Array {
  const header = new TextEncoder().encode(JSON.stringify({ fileId, fileName }));
  const body = new TextEncoder().encode(project);
  const out = new Uint8Array(4 + header.length + body.length);
  new DataView(out.buffer).setUint32(0, header.length, true);
  out.set(header, 4);
  out.set(body, 4 + header.length);
  return out;
}

async function projectText(name = "Hero", width = 4, height = 4): Promise<string> {
  return serializeProjectText(createProject(width, height, name));
}

beforeEach(() => {
  invoke.mockReset();
  invokeForResponse.mockReset();
});
afterEach(() => vi.useRealTimers());

describe("with the desktop host", () => {
  it("opens a framed project and saves it back with the file's id", async () => {
    const host = await load(true);
    invoke.mockResolvedValueOnce(framed(5, "hero.vintra", await projectText()));
    const opened = await host.openProjectFile();
    expect(invoke).toHaveBeenLastCalledWith("open_project_bytes");
    expect(opened?.name).toBe("Hero");
    expect(host.getCurrentFileName()).toBe("hero.vintra");

    invoke.mockResolvedValueOnce({ fileId: 6, fileName: "hero.vintra" });
    expect(await host.saveProjectFile(opened!)).toBe(true);
    expect(invoke).toHaveBeenLastCalledWith("save_project", { content: await serializeProjectText(opened!), fileId: 5, saveAs: false });

    invoke.mockResolvedValueOnce(null);
    expect(await host.saveProjectFile(opened!, true)).toBe(false);
    expect(invoke.mock.lastCall?.[1]).toMatchObject({ fileId: 6, saveAs: true });

    // Neither a cancelled save nor a refused one changes the session.
    invoke.mockRejectedValueOnce("EXTERNAL_FILE_CHANGED");
    await expect(host.saveProjectFile(opened!)).rejects.toBe("EXTERNAL_FILE_CHANGED");
    invoke.mockResolvedValueOnce(null);
    await host.saveProjectFile(opened!);
    expect(invoke.mock.lastCall?.[1]).toMatchObject({ fileId: 6 });

    host.clearFileSession();
    expect(host.getCurrentFileName()).toBe("");
    invoke.mockResolvedValueOnce(null);
    await host.saveProjectFile(opened!);
    expect(invoke.mock.lastCall?.[1]).toMatchObject({ fileId: null });
  });

  it("keeps the session when an open is cancelled or its project does not read", async () => {
    const host = await load(true);
    invoke.mockResolvedValueOnce(framed(1, "a.vintra", await projectText()));
    await host.openProjectFile();
    invoke.mockResolvedValueOnce(new Uint8Array(0));
    expect(await host.openProjectFile()).toBeNull();
    invoke.mockResolvedValueOnce(framed(2, "b.vintra", '{"format":"kadro"}'));
    await expect(host.openProjectFile()).rejects.toThrow();
    expect(host.getCurrentFileName()).toBe("a.vintra");
    invoke.mockResolvedValueOnce(new Uint8Array(0));
    expect(await host.openStartupProject()).toBeNull();
    expect(invoke).toHaveBeenLastCalledWith("open_startup_project_bytes");
  });

  it("chooses the raw body from 262,144 cells", async () => {
    const host = await load(true);
    invoke.mockResolvedValue(null);
    const small: Project = createProject(511, 513, "Small");
    await host.saveProjectFile(small);
    expect(invoke.mock.lastCall?.[0]).toBe("save_project");
    const large: Project = createProject(512, 512, "Large");
    await host.saveProjectFile(large, true);
    const [command, call] = invoke.mock.lastCall!;
    expect(command).toBe("save_project_bytes");
    expect(call.headers).toEqual({ "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
    expect(new TextDecoder().decode(call.body)).toBe(await serializeProjectText(large));

    invoke.mockResolvedValueOnce({ fileId: 9, fileName: "l.vintra" });
    await host.saveProjectFile(large);
    await host.saveProjectFile(large);
    expect(invoke.mock.lastCall?.[1].headers).toEqual({ "x-kadro-file-id": "9", "x-kadro-save-as": "false" });
  });

  it("sends images as byte lists", async () => {
    const host = await load(true);
    invoke.mockResolvedValueOnce(true);
    const raster = { name: "Sprite", width: 1, height: 1, pixels: new Uint32Array([0x01020304]) };
    expect(await host.exportPngImage(raster)).toBe(true);
    expect(invoke).toHaveBeenLastCalledWith("export_png", { name: "Sprite", width: 1, height: 1, rgba: byteList(new Uint8ClampedArray([1, 2, 3, 4])) });

    const answer = JSON.stringify({ name: "Sheet.PNG", width: 1, height: 1, rgba: [9, 8, 7, 6] });
    invokeForResponse.mockResolvedValueOnce({ response: new Response(answer) });
    expect(await host.openPngImage()).toEqual({ name: "Sheet", width: 1, height: 1, pixels: new Uint32Array([0x09080706]) });
    expect(invokeForResponse).toHaveBeenLastCalledWith("open_png");
    invokeForResponse.mockResolvedValueOnce({ response: new Response("null") });
    expect(await host.openPngImage()).toBeNull();
  });

  it("moves clipboard images as RGBA bytes; the pasted one is named Clipboard", async () => {
    const host = await load(true);
    invoke.mockResolvedValueOnce(null);
    await host.writeClipboardImage({ name: "Doc", width: 2, height: 1, pixels: new Uint32Array([0x01020304, 0xfffefd00]) });
    expect(invoke).toHaveBeenLastCalledWith("write_clipboard_image", { width: 2, height: 1, rgba: byteList(new Uint8ClampedArray([1, 2, 3, 4, 255, 254, 253, 0])) });
    await expect(host.writeClipboardImage({ name: "Doc", width: 2, height: 2, pixels: new Uint32Array(3) })).rejects.toThrow("Invalid raster dimensions");

    invokeForResponse.mockResolvedValueOnce({ response: new Response(JSON.stringify({ width: 1, height: 1, rgba: [9, 8, 7, 6] })) });
    expect(await host.readClipboardImage()).toEqual({ name: "Clipboard", width: 1, height: 1, pixels: new Uint32Array([0x09080706]) });
    expect(invokeForResponse).toHaveBeenLastCalledWith("read_clipboard_image");
    invokeForResponse.mockResolvedValueOnce({ response: new Response("null") });
    expect(await host.readClipboardImage()).toBeNull();
    invokeForResponse.mockResolvedValueOnce({ response: new Response(JSON.stringify({ width: 2, height: 1, rgba: [9, 8, 7, 6] })) });
    await expect(host.readClipboardImage()).rejects.toThrow("Invalid RGBA image");
  });

  it("bounds GIFs before composing any frame", async () => {
    const host = await load(true);
    const doc = createProject(1024, 1024, "Big");
    doc.frames = new Array(5).fill(doc.frames[0]);
    await expect(host.exportGifAnimation(doc)).rejects.toThrow("animationExportTooLarge");
    const many = createProject(1, 1, "Many");
    many.frames = new Array(255).fill(many.frames[0]);
    await expect(host.exportGifAnimation(many)).rejects.toThrow("animationExportTooLarge");
    many.frames = [];
    await expect(host.exportGifAnimation(many)).rejects.toThrow("animationExportTooLarge");
    expect(invoke).not.toHaveBeenCalled();

    many.frames = new Array(254).fill(createProject(1, 1, "x").frames[0]);
    invoke.mockResolvedValueOnce(true);
    await host.exportGifAnimation(many);
    expect(invoke.mock.lastCall?.[1].frames).toHaveLength(254);
    expect(invoke.mock.lastCall?.[1].frames[0]).toEqual({ durationMs: 100, rgba: byteList(new Uint8ClampedArray(4)) });
  });

  it("sends the atlas under the document's name and passes on the host's failure", async () => {
    const host = await load(true);
    invoke.mockRejectedValueOnce("export_atlas is not available yet");
    await expect(host.exportAtlasBundle(createProject(2, 2, "Hero"), [0], { columns: 1, scale: 1, padding: 0, spacing: 0 })).rejects.toBe(
      "export_atlas is not available yet",
    );
    expect(invoke.mock.lastCall?.[1]).toMatchObject({ name: "Hero", width: 2, height: 2, scale: 1, rgba: byteList(new Uint8ClampedArray(16)) });
  });

  it("reads an imported animation's text, in the codec worker once it is large", async () => {
    const host = await load(true);
    const { MockWorker, log } = mockWorkerClass(runProjectCodecJob, PROJECT_CODEC_FAILURE);
    vi.stubGlobal("Worker", MockWorker);
    try {
      const small = await projectText("Walk", 8, 8);
      invoke.mockResolvedValueOnce({ content: small, warnings: ["importGifFlattened"] });
      const imported = await host.importAnimationFile("gif");
      expect(invoke).toHaveBeenLastCalledWith("import_animation", { format: "gif" });
      expect([imported?.document.name, imported?.warnings]).toEqual(["Walk", ["importGifFlattened"]]);
      expect(log.created).toHaveLength(0);

      // 256 x 256 with 8 frames: more than 524,288 characters of text.
      const large = createProject(256, 256, "Big");
      large.frames = Array.from({ length: 8 }, (_, i) => ({ id: `f${i}`, durationMs: 100, cels: [new Uint32Array(256 * 256)] }));
      const content = await serializeProjectText(large);
      expect(content.length).toBeGreaterThanOrEqual(524_288);
      const workersBefore = log.created.length;
      invoke.mockResolvedValueOnce({ content, warnings: [] });
      const big = await host.importAtlasBundle();
      expect(invoke).toHaveBeenLastCalledWith("import_atlas", {});
      expect(big?.document.frames).toHaveLength(8);
      expect(log.created.slice(workersBefore).map((worker) => worker.url)).toEqual([expect.stringContaining("project-codec.worker")]);

      invoke.mockResolvedValueOnce(null);
      expect(await host.importAtlasBundle()).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("in a browser", () => {
  function chooseFile(file: File | null) {
    vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (this: HTMLInputElement) {
      if (file === null) {
        this.dispatchEvent(new Event("cancel"));
        return;
      }
      Object.defineProperty(this, "files", { value: [file] });
      this.dispatchEvent(new Event("change"));
    });
  }

  function captureDownloads() {
    const downloads: { name: string; blob: Blob }[] = [];
    const blobs = new Map<string, Blob>();
    URL.createObjectURL = vi.fn((blob: Blob) => {
      const url = `blob:${blobs.size}`;
      blobs.set(url, blob);
      return url;
    });
    URL.revokeObjectURL = vi.fn();
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push({ name: this.download, blob: blobs.get(this.getAttribute("href")!)! });
    });
    return downloads;
  }

  // jsdom's blobs cannot be read back; Node's can, as the web view's can.
  const pageBlob = { Blob: globalThis.Blob, File: globalThis.File };
  beforeEach(() => Object.assign(globalThis, { Blob: NodeBlob, File: NodeFile }));
  afterEach(() => {
    Object.assign(globalThis, pageBlob);
    vi.restoreAllMocks();
  });

  it("refuses host-only work before anything else and calls nothing", async () => {
    const host = await load(false);
    expect(await host.openStartupProject()).toBeNull();
    await expect(host.importAtlasBundle()).rejects.toThrow("ANIMATION_DESKTOP_ONLY");
    await expect(host.importAnimationFile("gif")).rejects.toThrow("ANIMATION_DESKTOP_ONLY");
    await expect(host.exportGifAnimation(createProject(1, 1, "a"))).rejects.toThrow("GIF export requires the desktop app");
    await expect(host.readClipboardImage()).rejects.toThrow("CLIPBOARD_DESKTOP_ONLY");
    await expect(host.writeClipboardImage({ name: "a", width: 1, height: 1, pixels: new Uint32Array(1) })).rejects.toThrow("CLIPBOARD_DESKTOP_ONLY");
    await expect(host.exportAtlasBundle(createProject(1, 1, "a"), [0], { columns: 1, scale: 1, padding: 0, spacing: 0 })).rejects.toThrow(
      "atlasDesktopOnly",
    );
    expect(invoke).not.toHaveBeenCalled();
  });

  it("downloads saves and PNG exports, revoking each address a second later", async () => {
    vi.useFakeTimers();
    const host = await load(false);
    const downloads = captureDownloads();
    const doc = createProject(2, 1, "Sprite");
    expect(await host.saveProjectFile(doc)).toBe(true);
    expect(downloads[0].name).toBe("Sprite.vintra");
    expect(downloads[0].blob.type).toBe("application/json");
    expect(await downloads[0].blob.text()).toBe(await serializeProjectText(doc));
    expect(host.getCurrentFileName()).toBe("");

    const pixels = new Uint32Array([0xff000000, 0x10203080]);
    expect(await host.exportPngImage({ name: "Sprite", width: 2, height: 1, pixels })).toBe(true);
    expect(downloads[1].name).toBe("Sprite.png");
    const decoded = decodePngToRgba(new Uint8Array(await downloads[1].blob.arrayBuffer()));
    expect(Array.from(decoded.rgba)).toEqual([255, 0, 0, 0, 16, 32, 48, 128]);

    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledTimes(2);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("counts a chooser that closes without a word as cancelled", async () => {
    vi.useFakeTimers();
    const host = await load(false);
    vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(() => window.dispatchEvent(new Event("focus")));
    const picked = host.pickBrowserFile(".vintra");
    vi.advanceTimersByTime(1000);
    expect(await picked).toBeNull();
  });

  it("opens projects from the file chooser as strict UTF-8", async () => {
    const host = await load(false);
    chooseFile(null);
    expect(await host.openProjectFile()).toBeNull();
    vi.restoreAllMocks();

    chooseFile(new File([await projectText("Chosen")], "chosen.vintra"));
    expect((await host.openProjectFile())?.name).toBe("Chosen");
    vi.restoreAllMocks();

    const text = new TextEncoder().encode(await projectText("Bad\u00e9"));
    const at = text.indexOf(0xc3);
    chooseFile(new File([text.subarray(0, at), new Uint8Array([0xff]), text.subarray(at + 2)], "bad.vintra"));
    await expect(host.openProjectFile()).rejects.toThrow(TypeError);
    vi.restoreAllMocks();

    const huge = new File(["{}"], "huge.vintra");
    Object.defineProperty(huge, "size", { value: 64 * 1024 * 1024 + 1 });
    chooseFile(huge);
    await expect(host.openProjectFile()).rejects.toThrow("Project too large");
  });

  it("opens PNG images without a canvas", async () => {
    const host = await load(false);
    const { encodeRgbaPng } = await import("./png-codec");
    chooseFile(new File([encodeRgbaPng(1, 2, new Uint8Array([1, 2, 3, 0, 4, 5, 6, 7])) as BlobPart], "Sheet.PNG"));
    expect(await host.openPngImage()).toEqual({ name: "Sheet", width: 1, height: 2, pixels: new Uint32Array([0x01020300, 0x04050607]) });
    vi.restoreAllMocks();

    const png = encodeRgbaPng(1, 1, new Uint8Array(4));
    new DataView(png.buffer, png.byteOffset).setUint32(16, 8193);
    chooseFile(new File([png as BlobPart], "wide.png"));
    await expect(host.openPngImage()).rejects.toThrow("PNG dimensions exceed limits");
    vi.restoreAllMocks();

    const huge = new File(["x"], "huge.png");
    Object.defineProperty(huge, "size", { value: 64 * 1024 * 1024 + 1 });
    chooseFile(huge);
    await expect(host.openPngImage()).rejects.toThrow("PNG_IMPORT_LIMIT");
  });
});
