#pragma once
// The install folder and its update. An install folder is a user-writable folder holding
// bin/vek, bin/vek-mcp, VERSION (the version, one line), MANIFEST and MANIFEST.sig.
// MANIFEST's first line is "signer: <hex SHA-256 of the Ed25519 public key>"; then one
// line per other regular file, "<hex SHA-256> <octal mode> <relative path>", sorted by
// path. MANIFEST.sig is the raw 64-byte Ed25519 signature of MANIFEST.
//
// An update package is a gzip tar archive holding one such folder. Its listing is checked
// first (refusing absolute names, "..", links, special files, repeated names and members
// that add up to more than a cap), then its MANIFEST, read from the archive, against the
// pinned release key; only then is it unpacked into the staging folder beside the install
// folder (the same file system, so the swap is a rename), every file checked against
// MANIFEST, and VERSION against the manifest's version; then it is swapped in for the
// running folder, the old one kept beside it until the new one is in place. Nothing here runs a shell
// except the relauncher, which gets the folder only as an argument.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace vek::data::self_update {

inline constexpr std::string_view kManifestName = "MANIFEST";
inline constexpr std::string_view kSignatureName = "MANIFEST.sig";
inline constexpr std::string_view kNotInstalled = "Vek is not running from an installed app bundle.";

// The build's release key (VEK_RELEASE_PUBKEY, base64 of 32 bytes); none in a build
// without one, where every package is refused.
std::optional<std::vector<uint8_t>> pinned_release_key();
// Reads a base64 key of 32 bytes, padded or not.
std::optional<std::vector<uint8_t>> parse_release_key(std::string_view base64);
// The hex SHA-256 of the raw key, as the signer line names it.
std::string key_fingerprint(const std::vector<uint8_t>& key);

// The first ancestor of `executable`'s folder (that folder first) holding a regular
// MANIFEST.sig.
std::optional<std::filesystem::path> install_folder_of(const std::filesystem::path& executable);

// MANIFEST's text for the files under `folder` (every regular file but the two manifest
// files), with the signer line for `key`. Used to make packages.
std::string manifest_text(const std::filesystem::path& folder, const std::vector<uint8_t>& key);

// The staging folder of an update of `install`: a hidden folder beside it, in its parent.
std::filesystem::path staging_beside(const std::filesystem::path& install);

// The most an update package's files may add up to: a bundle is a few tens of MB.
inline constexpr uint64_t kMaxUnpackedBytes = uint64_t{1} << 30;
struct ExtractLimits {
  uint64_t max_unpacked_bytes = kMaxUnpackedBytes;
};

enum class BundleErrorKind {
  ToolMissing,  // the unpacking tool could not be started
  Unreadable,   // the tool could not read the package
  Refused,      // the package's contents failed a check (names, links, sizes, folder, version)
  Signature,    // the signature or its signer did not verify
  FileSystem,   // the system refused a step on `path`
};

// Why an update bundle was not staged or installed: its kind, words for the person, and
// the path and system error where there is one.
struct BundleError {
  BundleErrorKind kind = BundleErrorKind::Refused;
  std::string message;
  std::filesystem::path path;
  std::error_code os_error;
  friend bool operator==(const BundleError&, const BundleError&) = default;
};

// Checks `archive` and, when its listing and its signed MANIFEST pass, unpacks it into
// `staging` and checks what it holds; the staged folder on success, else the reason.
// Nothing is written before the listing and the signature passed. The archive is removed
// only after every check passed.

vek::Result<std::filesystem::path, BundleError> extract_and_verify(
    const std::filesystem::path& archive, const std::filesystem::path& staging,
    const std::string& expected_version, const std::optional<std::vector<uint8_t>>& key,
    const ExtractLimits& limits = {});

// Moves `staged` into the place of `current`, keeping the old folder as
// "<name>.old-<pid>" beside it until the new one is in; put back when that fails.
vek::Result<vek::Unit, BundleError> install_bundle(const std::filesystem::path& current,
                                                   const std::filesystem::path& staged);

struct RelaunchOptions {
  std::string shell = "/bin/sh";
  pid_t wait_for = 0;  // 0: this process
};

// Starts the shell that waits for the process to end and then runs `<install>/bin/vek`,
// then calls `quit`; when the shell cannot start, logs why and does not quit. The
// shell's pid when it started.
std::optional<pid_t> relaunch(const std::filesystem::path& install, const std::function<void()>& quit,
                              const RelaunchOptions& options = {});

}  // namespace vek::data::self_update
