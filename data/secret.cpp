/*
 * Overwrites a string's buffer before its text is dropped, replaced or moved elsewhere. Growth
 * needs special care, since std::string would free its old buffer unwiped; append and
 * resize_for_write therefore go through reserve, which copies, wipes and swaps.
 */
#include "data/secret.h"

#include <openssl/crypto.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <utility>

namespace vek::data {

void wipe(void* data, size_t size) {
  if (data && size) OPENSSL_cleanse(data, size);
}

void keep_out_of_core_dumps() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

void wipe(std::string& s) {
  // The buffer holds capacity() bytes plus the terminator.
  wipe(s.data(), s.capacity());
  s.clear();
}

Secret::Secret(std::string_view text) {
  s_.reserve(text.size());
  s_.assign(text);
}

Secret Secret::adopt(std::string&& text) {
  Secret out;
  out.s_ = std::move(text);
  // A short string is copied, not moved: its inline buffer still holds the bytes.
  wipe(text);
  return out;
}

Secret::Secret(Secret&& other) noexcept : s_(std::move(other.s_)) { wipe(other.s_); }

Secret& Secret::operator=(Secret&& other) noexcept {
  // Without this test a self-move would wipe the text it is meant to keep.
  if (this != &other) {
    wipe(s_);
    s_ = std::move(other.s_);
    wipe(other.s_);
  }
  return *this;
}

Secret::~Secret() { wipe(s_); }

void Secret::reserve(size_t n) {
  if (n <= s_.capacity()) return;
  std::string bigger;
  bigger.reserve(n);
  bigger.assign(s_);
  wipe(s_);
  s_.swap(bigger);
  wipe(bigger);
}

void Secret::append(std::string_view more) {
  // With 10 bytes in a capacity of 15, appending 10 reserves max(20, 30) = 30, so many small
  // appends cause few copies.
  if (s_.size() + more.size() > s_.capacity()) reserve(std::max(s_.size() + more.size(), 2 * s_.capacity()));
  s_.append(more);
}

uint8_t* Secret::resize_for_write(size_t n) {
  reserve(n);
  s_.resize(n);
  return reinterpret_cast<uint8_t*>(s_.data());
}

void Secret::truncate(size_t n) {
  if (n >= s_.size()) return;
  // Resizing alone would leave the tail's bytes in the buffer.
  wipe(s_.data() + n, s_.size() - n);
  s_.resize(n);
}

void Secret::clear() { wipe(s_); }

}  // namespace vek::data
