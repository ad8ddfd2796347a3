/*
 * Fetches JSON documents from the EDGAR service over one HTTP client, set up by create with its
 * own time-out, body cap and User-Agent. Callers build a path, usually with cik_segment, and get
 * turns the answer into text, none or an error.
 */
#include "data/edgar/client.h"

#include <cstdio>

#include "core/unicode.h"
#include "data/net/allowlist.h"

namespace vek::data::edgar {

std::string user_agent() {
  return "Vek/0.3.0 (" + std::string(net::kEdgarContactUrl) + "; " + std::string(net::kEdgarContactEmail) +
         ")";
}

std::string cik_segment(uint64_t cik) {
  char digits[32];
  // 1234 gives "/CIK0000001234". Ten is a minimum width: a longer number is written whole, and the
  // 20 digits of the largest uint64_t still fit the buffer.
  std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(cik));
  return "/CIK" + std::string(digits);
}

vek::Result<std::shared_ptr<EdgarClient>, DataError> EdgarClient::create(const net::NetEnvironment& env) {
  net::ClientSettings settings;
  settings.name = "edgar";
  settings.user_agent = user_agent();
  settings.request_timeout = env.timeouts.edgar_request;
  settings.body_cap = net::kEdgarBodyCap;
  auto http = net::build_client(env, std::move(settings));
  if (!http) return Err(DataError::http(std::move(http).error()));
  VEK_TRY(std::string base, net::check_url(env.allowlist, env.bases.edgar));
  return std::make_shared<EdgarClient>(std::move(base), std::move(*http));
}

vek::Result<std::optional<std::string>, DataError> EdgarClient::get(std::string_view path) const {
  net::Request request;
  request.url = base_ + std::string(path);
  request.headers = {{"Accept", "application/json"}};
  auto answer = net::send(http_, request);
  if (!answer) {
    const bool body = answer.error().kind == net::HttpError::Kind::BodyTooLarge;
    return Err(DataError::other((body ? "edgar body: " : "edgar send: ") + answer.error().fmt()));
  }
  // Tested before the range check below, which would otherwise report a missing document as an
  // error.
  if (answer->status == 404) return std::optional<std::string>();
  if (answer->status < 200 || answer->status > 299) {
    return Err(
        DataError::other("edgar http " + std::to_string(answer->status) + " for " + std::string(path)));
  }
  return std::optional<std::string>(core::unicode::to_valid_utf8(answer->body));
}

}  // namespace vek::data::edgar
