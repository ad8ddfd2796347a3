#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/accounts/dated_positions_state.h"
#include "app/logic/pages/accounts/position_row_factory.h"
#include "app/logic/pages/accounts/snapshot_history.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/account_names.h"
#include "core/datetime.h"

namespace vek::app::accounts {
namespace {
namespace dated_positions_state_test {

using data::repo::HoldingSnapshot;

core::Date date(std::string_view text) { return core::parse_date(text).value(); }

HoldingSnapshot snap(std::string account, std::string security, std::string_view as_of, std::string quantity,
                     std::string cost, std::optional<std::string> value = std::nullopt) {
  HoldingSnapshot h;
  h.account_id = core::AccountId(std::move(account));
  h.security_id = core::SecurityId(std::move(security));
  h.as_of = date(as_of);
  h.quantity = core::Decimal::parse(quantity).value();
  h.cost_basis = core::Decimal::parse(cost).value();
  if (value) h.value = core::Decimal::parse(*value).value();
  h.source = "manual";
  return h;
}

core::Account account(std::string id, core::Tracking tracking,
                      std::optional<std::string> display = std::nullopt,
                      std::optional<std::string> nickname = std::nullopt,
                      std::string institution = "Broker") {
  core::Account a;
  a.id = core::AccountId(std::move(id));
  a.tracking = tracking;
  a.display_name = std::move(display);
  a.nickname = std::move(nickname);
  a.institution = std::move(institution);
  return a;
}

SecurityMap securities() {
  SecurityMap m;
  m["VTI"] = {"VTI", "Total Market", "VTI", core::Decimal::parse("250.50").value()};
  m["AAPL"] = {"AAPL", "Apple", "AAPL", std::nullopt};
  m["BRK.b"] = {"BRK.b", "Berkshire", "BRK.b", core::Decimal::parse("400").value()};
  return m;
}

struct Written {
  std::string account;
  core::Date as_of;
  std::vector<HoldingSnapshot> rows;
  uint64_t ticket = 0;
};

class DatedPositionsFlow : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      WindowSignals w;
      w.editing_account = reactive::create_signal(std::optional<std::string>("acct-1"));
      w.accounts =
          reactive::create_signal(std::vector<core::Account>{account("acct-1", core::Tracking::Snapshot)});
      w.snapshots = reactive::create_signal(std::vector<HoldingSnapshot>());
      w.securities = reactive::create_signal(securities());
      w.currency = reactive::create_signal(core::Currency::USD);
      w.notices = reactive::create_signal(std::vector<state::WriteNotice>());
      state = make_dated_positions_state(w, "2026-01-05");
      loader.owner = scope;
      loader.counter = std::make_shared<uint64_t>(0);
      loader.scheduler = scheduler;
      loader.today = [] { return std::string("2026-01-05"); };
      install_form_loader(state, loader);
      state.quit = std::make_shared<const std::function<void()>>([this] { ++quits; });
      follow_write_notices(state);
      clear_refusal_on_edit(state);
    });
    scheduler->pending.clear();  // the first load's disposal turn, if any
    writer = [this](const std::string& a, core::Date d, const std::vector<HoldingSnapshot>& rows,
                    uint64_t ticket) {
      written.push_back({a, d, rows, ticket});
    };
  }

  void type_rows(const std::vector<std::array<std::string, 3>>& texts) {
    scope.run([&] {
      state.rows.set({});
      for (const auto& [t, q, c] : texts) {
        add_position_row(state.rows, *loader.counter, scope);
        const PositionRow r = state.rows.get_untracked().back();
        r.ticker.set(t);
        r.quantity.set(q);
        r.cost_basis.set(c);
      }
    });
  }
  void save() { save_positions(state, writer); }
  // The job's word on a ticket, as the window delivers it.
  void told(uint64_t ticket, state::WriteNotice::Stage stage, std::string text = {}) {
    state.notices.set({state::WriteNotice{ticket, stage, std::move(text)}});
  }

  DatedPositionsState state;
  FormLoader loader;
  SnapshotWriter writer;
  std::vector<Written> written;
  int quits = 0;  // the window asked to quit again
};

