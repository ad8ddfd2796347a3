#pragma once
// Texts the window shows for stored values: a stored time in the machine's zone, the
// portfolio summary of an empty portfolio, and the security page module an agent names in
// its own words.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/datetime.h"

namespace vek::app::window {

// The wall time in the local zone, formatted with a strftime pattern.
std::string local_time_format(std::chrono::system_clock::time_point wall, const char* pattern);

// An RFC 3339 time as a local date and time, "Mar 5, 2024 14:03"; any other text comes
// back unchanged.
std::string format_local_timestamp(std::string_view stored);
std::string local_timestamp_text(std::chrono::system_clock::time_point wall);
// When something last happened, as the status bar and the sidebar write it: the local time
// "14:03" on the local day `today`, else the day ("Mar 5"; "Mar 5, 2025" in another year).
std::string local_day_or_time_text(core::Instant at, core::Date today);
// "Last sync: " and that, at start as after a sync.
std::string last_sync_label_text(core::Instant at, core::Date today);
// The status bar's label on `today`: from the stored instant (RFC 3339) when it reads, so a
// time written before midnight reads as that day after it; else the label as stored.
std::optional<std::string> last_sync_label_on(const std::optional<std::string>& last_sync_at,
                                              const std::optional<std::string>& label, core::Date today);

// Our web site's host as the build names it, for texts; none while the build names only the
// placeholder it starts from (a reserved ".invalid" name), which leads nowhere.
std::optional<std::string> shown_web_host(std::string_view host);

// The security page module a request names: lower-cased, every run of characters other
// than ASCII letters and digits made one "_", trimmed of "_", known aliases mapped
// ("peer comparison" is "peers"); none when the page has no such module.
std::optional<std::string> resolve_security_module(std::string_view requested);

}  // namespace vek::app::window
