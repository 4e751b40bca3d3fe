#include "gif_export/gif_lzw.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vintra {
namespace {

constexpr int kMaxCodeBits = 12;
// The table is cleared before its last code is given out: the same point as
// giflib's encoder, which every decoder we know of follows.
constexpr uint32_t kLastCode = (1u << kMaxCodeBits) - 1;

// Packs codes least significant bit first into sub-blocks of 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(std::string& out) : out_(out) {}

  void put(uint32_t code, int width) {
    bits_ |= uint64_t{code} << count_;
    count_ += width;
    while (count_ >= 8) {
      block_[used_++] = static_cast<char>(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
      if (used_ == block_.size()) flush_block();
    }
  }

  void finish() {
    if (count_ > 0) {
      block_[used_++] = static_cast<char>(bits_ & 0xFF);
      bits_ = 0;
      count_ = 0;
    }
    if (used_ > 0) flush_block();
    out_ += '\0';
  }

 private:
  void flush_block() {
    out_ += static_cast<char>(used_);
    out_.append(block_.data(), used_);
    used_ = 0;
  }

  std::string& out_;
  uint64_t bits_ = 0;
  int count_ = 0;
  std::array<char, 255> block_{};
  size_t used_ = 0;
};

// The string table: (prefix code, next index) -> code, open addressing.
// Entries carry the generation of the table they belong to, so a clear is a
// counter increment instead of a sweep over the whole table.
class StringTable {
 public:
  static constexpr int kSlotBits = 14;
  static constexpr uint32_t kSlots = 1u << kSlotBits;

  StringTable() : keys_(std::make_unique<uint32_t[]>(kSlots)), codes_(std::make_unique<uint16_t[]>(kSlots)) { sweep(); }

  // The slot where `key` (20 bits) lies or would go.
  uint32_t find(uint32_t key, bool& found) const {
    const uint32_t tagged = tag(key);
    uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    for (;;) {
      const uint32_t entry = keys_[slot];
      if (entry == tagged) {
        found = true;
        return slot;
      }
      if ((entry >> 20) != generation_) {
        found = false;
        return slot;
      }
      slot = (slot + 1) & (kSlots - 1);
    }
  }
  uint16_t code_at(uint32_t slot) const { return codes_[slot]; }
  void put(uint32_t slot, uint32_t key, uint32_t code) {
    keys_[slot] = tag(key);
    codes_[slot] = static_cast<uint16_t>(code);
  }
  void clear() {
    if (++generation_ == kGenerations) sweep();
  }

 private:
  // 12 bits of generation above the 20-bit key; generation 0 is never used,
  // so a swept (all-zero) slot is empty.
  static constexpr uint32_t kGenerations = 1u << 12;
  uint32_t tag(uint32_t key) const { return (generation_ << 20) | key; }
  void sweep() {
    std::fill_n(keys_.get(), kSlots, 0u);
    generation_ = 1;
  }

  std::unique_ptr<uint32_t[]> keys_;
  std::unique_ptr<uint16_t[]> codes_;
  uint32_t generation_ = 1;
};

}  // namespace

void append_gif_image_data(std::span<const uint8_t> indices, int min_code_size, std::string& out) {
  out += static_cast<char>(min_code_size);
  CodeWriter writer(out);
  const uint32_t clear_code = 1u << min_code_size;
  const uint32_t end_code = clear_code + 1;
  const int first_width = min_code_size + 1;

  int width = first_width;
  uint32_t next_code = end_code + 1;
  // Emits a code; the width grows once the next code to be given out no
  // longer fits it, as the decoder's own table grows.
  auto emit = [&](uint32_t code) {
    writer.put(code, width);
    if (next_code >= (1u << width) && width < kMaxCodeBits) ++width;
  };

  emit(clear_code);
  if (!indices.empty()) {
    static thread_local StringTable table;
    table.clear();
    uint32_t prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      const uint32_t index = indices[i];
      const uint32_t key = (prefix << 8) | index;
      bool found = false;
      const uint32_t slot = table.find(key, found);
      if (found) {
        prefix = table.code_at(slot);
        continue;
      }
      emit(prefix);
      if (next_code >= kLastCode) {
        emit(clear_code);
        table.clear();
        width = first_width;
        next_code = end_code + 1;
      } else {
        table.put(slot, key, next_code++);
      }
      prefix = index;
    }
    emit(prefix);
  }
  emit(end_code);
  writer.finish();
}

}  // namespace vintra
