// What a file operation does when the last component of its path is a
// symbolic link. A path the user chose follows it to the file it names; a
// path inside the program's own folders never does, since a link there was
// planted, not chosen, and could make the program read or overwrite any file.
#pragma once

namespace vintra {

enum class FinalLink {
  Follow,
  // A reader refuses the link; a writer replaces the link itself.
  DoNotFollow,
};

}  // namespace vintra
