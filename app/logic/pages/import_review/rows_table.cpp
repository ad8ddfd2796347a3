/*
 * Turns a plan's rows into a table: one constant list of specs gives each column its id, title and
 * widths, the width mode picks the columns to show, and small functions colour each cell from the
 * row's own state. The rows arrive through an effect that follows the plan signal; it builds short
 * lists at once and long ones off the window's thread, and a ticket number decides whether a late
 * answer may still be stored. The row menu closes the loop: excluding a row changes the decisions,
 * from which a new plan and then new rows follow.
 */
#include "app/logic/pages/import_review/rows_table.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/state/menu_entries.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/window/frame/context_menu.h"
#include "reactive/reactive.h"

namespace vek::app::import_review {

namespace {
using components::table::TableColumn;
using theme::Length;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// `narrow` is the width in Narrow mode and `wide` the one in both Medium and Wide.
struct Spec {
  ReviewColumn column;
  const char* id;
  const char* title;
  double narrow;
  double wide;
  bool flex;
  bool align_right;
  bool sortable;
};

// Status is wide enough for "needs account" in every mode; the account and the symbol share
// whatever width the table has beyond the fixed columns, first by what their texts need.
constexpr Spec kSpecs[] = {
    {ReviewColumn::Status, "status", "Status", 120, 120, false, false, true},
    {ReviewColumn::Date, "date", "Date", 96, 104, false, false, true},
    {ReviewColumn::Account, "account", "Account", 112, 150, true, false, true},
    {ReviewColumn::Kind, "kind", "Type", 72, 82, false, false, true},
    {ReviewColumn::Symbol, "ticker", "Symbol", 116, 170, true, false, true},
    {ReviewColumn::Qty, "qty", "Qty", 84, 96, false, true, false},
    {ReviewColumn::Price, "price", "Price", 104, 104, false, true, false},
    {ReviewColumn::Amount, "amount", "Amount", 108, 120, false, true, false},
};

// Indexes by the enum's value, so kSpecs must keep ReviewColumn's order with one entry for each; a
// column added in only one of them would read another's spec or run past the array.
const Spec& spec_of(ReviewColumn c) { return kSpecs[static_cast<size_t>(c)]; }

double width_in(const Spec& s, PanelWidthMode mode) {
  return mode == PanelWidthMode::Narrow ? s.narrow : s.wide;
}

components::table::Compare<ReviewRow> comparison(ReviewColumn c) {
  switch (c) {
    case ReviewColumn::Status: return compare_status;
    case ReviewColumn::Date: return compare_date;
    case ReviewColumn::Account:
      return [](const ReviewRow& a, const ReviewRow& b) { return compare_bytes(a.account, b.account); };
    case ReviewColumn::Kind:
      return [](const ReviewRow& a, const ReviewRow& b) { return compare_bytes(a.kind_text, b.kind_text); };
    case ReviewColumn::Symbol:
      return [](const ReviewRow& a, const ReviewRow& b) { return compare_bytes(a.symbol, b.symbol); };
    case ReviewColumn::Qty:
    case ReviewColumn::Price:
    case ReviewColumn::Amount: break;
  }
  // Calls all rows equal, so the three numeric columns impose no order; their specs are also
  // marked not sortable.
  return [](const ReviewRow&, const ReviewRow&) { return std::weak_ordering::equivalent; };
}

// What a row's cell needs across: the cell's padding around its widest line, read in the
// fonts the cells draw in (rows_table_view).
using components::table::kCellSides;

StyleRecord cell_font() { return components::table::plain_cell_style({}, {}, theme::color(T::TextPrimary)); }

// The two eights repeat the dot's width in account_dot_style and the gap in account_cell_style;
// change them together, or the column asks for the wrong width.
double account_want(const ReviewRow& row, const components::table::MeasureWidth& measure) {
  // The colour dot and its gap before the name.
  return kCellSides + 8 + 8 + measure(row.account_text, cell_font());
}

// The cell stacks two lines, so the wider one decides: lines of 90 and 130 ask for 130 plus the
// padding. The second line counts only when there is a display symbol, and is measured in its own
// style.
double symbol_want(const ReviewRow& row, const components::table::MeasureWidth& measure) {
  double widest = measure(symbol_line(row), cell_font());
  if (!row.display_symbol.empty())
    widest = std::max(widest, measure(row.display_symbol, symbol_name_style(row)));
  return kCellSides + widest;
}

// A date is never cut either: "Nov 28, 2024" is wider than the column's own width in the
// cells' font, and without its year a row cannot be told from one a year apart.
double date_want(const ReviewRow& row, const components::table::MeasureWidth& measure) {
  return kCellSides + measure(row.date_text, cell_font());
}

// An amount is never cut: its column grows to the widest one ("Cost $3,600.00" of shares
// moved in is wider than most).
double amount_want(const ReviewRow& row, const components::table::MeasureWidth& measure) {
  return kCellSides + measure(row.amount_text, cell_font());
}

// Empty text is blank too, as the loop then finds nothing. Only ASCII white space counts; a
// no-break space is content.
bool blank(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}
}  // namespace

// Both limits belong to the wider mode: 970 is Wide, 969 is Medium, 866 is still Medium and 865 is
// Narrow.
PanelWidthMode panel_width_mode(double width) {
  if (width >= kWideFrom) return PanelWidthMode::Wide;
  if (width >= kMediumFrom) return PanelWidthMode::Medium;
  return PanelWidthMode::Narrow;
}

// Medium and Narrow list the same seven columns and differ only in the widths that width_in picks
// for them.
std::vector<ReviewColumn> shown_columns(PanelWidthMode mode, bool holdings) {
  using C = ReviewColumn;
  std::vector<C> out;
  switch (mode) {
    case PanelWidthMode::Wide:
      out = {C::Status, C::Date, C::Account, C::Kind, C::Symbol, C::Qty, C::Price, C::Amount};
      break;
    case PanelWidthMode::Medium:
      out = {C::Status, C::Date, C::Account, C::Kind, C::Symbol, C::Qty, C::Amount};
      break;
    // The date stays: without it a row cannot be told from another alike.
    case PanelWidthMode::Narrow:
      out = {C::Status, C::Date, C::Account, C::Kind, C::Symbol, C::Qty, C::Amount};
      break;
  }
  // A position has no type of its own and no price in the file.
  if (holdings) std::erase_if(out, [](C c) { return c == C::Kind || c == C::Price; });
  return out;
}

std::vector<components::table::TableColumn<ReviewRow>> review_columns(PanelWidthMode mode, bool holdings) {
  std::vector<TableColumn<ReviewRow>> out;
  for (const ReviewColumn c : shown_columns(mode, holdings)) {
    const Spec& s = spec_of(c);
    TableColumn<ReviewRow> col;
    col.id = s.id;
    col.title = s.title;
    // Only the title differs for holdings. The id stays "date" or "amount", so whatever goes by id
    // is the same in both tables.
    if (holdings && c == ReviewColumn::Date) col.title = "As of";
    if (holdings && c == ReviewColumn::Amount) col.title = "Cost basis";
    col.width = width_in(s, mode);
    col.flex = s.flex;
    col.align_right = s.align_right;
    col.sortable = s.sortable;
    col.compare = comparison(c);
    if (c == ReviewColumn::Date) col.want = date_want;
    if (c == ReviewColumn::Account) col.want = account_want;
    if (c == ReviewColumn::Symbol) col.want = symbol_want;
    if (c == ReviewColumn::Amount) col.want = amount_want;
    out.push_back(std::move(col));
  }
  return out;
}

// In Wide mode the eight widths add up to 946, and the slack of 24 makes 970, which is kWideFrom;
// without Price (104) it is 866, which is kMediumFrom. A changed width or slack therefore has to
// be matched in those limits, or a mode starts before its columns fit. Holdings need less: 784 in
// Wide mode, without Type and Price.
double table_min_width(PanelWidthMode mode, bool holdings) {
  double sum = kTableSlack;
  for (const ReviewColumn c : shown_columns(mode, holdings)) sum += width_in(spec_of(c), mode);
  return sum;
}

core::theme::ThemeToken text_token(const ReviewRow& row) {
  return row.dimmed() ? core::theme::ThemeToken::TextTertiary : core::theme::ThemeToken::TextPrimary;
}

core::theme::ThemeToken account_text_token(const ReviewRow& row) {
  return row.dimmed() ? core::theme::ThemeToken::TextTertiary : core::theme::ThemeToken::TextSecondary;
}

core::theme::ThemeToken kind_token(const ReviewRow& row) {
  using core::TransactionKind;
  using T = core::theme::ThemeToken;
  // Dimming comes before the kind, so a faint sell row is not red; a missing kind must be ruled
  // out before it is dereferenced below.
  if (row.dimmed()) return T::TextTertiary;
  if (!row.kind) return T::TextSecondary;
  switch (*row.kind) {
    case TransactionKind::Buy: return T::TextAccent;
    case TransactionKind::Sell:
    case TransactionKind::Fee: return T::TextNegative;
    case TransactionKind::Dividend:
    case TransactionKind::Interest: return T::TextPositive;
    case TransactionKind::Split:
    case TransactionKind::Transfer:
    case TransactionKind::Other: break;
  }
  return T::TextSecondary;
}

theme::Color account_dot_color(const ReviewRow& row) {
  if (row.account_color) {
    // A colour key that does not parse falls through to the colour derived from the account's
    // identity, just as a missing key does.
    if (const auto tag = core::TagColor::parse(*row.account_color)) return theme::tag_color(*tag);
  }
  return theme::color(account_dot_token(row.account_identity));
}

theme::StyleRecord status_pill_style(bool attention, bool muted) {
  // One copy of the theme serves the font and both colours, so the pill cannot mix two themes.
  const core::theme::Theme t = theme::current();
  StyleRecord s;
  s.font_size = static_cast<float>(t.fonts.size_caption);
  s.font_weight = t.fonts.weight_emphasis;
  s.set_padding(8, 2);
  s.radius = 6;
  // As wide as its text, not the column.
  s.flex_grow = 0;
  s.flex_shrink = 0;
  s.width = Length::automatic();
  // Attention wins over muted: a row with both flags gets the warning colours. The text colour
  // below follows the same order, to keep the pair matched.
  const T bg = attention ? T::BgWarning : muted ? T::BgMuted : T::BgSurface;
  const T fg = attention ? T::TextWarning : muted ? T::TextTertiary : T::TextSecondary;
  s.background = theme::color(t, bg);
  s.color = theme::color(t, fg);
  return s;
}

theme::StyleRecord account_dot_style(const ReviewRow& row) {
  StyleRecord s;
  s.width = Length::px(8);
  s.height = Length::px(8);
  // The minimum width and the zero shrink keep the dot whole beside a long account name; a radius
  // of half its width makes it round.
  s.min_width = Length::px(8);
  s.radius = 4;
  s.flex_shrink = 0;
  s.background = account_dot_color(row);
  return s;
}

theme::StyleRecord account_cell_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.column_gap = 8;
  // Lets the cell become narrower than its content, so a long name is cut inside the column
  // instead of pushing it wider.
  s.min_width = Length::px(0);
  return s;
}

