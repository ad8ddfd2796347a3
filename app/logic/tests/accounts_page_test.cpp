// The accounts page without a display: what a row shows and offers, the accent colours, the
// width tracking and the narrow layout, the connect and add actions, and the page's keyboard
// navigation through the window's list slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/accounts/accounts_page.h"
#include "app/logic/pages/accounts/tracking_dialog.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/state/app_state.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::accounts {
namespace {

using core::LinkedVia;
using core::theme::ThemeToken;
using Kind = core::keymap::KeymapAction::Kind;
using std::chrono::January;
using std::chrono::year;

// The window state and the theme the styles read, in a scope of the test's own.
class AccountsPage : public ::testing::Test {
 protected:
  // The signal is made once, in the root scope, so it outlives the scope that each test opens and
  // disposes. It has to exist before install_theme_signal hands it on.
  static void SetUpTestSuite() {
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    theme::install_theme_signal(theme_signal());
  }
  void SetUp() override {
    home.env.set("VEK_CONFIG_DIR", (home.home() / "config").string());
    // The tests share one theme signal, and DirectColoursAreGreyWhenTheThemeLacksThem erases
    // tokens from it. Setting the default here gives each test a full theme whatever ran before.
    theme_signal().set(core::theme::built_in_default());
    // The window state's signals are created inside this child scope, as are those a test adds
    // through scope.run, so the one dispose in TearDown ends them together.
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
  }
  void TearDown() override { scope.dispose(); }
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> signal;
    return signal;
  }

  testing::TempHome home;
  reactive::Scope scope;
  state::AppState s;
};

AccountListRow row(std::string id, bool snapshot = false, LinkedVia via = LinkedVia::Manual) {
  AccountListRow r;
  r.id = std::move(id);
  r.type_label = "Brokerage";
  r.institution = "Alpha Securities - Individual - ****1234";
  r.last_synced = "Never";
  r.tracking = snapshot;
  r.linked_via = via;
  return r;
}

// A known tag key gives the colour; otherwise a hash of the id does. The hash multiplies by 31 and
// adds the next character, so "ab" gives 97 * 31 + 98 = 3105, and the remainder by 5 picks the
// chart category. An empty id lands on the token of remainder 0.
TEST_F(AccountsPage, AnAccountKeepsItsTagColourOrAColourHashedFromItsId) {
  const struct {
    std::string id;
    ThemeToken token;
  } hashed[] = {
      {"a", ThemeToken::ChartCategoryFixedIncome},           // 97 mod 5 = 2
      {"ab", ThemeToken::ChartCategoryEquity},               // 3105 mod 5 = 0
      {"abcdefghijklmnop", ThemeToken::ChartCategoryOther},  // wraps past 32 bits
      {"", ThemeToken::ChartCategoryEquity},
  };
  for (const auto& c : hashed) {
    EXPECT_EQ(account_hash_token(c.id), c.token) << c.id;
    EXPECT_EQ(account_accent_color(c.id, std::nullopt), theme::color(c.token)) << c.id;
  }
  // A key that is unknown, or known but written in another case, counts as no key at all, so the
  // account falls back to the colour of its id.
  EXPECT_EQ(account_accent_color("a", std::string("teal")), theme::tag_color(core::TagColor::Teal));
  EXPECT_EQ(account_accent_color("a", std::string("mauve")), account_accent_color("a", std::nullopt));
  EXPECT_EQ(account_accent_color("a", std::string("Teal")), account_accent_color("a", std::nullopt))
      << "colour keys are exact";
}

