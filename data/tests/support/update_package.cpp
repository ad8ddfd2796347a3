/*
 * Builds small signed release packages for tests of the updater. write_install_folder lays out the
 * programs and VERSION, sign_install_folder derives a manifest from that folder and signs it, and
 * pack puts the folder into an archive. The calls belong in that order, because a file changed
 * after signing no longer has to match the manifest. ReleaseKey supplies a new Ed25519 pair for
 * each object.
 */
#include "data/tests/update_package.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "data/update/self_update.h"

namespace vek::data::testing {

struct ReleaseKey::Pair {
  EVP_PKEY* key = nullptr;
  // EVP_PKEY_free accepts null, so a pair whose key was never generated is also fine to destroy.
  ~Pair() { EVP_PKEY_free(key); }
};

ReleaseKey::ReleaseKey() : pair_(std::make_unique<Pair>()) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(ctx);
  EVP_PKEY_keygen(ctx, &pair_->key);
  EVP_PKEY_CTX_free(ctx);
  // A raw Ed25519 public key is 32 bytes long.
  public_.resize(32);
  size_t len = public_.size();
  EVP_PKEY_get_raw_public_key(pair_->key, public_.data(), &len);
}

// Defined where Pair is complete, since unique_ptr needs the full type to delete it.
ReleaseKey::~ReleaseKey() = default;

std::string ReleaseKey::sign(const std::string& message) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 does its own hashing, so no digest is named and the message must be signed in one
  // call. The signature is 64 bytes.
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, pair_->key);
  std::string sig(64, '\0');
  size_t len = sig.size();
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  sig.resize(len);
  return sig;
}

namespace {

void write_text(const std::filesystem::path& p, const std::string& text, std::filesystem::perms mode) {
  std::filesystem::create_directories(p.parent_path());
  // The temporary stream is closed at the end of the statement, so the text is written before the
  // permissions change.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::permissions(p, mode);
}

}  // namespace

void write_install_folder(const std::filesystem::path& dir, const std::string& version) {
  using std::filesystem::perms;
  // The two modes are 0755 for programs and 0644 for plain files.
  const perms exec =
      perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
  const perms plain = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  // When run, the script appends its own path to a file named launched two levels above bin,
  // beside the install folder, where a test can see which copy was started.
  write_text(dir / "bin" / "vek", "#!/bin/sh\necho \"launched $0\" >> \"$(dirname \"$0\")/../../launched\"\n",
             exec);
  write_text(dir / "bin" / "vek-mcp", "#!/bin/sh\nexit 0\n", exec);
  write_text(dir / "VERSION", version + "\n", plain);
}

void sign_install_folder(const std::filesystem::path& dir, const ReleaseKey& key,
                         const std::string& signer_line) {
  std::string text = self_update::manifest_text(dir, key.public_key());
  // Swaps the first line and keeps the rest, newline included, so signer_line is passed without
  // one. The signature is made over the changed text, so it still verifies.
  if (!signer_line.empty()) text = signer_line + text.substr(text.find('\n'));
  using std::filesystem::perms;
  const perms plain = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  write_text(dir / "MANIFEST", text, plain);
  write_text(dir / "MANIFEST.sig", key.sign(text), plain);
}

void pack(const std::filesystem::path& dir, const std::filesystem::path& archive) {
  // -C enters the parent folder, so archive entries start with the folder's own name and not with
  // an absolute path.
  const std::string command = "/usr/bin/tar -czf '" + archive.string() + "' -C '" +
                              dir.parent_path().string() + "' '" + dir.filename().string() + "'";
  const int rc = std::system(command.c_str());
  // system() returns a wait status, so the exit code is meaningful only once WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << command;
}

// A missing file reads as empty text, the same as an empty file.
std::string file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vek::data::testing