TEST_F(DatedPositionsFlow, SavingChecksInOrderAndAStartClearsTheMessagesAndHandsTheRowsOn) {
  struct Case {
    const char* date;
    bool total;
    const char* total_text;
    std::vector<std::array<std::string, 3>> rows;
    std::optional<std::string> message;
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> stored;  // id, qty, value
  };
  const std::vector<Case> cases = {
      {" 2025-03-31 ",
       false,
       "",
       {{"aapl", "10", "1500"}, {"", "", ""}, {"brk.B", "0", "0"}},
       std::nullopt,
       {{"AAPL", "10", std::nullopt}, {"BRK.b", "0", std::nullopt}}},
      {"2025-02-30",
       false,
       "",
       {{"aapl", "1", "1"}},
       "There is no date 2025-02-30 on the calendar; enter the date as YYYY-MM-DD.",
       {}},
      {"2025-03-31", true, "$12,500.00", {}, std::nullopt, {{"acct-1:VALUE", "1", "12500.00"}}},
      {"2025-03-31",
       true,
       "-3",
       {},
       "The account value cannot be negative; enter what the account holds.",
       {}},
      {"2025-03-31",
       true,
       "12k",
       {},
       "The account value \u201c12k\u201d does not read exactly: it is not a number.",
       {}},
      {"2025-03-31", true, "", {}, "Enter the account value as a number.", {}},
      {"2025-03-31", false, "", {{"", "10", ""}, {"VTI", "1", "1"}}, "Every position needs a ticker.", {}},
      {"2025-03-31", false, "", {{"", "", ""}}, "Add at least one position before saving.", {}},
      {"2025-03-31", false, "", {{"zzz", "1", "1"}}, std::nullopt, {{"ZZZ", "1", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date + std::string(" ") + c.total_text);
    written.clear();
    state.saving.set(false);
    state.pending_save.set(std::nullopt);
    state.error.set(std::string("old"));
    state.save_failure.set(std::string("older"));
    state.as_of.set(c.date);
    state.total_value_only.set(c.total);
    state.total_value.set(c.total_text);
    type_rows(c.rows);
    save();
    if (c.message) {
      EXPECT_EQ(state.error.get_untracked(), c.message);
      EXPECT_EQ(state.save_failure.get_untracked(), "older") << "a refused save changes nothing else";
      EXPECT_FALSE(state.saving.get_untracked());
      EXPECT_TRUE(written.empty());
      EXPECT_EQ(state.pending_save.get_untracked(), std::nullopt);
      continue;
    }
    EXPECT_EQ(state.error.get_untracked(), std::nullopt);
    EXPECT_EQ(state.save_failure.get_untracked(), std::nullopt);
    EXPECT_TRUE(state.saving.get_untracked());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].account, "acct-1");
    EXPECT_EQ(core::format_date(written[0].as_of), "2025-03-31");
    ASSERT_EQ(written[0].rows.size(), c.stored.size());
    for (size_t i = 0; i < c.stored.size(); ++i) {
      const auto& [id, qty, value] = c.stored[i];
      EXPECT_EQ(written[0].rows[i].security_id.str(), id);
      EXPECT_EQ(written[0].rows[i].quantity.to_string(), qty);
      EXPECT_EQ(
          written[0].rows[i].value ? std::optional(written[0].rows[i].value->to_string()) : std::nullopt,
          value);
      EXPECT_EQ(written[0].rows[i].source, "manual");
    }
    ASSERT_TRUE(state.pending_save.get_untracked());
    EXPECT_EQ(state.pending_save.get_untracked()->ticket, written[0].ticket);
    EXPECT_NE(written[0].ticket, 0u);
  }
}

// A refused save marks the field its reason names, in its row; any edit takes the reason
// and the mark away, so neither stays under text it no longer describes.
TEST_F(DatedPositionsFlow, ARefusalMarksItsFieldUntilAnyEditAndAFutureDateIsRefused) {
  state.as_of.set("2025-03-31");
  type_rows({{"VTI", "1", "1"}, {"AAPL", "1,5", "1"}});
  const uint64_t second = state.rows.get_untracked()[1].id;
  save();
  ASSERT_TRUE(state.error.get_untracked());
  EXPECT_EQ(state.refused.get_untracked(), (RefusedField{SnapshotField::Quantity, second}));
  EXPECT_TRUE(refused_at(state.refused.get_untracked(), SnapshotField::Quantity, second));
  EXPECT_FALSE(
      refused_at(state.refused.get_untracked(), SnapshotField::Quantity, state.rows.get_untracked()[0].id));
  EXPECT_FALSE(refused_at(state.refused.get_untracked(), SnapshotField::CostBasis, second));
  state.rows.get_untracked()[1].quantity.set("1.5");
  EXPECT_EQ(state.error.get_untracked(), std::nullopt) << "the edit takes the reason away";
  EXPECT_EQ(state.refused.get_untracked(), std::nullopt);

  // Each field's edit clears it, the first row's ticker and the switch included.
  const std::vector<std::function<void()>> edits = {
      [&] { state.as_of.set("2025-03-30"); },
      [&] { state.rows.get_untracked()[0].ticker.set("VT"); },
      [&] { state.rows.get_untracked()[0].cost_basis.set("2"); },
      [&] { state.total_value.set("5"); },
      [&] { state.total_value_only.set(true); },
      [&] { add_position_row(state.rows, *loader.counter, scope); },
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    SCOPED_TRACE(i);
    state.total_value_only.set(false);
    state.as_of.set("2025-02-30");
    save();
    ASSERT_TRUE(state.error.get_untracked());
    EXPECT_EQ(state.refused.get_untracked(), (RefusedField{SnapshotField::Date, 0}));
    edits[i]();
    EXPECT_EQ(state.error.get_untracked(), std::nullopt);
    EXPECT_EQ(state.refused.get_untracked(), std::nullopt);
  }
  EXPECT_TRUE(written.empty());

  // With today known, a date after it is refused at the date and nothing is written.
  state.today = [] { return date("2026-01-05"); };
  type_rows({{"VTI", "1", "1"}});
  state.as_of.set("2026-01-06");
  save();
  EXPECT_EQ(state.error.get_untracked(),
            "2026-01-06 has not come yet; enter a date no later than today, 2026-01-05.");
  EXPECT_EQ(state.refused.get_untracked(), (RefusedField{SnapshotField::Date, 0}));
  EXPECT_TRUE(written.empty());
  state.as_of.set("2026-01-05");
  save();
  EXPECT_EQ(written.size(), 1u);
}

