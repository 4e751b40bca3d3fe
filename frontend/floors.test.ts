/**
 * The page code's floors, checked on its import graph. The root (`app/`)
 * composes the editor and nothing imports it; the kit (`ui/`, `settings/`,
 * `keys/`) sits beneath the features and imports none of them; and no module
 * reaches itself again through its imports, type-only and on-demand imports
 * included, since a circle ties its modules into one whatever their folders say.
 *
 * The graph is read from the sources with TypeScript's own import scanner, so
 * an import in a comment or a string never counts. Workers started from a
 * module address (`new URL(…, import.meta.url)`) count as imports for the
 * floors but not for circles, since a worker runs apart from the module that
 * starts it.
 */
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";

const FRONTEND = import.meta.dirname;
/** Folders outside the page code whose scripts import it. */
const OUTSIDE_SCRIPTS = [resolve(FRONTEND, "../tools/bench.d")];

const ROOT = "app";
const KIT = ["ui", "settings", "keys"];
/** What the kit may import besides itself: the model and the messages. */
const BENEATH_KIT = ["model", "i18n"];

const SOURCE = /\.(ts|tsx|mjs|js)$/;
const MODULE = /\.(ts|tsx)$/;
const RESOLVED = ["", ".ts", ".tsx", ".mjs", ".js", "/index.ts"];
const WORKER_ADDRESS = /new\s+URL\(\s*["'](\.{1,2}\/[^"']+)["']\s*,\s*import\.meta\.url\s*\)/g;

interface Edge {
  from: string;
  to: string;
  /** A worker started from the module's address rather than imported. */
  worker: boolean;
}

/** The relative specifiers a source imports (static, type-only, re-exports, `import()`), and the workers it starts. */
function importsOf(text: string): { imports: string[]; workers: string[] } {
  const imports = ts
    .preProcessFile(text, true, true)
    .importedFiles.map((file) => file.fileName)
    .filter((name) => name.startsWith("."));
  const workers = [...text.matchAll(WORKER_ADDRESS)].map((match) => match[1]);
  return { imports, workers };
}

function sourceFiles(folder: string, into: string[] = []): string[] {
  for (const name of readdirSync(folder)) {
    if (name === "node_modules" || name === "dist") continue;
    const path = join(folder, name);
    if (statSync(path).isDirectory()) sourceFiles(path, into);
    else if (SOURCE.test(name)) into.push(path);
  }
  return into;
}

function resolveImport(from: string, specifier: string): string | null {
  const base = resolve(dirname(from), specifier.split("?")[0]);
  for (const ending of RESOLVED) {
    const path = base + ending;
    if (existsSync(path) && statSync(path).isFile()) return path;
  }
  return null;
}

/** Every import between files, named relative to the page code's folder. */
function importGraph(): Edge[] {
  const files = [FRONTEND, ...OUTSIDE_SCRIPTS].flatMap((folder) => sourceFiles(folder));
  const edges: Edge[] = [];
  for (const file of files) {
    const { imports, workers } = importsOf(readFileSync(file, "utf8"));
    const add = (specifier: string, worker: boolean) => {
      const target = resolveImport(file, specifier);
      if (target !== null) edges.push({ from: relative(FRONTEND, file), to: relative(FRONTEND, target), worker });
    };
    for (const specifier of imports) add(specifier, false);
    for (const specifier of workers) add(specifier, true);
  }
  return edges;
}

/** The top folder of the page code a file belongs to ("" for files beside the folders, ".." outside them). */
function roomOf(path: string): string {
  const [first, ...rest] = path.split("/");
  return rest.length === 0 ? "" : first;
}

