/*
 * Strips a URL for logging by parsing it with libcurl, clearing the sensitive parts and
 * reassembling the rest.
 */
#include "data/net/redact.h"

#include <curl/curl.h>

#include <memory>

namespace vek::data::net {

namespace {
namespace redact_detail {
struct RedactUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
}  // namespace redact_detail
}  // namespace

std::string url_for_log(std::string_view url) {
  using namespace redact_detail;  // NOLINT: function scope
  std::unique_ptr<CURLU, RedactUrlFree> u(curl_url());
  // Unparsable text is replaced by a fixed phrase, never echoed, since it could still hold a
  // secret.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return "(unreadable URL)";
  }
  for (CURLUPart part :
       {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
    // A null value removes the part.
    curl_url_set(u.get(), part, nullptr, 0);
  }
  char* text = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return "(unreadable URL)";
  // Copied first, because libcurl allocated the text and curl_free releases it.
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace vek::data::net