TEST_F(DatedPositionsFlow, NoTargetDoesNothingAndNoWriterSaysStorageIsUnavailable) {
  type_rows({{"VTI", "1", "1"}});
  state.editing_account.set(std::nullopt);
  scheduler->pending.clear();
  type_rows({{"VTI", "1", "1"}});
  save();
  EXPECT_EQ(state.error.get_untracked(), std::nullopt);
  EXPECT_TRUE(written.empty());
  state.editing_account.set(std::string("acct-1"));
  type_rows({{"VTI", "1", "1"}});
  save_positions(state, SnapshotWriter());
  EXPECT_EQ(state.error.get_untracked(), "Snapshot storage is unavailable.");
}

// Hidden figures are ones the person can neither see nor type: the form's rows and total
// are refused whole, and the same form saves once amounts show.
TEST_F(DatedPositionsFlow, WithAmountsHiddenASaveIsRefusedWithTheReasonAndWritesNothing) {
  for (const bool total : {false, true}) {
    SCOPED_TRACE(total);
    written.clear();
    scheduler->pending.clear();
    state.error.set(std::nullopt);
    state.as_of.set("2025-03-31");
    state.total_value_only.set(total);
    state.total_value.set("12500");
    type_rows({{"VTI", "10", "1000"}});
    hidden.set(true);
    save();
    EXPECT_EQ(state.error.get_untracked(), std::string(kAmountsHiddenNotice));
    EXPECT_FALSE(state.saving.get_untracked());
    EXPECT_TRUE(written.empty());
    hidden.set(false);
    save();
    EXPECT_EQ(written.size(), 1u);
    state.saving.set(false);
  }
}

// A save ends with its job's word on its own ticket, however long another program's hold
// makes it wait: no clock and no snapshot refresh of other work closes the editor on typed
// rows whose write may still be refused. Stored closes it; refused keeps every typed text
// with the reason, Save offered again; a word on another ticket changes nothing.
TEST_F(DatedPositionsFlow, OnlyTheSavesOwnWordEndsItAndARefusalKeepsWhatWasTyped) {
  using Stage = state::WriteNotice::Stage;
  type_rows({{"VTI", "3", "300"}, {"AAPL", "2", "150"}});
  save();
  ASSERT_EQ(written.size(), 1u);
  const uint64_t first = written[0].ticket;
  state.snapshots.set({snap("acct-1", "BND", "2025-01-31", "1", "1")});  // another write's refresh
  told(first + 1000, Stage::Stored);
  told(first, Stage::Held);
  EXPECT_TRUE(state.saving.get_untracked());
  EXPECT_EQ(state.editing_account.get_untracked(), "acct-1");
  EXPECT_EQ(held_line(state), std::string(kHeldLine)) << "the form says why it waits";

  const std::string why =
      "Another program held the database (database is locked), so nothing changed; "
      "try again once it lets go.";
  told(first, Stage::Refused, why);
  EXPECT_FALSE(state.saving.get_untracked()) << "Save is offered again";
  EXPECT_EQ(state.editing_account.get_untracked(), "acct-1");
  EXPECT_EQ(state.save_failure.get_untracked(), why);
  EXPECT_EQ(held_line(state), std::nullopt);
  std::vector<std::array<std::string, 3>> texts;
  for (const PositionRow& r : state.rows.get_untracked())
    texts.push_back({r.ticker.get_untracked(), r.quantity.get_untracked(), r.cost_basis.get_untracked()});
  EXPECT_EQ(texts, (std::vector<std::array<std::string, 3>>{{"VTI", "3", "300"}, {"AAPL", "2", "150"}}));

  save();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(state.save_failure.get_untracked(), std::nullopt) << "the try again clears the reason";
  told(written[1].ticket, Stage::Stored, "Saved 2 positions");
  EXPECT_FALSE(state.saving.get_untracked());
  EXPECT_EQ(state.editing_account.get_untracked(), std::nullopt) << "stored: the editor closes";
}

