/*
 * Builds the column descriptions of the transactions table and answers the text, colour and style
 * questions its cells raise. transaction_columns gives a column its comparison and, where its
 * width follows the content, a want function that measures with the same text and style helpers
 * the cells have at hand. The sign used for sorting comes from signed_amount, while the colour
 * comes from the row's stored direction and the visibility switch. Nothing here keeps state: theme
 * colours and font sizes are looked up when a style is asked for.
 */
#include "app/logic/pages/transactions/columns.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/window/display/account_names.h"

namespace vek::app::transactions {

namespace {
namespace table = components::table;
using Column = table::TableColumn<TransactionRow>;

// Gives the comparison lambdas below one return type, std::weak_ordering, without spelling it out.
// Weak is the honest strength for rows: two rows with the same date tie in the sort but are still
// different rows.
std::weak_ordering weak(std::strong_ordering o) { return o; }

// Sets what the columns have in common and leaves want, least and missing at their defaults;
// transaction_columns fills those through c.back() right after the push.
Column column(std::string id, std::string title, bool flex, double width, bool right, bool desc_first,
              table::Compare<TransactionRow> compare) {
  Column c;
  c.flex = flex;
  c.width = width;
  c.id = std::move(id);
  c.title = std::move(title);
  c.compare = std::move(compare);
  c.align_right = right;
  c.sortable = true;
  c.desc_first = desc_first;
  return c;
}

// Texts compare as bytes, the shorter first on a common prefix.
template <std::string TransactionRow::*Field>
std::weak_ordering by_text(const TransactionRow& a, const TransactionRow& b) {
  // compare returns an int of which the sign alone counts, and <=> 0 turns that sign into an
  // ordering. Byte order puts ASCII capitals before small letters, so "Zeta" sorts before "alpha".
  return weak((a.*Field).compare(b.*Field) <=> 0);
}

using components::table::kCellSides;

// The 8 repeats the column_gap of account_cell_style: if the gap grows there alone, the measured
// width is too small for the name. The short name is measured, while the column sorts by the whole
// account_label.
double account_want(const TransactionRow& row, const table::MeasureWidth& measure) {
  // The colour dot and its gap before the short name, as account_cell draws them.
  return kCellSides + kAccountDotDiameter + 8 +
         measure(accounts::short_account_name(row.account_label), account_name_style());
}

// Measures what the cell shows, so a row without a security name asks room for its memo.
double name_want(const TransactionRow& row, const table::MeasureWidth& measure) {
  return kCellSides + measure(name_cell_text(row), text_cell_style({}, {}, false));
}

double quantity_want(const TransactionRow& row, const table::MeasureWidth& measure) {
  return kCellSides + measure(row.quantity_text, text_cell_style({}, {}, false));
}

double price_want(const TransactionRow& row, const table::MeasureWidth& measure) {
  return kCellSides + measure(row.price_text, text_cell_style({}, {}, false));
}

// Room for a currency pill whether or not the row shows one: the column does not know the
// base currency, and a wider column costs less than a cut amount.
constexpr double kPillRoom = 4 + 40;

// Measured with the amount's own strong-weight style, because the plain style could come out
// narrower than the drawn figure. The 4 in kPillRoom equals the column_gap of
// amount_with_pill_style and leaves 40 for the pill, so a row asks for 44 beyond its text and the
// cell sides.
double amount_want(const TransactionRow& row, const table::MeasureWidth& measure) {
  return kCellSides + measure(row.amount_text, amount_label_style(row)) + kPillRoom;
}
}  // namespace

// The push order is a contract: listing_sort in page_state.cpp turns a column's index into the
// listing's sort key by position. Whoever inserts or moves a column must change that table and
// kColumnCount with it, or a click on one heading sorts by another field.
TransactionColumns transaction_columns() {
  using R = TransactionRow;
  TransactionColumns c;
  c.reserve(8);
  // After the title come flex, width, right alignment and descending first: Date is a fixed 110
  // wide, left-aligned, and its first click puts the newest rows on top.
  c.push_back(column("date", "Date", false, 110, false, true,
                     [](const R& a, const R& b) { return weak(a.trade_date <=> b.trade_date); }));
  c.push_back(column("account", "Account", true, 180, false, false, by_text<&R::account_label>));
  c.back().want = account_want;
  c.back().least = kAccountLeast;
  c.push_back(column("type", "Type", false, 70, false, false, by_text<&R::kind_label>));
  c.push_back(column("symbol", "Symbol", false, 90, false, false, by_text<&R::symbol>));
  c.push_back(column("name", "Name", true, 160, false, false, by_text<&R::security_name>));
  c.back().want = name_want;
  c.back().least = kNameLeast;
  c.push_back(column("qty", "Qty", false, 100, true, true,
                     [](const R& a, const R& b) { return weak(a.quantity <=> b.quantity); }));
  c.back().want = quantity_want;
  // A row that shows no figure ("—") follows the others either way, as the listing sorts it.
  c.back().missing = [](const R& r) { return r.quantity.is_zero(); };
  c.push_back(column("price", "Price", false, 110, true, true,
                     [](const R& a, const R& b) { return weak(a.price <=> b.price); }));
  c.back().want = price_want;
  c.back().missing = [](const R& r) { return r.price.is_zero(); };
  // The currency's code outranks the figure: ascending, an amount of 900 in EUR comes before 5 in
  // USD, as no exchange rate is applied here.
  c.push_back(column("amount", "Amount", false, kAmountWidth, true, true, [](const R& a, const R& b) {
    // Among its own currency's amounts only, as the listing sorts them.
    if (a.currency != b.currency) return weak(core::code(a.currency) <=> core::code(b.currency));
    return weak(signed_amount(a) <=> signed_amount(b));
  }));
  c.back().want = amount_want;
  // A split and shares moved in or out show no amount: they follow the others, as the
  // listing sorts them, not ranked by the cost the shares carry.
  c.back().missing = [](const R& r) { return !shows_amount(r); };
  return c;
}

// By the values above, the fixed columns take 110 + 70 + 90 + 100 + 110 + 150 = 630 and the two
// flexible ones at least 72 + 80 = 152, which makes 782 before anything the table adds of its own.
double least_row_width(const TransactionColumns& columns) {
  return components::table::least_row_width(components::table::column_sizes(columns));
}

core::Decimal signed_amount(const TransactionRow& row) {
  return core::transaction::listing_amount(row.kind, row.amount);
}

bool is_sweep(const TransactionRow& row) { return core::sweep::is_sweep_transaction(row.kind, row.subtype); }

// The reference points into the row, so it must not be kept longer than the row lives. It is an
// empty text when both fields are empty.
const std::string& name_cell_text(const TransactionRow& row) {
  return row.security_name.empty() ? row.memo : row.security_name;
}

std::optional<std::string> name_cell_tooltip(const TransactionRow& row) {
  if (row.memo.empty()) return std::nullopt;
  return row.memo;
}

components::CellTone kind_tone(core::TransactionKind kind) {
  using K = core::TransactionKind;
  using T = components::CellTone;
  switch (kind) {
    case K::Buy: return T::Accent;
    case K::Sell:
    case K::Fee: return T::Negative;
    case K::Dividend:
    case K::Interest: return T::Positive;
    case K::Split:
    case K::Transfer:
    case K::Other: return T::Secondary;
  }
  // Reached by a kind that no case names. The switch has no default label, so a compiler can still
  // warn when a kind is added and not handled.
  return T::Secondary;
}

core::theme::Color sign_color(int sign) {
  using core::theme::ThemeToken;
  if (sign > 0) return theme::color(ThemeToken::TextPositive);
  if (sign < 0) return theme::color(ThemeToken::TextNegative);
  return theme::color(ThemeToken::TextPrimary);
}

core::theme::Color amount_color(const TransactionRow& row) {
  // The amount is masked while amounts are hidden; its colour must not tell its direction.
  if (visibility::amounts_hidden()) return theme::color(core::theme::ThemeToken::TextSecondary);
  // The direction is read as the row carries it, not worked out from signed_amount. A sweep stays
  // in the primary colour even with a direction of +1 or -1.
  return is_sweep(row) ? theme::color(core::theme::ThemeToken::TextPrimary) : sign_color(row.direction);
}

// The first account with the id ends the search. An unknown id gives none, which account_dot_color
// passes on, so a dot still gets a colour.
std::optional<std::string> account_color_key(std::string_view account_id,
                                             const std::vector<core::Account>& accounts) {
  for (const core::Account& a : accounts) {
    if (a.id.str() == account_id) return a.color;
  }
  return std::nullopt;
}

core::theme::Color account_dot_color(std::string_view account_id,
                                     const std::vector<core::Account>& accounts) {
  return accounts::account_accent_color(account_id, account_color_key(account_id, accounts));
}

theme::StyleRecord text_cell_style(const components::table::ColumnLook& column, core::theme::Color colour,
                                   bool bold) {
  return components::table::cell_text_style({}, column, colour, bold);
}

theme::StyleRecord signed_cell_style(const components::table::ColumnLook& column, const TransactionRow& row) {
  // A copy, because the alignment is forced to the right whatever the caller's look says.
  components::table::ColumnLook right = column;
  right.align_right = true;
  return components::table::cell_text_style({}, right, amount_color(row), true);
}

theme::StyleRecord account_cell_style(const components::table::ColumnLook& column) {
  theme::StyleRecord s = components::table::cell_text_style(
      {}, column, theme::color(core::theme::ThemeToken::TextSecondary), false);
  s.column_gap = 8;
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord account_name_style() {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.color = theme::color(t, core::theme::ThemeToken::TextSecondary);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.flex_grow = 1;
  // As in flexbox, an item does not shrink below its content unless its minimum is zero; without
  // this a long name would push the row wider instead of ending in an ellipsis.
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord amount_with_pill_style(const components::table::ColumnLook& column) {
  // Takes the column's width rule without its text look; the label inside brings its own font and
  // colour from amount_label_style.
  theme::StyleRecord s = components::table::column_width_style({}, column);
  // Right-justified: the room on the left goes to the amount, so a six-figure amount and its
  // pill fit the column.
  s.padding = theme::Edges{8, 8, 8, 0};
  s.justify_content = theme::JustifyContent::End;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 4;
  return s;
}

// amount_want measures with this style too, so a change of size or weight here also changes the
// width the column asks for.
theme::StyleRecord amount_label_style(const TransactionRow& row) {
  const core::theme::Theme t = theme::current();
  theme::StyleRecord s;
  s.font_size = theme::scaled_size(t, t.fonts.size_body);
  s.font_weight = t.fonts.weight_strong;
  s.color = amount_color(row);
  s.text_overflow = theme::TextOverflow::Ellipsis;
  s.min_width = theme::Length::px(0);
  return s;
}

}  // namespace vek::app::transactions
