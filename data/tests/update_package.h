#pragma once
// Signed update packages made by the test itself: a fresh Ed25519 key pair, an install
// folder (bin/vek a small script that writes a marker, bin/vek-mcp, VERSION), its
// MANIFEST and MANIFEST.sig, packed with /usr/bin/tar.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vek::data::testing {

class ReleaseKey {
 public:
  ReleaseKey();  // a fresh pair
  ~ReleaseKey();
  ReleaseKey(const ReleaseKey&) = delete;
  ReleaseKey& operator=(const ReleaseKey&) = delete;
  const std::vector<uint8_t>& public_key() const { return public_; }
  std::string sign(const std::string& message) const;

 private:
  struct Pair;
  std::unique_ptr<Pair> pair_;
  std::vector<uint8_t> public_;
};

// Writes an install folder of that version at `dir`. Its bin/vek appends a line to
// `<dir>/../launched` when run.
void write_install_folder(const std::filesystem::path& dir, const std::string& version);
// Writes MANIFEST (with `signer` in place of the key's fingerprint when given) and signs it.
void sign_install_folder(const std::filesystem::path& dir, const ReleaseKey& key,
                         const std::string& signer_line = {});
// Packs `dir` (as its own top folder) into a gzip tar archive at `archive`.
void pack(const std::filesystem::path& dir, const std::filesystem::path& archive);
// The archive's bytes, as a test serves them.
std::string file_bytes(const std::filesystem::path& p);

}  // namespace vek::data::testing
