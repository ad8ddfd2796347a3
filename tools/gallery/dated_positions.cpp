// The dated positions editor on fixtures: its body at 480 × 600 (one empty row, twelve
// filled rows with the ticker list open beside them, the total value, hidden amounts; the
// drawer is never narrower), the positions drawer's states at the drawer's size, and the holding
// drawer's snapshot history with and without rows.

#include <QBoxLayout>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/accounts/dated_positions_state.h"
#include "app/logic/pages/accounts/dated_positions_styles.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/accounts/dated_positions_view.h"
#include "app/ui/pages/accounts/holding_history_view.h"
#include "core/datetime.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace dated_positions_sheet_parts {

using app::accounts::DatedPositionsState;
using app::accounts::PositionRow;
using app::accounts::SecurityMap;
using data::repo::HoldingSnapshot;

// Numbers are kept as text so that the table can be constexpr and the editor rows can take them
// just as a user would type them. The id doubles as the ticker.
struct Holding {
  const char* id;
  const char* name;
  const char* price;
  const char* quantity;
  const char* cost;
};

// Order matters: twelve_rows makes one row per entry in this order, and ticker_list_card takes the
// last row. Adding an entry also makes the captions that say twelve wrong.
constexpr Holding kHoldings[] = {
    {"VTI", "Vanguard Total Stock Market ETF", "287.40", "120", "24150.00"},
    {"VXUS", "Vanguard Total International Stock ETF", "61.85", "310.5", "17820.25"},
    {"BND", "Vanguard Total Bond Market ETF", "72.10", "200", "15210.00"},
    {"AAPL", "Apple Inc.", "229.87", "45", "6300.00"},
    {"MSFT", "Microsoft Corporation", "415.26", "30", "9120.50"},
    {"NVDA", "NVIDIA Corporation", "131.60", "80", "4400.00"},
    {"AMZN", "Amazon.com, Inc.", "186.40", "25", "3975.00"},
    {"GOOGL", "Alphabet Inc.", "163.95", "40", "5120.00"},
    {"BRK.B", "Berkshire Hathaway Inc.", "452.10", "12", "3910.00"},
    {"JNJ", "Johnson & Johnson", "158.22", "35", "5460.00"},
    {"XOM", "Exxon Mobil Corporation", "118.05", "50", "5350.00"},
    {"KO", "The Coca-Cola Company", "62.48", "90", "5130.00"},
};

// The result is unwrapped without a check, so the text must be a valid number. The callers pass
// literals from this sheet.
core::Decimal dec(const char* text) { return core::Decimal::parse(text).value(); }

SecurityMap fixture_securities() {
  SecurityMap m;
  for (const Holding& h : kHoldings) m[h.id] = {h.id, h.name, h.id, dec(h.price)};
  // The account's total is stored under a security of its own, made from the account id. It has no
  // price, and the snapshot of 2025-06-02 in fixture_history refers to it by this same id.
  m["acct-7:VALUE"] = {"acct-7:VALUE", "Account value", "acct-7:VALUE", std::nullopt};
  return m;
}

// The id has to match the one in editing_account, in the stored snapshots and in drawer_state, or
// the editor would find no account for them.
std::vector<core::Account> fixture_accounts() {
  core::Account a;
  a.id = core::AccountId("acct-7");
  a.institution = "Harbor Trust";
  a.display_name = std::string("Harbor Trust Pension");
  a.tracking = core::Tracking::Snapshot;
  return {a};
}

// Without the last argument the snapshot's value stays unset, which is different from a value of
// zero. The date must parse as year-month-day.
HoldingSnapshot stored(const char* security, const char* as_of, const char* quantity, const char* cost,
                       std::optional<const char*> value = std::nullopt) {
  HoldingSnapshot h;
  h.account_id = core::AccountId("acct-7");
  h.security_id = core::SecurityId(security);
  h.as_of = core::parse_date(as_of).value();
  h.quantity = dec(quantity);
  h.cost_basis = dec(cost);
  if (value) h.value = dec(*value);
  h.source = "manual";
  return h;
}

// Three dates, newest first: three holdings on 2025-12-31, two on 2025-09-30 and a lone account
// total on 2025-06-02. The total is written as quantity 1 with both cost and value at 52000.
std::vector<HoldingSnapshot> fixture_history() {
  return {stored("VTI", "2025-12-31", "120", "24150"),
          stored("BND", "2025-12-31", "200", "15210"),
          stored("AAPL", "2025-12-31", "45", "6300"),
          stored("VTI", "2025-09-30", "110.500", "21800"),
          stored("BND", "2025-09-30", "180", "13600.5"),
          stored("acct-7:VALUE", "2025-06-02", "1", "52000", "52000")};
}

// A real callback with an empty body, not a null pointer, so whoever calls it through the pointer
// has something to call.
std::shared_ptr<const std::function<void()>> nothing() {
  return std::make_shared<const std::function<void()>>([] {});
}

