#pragma once

#include "lib/startup.h"

namespace vintra::host {

// The desktop host of this platform: GTK 3 windows with WebKitGTK views.
DesktopHost& gtk_desktop_host();

}  // namespace vintra::host
