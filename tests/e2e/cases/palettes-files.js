// Palette files through the manager and the real commands: GIMP's own Tango
// palette, a JASC-PAL and a Paint.NET file written by an outside script, a
// cancelled dialog, and an export read back byte for byte.
// setup: /usr/bin/python3 "$E2E_DIR/write-outside-palettes.py" .
// verify: printf 'GIMP Palette\nName: outside\nColumns: 8\n# Exported by Kadro\n  0   0   0\t#000000\n  0   0 170\t#0000AA\n  0 170   0\t#00AA00\n  0 170 170\t#00AAAA\n170   0   0\t#AA0000\n170   0 170\t#AA00AA\n170  85   0\t#AA5500\n170 170 170\t#AAAAAA\n 85  85  85\t#555555\n 85  85 255\t#5555FF\n 85 255  85\t#55FF55\n 85 255 255\t#55FFFF\n255  85  85\t#FF5555\n255  85 255\t#FF55FF\n255 255  85\t#FFFF55\n255 255 255\t#FFFFFF\n' | cmp - exported.gpl
const dialog = () => document.querySelector("dialog.palette-modal");
const byText = (root, text) => [...root.querySelectorAll("button")].find((button) => button.textContent.trim() === text);
const feedback = () => dialog().querySelector(".palette-feedback").textContent;
const swatches = () => dialog().querySelectorAll(".palette-edit-grid .swatch").length;
const nameField = () => dialog().querySelector(".palette-dialog-body input[type='text']");
const idle = () => waitUntil(() => !dialog().querySelector(".palette-dialog-body").disabled).then(Boolean);
const importFile = async (path) => {
  await testHost("queueDialogAnswers", { answers: [path] });
  byText(dialog(), "Import palette file").click();
  await sleep(100);
  return idle();
};

// In English, so the buttons can be found by their text.
check("the editor is shown", await waitUntil(() => document.querySelector(".language-button") && document.querySelector(".palette-panel")));
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
check("English", await waitUntil(() => document.documentElement.lang === "en"));
const manage = () => document.querySelector(".palette-panel [aria-label='Manage palettes']");
check("the editor is idle", await waitUntil(() => manage() && !manage().disabled));
await sleep(300);
manage().click();
check("the manager opens", await waitUntil(() => dialog() !== null));

check("GIMP's Tango palette imports", await importFile("/usr/share/gimp/2.0/palettes/Tango.gpl"));
check("imported message", feedback() === "Palette imported.", feedback());
check("named by the file", nameField().value === "Tango Icon Theme", nameField().value);
check("all 27 colours", swatches() === 27, swatches());

check("the JASC-PAL imports", await importFile("@FILES@/outside.pal"));
check("named after the file", nameField().value === "outside" && swatches() === 16, [nameField().value, swatches()]);

check("the Paint.NET file imports", await importFile("@FILES@/outside.txt"));
check("with the discarded transparency reported", feedback() === "Palette imported; transparency was discarded.", feedback());
check("16 colours", swatches() === 16, swatches());

// A cancelled dialog is no failure.
byText(dialog(), "Import palette file").click();
await sleep(100);
check("cancelled import", (await idle()) && feedback() === "" && !document.querySelector(".error-modal"), feedback());

await testHost("queueDialogAnswers", { answers: ["@FILES@/exported.gpl"] });
byText(dialog(), "Export palette file").click();
await sleep(100);
await idle();
check("exported", feedback() === "Palette exported.", feedback());
const log = await testHost("dialogLog");
const last = log[log.length - 1];
check("the four open dialogs offered the palette filter",
  log.filter((entry) => entry.kind === "open").every((entry) => filtersOf(entry) === "Palette: gpl, json, pal, txt"), log);
check("the save dialog offers GIMP only and proposes the palette's name",
  last.kind === "save" && filtersOf(last) === "Palette: gpl" && last.proposedName === "outside.gpl", last);

byText(dialog(), "Save palettes").click();
check("saved and closed", await waitUntil(() => dialog() === null));
const options = [...document.querySelectorAll(".palette-panel .palette-select select option")].map((option) => option.textContent);
check("the panel offers the imported palettes", JSON.stringify(options) === '["Default palette","Tango Icon Theme","outside","outside"]', options);
check("the last one is active", document.querySelectorAll(".palette-panel-grid .swatch").length === 16);
return result();