theme::StyleRecord symbol_cell_style() {
  StyleRecord s;
  s.row_gap = 0;
  s.min_width = Length::px(0);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

// symbol_want measures with this style as well, so a font change here also changes the width the
// symbol column asks for.
theme::StyleRecord symbol_name_style(const ReviewRow& row) {
  StyleRecord s = theme::caption_secondary_style();
  if (row.dimmed()) s.color = theme::color(T::TextTertiary);
  s.min_width = Length::px(0);
  s.flex_shrink = 1;
  s.text_overflow = theme::TextOverflow::Ellipsis;
  return s;
}

theme::StyleRecord empty_table_style() { return theme::caption_secondary_style(); }

theme::StyleRecord rows_table_holder_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

void toggle_excluded(state::Signal<core::import::ImportDecisions> decisions, core::import::RowRef row) {
  if (!decisions.is_alive()) return;
  decisions.update([&](core::import::ImportDecisions& d) {
    // `erase` returns how many entries it removed, so zero means the row was not excluded and has
    // to be added. Toggling twice restores the set.
    if (d.excluded_rows.erase(row) == 0) d.excluded_rows.insert(row);
  });
}

// The actions run after this call returns, so they capture signal handles and copies of the row's
// reference, symbol and account, never the row itself, whose list may have been replaced by then.
std::vector<state::ContextMenuItem> row_menu_items(const ImportReviewState& s, const ReviewRow& row) {
  std::vector<state::ContextMenuItem> items;
  items.push_back(
      state::menu_entry(row.excluded() ? "Include row" : "Exclude row",
                        [decisions = s.decisions, ref = row.ref()] { toggle_excluded(decisions, ref); }));
  items.push_back(state::menu_divider());
  // A cash row (a deposit, a fee) names no security to map.
  if (!blank(row.symbol) && row.symbol != "CASH") {
    items.push_back(state::menu_entry("Map " + row.symbol + "…",
                                      [target = s.map_target, symbol = row.symbol] { target.set(symbol); }));
  }
  items.push_back(state::menu_entry(
      "Assign account…", [target = s.assign_target, account = row.account] { target.set(account); }));
  return items;
}

bool open_row_menu(const ImportReviewState& s, bool read_only, const ReviewRow& row, state::WindowPoint at) {
  if (read_only) return false;
  shell::open_context_menu(s.overlays, row_menu_items(s, row), at);
  return true;
}

// No plan, or a plan without a statement, counts as zero rows, which keeps the rows effect on its
// immediate path.
size_t plan_row_count(const core::import::ImportPlan* plan, bool holdings) {
  if (!plan || !plan->statement) return 0;
  return holdings ? plan->statement->holdings.size() : plan->statement->rows.size();
}

void install_review_rows_effect(const ImportReviewState& s, bool holdings,
                                reactive::Signal<components::table::SharedList<ReviewRow>> rows,
                                std::optional<reactive::Signal<bool>> loading) {
  using List = components::table::SharedList<ReviewRow>;
  // The worker holds this weakly: only the window's thread makes, reads and drops it.
  struct Asked {
    // Raised on every run of the effect, even one that starts no work, so that it outdates all
    // answers still on their way. If a large plan is asked for as 1 and a small one then stored at
    // once as 2, the answer carrying 1 is dropped.
    uint64_t newest = 0;
    reactive::Signal<List> rows;
    std::optional<reactive::Signal<bool>> loading;
    // Reads untracked so that the effect calling it does not come to depend on the flag it writes,
    // and writes only a changed value so that readers are not woken for nothing.
    void set_loading(bool on) const {
      if (loading && loading->is_alive() && loading->get_untracked() != on) loading->set(on);
    }
  };
  auto asked = std::make_shared<Asked>(Asked{0, rows, loading});
  reactive::create_effect([plan = s.plan, staged = s.staged, run = s.run_off_thread, holdings, asked] {
    const SharedPlan now = plan.get();
    // The staged identity is read only without a plan, so a new staged import does not
    // build the old plan's rows again before its own plan is asked for.
    const bool deriving = !now && staged.with([](const StagedIdentity& id) { return id.present; });
    // Must come before the early returns below: a staged import still waiting for its plan also
    // has to outdate the rows being built for the previous one.
    const uint64_t ticket = ++asked->newest;
    if (!asked->rows.is_alive()) return;
    if (deriving) {
      asked->set_loading(true);
      return;
    }
    // Exactly 2000 rows are still built here; 2001 go to the worker when there is one. With no
    // plan and nothing staged the count is zero, so this path also replaces the old rows and ends
    // the loading state.
    if (!run || !*run || plan_row_count(now.get(), holdings) <= kPlanRowsDerivedAtOnce) {
      asked->rows.set(components::table::share_list(review_rows(now.get(), holdings)));
      asked->set_loading(false);
      return;
    }
    // Set before the work is handed over, so that clearing it comes afterwards even if the runner
    // finishes at once.
    asked->set_loading(true);
    (*run)([now, holdings, weak = std::weak_ptr<Asked>(asked), ticket]() -> std::function<void()> {
      // Runs on the worker and touches no signal: `now` shares ownership of the constant plan,
      // which keeps it alive even if the page moves on to another.
      List built = components::table::share_list(review_rows(now.get(), holdings));
      return [weak, ticket, built = std::move(built)] {
        const std::shared_ptr<Asked> held = weak.lock();
        // The lock fails once the effect and its state are gone; otherwise the ticket must still
        // be the newest and the rows signal alive. The state is locked only in this step, back on
        // the window's thread, so the worker never becomes its last owner.
        if (!held || held->newest != ticket || !held->rows.is_alive()) return;
        // The rows go in before the flag is cleared, so no reader sees loading finished with the
        // earlier rows still in place.
        held->rows.set(built);
        held->set_loading(false);
      };
    });
  });
}

}  // namespace vek::app::import_review
