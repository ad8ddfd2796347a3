/*
 * Holds the fixed tables of settings sections and the search that narrows the navigation list. A
 * search text is trimmed, matched against each section's label and then its keywords, and the
 * groups left with a section form the list. The same match decides whether the page shown may stay
 * or gives way to the first section listed. Labels also serve as names by which a request picks
 * the starting section. The status dots are worked out from the values passed in, and apart from
 * constant tables no state is kept.
 */
#include "app/logic/pages/settings/sections.h"

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "core/fuzzy.h"
#include "core/unicode.h"

namespace vek::app::settings {

namespace {
using S = SettingsSection;
using T = core::theme::ThemeToken;

// The release feed's support states.
constexpr uint8_t kReleaseAvailable = 1;
// Compared with the feed's support_state in about_nav_dot; the two numbers have to agree with what
// the feed reports.
constexpr uint8_t kReleaseRequired = 2;

// A new section needs an entry here, a higher kSectionCount, a label, keywords and a place in
// nav_groups. If the count is raised without an entry here, the array still compiles and its last
// element becomes the enumerator with value 0, a second Appearance.
constexpr std::array<S, kSectionCount> kAll = {
    S::Appearance, S::Notifications, S::Notes,       S::Accounts, S::Keyboard, S::Charts,
    S::Holdings,   S::Allocation,    S::Performance, S::Privacy,  S::Usage,    S::Search,
    S::Network,    S::Sync,          S::Tags,        S::AiAgents, S::About};

// Keywords are found by the search but are not displayed by it. One word may lead to several
// sections: "Performance" is a label and also a keyword of Usage, and "Notes" is also a keyword of
// AiAgents. These arrays last for the whole run, so spans over them stay valid.
constexpr std::string_view kAppearance[] = {
    "Theme",  "UI Font",         "Font family",     "Font size",   "Hide amounts",     "Privacy mask",
    "Motion", "Animation speed", "Flash on change", "Transitions", "Replay onboarding"};
constexpr std::string_view kNotifications[] = {"Data export", "Price refresh", "Account sync",
                                               "Data import", "Data reset",    "Toasts"};
constexpr std::string_view kNotes[] = {"Vault folder",         "Markdown files",    "Markdown",
                                       "Readable line length", "Attachment folder", "Move notes"};
constexpr std::string_view kAccounts[] = {"SnapTrade", "Linked accounts", "Add account",
                                          "Brokerage", "Base currency",   "Currency",
                                          "FX",        "Exchange rates",  "Portfolio"};
constexpr std::string_view kKeyboard[] = {"Vim mode",        "Keymap",   "Shortcuts",
                                          "Key bindings",    "Hotkeys",  "Rebind",
                                          "Record shortcut", "Sequence", "Reset shortcuts"};
constexpr std::string_view kCharts[] = {
    "Default chart type", "Default range", "Benchmark symbol", "Workspaces",
    "Export directory",   "Import",        "Candles",          "Line"};
constexpr std::string_view kHoldings[] = {"Default view",    "Default sort",   "Allocation mode",
                                          "Visible columns", "Sticky columns", "Drill-down drawer",
                                          "Lot method",      "Sparkline",      "Dividends"};
constexpr std::string_view kAllocation[] = {"Default scheme",  "Asset class",  "Sector",       "Region",
                                            "Drift threshold", "Donut center", "Exclude cash", "Filter"};
constexpr std::string_view kPerformance[] = {"Risk-free rate", "Sharpe", "Sortino", "Metrics"};
constexpr std::string_view kPrivacy[] = {"Encryption", "Reset all data", "Local storage", "Telemetry"};
constexpr std::string_view kUsage[] = {"Storage", "Disk usage", "Database size", "Compact",
                                       "Vacuum",  "Prune",      "Memory",        "Performance",
                                       "Bloat",   "Backups",    "Data folder"};
constexpr std::string_view kSearch[] = {"Index location", "Rebuild index", "Cache size", "Cache TTL",
                                        "Documents"};
constexpr std::string_view kNetwork[] = {"Sync interval", "Market hours", "Proxy", "Timeout", "Outbound"};
constexpr std::string_view kSync[] = {"Last sync", "Refresh prices", "Resync SnapTrade", "Yahoo"};
constexpr std::string_view kTags[] = {"Create tag", "Rename", "Recolor", "Pin", "Delete", "Watchlist"};
constexpr std::string_view kAgents[] = {"MCP",      "Agent", "Claude", "Capabilities", "Portfolio read",
                                        "Research", "Notes", "vek-mcp"};
constexpr std::string_view kAbout[] = {
    "Version", "Build", "Startup", "Cold start", "Update", "Check for updates", "Software update"};

// Only whether the matcher gives a score counts, not how high it is. Results therefore stay in
// list order and are not ranked.
bool accepts(std::string_view query, std::string_view candidate) {
  return core::fuzzy::match_score(query, candidate).has_value();
}

theme::StyleRecord hidden() {
  theme::StyleRecord s;
  s.display = theme::Display::None;
  return s;
}
}  // namespace

const std::array<SettingsSection, kSectionCount>& all_sections() { return kAll; }

// These texts are identifiers as well as captions: section_from_label compares against them, so
// rewording one also changes which request opens the section. They have to stay distinct, because
// the first equal label wins.
std::string_view section_label(SettingsSection section) {
  switch (section) {
    case SettingsSection::Appearance: return "Appearance";
    case SettingsSection::Notifications: return "Notifications";
    case SettingsSection::Notes: return "Notes";
    case SettingsSection::Accounts: return "Accounts";
    case SettingsSection::Keyboard: return "Keyboard";
    case SettingsSection::Charts: return "Charts";
    case SettingsSection::Holdings: return "Holdings";
    case SettingsSection::Allocation: return "Allocation";
    case SettingsSection::Performance: return "Performance";
    case SettingsSection::Privacy: return "Privacy";
    case SettingsSection::Usage: return "Usage";
    case SettingsSection::Search: return "Search";
    case SettingsSection::Network: return "Network";
    case SettingsSection::Sync: return "Sync";
    case SettingsSection::Tags: return "Tags";
    case SettingsSection::AiAgents: return "AI Agents";
    case SettingsSection::About: return "About";
  }
  // Reached only by a value outside the enumeration, since every enumerator returns above.
  return "Appearance";
}

// The comparison is exact, with no trimming or case folding: "AI Agents" is found, "ai agents" is
// not.
std::optional<SettingsSection> section_from_label(std::string_view text) {
  for (SettingsSection s : all_sections()) {
    if (section_label(s) == text) return s;
  }
  return std::nullopt;
}

// No request and an unknown label both end at Appearance, so callers get a section in either case
// and are not told that the label was unknown.
SettingsSection requested_or_default(const std::optional<std::string>& request) {
  if (!request) return SettingsSection::Appearance;
  return section_from_label(*request).value_or(SettingsSection::Appearance);
}

// The span points into the constant arrays above and owns nothing. A section without a case here
// would get an empty span and be found by its label alone.
std::span<const std::string_view> section_keywords(SettingsSection section) {
  switch (section) {
    case S::Appearance: return kAppearance;
    case S::Notifications: return kNotifications;
    case S::Notes: return kNotes;
    case S::Accounts: return kAccounts;
    case S::Keyboard: return kKeyboard;
    case S::Charts: return kCharts;
    case S::Holdings: return kHoldings;
    case S::Allocation: return kAllocation;
    case S::Performance: return kPerformance;
    case S::Privacy: return kPrivacy;
    case S::Usage: return kUsage;
    case S::Search: return kSearch;
    case S::Network: return kNetwork;
    case S::Sync: return kSync;
    case S::Tags: return kTags;
    case S::AiAgents: return kAgents;
    case S::About: return kAbout;
  }
  return {};
}

// Each section stands in exactly one group. One left out could never appear in the navigation
// list, although section_listed, which does not look at the groups, would still report it as kept.
// The order here also decides which section section_for_search falls back to, and it differs from
// the order of all_sections.
const std::vector<NavGroup>& nav_groups() {
  using S = SettingsSection;
  static const std::vector<NavGroup> groups = {
      {"General", {S::Appearance, S::Notifications, S::Notes, S::Keyboard}},
      {"Data & Accounts", {S::Accounts, S::Sync, S::Tags}},
      {"Views", {S::Charts, S::Holdings, S::Allocation, S::Performance, S::Search}},
      {"Privacy & System", {S::Privacy, S::Usage, S::Network, S::AiAgents, S::About}},
  };
  return groups;
}

bool section_matches(std::string_view query, SettingsSection section) {
  // Tested first so that a cleared search field lists everything, whatever the matcher makes of an
  // empty query. The query must be trimmed already, because a single space is not empty here.
  if (query.empty()) return true;
  if (accepts(query, section_label(section))) return true;
  // The first hit ends the search, so keyword order affects the work done but not the answer.
  for (std::string_view keyword : section_keywords(section)) {
    if (accepts(query, keyword)) return true;
  }
  return false;
}

// Builds new groups and leaves the shared table untouched. A text of spaces trims to an empty
// query and returns all four groups complete.
std::vector<NavGroup> filter_sections(std::string_view search_text) {
  const std::string_view query = core::unicode::trim(search_text);
  std::vector<NavGroup> out;
  for (const NavGroup& group : nav_groups()) {
    NavGroup kept{group.heading, {}};
    for (SettingsSection s : group.sections) {
      if (section_matches(query, s)) kept.sections.push_back(s);
    }
    // Dropping groups without sections spares the list bare headings, and it also guarantees that
    // each returned group has a first section, which section_for_search relies on.
    if (!kept.sections.empty()) out.push_back(std::move(kept));
  }
  return out;
}

// Trims the same way as filter_sections and uses the same match, so the two agree on every section
// that stands in a group.
bool section_listed(std::string_view search_text, SettingsSection section) {
  return section_matches(core::unicode::trim(search_text), section);
}

SettingsSection section_for_search(std::string_view search_text, SettingsSection shown) {
  // The shown section is kept even when others come earlier in the list, so typing does not move
  // the reader off a page that still matches.
  if (section_listed(search_text, shown)) return shown;
  const std::vector<NavGroup> groups = filter_sections(search_text);
  // Taking front() twice is valid because filter_sections returns no empty group. For example,
  // with Appearance shown and a text that matches Usage alone, the list is "Privacy & System" with
  // Usage, and Usage is returned.
  return groups.empty() ? shown : groups.front().sections.front();
}

// Whether the alert is set decides, not what it says; even an empty string in it gives Warning.
NavDot sync_nav_dot(const std::optional<std::string>& sync_alert) {
  return sync_alert ? NavDot::Warning : NavDot::None;
}

// The most serious state is tested first: a required update gives Negative whatever the update
// flow is doing. The flow counts only when the release is absent or in some other state, and it
// can raise no more than Warning. With no release and a flow state of 3, the result is Warning;
// with 0, None.
NavDot about_nav_dot(const std::optional<state::ReleaseStatus>& release, uint8_t update_flow_state) {
  if (release && release->support_state == kReleaseRequired) return NavDot::Negative;
  if (release && release->support_state == kReleaseAvailable) return NavDot::Warning;
  return update_flow_state != 0 ? NavDot::Warning : NavDot::None;
}

theme::StyleRecord nav_dot_style(NavDot dot) {
  // None leaves early, so the colour choice below has only Negative and Warning to tell apart.
  if (dot == NavDot::None) return hidden();
  theme::StyleRecord s;
  s.width = theme::Length::px(8);
  s.height = theme::Length::px(8);
  // Half of the 8 px side, which rounds the square into a circle; change it together with the
  // width and height.
  s.radius = 4;
  s.flex_shrink = 0;
  s.background = theme::color(dot == NavDot::Negative ? T::TextNegative : T::TextWarning);
  return s;
}

theme::StyleRecord no_match_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.set_padding(12, 12);
  return s;
}

}  // namespace vek::app::settings
