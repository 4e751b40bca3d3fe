#include "atlas_export/atlas_format.h"

#include <optional>

#include "lib/args.h"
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

using json_detail::Span;

// Each reader leaves its first failure in `error`, prefixed by where it lies.
class AtlasReader {
 public:
  std::optional<std::string> error;

  void size(Span value, Size& out, std::string_view where) {
    record(value, {"Size", 2}, where, [&](RecordReader& r) {
      r.u32("w", out.w);
      r.u32("h", out.h);
    });
  }

  void rect(Span value, Rect& out, std::string_view where) {
    record(value, {"Rect", 4}, where, [&](RecordReader& r) {
      r.u32("x", out.x);
      r.u32("y", out.y);
      r.u32("w", out.w);
      r.u32("h", out.h);
    });
  }

  void frame(Span value, Frame& out, const std::string& where) {
    Span rect_value{}, size_value{};
    record(value, {"Frame", 4}, where, [&](RecordReader& r) {
      r.u32("sourceFrameIndex", out.source_frame_index);
      r.value("frame", rect_value);
      r.value("sourceSize", size_value);
      r.u32("duration", out.duration);
    });
    if (error) return;
    rect(rect_value, out.frame, where + ".frame");
    size(size_value, out.source_size, where + ".sourceSize");
  }

  void meta(Span value, Meta& out) {
    Span size_value{};
    record(value, {"Meta", 7}, "meta", [&](RecordReader& r) {
      r.text("app", out.app);
      r.text("version", out.version);
      r.u32("schemaVersion", out.schema_version);
      r.text("image", out.image);
      r.text("format", out.format);
      r.value("size", size_value);
      r.u32("scale", out.scale);
    });
    if (!error) size(size_value, out.size, "meta.size");
  }

  void atlas(Span value, Atlas& out) {
    Span meta_value{}, frames_value{};
    record(value, {"Atlas", 2}, "the description", [&](RecordReader& r) {
      r.value("meta", meta_value);
      r.value("frames", frames_value);
    });
    if (error) return;
    meta(meta_value, out.meta);
    if (error) return;
    if (*frames_value.begin != '[') {
      error = std::string("frames: expected an array, found ") + json_detail::kind_of(frames_value);
      return;
    }
    const std::vector<Span> items = json_detail::array_items(frames_value);
    out.frames.resize(items.size());
    for (size_t i = 0; i < items.size() && !error; ++i) frame(items[i], out.frames[i], "frames[" + std::to_string(i) + "]");
  }

 private:
  template <class Fill>
  void record(Span value, RecordShape shape, std::string_view where, Fill fill) {
    if (error) return;
    auto reader = RecordReader::of(value, shape);
    if (!reader) {
      error = std::string(where) + ": " + reader.error();
      return;
    }
    fill(*reader);
    if (auto failure = reader->finish()) error = std::string(where) + ": " + *failure;
  }
};

}  // namespace

Result<Atlas> read_atlas_json(std::string_view text) {
  auto document = json_detail::scan_document(text);
  if (!document) return std::move(document).failure();
  AtlasReader reader;
  Atlas atlas;
  reader.atlas(*document, atlas);
  if (reader.error) return fail(std::move(*reader.error));
  return atlas;
}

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
