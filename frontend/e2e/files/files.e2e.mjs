// Browser tests of the project file flows without the desktop host: a new
// canvas (its size and its zoom), save as a download, opening through the file
// chooser (strict UTF-8, the document kept on failure, the view fitted). The whole editor page in headless Chromium.
// Run: node e2e/files/files.e2e.mjs (from frontend/).
import { launchChromium } from "../chromium.mjs";
import { readFileSync } from "node:fs";
import { expectEqual, openEditorPage, runPageCases } from "../page-cases.mjs";
import { serveBuilt } from "../serve-built.mjs";

const server = await serveBuilt(["index.html"]);
const { context, close: closeBrowser } = await launchChromium("files", { acceptDownloads: true, viewport: { width: 1280, height: 900 } });

let failures = 0;
try {
  const { page, errors } = await openEditorPage(context, server.url("index.html"));
  const button = (name) => page.getByRole("button", { name, exact: true });
  await button("New").waitFor({ timeout: 60000 });
  const size = () => page.textContent(".document-size");
  let savedPath = "";

  const cases = [
    ["a new canvas checks its size and takes its name", async () => {
      await button("New").click();
      await page.getByLabel("Project name").fill("Sprite");
      await page.getByLabel("Width").fill("0");
      await button("Create canvas").click();
      await page.getByText("Enter whole numbers from 1 to 1024 for width and height.").waitFor();
      expectEqual(await size(), "32 × 32 px", "size kept");
      await page.getByLabel("Width").fill("16");
      await page.getByLabel("Height").fill("8");
      await button("Create canvas").click();
      await page.waitForFunction(() => document.querySelector(".document-size")?.textContent === "16 × 8 px");
      expectEqual(await page.textContent(".document-name"), "Sprite", "name");
    }],
    ["save downloads <name>.vintra with the project text", async () => {
      const [download] = await Promise.all([page.waitForEvent("download"), button("Save project").click()]);
      expectEqual(download.suggestedFilename(), "Sprite.vintra", "file name");
      const project = JSON.parse(readFileSync(await download.path(), "utf8"));
      expectEqual([project.format, project.version, project.name, project.width, project.height], ["kadro", 5, "Sprite", 16, 8], "project");
      await page.getByText("Project saved").waitFor();
    }],
    ["a file that is not UTF-8 shows the error and keeps the document", async () => {
      const text = Buffer.from(JSON.stringify({ format: "kadro", version: 5, name: "Bad", width: 2, height: 2, layers: [], frames: [] }));
      const bytes = Buffer.concat([text.subarray(0, 40), Buffer.from([0xff]), text.subarray(41)]);
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), button("Open").click()]);
      expectEqual(await chooser.element().getAttribute("accept"), ".vintra", "accept list");
      await chooser.setFiles({ name: "bad.vintra", mimeType: "application/octet-stream", buffer: bytes });
      await page.locator(".error-modal").waitFor();
      expectEqual(await size(), "16 × 8 px", "document kept");
      expectEqual(await page.textContent(".document-name"), "Sprite", "name kept");
      await page.locator(".error-modal .modal-actions button").click();
    }],
    ["a saved file opens again", async () => {
      const [download] = await Promise.all([page.waitForEvent("download"), button("Save project").click()]);
      savedPath = await download.path();
      await button("New").click();
      await page.getByLabel("Width").fill("4");
      await page.getByLabel("Height").fill("4");
      await button("Create canvas").click();
      await page.waitForFunction(() => document.querySelector(".document-size")?.textContent === "4 × 4 px");
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), button("Open").click()]);
      await chooser.setFiles(await download.path());
      await page.waitForFunction(() => document.querySelector(".document-size")?.textContent === "16 × 8 px");
      await page.getByText("Project opened").waitFor();
    }],
    ["a new canvas keeps the zoom of its size; an opened project is fitted", async () => {
      const settledZoom = async () => {
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        return page.textContent(".zoom-value");
      };
      for (const [width, height, zoom] of [[32, 32, "1200%"], [100, 50, "300%"], [1024, 1, "100%"]]) {
        await button("New").click();
        await page.getByLabel("Width").fill(String(width));
        await page.getByLabel("Height").fill(String(height));
        await button("Create canvas").click();
        await page.waitForFunction((text) => document.querySelector(".document-size")?.textContent === text, `${width} × ${height} px`);
        expectEqual(await settledZoom(), zoom, `zoom of a new ${width} x ${height} canvas`);
      }
      const [chooser] = await Promise.all([page.waitForEvent("filechooser"), button("Open").click()]);
      await chooser.setFiles(savedPath);
      await page.waitForFunction(() => document.querySelector(".document-size")?.textContent === "16 × 8 px");
      // 16 x 8 pixels fit this window at the largest fitting zoom.
      expectEqual(await settledZoom(), "1600%", "zoom of the opened project");
    }],
  ];
  failures = await runPageCases(cases, errors);
} finally {
  await closeBrowser();
  await server.close().catch(() => undefined);
}
process.exit(failures === 0 ? 0 : 1);