// The editor closed (or moved to another account) while the save waited, and the save was
// refused: the editor comes back on the account with the typed texts and the reason, so the
// refusal drops nothing; reopened while it still runs, it shows the typed texts, not the rows
// stored before.
TEST_F(DatedPositionsFlow, ARefusalAfterTheEditorClosedOpensItAgainWithTheTypedTexts) {
  using Stage = state::WriteNotice::Stage;
  state.snapshots.set({snap("acct-1", "VTI", "2025-01-31", "1", "100")});
  state.editing_account.set(std::string("acct-2"));
  state.editing_account.set(std::string("acct-1"));
  state.as_of.set("2025-02-28");
  type_rows({{"VTI", "9", "900"}});
  save();
  ASSERT_EQ(written.size(), 1u);
  state.editing_account.set(std::nullopt);
  state.editing_account.set(std::string("acct-1"));
  EXPECT_TRUE(state.saving.get_untracked()) << "its save still runs";
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "9");
  state.editing_account.set(std::nullopt);

  told(written[0].ticket, Stage::Refused, "Another program held the database.");
  EXPECT_EQ(state.editing_account.get_untracked(), "acct-1");
  EXPECT_FALSE(state.saving.get_untracked());
  EXPECT_EQ(state.as_of.get_untracked(), "2025-02-28");
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_EQ(state.rows.get_untracked()[0].ticker.get_untracked(), "VTI");
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "9");
  EXPECT_EQ(state.save_failure.get_untracked(), "Another program held the database.");
  EXPECT_TRUE(keep_positions_at_quit(state, writer)) << "a quit now stores what was typed";

  // Refused while another account's form holds typing: that form stays as typed, and the
  // refused texts come back with their reason when the account is opened again.
  told(written[1].ticket, Stage::Refused, "Held again.");
  state.editing_account.set(std::string("acct-3"));
  type_rows({{"BND", "4", "400"}});
  state.editing_account.set(std::string("acct-1"));
  type_rows({{"VTI", "9", "900"}});
  save();
  ASSERT_EQ(written.size(), 3u);
  state.editing_account.set(std::string("acct-3"));
  type_rows({{"BND", "4", "400"}});
  told(written[2].ticket, Stage::Refused, "Held once more.");
  EXPECT_EQ(state.editing_account.get_untracked(), "acct-3");
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_EQ(state.rows.get_untracked()[0].ticker.get_untracked(), "BND") << "the open form keeps its typing";
  EXPECT_EQ(state.save_failure.get_untracked(), std::nullopt) << "not this form's refusal";
  state.editing_account.set(std::string("acct-1"));
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "9");
  EXPECT_EQ(state.save_failure.get_untracked(), "Held once more.");
}

// A stored row removed (here or by another program) leaves the form filled from it: the form
// shows what is stored, and neither a quit nor a Save writes the removed row back. A removal
// says "Removing…" until its word; a refused one says why and the row stays.
TEST_F(DatedPositionsFlow, ARemovalShowsWhileItRunsAndTheFormFollowsWhatIsStored) {
  using Stage = state::WriteNotice::Stage;
  std::vector<std::tuple<std::string, std::string, core::Date, uint64_t>> removals;
  state.remove_snapshot = std::make_shared<
      const std::function<void(const std::string&, const std::string&, core::Date, uint64_t)>>(
      [&](const std::string& a, const std::string& s, core::Date d, uint64_t t) {
        removals.emplace_back(a, s, d, t);
      });
  const std::vector<HoldingSnapshot> stored = {snap("acct-1", "VTI", "2025-02-28", "10", "1000"),
                                               snap("acct-1", "BND", "2025-02-28", "5", "500")};
  state.snapshots.set(stored);
  state.editing_account.set(std::string("acct-2"));
  state.editing_account.set(std::string("acct-1"));
  ASSERT_EQ(state.rows.get_untracked().size(), 2u);

  remove_snapshot_click(state, "acct-1", "BND", date("2025-02-28"));
  remove_snapshot_click(state, "acct-1", "BND", date("2025-02-28"));
  ASSERT_EQ(removals.size(), 1u) << "one removal of a row at a time";
  const uint64_t ticket = std::get<3>(removals[0]);
  EXPECT_TRUE(removal_running(state.removing.get_untracked(), "acct-1", "BND", date("2025-02-28")));
  told(ticket, Stage::Refused, "Another program held the database.");
  EXPECT_FALSE(removal_running(state.removing.get_untracked(), "acct-1", "BND", date("2025-02-28")));
  EXPECT_EQ(state.save_failure.get_untracked(),
            "The position dated Feb 28, 2025 was not removed. Another program held the database.");
  EXPECT_EQ(state.rows.get_untracked().size(), 2u) << "still stored, still shown";

  remove_snapshot_click(state, "acct-1", "BND", date("2025-02-28"));
  ASSERT_EQ(removals.size(), 2u);
  EXPECT_EQ(state.save_failure.get_untracked(), std::nullopt);
  state.snapshots.set({stored[0]});  // the refresh ahead of the word
  told(std::get<3>(removals[1]), Stage::Stored, "Removed the position dated Feb 28, 2025");
  ASSERT_EQ(state.rows.get_untracked().size(), 1u) << "the untouched form shows what is stored";
  EXPECT_EQ(state.rows.get_untracked()[0].ticker.get_untracked(), "VTI");
  EXPECT_FALSE(keep_positions_at_quit(state, writer)) << "nothing typed: a quit writes nothing back";
  EXPECT_TRUE(written.empty());

  // Typed in, the form keeps the typing and loses only the untouched row whose stored row went.
  state.snapshots.set(stored);
  ASSERT_EQ(state.rows.get_untracked().size(), 2u);
  state.rows.get_untracked()[0].quantity.set("11");
  state.snapshots.set({stored[0]});
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "11");
  save();
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(written[0].rows.size(), 1u) << "the removed row is not stored again";
  EXPECT_EQ(written[0].rows[0].security_id, core::SecurityId("VTI"));
}

