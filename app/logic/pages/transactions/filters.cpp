/*
 * Translates what the filter controls hold, such as codes, account ids and typed text, into the
 * signals the page's query is built from. The option lists and the code lookups read the same
 * constant tables, so a code that is offered is also understood. The writers here start no load
 * themselves: the rules in page_state.cpp notice the changed signals, rebuild the query and
 * schedule the load. Signals that must agree are written in one reactive batch.
 */
#include "app/logic/pages/transactions/filters.h"

#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/transactions/text_utils.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/display/account_order.h"

namespace vek::app::transactions {

using core::theme::ThemeToken;

std::vector<components::SelectOption> kind_options() {
  std::vector<components::SelectOption> out;
  for (const KindOption& o : kKindOptions) out.push_back({std::string(o.code), std::string(o.label)});
  return out;
}

std::optional<core::TransactionKind> kind_of_code(std::string_view code) {
  for (const KindOption& o : kKindOptions)
    if (o.code == code) return o.kind;
  return std::nullopt;
}

std::string_view code_of_kind(core::TransactionKind kind) {
  for (const KindOption& o : kKindOptions)
    if (o.kind == kind) return o.code;
  // Serves a kind that the table does not list.
  return "other";
}

// Duplicates fall away and the set orders by kind, not by ticking: {"sell", "buy", "sell"} and
// {"buy", "sell"} give the same set and therefore the same query.
std::set<core::TransactionKind> kinds_of_codes(const std::vector<std::string>& codes) {
  std::set<core::TransactionKind> out;
  for (const std::string& c : codes)
    if (auto k = kind_of_code(c)) out.insert(*k);
  return out;
}

std::vector<components::SelectOption> range_options() {
  std::vector<components::SelectOption> out;
  for (const RangeOption& o : kRangeOptions) out.push_back({std::string(o.code), std::string(o.label)});
  return out;
}

void select_range_preset(const TransactionsPageState& page, std::string_view code) {
  for (const RangeOption& o : kRangeOptions) {
    if (o.code != code) continue;
    if (!o.range) return;
    const core::TimeRange next{*o.range, {}, {}};
    // Choosing the preset already in force writes nothing, so nothing that reads the range is
    // woken.
    if (!(page.range.get_untracked() == next)) page.range.set(next);
    return;
  }
}

std::vector<components::SelectOption> account_options(const std::vector<core::Account>& accounts) {
  std::vector<components::SelectOption> out;
  out.reserve(accounts.size());
  // The names are made distinct over the whole list before they are shortened for the labels. The
  // lookup below needs an entry for each account's id.
  const auto names = window::distinct_account_names(accounts);
  for (const core::Account& a : accounts)
    out.push_back({a.id.str(), accounts::short_account_name(names.at(a.id.str()))});
  accounts::sort_account_options(out);
  return out;
}

std::optional<std::string> account_filter_summary(const std::vector<std::string>& ids,
                                                  const std::vector<core::Account>& accounts) {
  const auto options = account_options(accounts);
  return components::selection_summary(options, ids, accounts.size());
}

// Choosing none and choosing all both count as inactive: of 3 accounts, 1 or 2 chosen light the
// chip, 0 or 3 do not. With no accounts it is inactive too.
bool account_filter_active(size_t chosen, size_t total) { return chosen > 0 && chosen < total; }

void account_filter_reset(const TransactionsPageState& page) { page.account_ids.set({}); }

void set_kind_codes(const TransactionsPageState& page, std::vector<std::string> codes) {
  // Built before the move below, which takes the codes' contents away. The batch then changes both
  // signals together, so the ticks and the kinds in the query do not drift apart.
  std::set<core::TransactionKind> kinds = kinds_of_codes(codes);
  reactive::batch([&] {
    page.kind_codes.set(std::move(codes));
    page.kinds.set(std::move(kinds));
  });
}

components::RangeItem amount_filter(const TransactionsPageState& page) {
  return components::RangeItem{.prefix = std::nullopt,
                               .suffix = std::nullopt,
                               .min = page.min_amount_text,
                               .max = page.max_amount_text,
                               .title = "Amount",
                               .refusal = bound_refusal,
                               .note = std::string(kAmountFilterNote)};
}

void clear_filters(const TransactionsPageState& page) {
  // The signals are created together in make_page_state, so one stands for the others: once the
  // page is gone there is nothing to reset.
  if (!page.account_ids.is_alive()) return;
  reactive::batch([&] {
    page.account_ids.set({});
    page.kind_codes.set({});
    page.kinds.set({});
    // The first range option must stay the one for the whole history, because the line below
    // writes that range beside its key. Both then agree when the batch ends.
    page.range_key.set(std::string(kRangeOptions.front().code));
    page.range.set(core::TimeRange{core::TimeRange::Kind::All, {}, {}});
    for (const auto* text :
         {&page.custom_from_text, &page.custom_to_text, &page.search_text, &page.min_amount_text,
          &page.max_amount_text, &page.min_quantity_text, &page.max_quantity_text})
      text->set(std::string());
    // build_query reads any value but 0 as leaving the sweeps out.
    page.hide_sweeps.set(1);
  });
}

theme::StyleRecord custom_range_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 4;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord range_dash_text_style() {
  theme::StyleRecord s = theme::caption_secondary_style();
  s.padding.left = 2;
  s.padding.right = 2;
  return s;
}

theme::StyleRecord date_text_field_style(bool refused) {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  // Width, minimum and maximum are equal and shrinking is off, so neither a long text nor a
  // crowded row changes the field's size.
  s.width = theme::Length::px(kDateFieldWidth);
  s.min_width = theme::Length::px(kDateFieldWidth);
  s.max_width = theme::Length::px(kDateFieldWidth);
  s.flex_shrink = 0;
  s.set_padding(8, 4);
  s.set_border(1, theme::color(t, refused ? ThemeToken::TextNegative : ThemeToken::BorderSubtle));
  s.radius = 6;
  s.background = theme::color(t, ThemeToken::BgSurface);
  s.color = theme::color(t, ThemeToken::TextPrimary);
  // Caption size: the placeholder "From  YYYY-MM-DD" fits the 130 px field whole.
  s.font_size = theme::scaled_size(t, t.fonts.size_caption);
  s.cursor = theme::Cursor::Text;
  // A refused field gets no focus border, so the negative border stays visible while the text is
  // being corrected.
  if (!refused) s.focus.edit().set_border(1, theme::color(t, ThemeToken::BorderFocus));
  return s;
}

}  // namespace vek::app::transactions
