// The project named on the command line, through a link in a subfolder with
// the extension in capitals: it opens at start, and a plain save rewrites the
// link's target in place while the link stays a link.
// setup: mkdir sub && printf '{\n  "format": "kadro", "version": 5, "name": "Hero", "width": 2, "height": 1,\n  "layers": [{"id": "L0", "name": "", "visible": true, "locked": false, "opacity": 1}],\n  "frames": [{"id": "F0", "durationMs": 100, "cels": [[4278190335, 0]]}]\n}\n' > real.vintra && cp real.vintra original && ln -s ../real.vintra sub/hero.VINTRA
// args: sub/hero.VINTRA
// verify: [ -L sub/hero.VINTRA ] && ! cmp -s real.vintra original
// verify: /usr/bin/python3 -c 'import json,sys; d=json.load(open("real.vintra")); sys.exit(0 if d["name"]=="Hero" and d["frames"][0]["cels"][0]==[4278190335,0] else 1)'
const save = () => document.querySelectorAll("nav.file-actions button")[3];
check("startup project opened", await waitUntil(() => textOf(".document-name") === "real"), textOf(".document-name"));
check("its size", (textOf(".document-size") ?? "").startsWith("2 × 1"), textOf(".document-size"));
check("no error", !document.querySelector(".error-modal"), textOf(".error-modal"));
const again = await call("open_startup_project_bytes");
check("taken once", again.status === 200 && again.body instanceof Uint8Array && again.body.length === 0, again);
await waitUntil(() => !save().disabled);
save().click();
await sleep(300);
await waitUntil(() => !save().disabled);
check("plain save asked nothing", (await testHost("dialogLog")).length === 0, await testHost("dialogLog"));
check("no error after saving", !document.querySelector(".error-modal"), textOf(".error-modal"));
return result();
