/**
 * The shared corpus of project files: every file's expected answer from the
 * page reader, beside the native reader's (which its own tests check).
 */
import { readFileSync } from "node:fs";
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
/** Read unconditionally: a missing or empty corpus fails the suite instead of skipping it. */
function readManifest(): CorpusCase[] {
  try {
    return JSON.parse(readFileSync(MANIFEST, "utf8")) as CorpusCase[];
  } catch (error) {
    throw new Error(`The project corpus is missing or unreadable: ${MANIFEST}`, { cause: error });
  }
}
const cases = readManifest();

function readAsText(file: string): string {
  // The text reader sees the file as it is: a byte-order mark stays in the text.
  return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(readFileSync(resolve(CORPUS, file)));
}

describe("project corpus, page reader", () => {
  it("holds cases", () => expect(cases.length).toBeGreaterThan(0));

  it.each(cases.map((c) => [c.file, c] as const))("%s", (_file, c) => {
    const read = () => parseProject(readAsText(c.file));
    if (c.page === "ok") expect(read).not.toThrow();
    else if (c.page.startsWith("JSON:")) expect(read).toThrow(SyntaxError);
    else expect(read).toThrow(new Error(c.page));
  });
});
