/*
 * Sets up the release feed's client, forms its requests and vets download file names.
 */
#include "data/net/release_client.h"

namespace vek::data::net {

vek::Result<ReleaseClient, DataError> make_release_client(const NetEnvironment& env) {
  ClientSettings settings;
  settings.name = "release";
  settings.connect_timeout = env.timeouts.release_connect;
  settings.request_timeout = env.timeouts.release_request;
  settings.body_cap = kReleaseFeedBodyCap;
  VEK_TRY(HttpClient http, build_client(env, std::move(settings)));
  // Checked here so that a feed base outside the allowlist fails at construction, not at the first
  // request.
  VEK_TRY(std::string base, check_url(env.allowlist, env.bases.release_feed));
  return ReleaseClient{std::move(base), std::move(http), env.allowlist};
}

Request release_get(const ReleaseClient& client, std::string_view path) {
  Request r;
  r.url = client.base_url + std::string(path);
  return r;
}

std::optional<std::string> safe_file_name(std::string_view name) {
  constexpr size_t kMaxNameBytes = 255;  // the longest name Linux file systems take
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes) return std::nullopt;
  // The explicit length 3 keeps the NUL in the set; without it the text would end before the NUL
  // and such names would pass.
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

}  // namespace vek::data::net