TEST_F(DatedPositionsFlow, TheFormLoadsTheLatestDateAndAnUnchangedSaveWritesTheSameRows) {
  const std::vector<HoldingSnapshot> stored = {
      snap("acct-1", "VTI", "2025-01-31", "3", "300"),
      snap("acct-1", "VTI", "2025-02-28", "10.000", "1500.50"),
      snap("acct-1", "BRK.b", "2025-02-28", "2.50", "800"),
      snap("acct-10", "AAPL", "2025-02-28", "1", "1"),
      snap("acct-2", "acct-2:VALUE", "2025-03-01", "1", "900", "12500.00"),
  };
  state.snapshots.set(stored);
  state.editing_account.set(std::string("acct-2"));
  EXPECT_TRUE(state.total_value_only.get_untracked());
  EXPECT_EQ(state.total_value.get_untracked(), "12500");
  EXPECT_TRUE(state.rows.get_untracked().empty()) << "a total-only date has no position rows";
  EXPECT_EQ(state.as_of.get_untracked(), "2025-03-01");

  state.editing_account.set(std::string("acct-1"));
  EXPECT_FALSE(state.total_value_only.get_untracked());
  EXPECT_EQ(state.as_of.get_untracked(), "2025-02-28");
  const std::vector<PositionRow> rows = state.rows.get_untracked();
  ASSERT_EQ(rows.size(), 2u) << "only the later date, only this account";
  EXPECT_EQ(rows[0].ticker.get_untracked(), "VTI");
  EXPECT_EQ(rows[0].quantity.get_untracked(), "10");
  EXPECT_EQ(rows[0].cost_basis.get_untracked(), "1500.5");
  EXPECT_EQ(rows[1].ticker.get_untracked(), "BRK.b") << "the stored id, not a label";
  EXPECT_EQ(rows[1].quantity.get_untracked(), "2.5");
  EXPECT_NE(rows[0].id, rows[1].id);

  save();
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(written[0].rows.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const HoldingSnapshot& was = stored[i + 1];
    EXPECT_EQ(written[0].rows[i].account_id, was.account_id);
    EXPECT_EQ(written[0].rows[i].security_id, was.security_id);
    EXPECT_EQ(written[0].rows[i].as_of, was.as_of);
    EXPECT_EQ(written[0].rows[i].quantity, was.quantity);
  }

  state.editing_account.set(std::string("acct-3"));  // no snapshots
  EXPECT_EQ(state.as_of.get_untracked(), "2026-01-05");
  ASSERT_EQ(state.rows.get_untracked().size(), 1u);
  EXPECT_TRUE(state.rows.get_untracked()[0].ticker.get_untracked().empty());
  EXPECT_FALSE(state.total_value_only.get_untracked());
  EXPECT_FALSE(scheduler->pending.empty()) << "the old row signals go on a later turn";
  const PositionRow old = rows[0];
  while (scheduler->fire()) {}
  EXPECT_FALSE(old.ticker.is_alive());
}

// The form shows stored figures as they were saved; a save after the base currency changed
// must not read them in the new one (¥500,000 stored again as $500,000).
TEST_F(DatedPositionsFlow, ALoadedFormSavesInTheCurrencyItsRowsWereStoredIn) {
  HoldingSnapshot yen = snap("acct-1", "VTI", "2025-02-28", "10", "500000");
  yen.currency = core::Currency::JPY;
  HoldingSnapshot total = snap("acct-2", "acct-2:VALUE", "2025-03-01", "1", "900", "125000");
  total.currency = core::Currency::GBP;
  state.snapshots.set({yen, total});
  state.editing_account.set(std::string("acct-2"));
  state.editing_account.set(std::string("acct-1"));
  EXPECT_EQ(reactive::untrack([&] { return editor_currency(state.loaded_currency, state.currency); }),
            core::Currency::JPY);
  save();
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(written[0].rows.size(), 1u);
  EXPECT_EQ(written[0].rows[0].currency, core::Currency::JPY) << "the base currency is USD";
  EXPECT_EQ(written[0].rows[0].cost_basis, core::Decimal::parse("500000").value());

  state.editing_account.set(std::string("acct-2"));
  state.currency.set(core::Currency::EUR);
  save();
  ASSERT_EQ(written.size(), 2u);
  ASSERT_EQ(written[1].rows.size(), 1u);
  EXPECT_EQ(written[1].rows[0].currency, core::Currency::GBP) << "a total keeps its currency too";

  state.editing_account.set(std::string("acct-3"));  // nothing stored: the base currency
  type_rows({{"VTI", "1", "250"}});
  save();
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[2].rows[0].currency, core::Currency::EUR);
}

