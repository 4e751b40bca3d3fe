// The asset scheme as WebKit receives it: pages with the policy, scripts without, digests that match.
const table = await testHost("assetTable");
const scripts = table.filter((row) => row.path.endsWith(".js"));
check("the table has scripts", scripts.length > 0, table);
const policyOf = async (path) => (await testHost("probeAsset", { uri: `app://localhost${path}` }));
const pages = {};
for (const path of ["/", "/index.html", "/preview", "/nothing", `/preview.html?session=${SESSION}`]) {
  pages[path] = await policyOf(path);
  check(`${path} is a page with the policy`, pages[path].status === 200 && pages[path].contentType === "text/html" && typeof pages[path].policy === "string", pages[path]);
}
const digestOf = (path) => table.find((row) => row.path === path)?.sha256;
check("/ and /nothing answer the main page", pages["/"].sha256 === digestOf("/index.html") && pages["/nothing"].sha256 === digestOf("/index.html"));
check("/preview answers the preview page", pages["/preview"].sha256 === digestOf("/preview.html") && pages[`/preview.html?session=${SESSION}`].sha256 === digestOf("/preview.html"));
const policy = pages["/"].policy;
const directive = (name) => policy.split(";").map((d) => d.trim()).find((d) => d.startsWith(name + " "));
const allowed = new Set((directive("script-src") ?? "").split(" ").slice(1));
check("script-src holds 'self' and exactly the script digests", allowed.has("'self'") && allowed.size === scripts.length + 1 && scripts.every((s) => allowed.has(`'sha256-${s.sha256}'`)), [...allowed]);
check("style-src unchanged", directive("style-src") === "style-src 'self' 'unsafe-inline'", directive("style-src"));
check("connections only to the command channel", directive("connect-src") === "connect-src ipc: ipc://localhost", directive("connect-src"));
for (const script of scripts) {
  const served = await policyOf(script.path);
  check(`${script.path} served as a script without a policy`, served.contentType === "text/javascript" && served.policy === null, served);
  check(`${script.path} digest matches what is served`, served.sha256 === script.sha256, served);
}
for (const sheet of table.filter((row) => row.path.endsWith(".css"))) {
  const served = await policyOf(sheet.path);
  check(`${sheet.path} is a stylesheet`, served.contentType === "text/css" && served.policy === null, served);
}
for (const [path, contentType] of [["/favicon.svg", "image/svg+xml"], ["/licenses/lucide.txt", "text/plain"]]) {
  const served = await policyOf(path);
  check(`${path} served as ${contentType} without a policy`, served.status === 200 && served.contentType === contentType && served.policy === null && served.sha256 === digestOf(path), served);
}
const icon = document.querySelector('link[rel="icon"]');
check("the page's icon is the table's", icon?.href === "app://localhost/favicon.svg" && icon?.type === "image/svg+xml", icon?.outerHTML);
check("the page links no licence", !document.querySelector('[href*="licenses"], [src*="licenses"]'));
const ownFetch = await settle(fetch("app://localhost/index.html"));
check("the page may not fetch its own files", !ownFetch.ok, ownFetch);
let inline = false;
window.__inlineRan = false;
const tag = document.createElement("script");
tag.textContent = "window.__inlineRan = true";
document.head.appendChild(tag);
await sleep(50);
inline = window.__inlineRan;
check("an inline script is refused", inline === false);
return result();
