#include "image_import/open_png.h"

#include <vector>

#include "io/regular_file.h"
#include "lib/json_writer.h"
#include "lib/services.h"

namespace vintra {
namespace {

// The file's bytes in blocks, so libpng's many small reads cost no system call each.
class PngFileSource final : public PngByteSource {
 public:
  explicit PngFileSource(RegularFile& file) : file_(file), buffer_(kBlock) {}

  long read(uint8_t* into, size_t size) override {
    if (at_ == filled_) {
      auto n = file_.read(reinterpret_cast<char*>(buffer_.data()), buffer_.size());
      if (!n) {
        failure_ = n.error();
        return -1;
      }
      at_ = 0;
      filled_ = *n;
      if (filled_ == 0) return 0;
    }
    const size_t count = std::min(size, filled_ - at_);
    std::copy_n(buffer_.data() + at_, count, into);
    at_ += count;
    return static_cast<long>(count);
  }

  std::string failure_text() const override { return failure_; }

 private:
  static constexpr size_t kBlock = 1 << 16;
  RegularFile& file_;
  std::vector<uint8_t> buffer_;
  size_t at_ = 0;
  size_t filled_ = 0;
  std::string failure_;
};

}  // namespace

Result<DecodedImage> open_png_file(const std::filesystem::path& path) {
  auto file = RegularFile::open(path, FileSizeLimit{kMaxPngFileBytes, "PNG_IMPORT_LIMIT"});
  if (!file) return std::move(file).failure();
  PngFileSource source(*file);
  // The stem as bytes; the answer's writer makes any that are not UTF-8 U+FFFD.
  return decode_png_rgba(source, path.stem().string());
}

Reply run_open_png(Request& request, CommandContext& context) {
  static const std::vector<FileFilter> filters = {{"PNG", {"png"}}};
  auto path = context.services.dialogs->open_file(request.window_label, filters);
  if (!path) return Reply::null();
  auto image = open_png_file(*path);
  if (!image) return Reply::failure(image.error());
  return Reply::json(rgba_image_json(image->name, image->width, image->height, image->rgba));
}

void add_image_import_commands(CommandTable& table) { table.add(Command::OpenPng, run_open_png); }

}  // namespace vintra
