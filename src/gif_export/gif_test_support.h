// Reads our GIFs back with giflib, a decoder we did not write: each frame's
// own colour table, transparency, delay and disposal, and its pixels as RGBA
// (transparent pixels 0 0 0 0). And with Pillow, a reader that composes the
// frames as a player shows them.
#pragma once

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace vintra::testing_support {

struct DecodedGifFrame {
  int disposal = 0;
  int delay = 0;
  int transparent = -1;
  int table_entries = 0;
  std::vector<uint8_t> rgba;
};

struct DecodedGif {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<DecodedGifFrame> frames;
};

inline DecodedGif decode_gif(const std::string& bytes) {
  struct Source {
    const std::string* bytes;
    size_t at;
  } source{&bytes, 0};
  auto read = [](GifFileType* gif, GifByteType* out, int length) -> int {
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(length), s->bytes->size() - s->at);
    std::memcpy(out, s->bytes->data() + s->at, n);
    s->at += n;
    return static_cast<int>(n);
  };
  DecodedGif decoded;
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read, &error);
  if (gif == nullptr) return decoded;
  if (DGifSlurp(gif) == GIF_OK) {
    decoded.ok = true;
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      DecodedGifFrame frame;
      GraphicsControlBlock control{};
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
        frame.disposal = control.DisposalMode;
        frame.delay = control.DelayTime;
        frame.transparent = control.TransparentColor;
      }
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      frame.table_entries = map ? map->ColorCount : 0;
      const size_t pixels = size_t(image.ImageDesc.Width) * image.ImageDesc.Height;
      for (size_t p = 0; p < pixels; ++p) {
        const int index = image.RasterBits[p];
        if (index == frame.transparent || map == nullptr || index >= map->ColorCount) {
          frame.rgba.insert(frame.rgba.end(), {0, 0, 0, 0});
        } else {
          const GifColorType c = map->Colors[index];
          frame.rgba.insert(frame.rgba.end(), {c.Red, c.Green, c.Blue, 255});
        }
      }
      decoded.frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &error);
  return decoded;
}

// Each frame as Pillow shows it, 4 bytes RGBA a pixel, read by the system's
// Python; nothing when it could not read the file. Pillow restores a frame
// disposed to the background with that frame's transparent index when it
// names one, else with the background colour: the next frame's transparent
// pixels then show whether every frame names one.
inline std::vector<std::vector<uint8_t>> frames_in_pillow(const std::string& bytes) {
  std::string path = (std::filesystem::temp_directory_path() / "vintra-gif-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  std::vector<std::vector<uint8_t>> frames;
  if (written) {
    const std::string command =
        "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\n"
        "for i in range(image.n_frames):\n    image.seek(i)\n    print(image.convert(\"RGBA\").tobytes().hex())' " +
        path;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
      std::string out;
      char buffer[65536];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      if (::pclose(pipe) == 0) {
        std::vector<uint8_t> frame;
        for (size_t i = 0; i < out.size(); ++i) {
          if (out[i] == '\n') {
            frames.push_back(std::move(frame));
            frame.clear();
          } else if (i + 1 < out.size()) {
            frame.push_back(static_cast<uint8_t>(std::stoi(out.substr(i, 2), nullptr, 16)));
            ++i;
          }
        }
      }
    }
  }
  ::unlink(path.c_str());
  return frames;
}

}  // namespace vintra::testing_support
