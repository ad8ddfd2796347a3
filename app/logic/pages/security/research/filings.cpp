/*
 * Takes a symbol's filings from the shared cache and turns them into a table, a placeholder or a
 * header badge. The list from filings_for goes into the state that filings_view filters by family
 * and then cuts to the requested number of rows. The footer texts work from the hidden and total
 * counts which that view fills in.
 */
#include "app/logic/pages/security/research/filings.h"

#include <algorithm>
#include <span>

#include "app/logic/pages/security/research/ownership.h"
#include "core/unicode.h"

namespace vek::app::security::filings {

std::shared_ptr<const FilingList> filings_for(const state::FilingsCache& cache,
                                              const std::optional<std::string>& symbol) {
  // No cache, no selection and no entry all give null, and filings_view answers null as it does an
  // empty list.
  if (!cache || !symbol) return nullptr;
  auto it = cache->find(core::unicode::ascii_upper(*symbol));
  if (it == cache->end()) return nullptr;
  // Shares the cache's list: the cache is replaced whole, never changed in place.
  return std::shared_ptr<const FilingList>(cache, &it->second);
}

std::string document_url(const data::repo::Filing& f) {
  return core::filing::filing_document_url(f.cik, f.accession, f.primary_document);
}

FilingsView filings_view(const FilingsListState& state, std::function<void(const std::string&)> open) {
  using components::CellTone;
  FilingsView v;
  if (!state.filings || state.filings->empty()) {
    v.placeholder = kNoFilings;
    return v;
  }
  // Holds pointers into the state's list, so filtering copies no filing; the list must outlive
  // this vector, which the state's shared pointer ensures.
  std::vector<const data::repo::Filing*> matching;
  for (const data::repo::Filing& f : *state.filings)
    if (!state.family || core::FilingFamily::from_form(f.form) == *state.family) matching.push_back(&f);
  if (matching.empty()) {
    v.placeholder = kNoMatches;
    return v;
  }
  v.total = static_cast<uint32_t>(matching.size());
  // Capping at the total keeps the unsigned subtraction below from wrapping: 60 matches with 25
  // shown hide 35, and 12 matches hide 0.
  const uint32_t shown = std::min(state.shown, v.total);
  v.hidden = v.total - shown;
  components::MiniTable& t = v.table;
  t.label_header = "Form";
  t.label_width = 64;
  t.column_width = 92;
  t.columns = {"Period", "Filed", "Description"};
  t.widths = std::vector<float>{92, 92, 200};
  t.weights = std::vector<float>{0, 0, 1};
  t.left_align = std::vector<bool>{false, false, true};
  for (uint32_t i = 0; i < shown; ++i) {
    const data::repo::Filing& f = *matching[i];
    components::MiniTableRow row;
    row.label = f.form;
    components::MiniTableCell period;
    period.text = f.report_date ? research::month_day_year(*f.report_date) : std::string("\u2014");
    components::MiniTableCell filed;
    filed.text = research::month_day_year(f.filing_date);
    filed.tone = CellTone::Muted;
    components::MiniTableCell description;
    if (f.description) {
      // Cuts by Unicode scalars, not bytes, so no multi-byte character is split. Exactly 60
      // scalars stay whole; 61 become 60 and an ellipsis.
      description.text = std::string(core::unicode::take_scalars(*f.description, kDescriptionScalars));
      if (core::unicode::count_scalars(*f.description) > kDescriptionScalars) description.text += "\u2026";
    }
    description.tone = CellTone::Muted;
    row.cells = {std::move(period), std::move(filed), std::move(description)};
    std::string url = document_url(f);
    // The closure copies the address, so it must be built before the move into links below.
    // Without an opener the row has no click, yet its link is still recorded.
    if (open) row.on_click = std::make_shared<const std::function<void()>>([open, url] { open(url); });
    v.links.push_back(std::move(url));
    t.rows.push_back(std::move(row));
  }
  return v;
}

std::string show_more_text(uint32_t hidden) {
  // With 35 hidden this offers 25 more; with 7 hidden it offers 7.
  return "Show " + std::to_string(std::min(hidden, kPage)) + " more";
}

std::string not_shown_text(uint32_t hidden, uint32_t total) {
  return std::to_string(hidden) + " of " + std::to_string(total) + " not shown";
}

std::span<const FamilyChip> family_chips() {
  // Static, because the returned span points into this array after the call ends.
  static const FamilyChip kChips[] = {
      {"All", std::nullopt},
      {"10-K", core::FilingFamily::Annual},
      {"10-Q", core::FilingFamily::Quarterly},
      {"8-K", core::FilingFamily::Current},
      {"Proxy", core::FilingFamily::Proxy},
  };
  return kChips;
}

std::optional<size_t> edgar_count(const state::FilingsCache& cache,
                                  const std::optional<std::string>& symbol) {
  const std::shared_ptr<const FilingList> list = filings_for(cache, symbol);
  // No entry gives no value while an empty cached list gives 0; the badge text hides both.
  if (!list) return std::nullopt;
  return list->size();
}

std::optional<std::string> edgar_badge_text(std::optional<size_t> count) {
  if (!count || *count == 0) return std::nullopt;
  return "SEC EDGAR \u00b7 " + std::to_string(*count) + " filing" + (*count == 1 ? "" : "s");
}

}  // namespace vek::app::security::filings
