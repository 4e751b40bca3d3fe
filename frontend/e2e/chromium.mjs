// Headless Chromium for the browser tests and benchmarks: the machine's own
// browser, a fresh profile per run, and the flags that keep it off the network.
import { chromium } from "playwright-core";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** Launches Chromium with a new profile; `close` ends it and removes the profile. */
export async function launchChromium(name, options = {}) {
  const profile = mkdtempSync(join(tmpdir(), `vintra-${name}-`));
  // The persistent context is how the driver takes a user-data-dir.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    ...options,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const close = async () => {
    await context.close().catch(() => undefined);
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}
