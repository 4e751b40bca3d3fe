#include "compat_export/compat_document.h"

#include <simdjson.h>

#include "files/project_parser.h"
#include "lib/utf8.h"

namespace vintra::compat_export {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// A value that does not fit its field is a fault of the text; the project
// reader has already refused every such text, so any failure here is one.
struct Invalid {};

template <class T>
T need(simdjson::simdjson_result<T> result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) throw Invalid{};
  return value;
}

std::string text_of(od::value value) { return std::string(need(value.get_string())); }

uint32_t u32_of(od::value value) {
  const uint64_t number = need(value.get_uint64());
  if (number > UINT32_MAX) throw Invalid{};
  return static_cast<uint32_t>(number);
}

Layer read_layer(od::value value) {
  Layer layer;
  bool name = false, visible = false, opacity = false;
  for (auto field : need(value.get_object())) {
    const std::string_view key = need(field.unescaped_key());
    if (key == "name") {
      layer.name = text_of(field.value());
      name = true;
    } else if (key == "visible") {
      layer.visible = need(field.value().get_bool());
      visible = true;
    } else if (key == "opacity") {
      layer.opacity = need(field.value().get_double());
      opacity = true;
    } else if (key == "blendMode") {
      layer.blend_mode = text_of(field.value());
    }
  }
  if (!name || !visible || !opacity) throw Invalid{};
  return layer;
}

Frame read_frame(od::value value) {
  Frame frame;
  bool cels = false;
  for (auto field : need(value.get_object())) {
    if (need(field.unescaped_key()) != "cels") continue;
    cels = true;
    for (auto cel_value : need(field.value().get_array())) {
      std::vector<uint32_t> cel;
      for (auto pixel : need(cel_value.get_array())) cel.push_back(u32_of(need(std::move(pixel))));
      frame.cels.push_back(std::move(cel));
    }
  }
  if (!cels) throw Invalid{};
  return frame;
}

Document read_document(od::document& json) {
  Document document;
  bool name = false, width = false, height = false, layers = false, frames = false;
  for (auto field : need(json.get_object())) {
    const std::string_view key = need(field.unescaped_key());
    if (key == "name") {
      document.name = text_of(field.value());
      name = true;
    } else if (key == "width") {
      document.width = u32_of(field.value());
      width = true;
    } else if (key == "height") {
      document.height = u32_of(field.value());
      height = true;
    } else if (key == "layers") {
      for (auto layer : need(field.value().get_array())) document.layers.push_back(read_layer(need(std::move(layer))));
      layers = true;
    } else if (key == "frames") {
      for (auto frame : need(field.value().get_array())) document.frames.push_back(read_frame(need(std::move(frame))));
      frames = true;
    }
  }
  if (!name || !width || !height || !layers || !frames) throw Invalid{};
  return document;
}

}  // namespace

bool blends_normally(const Layer& layer) { return !layer.blend_mode || *layer.blend_mode == "normal"; }

Result<Document> parse_compat_document(std::string body) {
  if (body.size() > kMaxBodyBytes) return fail("compatExportLimit");
  if (!is_valid_utf8(body)) return fail("compatExportInvalid");
  if (!validate_project_text_in_place(body).ok()) return fail("compatExportInvalid");
  od::parser parser;
  od::document json;
  if (parser.iterate(body.data(), body.size(), body.capacity()).get(json) != simdjson::SUCCESS) {
    return fail("compatExportInvalid");
  }
  try {
    return read_document(json);
  } catch (const Invalid&) {
    return fail("compatExportInvalid");
  } catch (const std::bad_alloc&) {
    return fail("compatExportLimit");
  }
}

}  // namespace vintra::compat_export
