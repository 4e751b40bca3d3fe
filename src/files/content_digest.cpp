#include "files/content_digest.h"

#include <bit>

namespace vintra {
namespace {

struct State {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

uint64_t load_le64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

void ContentDigest::compress(uint64_t block) {
  State s{v0_, v1_, v2_, v3_};
  s.v3 ^= block;
  s.round();
  s.v0 ^= block;
  v0_ = s.v0;
  v1_ = s.v1;
  v2_ = s.v2;
  v3_ = s.v3;
}

void ContentDigest::update(std::span<const uint8_t> bytes) {
  total_length_ += bytes.size();
  size_t i = 0;
  while (tail_length_ != 0 && i < bytes.size()) {
    tail_ |= uint64_t{bytes[i++]} << (8 * tail_length_);
    if (++tail_length_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_length_ = 0;
    }
  }
  for (; i + 8 <= bytes.size(); i += 8) compress(load_le64(bytes.data() + i));
  for (; i < bytes.size(); ++i) tail_ |= uint64_t{bytes[i]} << (8 * tail_length_++);
}

void ContentDigest::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

uint64_t ContentDigest::finish() const {
  State s{v0_, v1_, v2_, v3_};
  const uint64_t last = tail_ | (total_length_ << 56);
  s.v3 ^= last;
  s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint64_t content_digest(std::string_view bytes) {
  ContentDigest digest;
  digest.update(bytes);
  return digest.finish();
}

}  // namespace vintra
