#pragma once
// Text that must not outlive its use in memory: passphrases, identity texts, stored
// credentials and decrypted plaintexts. Every buffer it owns is overwritten with zero
// before it is released, spare capacity included. Copies are explicit (`clone`).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vek::data {

// Overwrites the bytes in a way the compiler may not drop.
void wipe(void* data, size_t size);
// Overwrites a string's whole buffer (size and spare capacity) and empties it.
void wipe(std::string& s);

// Turns core dumps off for the rest of the process (not dumpable, core size 0): once a
// key or passphrase is held, a crash must not write it, or the database pages, to disk.
// The crash log is written by the process itself and is not affected.
void keep_out_of_core_dumps();

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view text);
  // Takes over the string's buffer; what the string held is wiped from it.
  static Secret adopt(std::string&& text);
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret();

  Secret clone() const { return Secret(view()); }

  std::string_view view() const { return s_; }
  std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(s_.data()), s_.size()}; }
  const char* data() const { return s_.data(); }
  size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }

  // Grows without leaving old copies behind.
  void reserve(size_t n);
  void append(std::string_view more);
  void append(const uint8_t* p, size_t n) { append(std::string_view(reinterpret_cast<const char*>(p), n)); }
  // Writable storage of n bytes (zero-filled); for functions that fill a buffer.
  uint8_t* resize_for_write(size_t n);
  // Drops the tail beyond n bytes (wiping it); the buffer is kept.
  void truncate(size_t n);
  void clear();

  friend bool operator==(const Secret& a, const Secret& b) { return a.s_ == b.s_; }

 private:
  std::string s_;
};

}  // namespace vek::data
