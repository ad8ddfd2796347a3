/*
 * Asks the update service its two questions and turns the answers into values the program can act
 * on. fetch_release gets the feed, decode_release_info reads it, and judge weighs it against the
 * running version. fetch_manifest posts for the package description and decode_update_manifest
 * reads it; is_newer then compares its version with the running one. Both requests go through
 * no_redirect and both check the status before the body is decoded, so an error page does not end
 * up as a parse failure.
 */
#include "data/update/release.h"

#include <array>

#include "log/log.h"

namespace vek::data {
namespace {
namespace release_detail {

using core::json::Fields;
using core::json::JResult;
using core::json::Value;

constexpr std::string_view kLogTarget = "vek::update_flow";

// Both endpoints refuse a redirect: a 3xx is a failing status like any other.
net::Request no_redirect(net::Request r) {
  r.follow_redirects = false;
  return r;
}

}  // namespace release_detail
}  // namespace

namespace release {

core::json::JResult<ReleaseInfo> decode_release_info(std::string_view body) {
  using namespace release_detail;  // NOLINT: function scope
  // The numbers passed to f.optional and f.get below are positions in this array, so its order and
  // those calls must change together.
  static constexpr std::array<std::string_view, 3> kNames = {"available", "version", "minSupportedVersion"};
  VEK_TRY(Value v, core::json::parse(body));
  VEK_TRY(Fields f, Fields::bind(v, "ReleaseInfo", kNames));
  ReleaseInfo info;
  VEK_TRY(std::optional<bool> available, f.optional(0, core::json::read_bool));
  info.available = available.value_or(true);
  // Read through get and not optional, because an absent version leaves the string empty while a
  // null one has to reach read_string and be refused.
  if (const Value* version = f.get(1)) {
    VEK_TRY(info.version, core::json::read_string(*version));
  }
  VEK_TRY(info.min_supported_version, f.optional(2, core::json::read_string));
  return info;
}

vek::Result<ReleaseInfo, DataError> fetch_release(const net::ReleaseClient& client) {
  using namespace release_detail;  // NOLINT: function scope
  auto answer = net::send(client.http, no_redirect(net::release_get(client, "/api/release")));
  if (!answer) return vek::Err(DataError(std::move(answer).error()));
  if (answer->status < 200 || answer->status > 299) {
    // Gives "HTTP 404 Not Found" for 404, but just "HTTP 418" for a status that reason_phrase has
    // no text for.
    std::string status = std::to_string(answer->status);
    if (auto phrase = reason_phrase(answer->status); !phrase.empty()) status += " " + std::string(phrase);
    return vek::Err(DataError::other("release endpoint returned HTTP " + status));
  }
  auto info = decode_release_info(answer->body);
  if (!info) return vek::Err(DataError::serialization(std::move(info).error().message));
  return std::move(info).value();
}

Judgement judge(const ReleaseInfo& info, std::string_view running) {
  using namespace release_detail;  // NOLINT: function scope
  // An empty version is what decode_release_info leaves for an absent one, so it means that no
  // build is offered, not that the version is invalid.
  if (!info.available || info.version.empty()) return Judgement::NoBuild;
  std::optional<std::string_view> minimum;
  if (info.min_supported_version) {
    // Parsed here first so that a bad minimum is dropped on its own; the offered version can still
    // be judged without it.
    if (core::version::parse(*info.min_supported_version))
      minimum = *info.min_supported_version;
    else
      log::warn(kLogTarget, "minSupportedVersion is not valid semver; treating as absent",
                {{"min_supported", *info.min_supported_version}});
  }
  // `minimum` is a view into `info`, which outlives this call.
  const auto check = core::version::compare(running, info.version, minimum);
  if (!check) return Judgement::InvalidVersion;
  switch (*check) {
    case core::VersionCheck::BelowMinimum: return Judgement::UpdateRequired;
    case core::VersionCheck::Newer: return Judgement::UpdateAvailable;
    case core::VersionCheck::NotNewer: return Judgement::UpToDate;
  }
  // Each case above returns, so this is reached only by a value outside the enumerators.
  return Judgement::UpToDate;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return {};
  }
}

}  // namespace release

namespace update {

// Only Transport carries a message of its own; the other kinds have fixed texts.
std::string UpdateError::fmt() const {
  switch (kind) {
    case Kind::NoPackage: return "no update package available";
    case Kind::DigestMismatch: return "update digest mismatch";
    case Kind::MissingDigest: return "update manifest has no sha256 digest";
    case Kind::Transport: return "update transport error: " + message;
  }
  return {};
}

core::json::JResult<UpdateManifest> decode_update_manifest(std::string_view body) {
  using namespace release_detail;  // NOLINT: function scope
  // As in decode_release_info, the indexes below follow this order. sha256 alone may be absent:
  // such a manifest still decodes, and download_package later refuses it with MissingDigest.
  static constexpr std::array<std::string_view, 5> kNames = {"version", "url", "size", "sha256", "filename"};
  VEK_TRY(Value v, core::json::parse(body));
  UpdateManifest m;
  core::json::RecordReader r(v, "UpdateManifest", kNames);
  r.required(0, m.version, core::json::read_string);
  r.required(1, m.url, core::json::read_string);
  r.required(2, m.size, core::json::read_u64);
  r.optional(3, m.sha256, core::json::read_string);
  r.required(4, m.filename, core::json::read_string);
  return r.finish(std::move(m));
}

vek::Result<UpdateManifest, UpdateError> fetch_manifest(const net::ReleaseClient& client) {
  using namespace release_detail;  // NOLINT: function scope
  net::Request request = no_redirect(net::release_get(client, "/api/update"));
  request.method = net::Method::Post;
  request.headers.push_back({"Content-Type", "application/json"});
  request.body = "{}";
  auto answer = net::send(client.http, request);
  if (!answer) return vek::Err(UpdateError::transport("manifest request failed: " + answer.error().fmt()));
  const int status = answer->status;
  // Tested before the general range check, which would otherwise turn "no package" into a
  // transport error.
  if (status == 502 || status == 503) return vek::Err(UpdateError::of(UpdateError::Kind::NoPackage));
  if (status < 200 || status > 299)
    return vek::Err(UpdateError::transport("manifest HTTP " + std::to_string(status)));
  auto manifest = decode_update_manifest(answer->body);
  if (!manifest)
    return vek::Err(UpdateError::transport("manifest parse failed: " + manifest.error().message));
  return std::move(manifest).value();
}

bool is_newer(const UpdateManifest& manifest, std::string_view running) {
  // A version that cannot be parsed gives no Newer result, so the answer is false and not an
  // error.
  return core::version::compare(running, manifest.version) == core::VersionCheck::Newer;
}

}  // namespace update
}  // namespace vek::data
