/*
 * Streams one update package to a file and accepts it when both its byte count and its SHA-256
 * agree with the manifest. download_package splits the URL, checks scheme and host, opens the file
 * and hands each received chunk to Receiving::take, which hashes, writes and counts it. Both share
 * the Receiving object: take records why it stopped the transfer, and download_package reads that
 * record before it looks at the transfer's own result. The digest can be finished only after the
 * last chunk.
 */
#include "data/update/download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "data/sha256.h"
#include "data/unique_fd.h"

namespace vek::data::update {
namespace {
namespace download_detail {

UpdateError transport(std::string text) { return UpdateError::transport(std::move(text)); }

std::string errno_text(int e) { return std::strerror(e); }

// Lets a manifest spell its hex digest in upper or lower case: "AB12" equals "ab12". Only A to Z
// are folded, so the locale has no influence.
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// What the body's receiver saw, and the failure it stopped the transfer for.
struct Receiving {
  int fd = -1;
  uint64_t size = 0;
  uint64_t downloaded = 0;
  uint64_t last_posted = 0;
  Sha256 digest;
  std::optional<UpdateError> failure;
  const DownloadProgress* progress = nullptr;

  bool take(std::string_view chunk) {
    digest.update(chunk);
    // write may accept fewer bytes than offered, so the loop goes on with the remainder until the
    // chunk is used up.
    for (std::string_view rest = chunk; !rest.empty();) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that returns 0 sets no errno, so EIO stands in and the message does not show a
        // stale error.
        failure = transport("write failed: " + errno_text(n < 0 ? errno : EIO));
        return false;
      }
      rest.remove_prefix(static_cast<size_t>(n));
    }
    downloaded += chunk.size();
    // Stops a body that outgrows the manifest at the first chunk over the limit, instead of
    // letting it fill the disk.
    if (downloaded > size) {
      failure = transport("size exceeded: got " + std::to_string(downloaded) + ", expected " +
                          std::to_string(size));
      return false;
    }
    // With a size of 600000 and chunks of 100000 this reports at 300000 and at 600000. An empty
    // progress function is allowed.
    if (downloaded == size || downloaded - last_posted >= kProgressStep) {
      last_posted = downloaded;
      if (*progress) (*progress)(downloaded, size);
    }
    return true;
  }
};

}  // namespace download_detail
}  // namespace

vek::Result<net::HttpClient, net::HttpError> download_client(const net::NetEnvironment& env) {
  net::ClientSettings settings;
  settings.name = "update-download";
  settings.connect_timeout = std::chrono::seconds(10);
  return net::build_client(env, std::move(settings));
}

vek::Result<vek::Unit, UpdateError> download_package(const UpdateManifest& manifest,
                                                     const std::filesystem::path& file,
                                                     const net::Allowlist& allowlist,
                                                     const net::NetEnvironment& env,
                                                     const DownloadProgress& progress) {
  using namespace download_detail;  // NOLINT: function scope
  if (!manifest.sha256) return vek::Err(UpdateError::of(UpdateError::Kind::MissingDigest));
  const std::string& url = manifest.url;
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return vek::Err(transport("malformed asset url"));
  const size_t slash = url.find('/', scheme_end + 3);
  const std::string origin = slash == std::string::npos ? url : url.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : url.substr(slash);
  if (path.empty()) path = "/";
  if (!origin.starts_with("https://"))
    return vek::Err(transport("asset url rejected: https required, got " + origin));
  auto client = download_client(env);
  if (!client) return vek::Err(transport("client build failed: " + client.error().fmt()));
  if (auto checked = net::check_url(allowlist, origin); !checked)
    return vek::Err(transport("asset host rejected: " + checked.error().fmt()));

  // O_TRUNC drops what an earlier attempt left under this name. The file is opened after the URL
  // checks, so a rejected URL leaves it untouched.
  UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return vek::Err(transport("cannot create file: " + errno_text(errno)));
  Receiving rx;
  rx.fd = fd.get();
  rx.size = manifest.size;
  rx.progress = &progress;

  net::Request request;
  request.url = origin + path;
  request.follow_redirects = false;
  request.idle_timeout = kDownloadIdleLimit;
  request.body_sink = [&rx](std::string_view chunk) { return rx.take(chunk); };
  auto answer = net::send(*client, request);
  // Comes before the test of `answer`, so that a write failure or an oversized body is reported
  // under its own cause.
  if (rx.failure) return vek::Err(std::move(*rx.failure));
  if (!answer) {
    // A stall counts as an interruption even when no byte has arrived.
    const bool mid_body = rx.downloaded > 0 || answer.error().kind == net::HttpError::Kind::Stalled;
    return vek::Err(
        transport((mid_body ? "download interrupted: " : "asset request failed: ") + answer.error().fmt()));
  }
  if (answer->status < 200 || answer->status > 299) {
    std::string status = std::to_string(answer->status);
    if (auto phrase = release::reason_phrase(answer->status); !phrase.empty())
      status += " " + std::string(phrase);
    return vek::Err(transport("asset HTTP " + status));
  }
  if (::fsync(fd.get()) != 0) return vek::Err(transport("flush failed: " + errno_text(errno)));
  // Catches a body that ended early; take has already refused one that is too long.
  if (rx.downloaded != manifest.size)
    return vek::Err(transport("size mismatch: got " + std::to_string(rx.downloaded) + ", expected " +
                              std::to_string(manifest.size)));
  if (!same_ignoring_ascii_case(rx.digest.finish_hex(), *manifest.sha256))
    return vek::Err(UpdateError::of(UpdateError::Kind::DigestMismatch));
  return vek::Unit{};
}

}  // namespace vek::data::update
