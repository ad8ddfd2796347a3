/*
 * Finds the GNU build id in the executable's own program headers as loaded in memory, without
 * opening its file. A dl_iterate_phdr callback walks the notes of the first object and appends the
 * id in hex, and the function-local static keeps that string for later calls.
 */
#include "data/build_identity.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace vek::data {

namespace {

// The notes of the first object dl_iterate_phdr reports, the executable itself.
int first_object_build_id(struct dl_phdr_info* info, size_t, void* data) {
  auto* out = static_cast<std::string*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + ph.p_vaddr);
    const uint8_t* const end = at + ph.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      ElfW(Nhdr) note;
      std::memcpy(&note, at, sizeof note);
      const uint8_t* name = at + sizeof note;
      // Both parts are padded to four bytes: a 20-byte id named "GNU" has desc 4 bytes past name
      // and next 20 past desc.
      const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
      const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
      if (next > end) break;
      // The length 4 counts the terminating NUL, which memcmp compares too.
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        static constexpr char kHex[] = "0123456789abcdef";
        for (uint32_t k = 0; k < note.n_descsz; ++k) {
          out->push_back(kHex[desc[k] >> 4]);
          out->push_back(kHex[desc[k] & 0xF]);
        }
        return 1;
      }
      at = next;
    }
  }
  return 1;  // only the first object is the executable
}

}  // namespace

const std::string& build_identity() {
  static const std::string id = [] {
    std::string out;
    dl_iterate_phdr(first_object_build_id, &out);
    return out;
  }();
  return id;
}

}  // namespace vek::data