// The tracking mode decides first which text the subtitle takes: a snapshot row goes by its
// snapshot date, a ledger row by its transaction count and then its sync text. One row is changed
// step by step, so fields that must not matter are set too.
TEST_F(AccountsPage, ARowReadsItsNameSubtitleAndActionsFromItsAccount) {
  AccountListRow snap = row("s", true);
  snap.last_synced = "2026-03-05 14:03";
  EXPECT_EQ(row_subtitle(snap), "Snapshot \u00b7 no positions yet") << "even after a brokerage sync";
  snap.latest_snapshot = year{2026} / January / 5;
  EXPECT_EQ(row_subtitle(snap), "Snapshot \u00b7 as of Jan 5, 2026");
  snap.latest_snapshot = year{2025} / std::chrono::December / 25;
  EXPECT_EQ(row_subtitle(snap), "Snapshot \u00b7 as of Dec 25, 2025");
  AccountListRow ledger = row("l");
  EXPECT_EQ(row_subtitle(ledger), "No transactions yet \u00b7 import a statement")
      << "an empty ledger says how its transactions come in";
  ledger.transaction_count = 3;
  EXPECT_EQ(row_subtitle(ledger), "Never") << "a manual ledger account shows the installation's sync text";
  ledger.latest_snapshot = year{2026} / January / 5;
  ledger.last_synced = "2026-03-05 14:03";
  EXPECT_EQ(row_subtitle(ledger), "2026-03-05 14:03");

  // Each flag has its own rule. The first is on for snapshot rows, whatever links them. The second
  // is off for SnapTrade and Plaid, on for Ofx and Manual. The third needs a ledger row outside
  // those two that is still empty: a manual account has it with 0 transactions and loses it with
  // 1.
  const struct {
    bool snapshot;
    LinkedVia via;
    uint64_t transactions;
    RowActions offered;
  } actions[] = {
      {false, LinkedVia::SnapTrade, 0, {false, false, false}},  // the aggregator fills it
      {false, LinkedVia::Plaid, 0, {false, false, false}},
      {false, LinkedVia::Ofx, 0, {false, true, true}},
      {false, LinkedVia::Manual, 0, {false, true, true}},
      {false, LinkedVia::Manual, 1, {false, true, false}},
      {true, LinkedVia::SnapTrade, 0, {true, false, false}},
      {true, LinkedVia::Manual, 0, {true, true, false}},  // filled by its positions
  };
  for (const auto& c : actions) {
    AccountListRow r = row("x", c.snapshot, c.via);
    r.transaction_count = c.transactions;
    EXPECT_EQ(row_actions(r), c.offered)
        << linked_via_label(c.via) << (c.snapshot ? " snapshot " : " ledger ") << c.transactions;
  }

  // The name falls through three sources: display name, nickname, institution. The last two are
  // shortened, which drops the leading institution words and the spaced hyphen; the display name
  // skips that step, so "Mine - ****1" keeps its hyphen.
  AccountListRow named = row("n");
  EXPECT_EQ(row_shown_name(named), "****1234") << "the institution, shortened";
  named.nickname = "Alpha Roth IRA - ****5678";
  EXPECT_EQ(row_shown_name(named), "Roth IRA ****5678") << "the nickname before the institution";
  named.display_name = "Mine - ****1";
  EXPECT_EQ(row_shown_name(named), "Mine - ****1") << "a display name as stored";
}

TEST_F(AccountsPage, TheRowActionsOpenTheTrackingDialogAndThePositionsEditor) {
  AccountListRow r = row("acct-7", true);
  r.display_name = "Savings";
  r.transaction_count = 12;
  request_tracking_change(s.flows.tracking_dialog_request, r);
  EXPECT_EQ(s.flows.tracking_dialog_request.get_untracked(),
            (state::TrackingDialogRequest{"acct-7", "Savings", 12, true}));
  request_update_positions(s.flows.editing_account, r);
  EXPECT_EQ(s.flows.editing_account.get_untracked(), "acct-7");
  open_manual_account_form(s.flows.account_form_request);
  EXPECT_EQ(s.flows.account_form_request.get_untracked(), state::AccountFormRequest::NewFromAccounts);
}

