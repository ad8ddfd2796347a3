#pragma once
// The filings module without a display: the state its body is rebuilt from, the table of
// the shown filings with each row's document link, the footer's texts, the family chips
// and the header's count of cached filings.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/window/state/market_data.h"
#include "core/filing.h"
#include "data/repo/fundamentals.h"

namespace vek::app::security::filings {

using FilingList = std::vector<data::repo::Filing>;

struct FilingsListState {
  std::shared_ptr<const FilingList> filings;  // none: nothing selected or nothing cached
  std::optional<core::FilingFamily> family;   // none: every family
  uint32_t shown = 25;
};
// The selection's filings under the upper-cased symbol (none without a selection).
std::shared_ptr<const FilingList> filings_for(const state::FilingsCache& cache,
                                              const std::optional<std::string>& symbol);

// The primary document on the EDGAR archive, every path segment encoded.
std::string document_url(const data::repo::Filing& filing);

// What the list shows: a placeholder, or the table with its footer.
struct FilingsView {
  std::optional<std::string_view> placeholder;
  components::MiniTable table;
  std::vector<std::string> links;  // one per row, in row order
  uint32_t total = 0;
  uint32_t hidden = 0;  // matching filings not shown
};
// `open`: what a row's link runs with its document address.
FilingsView filings_view(const FilingsListState& state, std::function<void(const std::string&)> open);

// "Show {} more" with at most 25, and "{} of {} not shown".
std::string show_more_text(uint32_t hidden);
std::string not_shown_text(uint32_t hidden, uint32_t total);

// The header chips: "All", "10-K", "10-Q", "8-K", "Proxy".
struct FamilyChip {
  std::string_view label;
  std::optional<core::FilingFamily> family;
};
std::span<const FamilyChip> family_chips();

// The cached filings of the selection, all families; none without an entry.
std::optional<size_t> edgar_count(const state::FilingsCache& cache, const std::optional<std::string>& symbol);
// "SEC EDGAR · {} filing{}"; none for no value or zero.
std::optional<std::string> edgar_badge_text(std::optional<size_t> count);

inline constexpr uint32_t kPage = 25;
inline constexpr size_t kDescriptionScalars = 60;
inline constexpr std::string_view kNoFilings = "No filings";
inline constexpr std::string_view kNoMatches = "No filings match this filter";

}  // namespace vek::app::security::filings
