// Feeds arbitrary bytes to the argument reader as a JSON argument object and
// as a header value. Whatever a value reads as must survive the answer
// writer and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/args.h"
#include "lib/json_writer.h"

namespace {

struct Frame {
  std::vector<uint8_t> rgba;
  uint32_t duration_ms = 0;
  std::string name;
};

void check(bool condition) {
  if (!condition) std::abort();
}

void round_trip_text(const std::string& text) {
  vintra::Request again;
  again.body = "{\"t\":" + vintra::json_string(text) + "}";
  vintra::ArgReader args(again, "fuzz");
  auto read = args.text("t");
  check(read.ok());
  check(*read == text);
}

void round_trip_bytes(const std::vector<uint8_t>& bytes) {
  vintra::JsonWriter writer;
  writer.begin_object().key("b").byte_array(bytes).end_object();
  vintra::Request again;
  again.body = writer.take();
  vintra::ArgReader args(again, "fuzz");
  auto read = args.bytes("b");
  check(read.ok());
  check(*read == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  vintra::Request request;
  request.command = "fuzz";
  request.body = input;
  request.headers = {{"x-kadro-export-name", input}};
  const auto header = request.header_text("x-kadro-export-name");
  if (header) {
    for (const char c : *header) check(c == '\t' || (c >= 32 && c <= 126));
  }

  vintra::ArgReader args(request, "fuzz");
  if (auto text = args.text("name")) round_trip_text(*text);
  (void)args.u32("width");
  (void)args.u64("id");
  (void)args.boolean("saveAs");
  (void)args.optional_u64("fileId");
  (void)args.optional_bool("flag");
  if (auto rgba = args.bytes("rgba")) {
    check(rgba->size() <= vintra::kMaxByteArrayLength);
    round_trip_bytes(*rgba);
  }
  auto frames = args.records<Frame>("frames", {"Frame", 3}, [](vintra::RecordReader& r, Frame& f) {
    r.bytes("rgba", f.rgba);
    r.u32("durationMs", f.duration_ms);
    r.text("name", f.name);
  });
  if (frames) {
    for (const Frame& f : *frames) {
      round_trip_bytes(f.rgba);
      round_trip_text(f.name);
    }
  }

  request.raw_body = true;
  vintra::ArgReader raw(request, "fuzz");
  check(!raw.text("name").ok());
  return 0;
}