// Rows keep the kind in a column of its own, so two rows may both read "Broker 2"; the
// tracking dialog has no such column and names each as the pickers do.
TEST_F(AccountsPage, TheTrackingDialogNamesAnAccountApartFromAlikeOnes) {
  // Leaves created_at and display_name unset, so the names below rest on kind, institution and
  // number, with a count for accounts alike in all three.
  const auto account = [](std::string id, std::string institution, core::AccountType::Kind kind,
                          std::optional<std::string> number = std::nullopt) {
    core::Account a;
    a.id = core::AccountId(std::move(id));
    a.institution = std::move(institution);
    a.account_type = core::AccountType(kind);
    a.account_number = std::move(number);
    return a;
  };
  using K = core::AccountType::Kind;
  // a06 and a10 agree in kind and institution and have no number, so the second of them gets
  // "(2)". a11 and a12 agree too, but their last four digits part them: "X-4411" gives 4411. a02
  // shares an institution with a06 but not the kind, which is enough for the title. solo resembles
  // none, so its title is the institution alone.
  const std::vector<core::Account> accounts = {
      account("a01", "Broker 1", K::Brokerage),           account("a02", "Broker 2", K::RothIra),
      account("a06", "Broker 2", K::Brokerage),           account("a07", "Broker 3", K::RothIra),
      account("a10", "Broker 2", K::Brokerage),           account("a11", "Broker 5", K::Brokerage, "X-4411"),
      account("a12", "Broker 5", K::Brokerage, "X-9012"), account("solo", "Broker 9", K::TradIra)};
  // Worked out over the whole list at once, since whether a name needs an addition depends on the
  // other accounts.
  const auto listed = window::distinct_account_names(accounts);
  const struct {
    const char* id;
    const char* row;
    const char* title;
  } cases[] = {
      {"a02", "Broker 2", "Tracking for Roth IRA \u00b7 Broker 2"},
      {"a06", "Broker 2", "Tracking for Brokerage \u00b7 Broker 2"},
      {"a10", "Broker 2 (2)", "Tracking for Brokerage \u00b7 Broker 2 (2)"},
      {"a11", "Broker 5 \u00b7\u00b74411", "Tracking for Brokerage \u00b7 Broker 5 \u00b7\u00b74411"},
      {"solo", "Broker 9", "Tracking for Broker 9"},
  };
  for (const auto& c : cases) {
    const auto it = std::find_if(accounts.begin(), accounts.end(),
                                 [&](const core::Account& a) { return a.id.str() == c.id; });
    ASSERT_NE(it, accounts.end());
    const AccountListRow r = named_row(*it, listed);
    EXPECT_EQ(row_shown_name(r), c.row) << c.id;
    request_tracking_change(s.flows.tracking_dialog_request, r);
    const auto request = s.flows.tracking_dialog_request.get_untracked();
    ASSERT_TRUE(request) << c.id;
    EXPECT_EQ(tracking_dialog_title(*request), c.title) << c.id;
  }
}

// The narrow layout begins a pixel past the wide rows' least width in the card, so a card
// held at that least width (its room narrower) turns narrow.
TEST_F(AccountsPage, TheNarrowLayoutFlipsBelowTheWideRowsLeastWidthAndIsWrittenOnlyOnAFlip) {
  int writes = 0;
  const PageSignals page = scope.run([&] {
    PageSignals p = make_page_signals();
    narrow_layout_effect(p.page_width, p.narrow);
    // The effect counts writes to narrow by its reruns. Its first run comes with its creation and
    // is no write, so the flag skips that one and std::exchange clears it for the rest. The flag
    // sits behind a shared_ptr because the lambda is not mutable and could not change a captured
    // bool.
    auto first = std::make_shared<bool>(true);
    reactive::create_effect([narrow = p.narrow, &writes, first] {
      narrow.track();
      if (!std::exchange(*first, false)) ++writes;
    });
    return p;
  });
  EXPECT_EQ(page.page_width.get_untracked(), 1440);
  EXPECT_FALSE(page.narrow.get_untracked());

  // The steps run in order, each from the width and layout the one before it left. A measurement
  // is stored only when it moves far enough: 0.4 px at the first step is dropped, while the last
  // goes from edge - 0.1 to edge + 0.5, which is 0.6 px, and is stored. The writes column is a
  // running total, so it rises at edge - 1 and at the last step and nowhere else.
  const double edge = kNarrowBelow;
  const struct {
    double width;
    bool stored, narrow;
    int writes;
  } steps[] = {
      {1440.4, false, false, 0},                                   // inside the dead band: nothing
      {900, true, false, 0},         {edge + 20, true, false, 0},  // one side of the edge: no write
      {edge, true, false, 0},                                      // the edge itself is wide
      {edge - 0.1, false, false, 0},                               // 0.1 px: not even measured
      {edge - 1, true, true, 1},     {edge - 1.3, false, true, 1}, {600, true, true, 1},
      {edge - 0.1, true, true, 1},   {edge + 0.5, true, false, 2},
  };
  EXPECT_TRUE(is_narrow(kWideRowLeast + 2 * kCardBorder)) << "a card held at the wide rows' least";
  EXPECT_FALSE(is_narrow(edge));
  // Taken by itself this width is narrow. In the steps it first leaves the page wide, because it
  // lies 0.1 px from the stored edge and narrow follows the stored width, not the measured one.
  EXPECT_TRUE(is_narrow(edge - 0.1));
  for (const auto& step : steps) {
    EXPECT_EQ(record_page_width(page.page_width, step.width), step.stored) << step.width;
    EXPECT_EQ(page.narrow.get_untracked(), step.narrow) << step.width;
    EXPECT_EQ(writes, step.writes) << step.width;
  }
}

