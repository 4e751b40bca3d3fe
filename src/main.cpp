// The editor as one program: the GTK desktop host, the commands of every
// module and the state they share.
#include <cstdint>
#include <span>

#include "app_state.h"
#include "commands.h"
#include "host/gtk_host.h"
#include "lib/startup.h"

// Linked in by the build (cmake/Embed.cmake): the packed front end and the brand icon.
extern "C" const std::uint8_t vintra_frontend_manifest[], vintra_frontend_manifest_end[];
extern "C" const std::uint8_t vintra_frontend_blob[], vintra_frontend_blob_end[];
extern "C" const std::uint8_t vintra_brand_icon[], vintra_brand_icon_end[];

int main(int argc, char** argv) {
  return vintra::run(argc, argv,
                     {{vintra_frontend_manifest, vintra_frontend_manifest_end},
                      {vintra_frontend_blob, vintra_frontend_blob_end},
                      {vintra_brand_icon, vintra_brand_icon_end}},
                     {vintra::program_commands(), vintra::make_app_state}, vintra::host::gtk_desktop_host());
}