// A state over fixture signals in the current scope, its rows given.
DatedPositionsState fixture_state(const std::vector<std::array<std::string, 3>>& rows, bool history_ready,
                                  std::vector<HoldingSnapshot> history = {}) {
  // The sheets call this inside page.scope().run, so the signals made here belong to the page and
  // last as long as its views.
  app::accounts::WindowSignals w;
  w.editing_account = reactive::create_signal(std::optional<std::string>("acct-7"));
  w.accounts = reactive::create_signal(fixture_accounts());
  w.snapshots = reactive::create_signal(std::move(history));
  w.securities = reactive::create_signal(fixture_securities());
  w.currency = reactive::create_signal(core::Currency::USD);
  w.notices = reactive::create_signal(std::vector<state::WriteNotice>());
  // A fixed date keeps the sheet the same whatever day it is run.
  DatedPositionsState s = app::accounts::make_dated_positions_state(w, "2026-01-05");
  std::vector<PositionRow> list;
  // The counter is raised before use, so ids run from 1 and twelve rows get 1 to 12, distinct
  // within one state.
  uint64_t id = 0;
  for (const auto& [t, q, c] : rows)
    list.push_back(PositionRow{++id, reactive::create_signal(t), reactive::create_signal(q),
                               reactive::create_signal(c)});
  // Replaces whatever rows the state was made with. An empty argument gives no rows at all, so a
  // sheet that wants one blank row has to pass a row of three empty strings.
  s.rows.set(std::move(list));
  s.history_ready.set(history_ready);
  // Adding and saving are cut off, so pressing the buttons changes nothing. States such as saving
  // or a failed save are set by hand in the sheets.
  s.add_row = nothing();
  s.save = nothing();
  return s;
}

std::vector<std::array<std::string, 3>> twelve_rows() {
  std::vector<std::array<std::string, 3>> rows;
  for (const Holding& h : kHoldings) rows.push_back({h.id, h.quantity, h.cost});
  return rows;
}

// Height, minimum and maximum are all the same, so the content can neither stretch nor squeeze the
// holder. With pack_top a stretch after the view takes the spare height and keeps a short table at
// the top.
toolkit::View* sized(QWidget* view, double width, double height, bool pack_top = false) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(width);
  s.height = app::theme::Length::px(height);
  s.min_height = app::theme::Length::px(height);
  s.max_height = app::theme::Length::px(height);
  holder->set_layer(0, s);
  holder->add(view);
  if (auto* rows = qobject_cast<QBoxLayout*>(holder->layout()); rows && pack_top) rows->addStretch(1);
  return holder;
}

// The editor body's column at the given width: the part of the editor under its switch.
toolkit::View* body_panel(const DatedPositionsState& s, bool total, double width, double height) {
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::percent(100);
    st.padding = app::theme::Edges{16, 16, 16, 16};
    st.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    return st;
  });
  column->add(accounts::dated_positions_body(s, total));
  // The stretch takes the height left under a short body, such as the one with a single row, so
  // its parts are not spread over the whole panel.
  if (auto* rows = qobject_cast<QBoxLayout*>(column->layout())) rows->addStretch(1);
  return sized(column, width, height);
}

// Amounts hidden while the views are built: the effects keep what they showed, since the
// flag they read never changes again.
template <class F>
void with_hidden_amounts(F&& build) {
  // The context is copied, not kept as a pointer, because the install below replaces the current
  // one and this copy has to be put back afterwards.
  const std::optional<app::ui_context::UiContext> saved =
      app::ui_context::current() ? std::optional(*app::ui_context::current()) : std::nullopt;
  // Starting from the saved context changes just the amounts flag and carries the other settings
  // over.
  app::ui_context::UiContext hidden = saved.value_or(app::ui_context::UiContext{});
  // Made in the root scope, the flag is not tied to the scope this runs in, and views built below
  // can go on reading it after this function returns.
  hidden.hide_amounts = reactive::Scope::root().run([] { return reactive::create_signal(true); });
  app::ui_context::install(hidden);
  // The views must be created before build returns; one created later would pick up the restored
  // context and show its amounts.
  build();
  // With nothing installed beforehand the context is removed again, so later sheets do not inherit
  // a default one from here.
  if (saved)
    app::ui_context::install(*saved);
  else
    app::ui_context::uninstall();
}

toolkit::View* ticker_list_card(const DatedPositionsState& s) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [] {
    // The popup style is meant for a floating card. Clearing its position and inset lets the card
    // take its place in the row, beside the editor.
    app::theme::StyleRecord st = app::components::popup_card_style(0, 0, app::accounts::kPickerPopupWidth);
    st.position.reset();
    st.inset = {};
    return st;
  });
  auto spec = std::make_shared<components::SearchSelectSpec>();
  std::vector<app::components::SelectOption> listed;
  // The securities are read once without tracking, since this list is a still copy that need not
  // follow later changes.
  for (const auto& [id, label] : app::accounts::ticker_choices(s.securities.get_untracked()))
    listed.push_back({id, label});
  spec->options = reactive::create_signal(std::move(listed));
  // This is the last row's own ticker signal, so the card marks the same choice the editor shows.
  // The state must have at least one row, as back() on an empty list is undefined.
  spec->value = s.rows.get_untracked().back().ticker;
  spec->placeholder = "Search securities...";
  components::fill_search_select(card, spec, reactive::create_signal(std::string()),
                                 app::accounts::kPickerPopupWidth, [] {});
  return card;
}

