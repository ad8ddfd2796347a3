/*
 * Lets the holdings table decide which rows to show, and gives the filter controls their options,
 * texts, styles and reset actions. The controls' state lives in signals of HoldingsState.
 * holdings_filter_values reads them into a plain HoldingsFilterValues with texts parsed and
 * lower-cased, a memo in holdings_row_filter keeps that record, and holding_row_matches tests a
 * row against it without touching a signal. The two clear functions write the same signals back to
 * their empty states, which makes the memo take a fresh record.
 */
#include "app/logic/pages/holdings/holdings_filters.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/kit/components/filter_bar.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/account_order.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

namespace {
bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The drill-down is a filter of its own beside Accounts and Type; a row must pass it as well as
// them.
bool drill_matches(const HoldingsFilterValues& f, const state::HoldingRow& row) {
  if (!f.drill) return true;
  switch (f.drill->dimension) {
    case state::SessionDimension::AssetClass:
      // The drill-down's first member is compared with the asset class's label here, while the
      // Type filter compares the result of asset_class_target_key.
      return f.drill->first ==
             allocation::asset_class_label(allocation::asset_class_of(row.asset_class_code));
    case state::SessionDimension::Sector: {
      auto profile = f.sector_profiles.find(row.security_id);
      // A security without a profile counts as Unclassified, so it shows under that drill-down and
      // under no other sector.
      if (profile == f.sector_profiles.end()) return f.drill_sector == core::Sector::Unclassified;
      const auto& entries = profile->second.entries;
      // One matching entry is enough: a fund with entries in two sectors passes the drill-down of
      // either. A profile with an empty list matches none.
      return std::any_of(entries.begin(), entries.end(),
                         [&](const core::SectorEntry& e) { return e.sector == f.drill_sector; });
    }
    default: return true;
  }
}

// Lower-cased; ASCII texts, nearly every ticker and name, without the full case mapping.
std::string lowered(std::string_view text) {
  // The cast matters where char is signed: a UTF-8 byte from 0x80 up would be negative, pass the
  // test and send the text down the ASCII path.
  const bool ascii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? core::unicode::ascii_lower(text) : core::unicode::to_lower(text);
}

// A plain substring search that ignores case, provided f.text is already lower-cased. With "app",
// the ticker "AAPL" misses but the name "Apple" matches.
bool text_matches(const HoldingsFilterValues& f, const state::HoldingRow& row) {
  if (f.text.empty()) return true;
  if (lowered(row.ticker).find(f.text) != std::string::npos) return true;
  return row.name && lowered(*row.name).find(f.text) != std::string::npos;
}
}  // namespace

std::vector<components::SelectOption> asset_class_options() {
  return {{"equity", "Equity"}, {"etf", "ETF"}, {"fixed_income", "Fixed Income"}, {"other", "Other"}};
}

std::vector<components::SelectOption> account_filter_options(
    const std::vector<state::AccountSummary>& accounts) {
  std::vector<components::SelectOption> out;
  out.reserve(accounts.size());
  for (const state::AccountSummary& a : accounts)
    out.push_back({a.account_id, accounts::short_account_name(a.display_name)});
  // Sorting the finished options sets their final order, so an option's index need not be its
  // account's index in the input.
  accounts::sort_account_options(out);
  return out;
}

std::optional<std::string> account_filter_summary(const std::vector<std::string>& chosen,
                                                  const std::vector<state::AccountSummary>& accounts) {
  // The summary is built from the same options the list offers, so both show the same short names.
  const std::vector<components::SelectOption> options = account_filter_options(accounts);
  return components::selection_summary(options, chosen, options.size());
}

// Choosing none or all leaves nothing to filter out. Of 3 accounts, 0 and 3 chosen give false, 1
// and 2 give true; with a single account it is false for either choice.
bool account_filter_active(size_t chosen, size_t total) { return chosen >= 1 && chosen < total; }

std::string drill_filter_chip_text(const state::SessionFilter& drill) { return "Filtered: " + drill.second; }

void clear_holdings_filters(const state::HoldingsState& holdings) {
  const state::HoldingsState& h = holdings;
  // Batched so that followers such as the row filter's memo react to the cleared state as a whole,
  // not to each write with half the filters still set.
  reactive::batch([&] {
    h.account_filter.set({});
    h.type_filter.set({});
    h.min_weight.set("");
    h.max_weight.set("");
    h.search_text.set("");
    h.direction.set(0);
    // A view no longer describes the filters once they are emptied, so its mark and the active
    // flag go with them. The session filter is left alone here.
    h.active_saved_view.set(std::nullopt);
    h.filters_active.set(false);
  });
}

components::EmptyStateSpec no_matching_holdings(components::Action clear_filters) {
  components::EmptyStateSpec spec;
  spec.icon_svg = std::string(components::magnifier_icon_svg());
  spec.title = "No matching holdings";
  spec.message = "No position matches these filters.";
  // The action is the caller's; nothing here ties the button to clear_every_holdings_filter.
  spec.primary = components::EmptyStateAction{"Clear filters", std::move(clear_filters)};
  return spec;
}

void clear_every_holdings_filter(const state::HoldingsState& holdings) {
  // The outer batch joins the inner one with the drill-down's reset, so the table does not
  // refilter in between.
  reactive::batch([&] {
    clear_holdings_filters(holdings);
    holdings.session_filter.set(std::nullopt);
  });
}

