// Builds the reference-image bench bundle and runs it in the program's page on
// a private Xvfb display, with a 4096 x 4096 photo made for the run.
// Usage: node tools/bench.d/pixel-source.mjs <hooks build directory>
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { repo, withBenchBundle } from "./lib/bench-bundle.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const program = join(resolve(repo, process.argv[2] ?? "build-bench-hooks"), "vintra");
const makePhoto =
  "/usr/bin/python3 -c \"from PIL import Image; s=4096; r=Image.linear_gradient('L').resize((s,s)); " +
  "Image.merge('RGB',(r,r.rotate(90),Image.effect_noise((s,s),48))).save('photo.jpg',quality=90)\"";

const lib = { entry: join(here, "pixel-source-entry.ts"), name: "VintraPixelSourceBench", formats: ["iife"], fileName: () => "bundle.js" };
await withBenchBundle("pixel-source", { lib }, async (work) => {
  const bundle = readFileSync(join(work, "bundle.js"), "utf8");
  const caseFile = join(work, "case.js");
  writeFileSync(
    caseFile,
    `// setup: ${makePhoto}\n${bundle}\n` +
      `const figures = await VintraPixelSourceBench.run((answers) => testHost("queueDialogAnswers", { answers }), "@FILES@/photo.jpg");\n` +
      `check("figures measured", true);\nreturn { ...result(), figures };\n`,
  );
  const output = execFileSync(join(repo, "tests/e2e/run-case.sh"), [program, caseFile], { encoding: "utf8", env: { ...process.env, VINTRA_TEST_TIMEOUT: "600" } });
  const { figures } = JSON.parse(output.slice(output.indexOf("{")));
  console.log("reference images in the program (ms, page call to raster; targets: open 1000, resize 300):");
  for (const [name, ms] of Object.entries(figures)) console.log(`  ${name}: ${ms}`);
});
