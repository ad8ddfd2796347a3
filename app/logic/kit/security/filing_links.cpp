/*
 * Turns company data into links and opens them through the platform opener. A filing link needs a
 * CIK, found among the loaded filings by cik_for_symbol, and the period's accession;
 * filing_index_click wraps the finished link in a callback. Websites take another path:
 * website_target settles the address or refuses it, and open_website logs the refusal or passes
 * the address on.
 */
#include "app/logic/kit/security/filing_links.h"

#include "core/filing.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::security {

namespace {
constexpr std::string_view kBrowserLog = "vek::views::components::browser";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The scheme before ":" in the generic syntax, lower-cased; empty when there is
// none. A word with a "." before the ":" is a host and port (example.com:8080),
// not a scheme.
std::string scheme_of(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return {};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return core::unicode::ascii_lower(text.substr(0, i));
    if (c == '.') return {};
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-') return {};
  }
  return {};
}
}  // namespace

std::optional<uint64_t> cik_for_symbol(const FilingsBySymbol& filings, const std::string& symbol) {
  if (filings.empty()) return std::nullopt;
  const auto it = filings.find(symbol);
  // The stored list may be a null pointer as well as empty; both count as no filing.
  if (it == filings.end() || !it->second || it->second->empty()) return std::nullopt;
  return it->second->front().cik;
}

std::optional<uint64_t> cik_for_symbol(const std::map<std::string, std::vector<data::repo::Filing>>& filings,
                                       const std::string& symbol) {
  const auto it = filings.find(symbol);
  if (it == filings.end() || it->second.empty()) return std::nullopt;
  return it->second.front().cik;
}

std::optional<SharedLink> filing_index_url(const core::FundamentalPeriod& period,
                                           std::optional<uint64_t> cik) {
  // The order matters: cik and accession are dereferenced below only after this test has found
  // both.
  if (period.source != core::PeriodSource::Edgar || !cik || !period.accession) return std::nullopt;
  return std::make_shared<const std::string>(core::filing::filing_index_url(*cik, *period.accession));
}

std::optional<LinkClick> filing_index_click(const core::FundamentalPeriod& period,
                                            std::optional<uint64_t> cik,
                                            std::shared_ptr<platform::Opener> opener) {
  std::optional<SharedLink> link = filing_index_url(period, cik);
  if (!link) return std::nullopt;
  // The callback shares ownership of the link and the opener, so it can outlive the row that made
  // it and run more than once. With a null opener a click does nothing.
  return std::make_shared<const std::function<void()>>([link = *link, opener = std::move(opener)] {
    if (opener) platform::open_external(opener, *link);
  });
}

Result<std::string, platform::OpenError> website_target(std::string_view website) {
  const std::string_view text = core::unicode::trim(website);
  if (text.empty()) return Err(platform::OpenError{"empty target"});
  const std::string scheme = scheme_of(text);
  if (scheme == "http" || scheme == "https") return std::string(text);
  if (!scheme.empty()) return Err(platform::OpenError{"links of scheme \"" + scheme + "\" are not opened"});
  return "https://" + std::string(text);
}

void open_website(std::shared_ptr<platform::Opener> opener, std::string_view website) {
  auto target = website_target(website);
  // The address is checked before the opener is looked at, so a refusal is logged even when there
  // is no opener. The warning shows the value as it came in, untrimmed.
  if (!target) {
    log::warn(kBrowserLog, "failed to open url " + std::string(website) + ": " + target.error().message);
    return;
  }
  if (opener) platform::open_external(std::move(opener), *target);
}

}  // namespace vek::app::security
