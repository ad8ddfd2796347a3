#pragma once
// The client of the SEC's EDGAR data service: a company's submissions (its recent filings)
// and its XBRL company facts, by CIK. Every request carries the program's contact in its
// User-Agent and asks for JSON; 404 means the SEC has no such document. Calls block the
// calling worker thread, each bounded by the filings request time-out.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "data/error.h"
#include "data/net/environment.h"
#include "data/net/transport.h"

namespace vek::data::edgar {

// "Vek/0.3.0 ({web address}; {e-mail address})", the contact fixed when the program is built.
std::string user_agent();

// "/CIK" and the CIK in decimal, zero-padded to ten digits.
std::string cik_segment(uint64_t cik);

class EdgarClient {
 public:
  // Builds the HTTP client, then checks the EDGAR base against the allowlist (a refusal
  // logs its warning): Other("host not in network allowlist: {host}"), or Http when the
  // client cannot be built.
  static vek::Result<std::shared_ptr<EdgarClient>, DataError> create(const net::NetEnvironment& env);

  EdgarClient(std::string base, net::HttpClient http) : base_(std::move(base)), http_(std::move(http)) {}

  const std::string& base() const { return base_; }

  // GET base + path: the body as UTF-8 (ill-formed bytes replaced by U+FFFD), none on 404.
  // Errors: "edgar send: {}", "edgar body: {}", "edgar http {status} for {path}".
  vek::Result<std::optional<std::string>, DataError> get(std::string_view path) const;

 private:
  std::string base_;
  net::HttpClient http_;
};

}  // namespace vek::data::edgar
