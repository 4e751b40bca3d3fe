// setup: openbox >/dev/null 2>&1 & for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
// setup: touch walk-cycle.png idle.png jump.png
// The real save dialog as it shows on the screen under a window manager, read
// from the root window's pixels once its list holds the folder's files and it
// has drawn since: its file list and texts, not one flat colour (a window
// painted black fails the light and dark checks). The chooser sits in the
// window manager's frame, so a read of the root holds what it drew; GTK's
// override-redirect pop-ups and tooltips read black from the root on this
// kind of X server in any GTK program (read window by window, as ImageMagick's
// `import` does, they show painted).
const shown = await testHost("realSaveDialog", { respond: "cancel", shot: true });
const screen = shown.dialog?.screen;
check("the dialog was seen on the screen", screen && screen.width > 300 && screen.height > 200, shown);
check("it paints many colours, not one", screen?.colours > 100, screen);
check("it paints mostly its light background", screen?.light > 0.5, screen);
check("its texts show as dark pixels", screen?.dark > 0.001, screen);
return result();
