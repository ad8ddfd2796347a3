/*
 * Turns stored values into window texts. Times go through local_time_format, whose ISO day is
 * parsed back into a date so that the shared calendar texts can be used and the day compared with
 * `today`. Module requests are normalised, mapped through the alias table and then checked against
 * the default module list.
 */
#include "app/logic/window/display/display_text.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "app/logic/window/state/default_prefs.h"
#include "core/datetime.h"

namespace vek::app::window {

namespace {
bool ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A separator is written only when a further letter or digit follows, which trims both ends: "
// Peer  Comparison!" gives "peer_comparison".
std::string normalized(std::string_view requested) {
  std::string out;
  bool gap = false;
  for (char c : requested) {
    if (!ascii_alnum(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += '_';
    gap = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// The left side must be in the form normalized() produces, or it can never match. No right side is
// itself an alias, so one pass over the table is enough whatever its order.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"comps", "peers"},
    {"peer_comps", "peers"},
    {"peer_comparison", "peers"},
    {"stats", "key_stats"},
    {"statistics", "key_stats"},
    {"key_statistics", "key_stats"},
    {"growth", "growth_margins"},
    {"margins", "growth_margins"},
    {"growth_and_margins", "growth_margins"},
    {"profile", "about"},
    {"analysts", "estimates"},
    {"estimates_analysts", "estimates"},
    {"estimates_and_analysts", "estimates"},
    {"price_chart", "chart"},
    {"short_interest", "ownership"},
    {"ownership_short_interest", "ownership"},
    {"ownership_and_short_interest", "ownership"},
    {"financial_performance", "financials"},
};
}  // namespace

std::string local_time_format(std::chrono::system_clock::time_point wall, const char* pattern) {
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  // Fills the caller's own struct, unlike localtime, which returns a shared buffer.
  localtime_r(&t, &local);
  char buf[64];
  // strftime returns 0 when the text and its terminator do not fit in the 64 bytes, and the result
  // is then an empty string.
  const size_t n = std::strftime(buf, sizeof buf, pattern, &local);
  return std::string(buf, n);
}

std::string format_local_timestamp(std::string_view stored) {
  auto at = core::parse_rfc3339(stored);
  if (!at) return std::string(stored);
  return local_timestamp_text(std::chrono::time_point_cast<std::chrono::system_clock::duration>(*at));
}

std::string local_timestamp_text(std::chrono::system_clock::time_point wall) {
  // The day as every other date a person reads: "Mar 5, 2024 14:03".
  const auto day = core::parse_date(local_time_format(wall, "%Y-%m-%d"));
  if (!day) return local_time_format(wall, "%Y-%m-%d %H:%M");
  return core::calendar_date_text(*day) + local_time_format(wall, " %H:%M");
}

std::string local_day_or_time_text(core::Instant at, core::Date today) {
  const auto wall = std::chrono::time_point_cast<std::chrono::system_clock::duration>(at);
  const auto day = core::parse_date(local_time_format(wall, "%Y-%m-%d"));
  // The day compared is the local one, so `today` has to be the local date too. If the day cannot
  // be parsed, the time is shown.
  if (!day || *day == today) return local_time_format(wall, "%H:%M");
  return core::same_year(*day, today) ? core::calendar_day_text(*day) : core::calendar_date_text(*day);
}

std::string last_sync_label_text(core::Instant at, core::Date today) {
  return "Last sync: " + local_day_or_time_text(at, today);
}

std::optional<std::string> last_sync_label_on(const std::optional<std::string>& last_sync_at,
                                              const std::optional<std::string>& label, core::Date today) {
  if (last_sync_at)
    if (const auto at = core::parse_rfc3339(*last_sync_at)) return last_sync_label_text(*at, today);
  return label;
}

std::optional<std::string> shown_web_host(std::string_view host) {
  constexpr std::string_view kReserved = ".invalid";
  // substr(1) is the bare "invalid". So "invalid" and "shop.invalid" give none, while
  // "invalid.example" is shown.
  if (host.empty() || host == kReserved.substr(1) || host.ends_with(kReserved)) return std::nullopt;
  return std::string(host);
}

std::optional<std::string> resolve_security_module(std::string_view requested) {
  std::string key = normalized(requested);
  for (const auto& [alias, canonical] : kAliases)
    if (key == alias) key = std::string(canonical);
  // The key must also be a default module's id, so an alias whose target is not in that list gives
  // none.
  for (const auto& module : default_security_modules())
    if (module.id == key) return key;
  return std::nullopt;
}

}  // namespace vek::app::window