// A click needs an installed action and no link in progress. A click made while linking is
// dropped, not kept for later: the one click after it brings the count to 1, where a replay would
// make it 2.
TEST_F(AccountsPage, ConnectRunsTheActionOnlyWhenIdleAndInstalled) {
  int calls = 0;
  connect_click(s.flows.linking, nullptr);  // no action: nothing
  const state::Slot<void()> action = std::make_shared<const std::function<void()>>([&] { ++calls; });
  s.flows.linking.set(true);
  connect_click(s.flows.linking, action);
  EXPECT_EQ(calls, 0) << "ignored while a link runs";
  s.flows.linking.set(false);
  connect_click(s.flows.linking, action);
  EXPECT_EQ(calls, 1);

  EXPECT_EQ(connect_button_label(true), "Linking...");
  EXPECT_EQ(connect_button_label(false), "Connect brokerage");
  EXPECT_EQ(link_status_text(true, std::string("Opening the portal")), "Opening the portal");
  EXPECT_EQ(link_status_text(false, std::string("Opening the portal")), std::nullopt)
      << "gone once the link ends";
  EXPECT_EQ(link_status_text(true, std::string()), std::nullopt);
  EXPECT_EQ(link_status_text(true, std::nullopt), std::nullopt);

  // Idle: the accent with its inverse text and a hover; linking: primary text on BgHover,
  // nothing under the pointer.
  EXPECT_EQ(connect_button_style(false).color, theme::color(ThemeToken::TextInverse));
  EXPECT_EQ(connect_button_style(false).background, theme::color(ThemeToken::TextAccent));
  EXPECT_EQ(connect_button_style(false).hover->background, theme::color(ThemeToken::BorderFocus));
  EXPECT_EQ(connect_button_style(true).color, theme::direct_color(ThemeToken::TextPrimary));
  EXPECT_EQ(connect_button_style(true).background, theme::color(ThemeToken::BgHover));
  EXPECT_FALSE(connect_button_style(true).hover);

  EXPECT_TRUE(empty_state_offers_connect(true, true));
  EXPECT_FALSE(empty_state_offers_connect(true, false));
  EXPECT_FALSE(empty_state_offers_connect(false, true));
  EXPECT_EQ(no_accounts_message(false).find("SnapTrade"), std::string_view::npos)
      << "no linking offered where the build has none";
}

