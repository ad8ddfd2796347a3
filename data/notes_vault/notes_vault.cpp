#include "data/notes_vault/notes_vault.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace vek::data::notes_vault {

vek::Result<vek::Unit, DataError> NotesVault::write_atomic(std::string_view relative, std::string_view text) {
  namespace fs = std::filesystem;
  const fs::path target = root_ / fs::path(std::string(relative));
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Err(DataError::io(ec.message()));
  const uint64_t n = write_counter_.fetch_add(1, std::memory_order_relaxed);
  const fs::path tmp =
      target.parent_path() / (".vek-write-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Err(DataError::io("cannot create " + tmp.string()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) return Err(DataError::io("cannot write " + tmp.string()));
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return Err(DataError::io(ec.message()));
  }
  return vek::Unit{};
}

void collect_markdown_files(const std::filesystem::path& folder, int depth,
                            std::vector<std::filesystem::path>& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;
    std::error_code type_ec;
    const fs::file_status st = entry.symlink_status(type_ec);
    if (type_ec) continue;
    if (fs::is_regular_file(st)) {
      if (name.size() >= 3) {
        std::string ext = name.substr(name.size() - 3);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".md") out.push_back(entry.path());
      }
    } else if (fs::is_directory(st)) {
      if (depth == 0 && name == "attachments") continue;
      collect_markdown_files(entry.path(), depth + 1, out);
    }
  }
}

std::string note_key(std::string_view relative_path) {
  if (relative_path.ends_with(".md") || relative_path.ends_with(".MD")) relative_path.remove_suffix(3);
  return std::string(relative_path);
}

std::string content_digest(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xf]);
  }
  return out;
}

}  // namespace vek::data::notes_vault