/** The groups of modules that import one another in a circle (strongly connected, more than one module or a self-import). */
function importCircles(edges: readonly Pick<Edge, "from" | "to">[]): string[][] {
  const next = new Map<string, string[]>();
  for (const { from, to } of edges) {
    next.set(from, [...(next.get(from) ?? []), to]);
    if (!next.has(to)) next.set(to, []);
  }
  // Tarjan's algorithm, iterative so a long chain of imports cannot overflow the stack.
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const circles: string[][] = [];
  let counter = 0;
  for (const start of next.keys()) {
    if (index.has(start)) continue;
    const work: { node: string; edge: number }[] = [{ node: start, edge: 0 }];
    index.set(start, counter);
    low.set(start, counter++);
    stack.push(start);
    onStack.add(start);
    while (work.length > 0) {
      const frame = work[work.length - 1];
      const targets = next.get(frame.node)!;
      if (frame.edge < targets.length) {
        const target = targets[frame.edge++];
        if (!index.has(target)) {
          index.set(target, counter);
          low.set(target, counter++);
          stack.push(target);
          onStack.add(target);
          work.push({ node: target, edge: 0 });
        } else if (onStack.has(target)) {
          low.set(frame.node, Math.min(low.get(frame.node)!, index.get(target)!));
        }
        continue;
      }
      work.pop();
      if (work.length > 0) {
        const parent = work[work.length - 1].node;
        low.set(parent, Math.min(low.get(parent)!, low.get(frame.node)!));
      }
      if (low.get(frame.node) !== index.get(frame.node)) continue;
      const group: string[] = [];
      let member: string;
      do {
        member = stack.pop()!;
        onStack.delete(member);
        group.push(member);
      } while (member !== frame.node);
      if (group.length > 1 || targets.includes(frame.node)) circles.push(group.sort());
    }
  }
  return circles;
}

const describeEdge = ({ from, to }: Edge) => `${from} -> ${to}`;

describe("the import scan", () => {
  it.each([
    ["a type-only import", 'import type { A } from "./a";', ["./a"], []],
    ["a re-export", 'export { b } from "../b";', ["../b"], []],
    ["an import on demand", 'const load = () => import("./window");', ["./window"], []],
    ["a type of an import on demand", 'type W = typeof import("./window");', ["./window"], []],
    ["a stylesheet", 'import "../styles/app.css";', ["../styles/app.css"], []],
    ["a package, which is not ours", 'import { useState } from "react";', [], []],
    ["an import in a comment or a string, which is none", '// import { a } from "./a";\nconst s = "from \\"./b\\"";', [], []],
    ["a worker started from its address", 'new Worker(new URL("../workers/a.worker.ts", import.meta.url), { type: "module" });', [], ["../workers/a.worker.ts"]],
  ])("sees %s", (_, text, imports, workers) => {
    expect(importsOf(text)).toEqual({ imports, workers });
  });
});

describe("the circle finder", () => {
  it.each([
    ["a chain", [["a", "b"], ["b", "c"]], []],
    ["two modules importing each other", [["a", "b"], ["b", "a"]], [["a", "b"]]],
    ["a circle of three beside a chain", [["a", "b"], ["b", "c"], ["c", "a"], ["c", "d"]], [["a", "b", "c"]]],
    ["a module importing itself", [["a", "a"]], [["a"]]],
    ["a diamond", [["a", "b"], ["a", "c"], ["b", "d"], ["c", "d"]], []],
  ])("finds the circles of %s", (_, pairs, circles) => {
    expect(importCircles(pairs.map(([from, to]) => ({ from, to })))).toEqual(circles);
  });
});

describe("the page code's floors", () => {
  const edges = importGraph();

  // Without this, a scan that found nothing (or a kit room renamed) would pass every rule below.
  it("sees the root import every kit room", () => {
    const unseen = KIT.filter((room) => !edges.some((edge) => roomOf(edge.from) === ROOT && roomOf(edge.to) === room));
    expect(unseen).toEqual([]);
  });

  it("nothing outside the root imports the root", () => {
    const upward = edges.filter((edge) => roomOf(edge.from) !== ROOT && roomOf(edge.to) === ROOT);
    expect(upward.map(describeEdge)).toEqual([]);
  });

  it("the kit imports only the kit, the model and the messages", () => {
    const allowed = new Set([...KIT, ...BENEATH_KIT]);
    const outward = edges.filter((edge) => KIT.includes(roomOf(edge.from)) && !allowed.has(roomOf(edge.to)));
    expect(outward.map(describeEdge)).toEqual([]);
  });

  it("no module imports itself back through other modules", () => {
    const imports = edges.filter((edge) => !edge.worker && MODULE.test(edge.from) && MODULE.test(edge.to));
    expect(importCircles(imports)).toEqual([]);
  });
});