// An empty holdings page offers what this build can do, the first step as its main button.
TEST(HoldingsEmptyState, OffersOnlyTheStepsThisBuildHas) {
  using H = HoldingsStep;
  // The steps compare as vectors, so their order counts. AddAccount stands last and appears only
  // where linking or import is missing, which keeps the list to two steps at most.
  struct Case {
    bool linking, can_import;
    std::vector<H> steps;
  };
  const Case cases[] = {{true, true, {H::Connect, H::Import}},
                        {false, true, {H::Import, H::AddAccount}},
                        {true, false, {H::Connect, H::AddAccount}},
                        {false, false, {H::AddAccount}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "linking " << k.linking << " import " << k.can_import);
    EXPECT_EQ(holdings_empty_steps(k.linking, k.can_import), k.steps);
  }
  EXPECT_EQ(holdings_empty_message(false).find("brokerage"), std::string_view::npos);
}

// Follows the page's handlers through the slot it shares with other lists: installed, put in on a
// switch to Accounts, displaced, put back and released. The owner token tells whose handlers the
// slot holds.
TEST_F(AccountsPage, EverySwitchToAccountsPutsItsHandlersInTheListSlot) {
  s.flows.account_list_rows.set({row("a"), row("b"), row("c")});
  const auto selected = scope.run([] { return reactive::create_signal(components::table::Selection{}); });
  reactive::Scope page = scope.child();
  const components::table::NavRegistration nav =
      page.run([&] { return install_accounts_nav(s.nav, s.flows, selected); });
  EXPECT_FALSE(s.nav.list_navigator.get_untracked()) << "the page is not shown yet";

  s.nav.current_view.set(state::View::Accounts);
  ASSERT_TRUE(s.nav.list_navigator.get_untracked());
  EXPECT_EQ(s.nav.list_navigator.get_untracked()->owner, nav.owner);
  // With nothing selected yet, down goes to row 0; up from row 0 then wraps to 3 - 1 = 2.
  EXPECT_TRUE(components::table::dispatch_list_action(s.nav.list_navigator, Kind::ListRowDown));
  EXPECT_EQ(selected.get_untracked(), 0u);
  EXPECT_TRUE(components::table::dispatch_list_action(s.nav.list_navigator, Kind::ListRowUp));
  EXPECT_EQ(selected.get_untracked(), 2u) << "wraps round the three accounts";
  // The fourth row arrives after the handlers were installed. With a count fixed at 3, down from
  // row 2 would wrap to 0 instead of reaching 3.
  s.flows.account_list_rows.set({row("a"), row("b"), row("c"), row("d")});
  EXPECT_TRUE(components::table::dispatch_list_action(s.nav.list_navigator, Kind::ListRowDown));
  EXPECT_EQ(selected.get_untracked(), 3u) << "the count is read when the key acts";
  EXPECT_TRUE(components::table::dispatch_list_action(s.nav.list_navigator, Kind::ListRowOpen))
      << "opens nothing";

  // Another page takes the slot; coming back puts this page's handlers there again.
  components::table::NavHandle other;
  other.owner = components::table::next_owner_token();
  s.nav.current_view.set(state::View::Holdings);
  s.nav.list_navigator.set(other);
  s.nav.current_view.set(state::View::Accounts);
  EXPECT_EQ(s.nav.list_navigator.get_untracked()->owner, nav.owner);

  // Dropping the page clears only its own handlers.
  s.nav.list_navigator.set(other);
  // The slot belongs to the other owner now, so this release must leave it alone; clearing it
  // regardless would take the keys from the list that has them.
  components::table::release_nav(nav);
  EXPECT_EQ(s.nav.list_navigator.get_untracked()->owner, other.owner);
  // The page's scope is still alive after the release, so it goes on reacting to the view: coming
  // back to Accounts replaces the other owner's handlers with its own, and the next release has
  // something of its own to clear.
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Accounts);
  components::table::release_nav(nav);
  EXPECT_FALSE(s.nav.list_navigator.get_untracked());
  page.dispose();
}

