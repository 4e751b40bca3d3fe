#include "atlas_export/atlas_format.h"

#include "lib/json_writer.h"

namespace vintra::atlas {
namespace {

// Indented JSON of fixed records: each member on its own line, "," after all
// but the last, closers on their own line at the outer indentation.
class PrettyWriter {
 public:
  void open(char bracket) {
    out_ += bracket;
    ++depth_;
    first_ = true;
  }
  // An empty container closes at once: "[]".
  void close(char bracket) {
    --depth_;
    if (!first_) line();
    out_ += bracket;
    first_ = false;
  }
  // Starts the next member of an object, up to its value.
  void key(std::string_view name) {
    element();
    out_ += json_string(name);
    out_ += ": ";
  }
  // Starts the next element of an array.
  void element() {
    if (!first_) out_ += ',';
    first_ = false;
    line();
  }
  void number(uint32_t value) { out_ += std::to_string(value); }
  void string(std::string_view text) { out_ += json_string(text); }
  std::string take() { return std::move(out_); }

 private:
  void line() {
    out_ += '\n';
    out_.append(size_t{2} * depth_, ' ');
  }

  std::string out_;
  int depth_ = 0;
  bool first_ = true;
};

void write_size(PrettyWriter& out, const Size& size) {
  out.open('{');
  out.key("h");
  out.number(size.h);
  out.key("w");
  out.number(size.w);
  out.close('}');
}

void write_rect(PrettyWriter& out, const Rect& rect) {
  out.open('{');
  out.key("h");
  out.number(rect.h);
  out.key("w");
  out.number(rect.w);
  out.key("x");
  out.number(rect.x);
  out.key("y");
  out.number(rect.y);
  out.close('}');
}

}  // namespace

bool rects_overlap(const Rect& a, const Rect& b) {
  const uint64_t a_right = uint64_t{a.x} + a.w, a_bottom = uint64_t{a.y} + a.h;
  const uint64_t b_right = uint64_t{b.x} + b.w, b_bottom = uint64_t{b.y} + b.h;
  return a.x < b_right && b.x < a_right && a.y < b_bottom && b.y < a_bottom;
}

std::string write_atlas_json(const Atlas& atlas) {
  PrettyWriter out;
  out.open('{');
  out.key("frames");
  out.open('[');
  for (const Frame& frame : atlas.frames) {
    out.element();
    out.open('{');
    out.key("duration");
    out.number(frame.duration);
    out.key("frame");
    write_rect(out, frame.frame);
    out.key("sourceFrameIndex");
    out.number(frame.source_frame_index);
    out.key("sourceSize");
    write_size(out, frame.source_size);
    out.close('}');
  }
  out.close(']');
  const Meta& meta = atlas.meta;
  out.key("meta");
  out.open('{');
  out.key("app");
  out.string(meta.app);
  out.key("format");
  out.string(meta.format);
  out.key("image");
  out.string(meta.image);
  out.key("scale");
  out.number(meta.scale);
  out.key("schemaVersion");
  out.number(meta.schema_version);
  out.key("size");
  write_size(out, meta.size);
  out.key("version");
  out.string(meta.version);
  out.close('}');
  out.close('}');
  return out.take();
}

}  // namespace vintra::atlas
