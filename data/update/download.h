#pragma once
// The update package download: the manifest's https URL, checked against the allowlist
// and never redirected, streamed to one file with the SHA-256 taken on the way, counted
// against the manifest's size, with progress at least every 256 KiB and at the end.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/result.h"
#include "data/net/allowlist.h"
#include "data/net/environment.h"
#include "data/net/error.h"
#include "data/net/transport.h"
#include "data/update/release.h"

namespace vek::data::update {

inline constexpr uint64_t kProgressStep = 262144;
// Nothing received for this long ends the download: a stalled connection would otherwise
// hold the update in its downloading phase for ever.
inline constexpr std::chrono::seconds kDownloadIdleLimit{60};

// Connect time-out 10 s, no overall limit, the environment's clock, proxies and trust.
vek::Result<net::HttpClient, net::HttpError> download_client(const net::NetEnvironment& env);

using DownloadProgress = std::function<void(uint64_t downloaded, uint64_t total)>;

vek::Result<vek::Unit, UpdateError> download_package(const UpdateManifest& manifest,
                                                     const std::filesystem::path& file,
                                                     const net::Allowlist& allowlist,
                                                     const net::NetEnvironment& env,
                                                     const DownloadProgress& progress);

}  // namespace vek::data::update