// A quit asks nothing and drops nothing typed: what was typed since the form was filled is
// stored as Save stores it; an untouched form writes nothing, and a refused one nothing either.
TEST_F(DatedPositionsFlow, AQuitStoresWhatWasTypedSinceTheFormWasFilled) {
  state.snapshots.set({snap("acct-1", "VTI", "2025-02-28", "10", "1500")});
  state.editing_account.set(std::string("acct-2"));
  state.editing_account.set(std::string("acct-1"));
  EXPECT_FALSE(keep_positions_at_quit(state, writer)) << "the stored date, untouched";
  EXPECT_TRUE(written.empty());

  state.editing_account.set(std::string("acct-3"));  // no snapshots: one empty row, today
  EXPECT_FALSE(keep_positions_at_quit(state, writer)) << "a blank form";
  EXPECT_TRUE(written.empty());
  type_rows({{"brk.B", "7", "500"}});
  EXPECT_TRUE(keep_positions_at_quit(state, writer));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].account, "acct-3");
  ASSERT_EQ(written[0].rows.size(), 1u);
  EXPECT_EQ(written[0].rows[0].security_id, core::SecurityId("BRK.b"));
  EXPECT_EQ(written[0].rows[0].quantity, core::Decimal(7));
  EXPECT_FALSE(keep_positions_at_quit(state, writer)) << "its save runs";

  state.editing_account.set(std::string("acct-1"));
  type_rows({{"VTI", "12..5", "1500"}});
  EXPECT_FALSE(keep_positions_at_quit(state, writer)) << "a quantity that does not read";
  EXPECT_EQ(written.size(), 1u);
}

// A quit asked in the window that would drop a refused entry is held: the form shows at the
// refused field why, and that the quit was held; what passes is stored, and holds nothing.
TEST_F(DatedPositionsFlow, AQuitThatWouldDropARefusedEntryIsHeldAndSaysWhy) {
  state.snapshots.set({snap("acct-1", "VTI", "2025-02-28", "10", "1500")});
  state.editing_account.set(std::string("acct-2"));
  state.editing_account.set(std::string("acct-1"));
  EXPECT_FALSE(positions_hold_quit(state, writer)) << "untouched";
  type_rows({{"VTI", "12..5", "1500"}});
  save_positions(state, writer);
  const std::optional<std::string> reason = state.error.get_untracked();
  ASSERT_TRUE(reason);
  EXPECT_TRUE(positions_hold_quit(state, writer));
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(state.error.get_untracked(),
            std::optional<std::string>(*reason + " " + std::string(kQuitHeldLine)));
  const std::optional<RefusedField> refused = state.refused.get_untracked();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field, SnapshotField::Quantity);
  EXPECT_EQ(refused->row_id, state.rows.get_untracked()[0].id) << "drawn at the field typed";
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "12..5") << "the typed text stays";

  type_rows({{"VTI", "12.5", "1500"}});
  EXPECT_TRUE(positions_hold_quit(state, writer)) << "sent as Save sends it, the quit waiting for its word";
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].rows[0].quantity, core::Decimal::parse("12.5").value());
  told(written[0].ticket, state::WriteNotice::Stage::Stored, "Saved 1 position");
  EXPECT_EQ(quits, 1) << "stored: the quit goes on";
}

// A quit asked while the save waits on another program's hold is held once, and the form says
// that the quit waits and that a second quit keeps the rows for the next start; the second goes,
// and no second save is sent.
TEST_F(DatedPositionsFlow, AQuitWhileTheSaveWaitsOnAHoldIsHeldOnceAndSaysSo) {
  type_rows({{"VTI", "3", "300"}});
  save();
  ASSERT_EQ(written.size(), 1u);
  told(written[0].ticket, state::WriteNotice::Stage::Held);
  EXPECT_EQ(held_line(state), std::string(kHeldLine));
  EXPECT_TRUE(positions_hold_quit(state, writer));
  EXPECT_EQ(held_line(state), std::string(kQuitWhileHeldLine));
  EXPECT_FALSE(positions_hold_quit(state, writer)) << "asked again: it goes";
  EXPECT_EQ(written.size(), 1u) << "no second save";
  told(written[0].ticket, state::WriteNotice::Stage::Stored, "Saved 1 position");
  EXPECT_EQ(held_line(state), std::nullopt);
  EXPECT_EQ(quits, 1);

  // Refused after the wait: the quit stays held, the form showing why with the typed rows.
  state.editing_account.set(std::string("acct-1"));
  type_rows({{"VTI", "4", "300"}});
  save();
  told(written[1].ticket, state::WriteNotice::Stage::Held);
  EXPECT_TRUE(positions_hold_quit(state, writer));
  told(written[1].ticket, state::WriteNotice::Stage::Refused, "Another program held the database");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(state.save_failure.get_untracked(), "Another program held the database");
  EXPECT_EQ(state.rows.get_untracked()[0].quantity.get_untracked(), "4");
}

TEST_F(DatedPositionsFlow, AnUnchangedAccountKeepsTheEditsAndRowsAddAndRemoveByIdOnly) {
  state.rows.get_untracked()[0].ticker.set("typed");
  state.editing_account.set(std::string("acct-1"));
  state.snapshots.set({snap("acct-1", "VTI", "2025-01-31", "3", "300")});
  EXPECT_EQ(state.rows.get_untracked()[0].ticker.get_untracked(), "typed");

  add_position_row(state.rows, *loader.counter, scope);
  add_position_row(state.rows, *loader.counter, scope);
  std::vector<PositionRow> rows = state.rows.get_untracked();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[1].id, rows[2].id);
  int notified = 0;
  scope.run([&] {
    reactive::create_effect([&, list = state.rows] {
      list.track();
      ++notified;
    });
  });
  remove_position_row(state.rows, 99999);
  EXPECT_EQ(state.rows.get_untracked(), rows) << "a stale remove changes nothing";
  EXPECT_EQ(notified, 2) << "readers are told all the same";
  remove_position_row(state.rows, rows[1].id);
  ASSERT_EQ(state.rows.get_untracked().size(), 2u);
  EXPECT_EQ(state.rows.get_untracked()[0].ticker.get_untracked(), "typed");
  EXPECT_EQ(state.rows.get_untracked()[1].id, rows[2].id);
}

