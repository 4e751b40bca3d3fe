/**
 * The shared corpus of project files: every file's expected answer from the
 * page reader, beside the native reader's (which its own tests check).
 */
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { parseProject } from "./project-format";

interface CorpusCase {
  file: string;
  page: string;
  native: string;
  what: string;
}

const CORPUS = resolve(__dirname, "../../tests/fixtures/projects");
const MANIFEST = resolve(CORPUS, "cases.json");
const cases: CorpusCase[] = existsSync(MANIFEST) ? JSON.parse(readFileSync(MANIFEST, "utf8")) : [];

function readAsText(file: string): string {
  // The text reader sees the file as it is: a byte-order mark stays in the text.
  return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(readFileSync(resolve(CORPUS, file)));
}

describe.skipIf(cases.length === 0)("project corpus, page reader", () => {
  it.each(cases.map((c) => [c.file, c] as const))("%s", (_file, c) => {
    const read = () => parseProject(readAsText(c.file));
    if (c.page === "ok") expect(read).not.toThrow();
    else if (c.page.startsWith("JSON:")) expect(read).toThrow(SyntaxError);
    else expect(read).toThrow(new Error(c.page));
  });
});