// The narrow layout moves the type from its column to a caption under the name, whose
// column stays as wide as its heading.
TEST_F(AccountsPage, TheNarrowLayoutHidesTheTypeAndMakesTheNameTheRowsPrimaryText) {
  // None takes the cell out of the layout, while std::nullopt leaves the property unset. The
  // heading hides along with the labels, so headings and cells stay in line.
  EXPECT_EQ(row_type_label_style(true).display, theme::Display::None);
  EXPECT_EQ(row_type_label_style(false).display, std::nullopt);
  EXPECT_EQ(heading_cell_style(Heading::Type, true).display, theme::Display::None);
  EXPECT_EQ(heading_cell_style(Heading::Name, true).display, std::nullopt);

  const theme::StyleRecord wide = row_name_label_style(false);
  const theme::StyleRecord narrow = row_name_label_style(true);
  EXPECT_EQ(wide.color, theme::color(ThemeToken::TextSecondary));
  EXPECT_EQ(wide.font_weight, std::nullopt);
  EXPECT_EQ(narrow.color, theme::direct_color(ThemeToken::TextPrimary));
  EXPECT_EQ(narrow.font_weight, core::theme::built_in_default().fonts.weight_strong);
  // Heading and cells are styled by separate functions, so a width changed in one alone would push
  // the columns apart; hence the check in both layouts.
  EXPECT_EQ(wide.width, heading_cell_style(Heading::Name, false).width);
  EXPECT_EQ(narrow.width, heading_cell_style(Heading::Name, true).width);
  // The caption mirrors the type column: hidden where the column shows and shown where it hides,
  // so the type can be read once in either layout.
  EXPECT_EQ(row_name_type_style(false).display, theme::Display::None);
  EXPECT_EQ(row_name_type_style(true).display, std::nullopt);

  EXPECT_EQ(account_row_style(true).background, theme::color(ThemeToken::BgSelected));
  EXPECT_FALSE(account_row_style(true).hover) << "a selected row does not change under the pointer";
  EXPECT_EQ(account_row_style(false).hover->background, theme::color(ThemeToken::BgHover));
  EXPECT_EQ(account_row_style(false).border_bottom.width, 1);
  EXPECT_EQ(account_row_style(false, true).border_bottom.width, std::nullopt)
      << "the card's border closes the list";
}

TEST_F(AccountsPage, DirectColoursAreGreyWhenTheThemeLacksThem) {
  theme_signal().update([](core::theme::Theme& t) {
    t.tokens.erase(ThemeToken::TextPrimary);
    t.tokens.erase(ThemeToken::BorderDefault);
  });
  EXPECT_EQ(row_type_label_style(false).color, theme::kFallbackGrey);
  EXPECT_EQ(account_row_style(false).border_bottom.color, theme::kFallbackGrey);
  EXPECT_EQ(header_row_style().border_bottom.color, theme::kFallbackGrey);

  // A direct colour skips the chain a token has.
  theme_signal().set(core::theme::built_in_default());
  // With this one token gone the two lookups part: direct_color gives the grey at once, while
  // color goes on to TextPrimary, which the theme still has.
  theme_signal().update([](core::theme::Theme& t) { t.tokens.erase(ThemeToken::TextSecondary); });
  EXPECT_EQ(theme::direct_color(ThemeToken::TextSecondary), theme::kFallbackGrey);
  EXPECT_EQ(theme::color(ThemeToken::TextSecondary), theme::color(ThemeToken::TextPrimary));

  const core::theme::Color accent = theme::color(ThemeToken::TextAccent);
  // The tint is translucent, so its contrast with the text can be judged only once it is laid over
  // the surface beneath. The 1e-9 allows for floating-point rounding where the text colour just
  // meets the limit.
  const theme::StyleRecord badge = tracking_badge_style(true);
  // The tint takes a tenth of the accent's own alpha: an opaque accent gives 255 * 0.1 = 25.5,
  // which lround takes to 26.
  EXPECT_EQ(badge.background->a, static_cast<uint8_t>(std::lround(accent.a * 0.1)));
  // The accent, moved as far as its small text needs on the tint.
  EXPECT_GE(theme::contrast_ratio(*badge.color,
                                  theme::laid_over(*badge.background, theme::color(ThemeToken::BgSurface))),
            theme::kSmallTextContrast - 1e-9);
  EXPECT_EQ(tracking_badge_style(false).background, theme::color(ThemeToken::BgElevated));
}

}  // namespace
}  // namespace vek::app::accounts
