#pragma once
// The client of the release feed that the update flow reads, and the check of the file
// name the feed gives for a download.

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/error.h"
#include "data/net/allowlist.h"
#include "data/net/environment.h"
#include "data/net/transport.h"

namespace vek::data::net {

struct ReleaseClient {
  std::string base_url;  // https and our web host, no trailing slash
  HttpClient http;       // connect time-out 10 s, request time-out 20 s, no User-Agent, no cookies
  Allowlist allowlist;   // the update download checks every asset URL against this copy
};

// Builds the HTTP client (Http on failure), then checks the feed base against the
// environment's allowlist (Other "host not in network allowlist: {host}" after one warning).
vek::Result<ReleaseClient, DataError> make_release_client(const NetEnvironment& env);

// A GET of the base URL immediately followed by `path` (which begins with "/"): plain
// concatenation, nothing encoded. Sending it is the caller's.
Request release_get(const ReleaseClient& client, std::string_view path);

// The name when it can name a file in the update staging folder: not empty, not "." or
// "..", no "/", "\" or NUL, at most 255 bytes. Otherwise none.
std::optional<std::string> safe_file_name(std::string_view name);

}  // namespace vek::data::net
