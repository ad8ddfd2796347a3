#pragma once
// The update service's two answers: the release feed (is a build published, which version,
// the oldest still supported) and the update manifest (the package to download). Both are
// read strictly: a member given twice, a member of the wrong type or anything but white
// space after the value refuses the whole answer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "core/version.h"
#include "data/error.h"
#include "data/net/release_client.h"

namespace vek::data::release {

struct ReleaseInfo {
  bool available = true;  // absent or null count as published
  std::string version;    // absent: empty; null is refused
  std::optional<std::string> min_supported_version;
  friend bool operator==(const ReleaseInfo&, const ReleaseInfo&) = default;
};

core::json::JResult<ReleaseInfo> decode_release_info(std::string_view body);

// GET base + "/api/release". A failing status is Other "release endpoint returned HTTP
// 404 Not Found"; a redirect is not followed and fails the same way.
vek::Result<ReleaseInfo, DataError> fetch_release(const net::ReleaseClient& client);

// What the feed's answer says of this build.
enum class Judgement : uint8_t { NoBuild, InvalidVersion, UpToDate, UpdateAvailable, UpdateRequired };

// An unparseable minimum is dropped with a warning; the offered version is then weighed
// against `running` with the one version comparison.
Judgement judge(const ReleaseInfo& info, std::string_view running);

// The standard reason phrase of an HTTP status ("Not Found"), empty for one without.
std::string_view reason_phrase(int status);

}  // namespace vek::data::release

namespace vek::data::update {

struct UpdateManifest {
  std::string version;
  std::string url;
  uint64_t size = 0;
  std::optional<std::string> sha256;  // absent and null alike: no digest
  std::string filename;
  friend bool operator==(const UpdateManifest&, const UpdateManifest&) = default;
};

struct UpdateError {
  enum class Kind : uint8_t { NoPackage, DigestMismatch, MissingDigest, Transport };
  Kind kind = Kind::Transport;
  std::string message;  // Transport only

  static UpdateError transport(std::string message) { return {Kind::Transport, std::move(message)}; }
  static UpdateError of(Kind kind) { return {kind, {}}; }
  // "no update package available", "update digest mismatch", …
  std::string fmt() const;
  friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

core::json::JResult<UpdateManifest> decode_update_manifest(std::string_view body);

// POST base + "/api/update" with the body {}: the service chooses the package, so nothing
// names this platform or version. 502 and 503 are NoPackage; any other failing status,
// a redirect included, is Transport "manifest HTTP {status}".
vek::Result<UpdateManifest, UpdateError> fetch_manifest(const net::ReleaseClient& client);

// True only when the manifest's version parses and is above `running`.
bool is_newer(const UpdateManifest& manifest, std::string_view running);

}  // namespace vek::data::update