HoldingsFilterValues holdings_filter_values(const state::PortfolioState& portfolio,
                                            const state::SubjectState& subject,
                                            const state::HoldingsState& holdings) {
  const state::HoldingsState& h = holdings;
  HoldingsFilterValues f;
  f.accounts = h.account_filter.get();
  f.types = h.type_filter.get();
  // A bound that is blank or does not read as a number becomes none, which means no limit on that
  // side; "5%" gives 5.
  f.min_weight = h.min_weight.with([](const std::string& t) { return parse_weight_bound(t); });
  f.max_weight = h.max_weight.with([](const std::string& t) { return parse_weight_bound(t); });
  f.direction = h.direction.get();
  // The search box carries two filters: tag terms are split off here, and what remains is the text
  // sought in ticker and name.
  window::TagFilterQuery query =
      h.search_text.with([](const std::string& t) { return window::parse_tag_filter_query(t); });
  f.tag_terms = std::move(query.tags);
  // Lower-cased once here; text_matches relies on it and folds just the row's side.
  f.text = core::unicode::to_lower(query.text);
  f.drill = h.session_filter.get();
  // The snapshot is read only for a sector drill-down. Otherwise the memo does not depend on it,
  // and a new snapshot does not rebuild the filters.
  if (f.drill && f.drill->dimension == state::SessionDimension::Sector) {
    f.drill_sector = drill_sector_of(f.drill->first);
    f.sector_profiles = portfolio.portfolio_snapshot.with(
        [](const state::PortfolioSnapshot& snap) { return snap.sector_profiles; });
  }
  // Tags and their colours are likewise read, and so followed, only while there is a tag term to
  // test.
  if (!f.tag_terms.empty()) {
    f.symbol_tags = subject.symbol_tags.get();
    f.tag_colors = subject.tag_colors.get();
  }
  return f;
}

core::Sector drill_sector_of(std::string_view key) {
  // Tries the kinds by number, so their values must run from 0 to kCount - 1 without gaps.
  for (size_t i = 0; i < core::Sector::kCount; ++i) {
    const core::Sector sector(static_cast<core::Sector::Kind>(i));
    if (allocation::sector_filter_key(sector) == key) return sector;
  }
  return core::Sector::Unclassified;
}

// The filters are joined by "and", and the first that fails ends the test. The text search comes
// last, so a row already refused is spared the lower-casing.
bool holding_row_matches(const HoldingsFilterValues& f, const state::HoldingRow& row) {
  if (!f.accounts.empty() && !contains(f.accounts, row.account_id)) return false;
  if (!drill_matches(f, row)) return false;
  if (!f.types.empty() && !contains(f.types, allocation::asset_class_target_key(
                                                 allocation::asset_class_of(row.asset_class_code))))
    return false;
  if (f.min_weight || f.max_weight) {
    // The weight as its cell writes it (one place), so a row that reads 0.2% passes "≥ 0.2";
    // a row without one (no value) counts as 0 %.
    const double w = row.figures.weight ? row.figures.weight->round_dp(1).to_double() : 0;
    // Both bounds are inclusive and meet the rounded weight: with a maximum of 5, a weight of 5.04
    // counts as 5.0 and passes, while 5.06 counts as 5.1 and fails.
    if (f.min_weight && !(*f.min_weight <= w)) return false;
    if (f.max_weight && !(w <= *f.max_weight)) return false;
  }
  // Direction 1 keeps rows that are Up and 2 keeps those that are not; 0 tests nothing.
  if (f.direction == 1 && row.day_direction != state::ChangeDirection::Up) return false;
  if (f.direction == 2 && row.day_direction == state::ChangeDirection::Up) return false;
  if (!f.tag_terms.empty() &&
      !tags::matches_tag_terms(core::SecurityId(row.security_id), f.tag_terms, f.symbol_tags, f.tag_colors))
    return false;
  return text_matches(f, row);
}

std::function<bool(const state::HoldingRow&)> holdings_row_filter(const state::PortfolioState& portfolio,
                                                                  const state::SubjectState& subject,
                                                                  const state::HoldingsState& holdings) {
  // The states are captured by value because the memo outlives this call and reads them again
  // whenever a followed signal changes. The shared pointer lets the record be passed on without
  // copying its vectors and maps.
  auto values = reactive::create_memo<std::shared_ptr<const HoldingsFilterValues>>([portfolio, subject,
                                                                                    holdings] {
    return std::make_shared<const HoldingsFilterValues>(holdings_filter_values(portfolio, subject, holdings));
  });
  return [values](const state::HoldingRow& row) {
    // This read is tracked, so a computation that runs the predicate also runs again when the
    // filters change.
    return values.with(
        [&](const std::shared_ptr<const HoldingsFilterValues>& f) { return holding_row_matches(*f, row); });
  };
}

theme::StyleRecord drill_filter_chip_style() {
  using core::theme::ThemeToken;
  // Starts from the body text style, so whatever is not set below follows that style.
  theme::StyleRecord s = theme::body_primary_style();
  s.color = theme::color(ThemeToken::TextPositive);
  s.background = theme::color(ThemeToken::BgGain);
  s.set_padding(10, 4);
  s.radius = 4;
  s.cursor = theme::Cursor::Pointer;
  return s;
}

theme::StyleRecord drill_filter_chip_text_style() {
  theme::StyleRecord s = theme::body_primary_style();
  // The same colour token as in drill_filter_chip_style; change both together to keep chip and
  // text alike.
  s.color = theme::color(core::theme::ThemeToken::TextPositive);
  return s;
}

theme::StyleRecord filter_note_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 4;
  s.column_gap = 4;
  s.margin.left = 8;
  return s;
}

}  // namespace vek::app::holdings
