// Prints a page benchmark's figures, one a line, each with the baseline it is
// to be read against and its target, so the ratio stays readable on a loaded
// machine. A figure of "" is a line of its own (a heading or a note), and the
// reply's `order` keeps the case's order.
// Usage: node print-figures.mjs <rows.json> [native.json] < case-output
//   rows.json: { "<figure>": { "target": "≤ 1000", "baseline": "<figure or
//   native benchmark name>" } }; figures without a row print bare.
//   native.json: Google Benchmark's JSON output, whose real times are the
//   baselines named by benchmark.
import { readFileSync } from "node:fs";

const [rowsFile, nativeFile] = process.argv.slice(2);
const rows = JSON.parse(readFileSync(rowsFile, "utf8"));
const native = {};
try {
  if (nativeFile) {
    for (const bench of JSON.parse(readFileSync(nativeFile, "utf8")).benchmarks ?? []) {
      native[bench.name.replace(/\/real_time$/, "")] = bench.real_time;
    }
  }
} catch {
  // No native figures: the rows say so.
}

let text = "";
process.stdin.on("data", (chunk) => (text += chunk));
process.stdin.on("end", () => {
  let figures;
  let order;
  try {
    ({ figures, order } = JSON.parse(text));
    if (typeof figures !== "object" || figures === null) throw new Error("no figures");
  } catch {
    console.log(text);
    process.exitCode = 1;
    return;
  }
  const round = (value) => Math.round(value * 10) / 10;
  // The case's own order where it gives one (its reply does not keep the keys'), else by name.
  for (const key of order ?? Object.keys(figures).sort((a, b) => a.localeCompare(b))) {
    const value = figures[key];
    const row = rows[key];
    if (value === "") {
      // A line of its own: a heading or a note.
      console.log(`  ${key}`);
      continue;
    }
    if (!row) {
      console.log(`  ${key}: ${value}`);
      continue;
    }
    const parts = [`  ${key}: ${value}`];
    if (row.baseline) {
      const base = row.baseline in figures ? figures[row.baseline] : native[row.baseline];
      parts.push(base === undefined ? `${row.baseline} not measured` : `${row.baseline} ${round(base)} (x${round(value / base)})`);
    }
    if (row.target) parts.push(`target ${row.target}`);
    console.log(parts.join(" | "));
  }
});