toolkit::View* drawer_state(const DatedPositionsState& s) {
  return sized(accounts::dated_positions_view("acct-7", s), 480, 820);
}

}  // namespace dated_positions_sheet_parts
}  // namespace

void dated_positions_body_sheet(toolkit::View& page) {
  using namespace dated_positions_sheet_parts;
  page.scope().run([&] {
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    states->add(captioned(QStringLiteral("one-empty-row"),
                          body_panel(fixture_state({{"", "", ""}}, true), false, 480, 600)));
    // One state feeds both the editor and the card, which is why the card can point at a row of
    // the editor next to it.
    const DatedPositionsState filled = fixture_state(twelve_rows(), true);
    auto* with_picker = flow(8, 8, app::theme::AlignItems::Start, false);
    with_picker->add(body_panel(filled, false, 480, 600));
    with_picker->add(ticker_list_card(filled));
    states->add(
        captioned(QStringLiteral("filled: twelve rows, the ticker list of the last row open"), with_picker));
    // No rows are needed: the true passed to body_panel below asks for the total, whose text is
    // set by hand.
    DatedPositionsState total = fixture_state({}, true);
    total.total_value.set("52,000.00");
    states->add(captioned(QStringLiteral("total-value"), body_panel(total, true, 480, 600)));
    // The state and its body are both created inside the callback, while the hidden flag is in
    // force.
    with_hidden_amounts([&] {
      states->add(captioned(QStringLiteral("amounts-hidden: quantities, costs and values masked"),
                            body_panel(fixture_state(twelve_rows(), true), false, 480, 600)));
    });
    page.add(states);
  });
}

void positions_drawer_sheet(toolkit::View& page) {
  using namespace dated_positions_sheet_parts;
  page.scope().run([&] {
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    states->add(captioned(QStringLiteral("open-new: one empty row, no history yet"),
                          drawer_state(fixture_state({{"", "", ""}}, true))));
    // These repeat the three entries fixture_history holds for 2025-12-31, so the rows agree with
    // the history listed in the same drawer.
    const std::vector<std::array<std::string, 3>> latest = {
        {"VTI", "120", "24150"}, {"BND", "200", "15210"}, {"AAPL", "45", "6300"}};
    DatedPositionsState loaded = fixture_state(latest, true, fixture_history());
    loaded.as_of.set("2025-12-31");
    states->add(
        captioned(QStringLiteral("open-loaded: the latest snapshot with its history"), drawer_state(loaded)));
    // The history is already filled in but history_ready is false, which gives the drawer its
    // loading state with data waiting behind it.
    states->add(captioned(QStringLiteral("history-loading: sliding in"),
                          drawer_state(fixture_state(latest, false, fixture_history()))));
    DatedPositionsState failed = fixture_state(latest, true, fixture_history());
    // The failure text is written straight into the signal because save is an empty callback and
    // could not produce one.
    failed.save_failure.set(std::string("Could not save positions: database is locked"));
    failed.as_of.set("2025-12-31");
    states->add(captioned(QStringLiteral("save-failure"), drawer_state(failed)));
    // Flag, amount and date together match the lone total of 2025-06-02 in the history: 52000 and
    // no rows.
    DatedPositionsState total = fixture_state({}, true, fixture_history());
    total.total_value_only.set(true);
    total.total_value.set("52000");
    total.as_of.set("2025-06-02");
    states->add(captioned(QStringLiteral("total-value"), drawer_state(total)));
    with_hidden_amounts([&] {
      states->add(captioned(QStringLiteral("amounts-hidden"),
                            drawer_state(fixture_state(latest, true, fixture_history()))));
    });
    DatedPositionsState saving = fixture_state(latest, true, fixture_history());
    // The month comes first here, unlike the year-month-day text of the other states, and this is
    // what makes the date a bad one.
    saving.as_of.set("12/31/2025");
    saving.saving.set(true);
    states->add(captioned(QStringLiteral("narrow-880: the drawer keeps 480 px; a bad date, saving"),
                          drawer_state(saving)));
    page.add(states);
  });
}

void holding_drawer_history_sheet(toolkit::View& page) {
  using namespace dated_positions_sheet_parts;
  page.scope().run([&] {
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    // The rows are handed over newest first. Just the oldest carries a value, 512.40, and its
    // quantity of 2.50000 and the 110.500 above it have trailing zeros for the table to deal with.
    std::vector<HoldingSnapshot> rows = {stored("VTI", "2025-12-31", "120", "24150"),
                                         stored("VTI", "2025-09-30", "110.500", "21800"),
                                         stored("VTI", "2025-06-30", "2.50000", "500", "512.40")};
    states->add(captioned(QStringLiteral("rows: newest first, a value only where stored"),
                          sized(accounts::holding_snapshot_table(rows), 440, 160, true)));
    states->add(
        captioned(QStringLiteral("no rows"), sized(accounts::holding_snapshot_table({}), 440, 60, true)));
    page.add(states);
  });
}

}  // namespace vek::app::ui::gallery
