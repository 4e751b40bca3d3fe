#!/usr/bin/env node
// Packs the front end's build output for embedding in the program: every file
// becomes one Brotli stream in frontend.blob, and frontend.manifest lists the
// streams by served path together with the SHA-256 source expressions that the
// page policy allows for the script files.
//
// Usage: pack-frontend.mjs <build output folder> <destination folder>
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync, existsSync } from "node:fs";
import { join, relative, sep } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: pack-frontend.mjs <build output folder> <destination folder>");
  process.exit(2);
}

function listFiles(folder) {
  const found = [];
  for (const name of readdirSync(folder).sort()) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) found.push(...listFiles(path));
    else found.push(path);
  }
  return found;
}

// Quality 5 packs scripts about as small as 11 and a hundred times faster.
const brotliOptions = {
  params: { [constants.BROTLI_PARAM_QUALITY]: 5, [constants.BROTLI_PARAM_LGWIN]: 22 },
};

const streams = [];
const lines = [];
const scriptSources = [];
let offset = 0;
for (const file of listFiles(input)) {
  const served = "/" + relative(input, file).split(sep).join("/");
  if (served.includes("\t") || served.includes("\n")) throw new Error(`unusable file name: ${served}`);
  const content = readFileSync(file);
  const packed = brotliCompressSync(content, {
    ...brotliOptions,
    params: { ...brotliOptions.params, [constants.BROTLI_PARAM_SIZE_HINT]: content.length },
  });
  streams.push(packed);
  lines.push(`F\t${offset}\t${packed.length}\t${content.length}\t${served}`);
  offset += packed.length;
  if (served.endsWith(".js")) {
    scriptSources.push(`'sha256-${createHash("sha256").update(content).digest("base64")}'`);
  }
  if (served.endsWith(".html")) lines.push(`P\t${served}`);
}
// Byte order, so the same build always yields the same policy text.
scriptSources.sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
for (const source of scriptSources) lines.push(`S\t${source}`);

mkdirSync(output, { recursive: true });
// Unchanged outputs keep their times, so the program is not relinked for nothing.
function writeIfChanged(path, data) {
  if (existsSync(path) && Buffer.compare(readFileSync(path), data) === 0) return;
  writeFileSync(path, data);
}
writeIfChanged(join(output, "frontend.blob"), Buffer.concat(streams));
writeIfChanged(join(output, "frontend.manifest"), Buffer.from(lines.join("\n") + "\n"));
console.log(`packed ${streams.length} files: ${offset} bytes`);
