// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// include: layout.js
// shots: layout-1920x1080
// The editor in a 1920x1080 window: documents of 1, 14, 64 and 128 frames keep
// every control in the window and the cards whole, at every timeline height.
await editorAt(1920, 1080);
await checkFrameCounts();
await checkTimelineHeights("1920x1080");
return result();