TEST_F(DatedPositionsFlow, RequestsOpenListedSnapshotAccountsOnceEach) {
  Signal<std::optional<std::string>> request, editing;
  Signal<std::vector<core::Account>> accounts;
  scope.run([&] {
    request = reactive::create_signal(std::optional<std::string>());
    editing = reactive::create_signal(std::optional<std::string>());
    accounts = reactive::create_signal(std::vector<core::Account>{account("s1", core::Tracking::Snapshot),
                                                                  account("l1", core::Tracking::Ledger)});
    follow_positions_request(request, accounts, editing);
  });
  request.set(std::string("unknown"));
  EXPECT_EQ(editing.get_untracked(), std::nullopt);
  request.set(std::string("l1"));
  EXPECT_EQ(editing.get_untracked(), std::nullopt) << "a ledger account opens nothing";
  request.set(std::string("s1"));
  EXPECT_EQ(editing.get_untracked(), "s1");
  editing.set(std::nullopt);
  request.set(std::string("s1"));
  EXPECT_EQ(editing.get_untracked(), std::nullopt) << "the same id is not handled twice";
  request.set(std::string("s2"));
  accounts.update([](auto& list) { list.push_back(account("s2", core::Tracking::Snapshot)); });
  EXPECT_EQ(editing.get_untracked(), "s2") << "honoured once the account is listed";
}

TEST(DatedPositionsTexts, ValueCellsChoicesTitlesAndDates) {
  SecurityMap m = securities();
  m["BRK.b"].currency = core::Currency::EUR;
  m["XGB"] = {"XGB", "Sterling Co", "XGB", core::Decimal::parse("206.86").value(), core::Currency::GBP};
  EXPECT_EQ(position_value_text(" vti ", "2", m), "$501.00");
  EXPECT_EQ(position_value_text("brk.B", "1", m), "\u20ac400.00");
  EXPECT_EQ(position_value_text("xgb", "10", m), "\u00a32,068.60")
      << "the price's currency, whatever the account or base currency is";
  core::Security stored;
  stored.id = core::SecurityId("XGB");
  stored.name = "Sterling Co";
  stored.currency = core::Currency::GBP;
  EXPECT_EQ(position_value_text("XGB", "10",
                                security_map({stored}, {{"XGB", core::Decimal::parse("206.86").value()}})),
            "\u00a32,068.60")
      << "the editor's map keeps each stored security's currency";
  EXPECT_EQ(position_value_text("aapl", "2", m), "\u2014") << "no price";
  EXPECT_EQ(position_value_text("vti", "two", m), "\u2014");
  EXPECT_EQ(position_value_text("", "2", m), "\u2014");
  EXPECT_EQ(position_value_text("msft", "2", m), "\u2014");
  EXPECT_EQ(position_value_text("vti", "79228162514264337593543950335", m), "\u2014")
      << "a product beyond the range";

  SecurityMap choices;
  choices["acct-1:VALUE"] = {"acct-1:VALUE", "Value", "acct-1:VALUE", std::nullopt};
  EXPECT_TRUE(ticker_choices(choices).empty());
  choices["abc"] = {"abc", "lower", "abc", std::nullopt};
  choices["ABCD"] = {"ABCD", "longer", "ABCD", std::nullopt};
  choices["ABC"] = {"ABC", "Upper", "ABC", std::nullopt};
  const std::vector<std::pair<std::string, std::string>> want = {
      {"ABC", "ABC \u00b7 Upper"}, {"ABCD", "ABCD \u00b7 longer"}, {"abc", "abc \u00b7 lower"}};
  EXPECT_EQ(ticker_choices(choices), want);

  const std::vector<core::Account> accounts = {
      account("a", core::Tracking::Snapshot, "Fidelity Brokerage"),
      account("b", core::Tracking::Snapshot, std::nullopt, "Roth IRA — ****1234"),
      account("c", core::Tracking::Snapshot, std::nullopt, std::nullopt, "Vanguard 401k"),
  };
  EXPECT_EQ(editor_account_label("a", accounts), "Fidelity Brokerage");
  EXPECT_EQ(editor_account_label("b", accounts), short_account_name("Roth IRA — ****1234"));
  EXPECT_EQ(editor_account_label("c", accounts), short_account_name("Vanguard 401k"));
  EXPECT_EQ(editor_account_label("A", accounts), "A") << "ids match exactly";
  EXPECT_EQ(security_label("NOPE", m), "NOPE");

  for (const char* bad : {"", "2025-13-01", "2025/01/02", "x"}) EXPECT_FALSE(as_of_valid(bad)) << bad;
  EXPECT_TRUE(as_of_valid(" 2025-01-02 "));
  EXPECT_EQ(save_positions_label(true), "Saving\u2026");
  EXPECT_EQ(save_positions_label(false), "Save positions");
}

class SnapshotHistories : public testing::UiContextTest {};

