// The only way the program puts a file on disk: the content goes into a new
// temporary file beside the destination, reaches the disk, and then replaces
// the destination in one rename. The destination holds either its old content
// or all of the new content, never a mix, and a failure leaves no temporary
// file behind. The temporary file is named ".tmp" and six random letters or
// digits; a process killed in the middle of a write leaves it behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "io/regular_file.h"
#include "lib/final_link.h"
#include "lib/result.h"

namespace vintra {

// Fails with "Invalid destination" (no folder), "Invalid destination
// filename" (the last component is "." or ".."), or the system's error text;
// the failure text is the caller's own failure text.
//
// A destination that is a symbolic link is written through to the file it
// names, beside that file, so the link itself survives; with
// FinalLink::DoNotFollow the link is replaced instead. A replaced file keeps
// its permission bits; a new file gets 0666 less the umask. A destination
// without write permission is refused rather than silently replaced.
//
// With `written`, a success tells the stamp of the new file once in place
// (none when the system would not say), for a caller that keeps track of what
// it wrote.
Result<void> write_file_atomically(const std::filesystem::path& destination, std::span<const uint8_t> content,
                                   FinalLink final_link = FinalLink::Follow,
                                   std::optional<FileStamp>* written = nullptr);
Result<void> write_file_atomically(const std::filesystem::path& destination, std::string_view content,
                                   FinalLink final_link = FinalLink::Follow,
                                   std::optional<FileStamp>* written = nullptr);

}  // namespace vintra
