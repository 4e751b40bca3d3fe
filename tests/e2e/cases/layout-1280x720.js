// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// include: layout.js
// shots: layout-1280x720
// The editor in a 1280x720 window: documents of 1, 14, 64 and 128 frames keep
// every control in the window and the cards whole, at every timeline height;
// 32 layers scroll in their own list.
await editorAt(1280, 720);
await checkFrameCounts();
await checkTimelineHeights("1280x720");

// 32 layers scroll in their own list; the inspector and the page stay put.
await growLayers(32);
const list = document.querySelector(".layer-list");
check("32 layers scroll inside the layer list", list.scrollHeight > list.clientHeight && boxOf(list).height <= 320, [list.scrollHeight, list.clientHeight]);
checkEditor("32 layers", measureEditor(), 216);
const preview = document.querySelector(".preview-section");
preview.scrollIntoView({ block: "nearest" });
await painted();
check("the preview below the layers is reached inside the inspector", insideWindow(boxOf(preview)) && document.scrollingElement.scrollTop === 0, boxOf(preview));
await testHost("windowState", { label: "main", shot: "layers-32" });
return result();
