#pragma once
// The settings window's sections: their order and labels (a label is also the section's
// name in a request from elsewhere), the four groups the navigation list shows them in,
// the keywords the "Search settings" field matches, and the status dots of the Sync and
// About rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/records.h"

namespace vek::app::settings {

enum class SettingsSection : uint8_t {
  Appearance,
  Notifications,
  Notes,
  Accounts,
  Keyboard,
  Charts,
  Holdings,
  Allocation,
  Performance,
  Privacy,
  Usage,
  Search,
  Network,
  Sync,
  Tags,
  AiAgents,
  About,
};

inline constexpr size_t kSectionCount = 17;

// Every section in order.
const std::array<SettingsSection, kSectionCount>& all_sections();
// "Appearance" … "AI Agents", "About".
std::string_view section_label(SettingsSection section);
// The section whose label equals the text byte for byte; none for any other text.
std::optional<SettingsSection> section_from_label(std::string_view text);
// The section a request starts the window on: its section, else Appearance.
SettingsSection requested_or_default(const std::optional<std::string>& request);
// The words besides the label that find a section, in the order they are tried.
std::span<const std::string_view> section_keywords(SettingsSection section);

// A heading of the navigation list and its sections in list order.
struct NavGroup {
  std::string_view heading;
  std::vector<SettingsSection> sections;
  friend bool operator==(const NavGroup&, const NavGroup&) = default;
};
// "General", "Data & Accounts", "Views", "Privacy & System".
const std::vector<NavGroup>& nav_groups();

// Whether the query (already trimmed) finds the section: through its label, else the
// first keyword the fuzzy matcher accepts. An empty query finds every section.
bool section_matches(std::string_view query, SettingsSection section);
// The groups that keep a section for the search text (trimmed first), each with only the
// sections found, in list order; empty when nothing is found.
std::vector<NavGroup> filter_sections(std::string_view search_text);
// The section to show beside the list the search text leaves: `shown` while the list keeps
// it, else the first section listed; `shown` too when nothing is found, so the page does not
// blank while a word is being typed.
SettingsSection section_for_search(std::string_view search_text, SettingsSection shown);
// Whether the list for the search text keeps the section.
bool section_listed(std::string_view search_text, SettingsSection section);

inline constexpr std::string_view kNoMatchText = "No matching settings";
inline constexpr std::string_view kSearchPlaceholder = "Search settings";

// The dot a row carries after its label.
enum class NavDot : uint8_t { None, Warning, Negative };
// Sync: Warning while the sync alert holds a text.
NavDot sync_nav_dot(const std::optional<std::string>& sync_alert);
// About: Negative when the release feed requires an update; Warning when one is available
// or the update flow is not idle.
NavDot about_nav_dot(const std::optional<state::ReleaseStatus>& release, uint8_t update_flow_state);
// An 8 px circle in TextWarning or TextNegative that never shrinks; hidden for None.
theme::StyleRecord nav_dot_style(NavDot dot);
// The empty result's line: caption size, TextTertiary, 12 px padding.
theme::StyleRecord no_match_style();

}  // namespace vek::app::settings
