// The digest that tells whether a project file changed on disk since the
// editor last read or wrote it: SipHash-1-3 with an all-zero key over exactly
// the file's bytes. It is no defence against a deliberate collision, only a
// cheap, stable fingerprint; the fixed key keeps it the same in every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vintra {

// Bytes may arrive in pieces of any size; the digest is that of their
// concatenation.
class ContentDigest {
 public:
  void update(std::span<const uint8_t> bytes);
  void update(std::string_view bytes);
  uint64_t finish() const;

 private:
  void compress(uint64_t block);

  uint64_t v0_ = 0x736f6d6570736575ULL;
  uint64_t v1_ = 0x646f72616e646f6dULL;
  uint64_t v2_ = 0x6c7967656e657261ULL;
  uint64_t v3_ = 0x7465646279746573ULL;
  // Bytes of an unfinished block, lowest byte first.
  uint64_t tail_ = 0;
  size_t tail_length_ = 0;
  uint64_t total_length_ = 0;
};

uint64_t content_digest(std::string_view bytes);

}  // namespace vintra