TEST_F(SnapshotHistories, FilterOrderAndLineTexts) {
  const std::vector<HoldingSnapshot> all = {
      snap("acct-1", "MSFT", "2025-01-02", "1", "1"),
      snap("acct-10", "AAPL", "2025-03-01", "1", "1"),
      snap("acct-1", "AAPL", "2025-01-02", "2.50000", "450"),
      snap("acct-1", "acct-1:VALUE", "2025-02-01", "1", "900", "1234.5"),
      snap("acct-1", "AAPL", "2025-02-01", "3", "5"),
  };
  const auto rows = account_snapshot_rows(all, "acct-1");
  std::vector<std::string> order;
  for (const auto& r : rows) order.push_back(core::format_date(r.as_of) + " " + r.security_id.str());
  EXPECT_EQ(order, (std::vector<std::string>{"2025-02-01 AAPL", "2025-02-01 acct-1:VALUE", "2025-01-02 AAPL",
                                             "2025-01-02 MSFT"}));

  const auto held = holding_snapshots(std::pair<std::string, std::string>("acct-1", "AAPL"), all);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(core::format_date(held[0].as_of), "2025-02-01");
  EXPECT_TRUE(holding_snapshots(std::nullopt, all).empty());
  EXPECT_TRUE(holding_snapshots(std::pair<std::string, std::string>("acct-10", "MSFT"), all).empty());

  SecurityMap m;
  m["AAPL"] = {"AAPL", "Apple", "Apple Inc.", std::nullopt};
  const SnapshotLineTexts value = snapshot_line_texts(all[3], m);
  EXPECT_EQ(value.date, "Feb 1, 2025");
  EXPECT_EQ(value.title, "Account value");
  EXPECT_EQ(value.amount, "$1,234.50");
  HoldingSnapshot no_value = all[3];
  no_value.value.reset();
  EXPECT_EQ(snapshot_line_texts(no_value, m).amount, "$900.00");
  const SnapshotLineTexts position = snapshot_line_texts(all[2], m);
  EXPECT_EQ(position.title, "Apple Inc.");
  EXPECT_EQ(position.amount, "2.5 \u00b7 $450.00");
  EXPECT_EQ(snapshot_line_texts(all[0], m).title, "MSFT");
  EXPECT_TRUE(is_value_line(":VALUE"));
  EXPECT_FALSE(is_value_line("acct-1:value"));
  hidden.set(true);
  EXPECT_EQ(snapshot_line_texts(all[2], m).amount,
            std::string(visibility::kMask) + " \u00b7 " + std::string(visibility::kMask))
      << "the quantity masks with the cost, as the holdings table masks quantities";
  EXPECT_EQ(position_value_text("AAPL", "1", securities()), "\u2014");
  EXPECT_EQ(position_value_text("VTI", "1", securities()), visibility::kMask);

  const HoldingSnapshotCells cells = holding_snapshot_cells(all[2]);
  EXPECT_EQ(cells.as_of, "Jan 2, 2025");
  EXPECT_EQ(cells.quantity, "2.5");
  EXPECT_EQ(cells.cost_basis, "$450.00");
  EXPECT_EQ(cells.value, "\u2014");
  EXPECT_EQ(history_date_text(date("2025-11-12")), "Nov 12, 2025");
}

// Each row is built in the scope it is given, with a table of its own, and the scope that
// was current before comes back.
TEST(PositionRowFactory, RowsInTheListScopeEachWithItsOwnChoices) {
  reactive::Scope outer = reactive::Scope::root().child();
  outer.run([&] {
    const reactive::Scope list = reactive::Scope::current().child();
    PositionRowValues values{reactive::create_signal(std::vector<PositionRow>()),
                             reactive::create_signal(SecurityMap()), DecimalMark::Point,
                             reactive::create_signal(std::optional<RefusedField>())};
    struct Built {
      uint64_t id;
      bool in_list_scope;
      TickerChoices choices;
    };
    std::vector<Built> built;
    PositionRowFactory<size_t> factory{
        values,
        {{"sec-a", "AAA"}, {"sec-b", "BBB"}},
        [&](const PositionRow& r, const PositionRowValues& v, TickerChoices choices) {
          EXPECT_EQ(v.rows, values.rows);
          built.push_back({r.id, reactive::Scope::current() == list, std::move(choices)});
          built.back().choices.front().second = "edited";  // a row's copy is its own
          return built.size();
        }};
    for (uint64_t id : {7u, 8u, 9u}) {
      PositionRow row;
      row.id = id;
      const size_t got = factory(row, list);
      EXPECT_EQ(got, built.size());
      EXPECT_TRUE(reactive::Scope::current() == outer) << "the previous scope is current again";
    }
    ASSERT_EQ(built.size(), 3u);
    for (const Built& b : built) {
      EXPECT_TRUE(b.in_list_scope) << b.id;
      EXPECT_EQ(b.choices, (TickerChoices{{"sec-a", "edited"}, {"sec-b", "BBB"}})) << b.id;
    }
    EXPECT_EQ(factory.choices, (TickerChoices{{"sec-a", "AAA"}, {"sec-b", "BBB"}}));
  });
  outer.dispose();
}

}  // namespace dated_positions_state_test
}  // namespace
}  // namespace vek::app::accounts
