// The tag page without widgets: the page's tag following the selection, which cards a
// build makes, the hint, the summary figures, the tiles and shares, the members'
// transactions and the toolbar's compare and export.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/pages/tags/detail/page_model.h"
#include "app/logic/pages/tags/detail/transactions.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/modules/module_grid.h"
#include "core/keymap/keymap.h"
#include "log/log.h"

namespace vek::app::tags {
namespace {
namespace tag_detail_test {

using core::dec;
using core::theme::ThemeToken;

// The key differs from the ticker on purpose of the lookups: quotes are found by "sec-AAA", not by
// "AAA". An empty value leaves the amount unset, which is not the same as an amount of zero.
MemberRow member(std::string ticker, bool held, std::string value = "") {
  MemberRow r;
  r.key = "sec-" + ticker;
  // The key above reads the ticker before this move empties it, and the name below reads it from
  // the row. The value is handled the same way: it is parsed to an amount first and moved
  // afterwards.
  r.ticker = std::move(ticker);
  r.name = r.ticker + " Inc.";
  r.held = held;
  if (!value.empty()) r.market_value_amount = dec(value);
  r.market_value = std::move(value);
  return r;
}

struct TagDetail : testing::UiContextTest {};

// The first tag shows at once. Each later change first empties the page's tag, which stands for
// loading, and hands the new tag to the scheduler. The test fires the scheduled steps by hand, so
// it can look at the page between them.
TEST_F(TagDetail, ThePageTagPassesThroughLoadingAndEndsOnTheLastSelection) {
  scope.run([&] {
    const auto selected = reactive::create_signal(std::optional<core::TagId>(core::TagId("a")));
    const auto page = follow_selected_tag(selected, scheduler);
    EXPECT_EQ(page.get_untracked(), core::TagId("a"));
    EXPECT_TRUE(scheduler->pending.empty());

    // The same tag again changes nothing: no loading bars.
    selected.set(core::TagId("a"));
    EXPECT_EQ(page.get_untracked(), core::TagId("a"));
    EXPECT_TRUE(scheduler->pending.empty());

    selected.set(core::TagId("b"));
    EXPECT_EQ(page.get_untracked(), std::nullopt);
    ASSERT_EQ(scheduler->pending.size(), 1u);
    EXPECT_EQ(scheduler->pending[0].delay, std::chrono::milliseconds(1));
    // A second choice before the first lands: the first never shows.
    selected.set(core::TagId("c"));
    // Two steps are waiting, one for b and one for c. Firing the first leaves the page empty,
    // because its choice is out of date by then; the second brings c. If a step did not check
    // this, b would flash up before c.
    ASSERT_TRUE(scheduler->fire());
    EXPECT_EQ(page.get_untracked(), std::nullopt);
    ASSERT_TRUE(scheduler->fire());
    EXPECT_EQ(page.get_untracked(), core::TagId("c"));

    // Clearing the selection is scheduled like any other change, and the page stays empty after
    // the step has run.
    selected.set(std::nullopt);
    ASSERT_TRUE(scheduler->fire());
    EXPECT_EQ(page.get_untracked(), std::nullopt);
  });
}

TEST(TagDetailCards, EachCardNeedsItsData) {
  DetailData full;
  full.rows = {member("AAA", true, "300"), member("BBB", true, "100")};
  full.earnings = {MemberEarnings{"AAA", 3, {}}};
  full.tiles = {DayChangeTileItem{}};
  // The shares are worked out from the rows, here 75 and 25 percent, and are not refreshed when
  // the rows change. A case that edits the rows has to work them out again.
  full.exposure = exposure_shares(full.rows);
  const std::vector<std::string> all{"earnings", "heat",     "compare", "comps",
                                     "activity", "exposure", "members", "notes"};
  struct Case {
    const char* what;
    std::function<void(DetailData&)> edit;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases{
      {"everything", [](DetailData&) {}, all},
      {"no earnings",
       [](DetailData& d) { d.earnings.clear(); },
       {"heat", "compare", "comps", "activity", "exposure", "members", "notes"}},
      {"nobody held",
       [](DetailData& d) {
         d.rows = {member("AAA", false), member("BBB", false)};
         d.tiles.clear();
         d.exposure = exposure_shares(d.rows);
         d.earnings.clear();
       },
       {"compare", "comps", "activity", "members", "notes"}},
      {"one exposure item",
       [](DetailData& d) {
         // A single held member makes no shares, since one part of 100 percent has nothing to be
         // compared with, so the exposure card goes. The earnings and tiles are still those of the
         // full data, so their cards stay.
         d.rows = {member("AAA", true, "300"), member("BBB", false)};
         d.exposure = exposure_shares(d.rows);
       },
       {"earnings", "heat", "compare", "comps", "activity", "members", "notes"}},
  };
  for (const Case& c : cases) {
    // Each case edits its own copy of the full data, so the cases do not depend on their order.
    DetailData d = full;
    c.edit(d);
    EXPECT_EQ(built_card_ids(d), c.ids) << c.what;
  }

  // The saved layout decides what of the built cards shows: a hidden "members" and a listed
  // "research" show nothing.
  std::vector<modules::ModuleSlot> slots;
  for (const std::string& id : built_card_ids(full)) slots.push_back({id, 12});
  std::vector<data::config::MetricPref> layout;
  for (const char* id : {"research", "members", "notes", "earnings"}) layout.push_back({id, true, false});
  // Index 1 is "members", so that card is built but hidden, while "research" is listed but was not
  // built. The two ids left come in the layout's order, notes before earnings, although earnings
  // is built first. Built cards that the layout does not list, such as "heat", do not show either.
  layout[1].visible = false;
  EXPECT_EQ(modules::visible_modules(layout, slots, 1400).ids,
            (std::vector<std::string>{"notes", "earnings"}));
}

TEST(TagDetailTexts, TheHintNamesTheBoundShortcut) {
  // No keymap and a keymap without the binding give the same short hint, so a null pointer is a
  // valid argument here.
  EXPECT_EQ(add_security_hint(nullptr), "Add a security to this tag.");
  // Builds a keymap with a single binding for the tag picker, so the key is the one thing that
  // differs between the two keymaps below.
  const auto bound = [](const char* key) {
    return core::keymap::parse_toml(std::string("[[bind]]\nkey = \"") + key +
                                    "\"\ncontext = \"InView:security\"\naction = \"OpenTagPicker\"\n")
        .value();
  };
  const core::keymap::Keymap none{};
  EXPECT_EQ(add_security_hint(&none), "Add a security to this tag.");
  const core::keymap::Keymap t = bound("t");
  const core::keymap::Keymap g = bound("g");
  const std::string with_t = add_security_hint(&t);
  // Just the text around the shortcut is fixed. How the key itself is written is left open, and
  // the comparison with the other keymap shows that it does appear.
  EXPECT_TRUE(with_t.starts_with("Add a security to this tag, or press `")) << with_t;
  EXPECT_TRUE(with_t.ends_with("` on any security to tag it.")) << with_t;
  EXPECT_NE(with_t, add_security_hint(&g));  // a new binding, a new text
  EXPECT_EQ(member_count_text(0), "0 members");
  EXPECT_EQ(member_count_text(1), "1 member");
  EXPECT_EQ(member_count_text(12), "12 members");
}

TEST_F(TagDetail, SummaryFiguresMaskAmountsAndKeepPercents) {
  MemberSummary sum;
  sum.member_count = 3;
  sum.held_count = 1;
  sum.unheld_count = 2;
  sum.market_value = "$1,200.00";
  sum.day_change = "$0.00";
  sum.day_change_pct = "0.00%";
  sum.weight = "12.30%";
  // Both flags are set on purpose of the next checks: flat outranks up, so a day without a move
  // gets the neutral tone and not the gain colour.
  sum.day_up = true;
  sum.day_flat = true;
  std::vector<SummaryFigure> figures;
  scope.run([&] { figures = summary_figures(sum); });
  ASSERT_EQ(figures.size(), 7u);
  EXPECT_EQ(figures[0].value, "3");
  EXPECT_EQ(figures[1].value, "1 held \u00b7 2 watching");
  EXPECT_EQ(figures[1].tone, ThemeToken::TextSecondary);
  EXPECT_EQ(figures[2].value, "$1,200.00");
  EXPECT_EQ(figures[3].value, "$0.00");
  EXPECT_EQ(figures[3].detail, "0.00%");
  EXPECT_EQ(figures[3].tone, ThemeToken::TextSecondary);  // no move: neither gain nor loss, and read
  EXPECT_EQ(figures[3].detail_tone, ThemeToken::TextSecondary);
  EXPECT_EQ(figures[5].value, "\u2014");
  EXPECT_EQ(figures[6].value, "\u2014");

  sum.best = MemberMove{"AAA", "+2.00%", core::dec("2")};
  // The text still says "$0.00", yet with both flags off the figure counts as a loss. The tone
  // follows the flags and not the amount's text.
  sum.day_up = false;
  sum.day_flat = false;
  hidden.set(true);
  // The figures are plain values made at the time of the call, so they must be asked for again
  // after each change of the hidden flag. Hiding masks the two amounts and takes the tone away as
  // well, since a colour would still tell a gain from a loss. Percentages stay readable.
  scope.run([&] { figures = summary_figures(sum); });
  EXPECT_EQ(figures[2].value, visibility::kMask);
  EXPECT_EQ(figures[3].value, visibility::kMask);
  EXPECT_EQ(figures[3].detail, "0.00%");
  EXPECT_EQ(figures[3].tone, ThemeToken::TextSecondary) << "masked: no gain or loss colour";
  hidden.set(false);
  scope.run([&] { figures = summary_figures(sum); });
  EXPECT_EQ(figures[3].tone, ThemeToken::TextNegative);
  hidden.set(true);
  scope.run([&] { figures = summary_figures(sum); });
  EXPECT_EQ(figures[4].value, "12.30%");
  EXPECT_EQ(figures[5].value, "AAA  +2.00%");
}

TEST(TagDetailTiles, ChangeTextToneAndStrength) {
  struct Case {
    std::optional<core::Decimal> change;
    std::string text;
    TileTone tone;
    float intensity;
  };
  // The strength is the move in percent divided by 3, held between 0.12 and 0.85: 1.5 gives 0.5, 4
  // would give 1.33 and is cut to 0.85, and 0.00499 is raised to 0.12. A change of zero or an
  // unknown one has no strength at all, and just their texts differ.
  for (const Case& c :
       {Case{dec("0"), "0.00%", TileTone::Neutral, 0.0F}, Case{dec("-0.015"), "-1.50%", TileTone::Down, 0.5F},
        Case{dec("-0.04"), "-4.00%", TileTone::Down, 0.85F},
        Case{dec("0.0123"), "+1.23%", TileTone::Up, 0.41F},
        // Rounded as the member rows are, so "Best today +2.02%" and its tile agree.
        Case{dec("0.020199"), "+2.02%", TileTone::Up, 0.6733F},
        // A move under the last place is said so, in its sign's tone, as the tag's own.
        Case{dec("-0.0000499"), ">-0.01%", TileTone::Down, 0.12F},
        Case{dec("0.0000499"), "<0.01%", TileTone::Up, 0.12F},
        Case{std::nullopt, "\u2014", TileTone::Neutral, 0.0F}}) {
    const TileLook look = tile_look(c.change);
    EXPECT_EQ(look.change_text, c.text);
    EXPECT_EQ(look.tone, c.tone) << c.text;
    // The tolerance is tight enough to show that the strength uses the unrounded move: 2.0199 / 3
    // is 0.6733, while the rounded 2.02 would give 0.67333 and fail.
    EXPECT_NEAR(look.intensity, c.intensity, 1e-6) << c.text;
  }

  // Only held members get a tile; the fraction comes from the member's quote.
  QuoteRows quotes;
  // The quote is found by the member's key, and the change is a fraction, so 0.01 means one
  // percent. CCC has no quote but is held, so it keeps its tile with an unknown change.
  quotes["sec-AAA"].day_change_fraction = dec("0.01");
  const std::vector<DayChangeTileItem> items =
      day_change_tile_items({member("AAA", true), member("BBB", false), member("CCC", true)}, quotes);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].day_change, dec("0.01"));
  EXPECT_EQ(items[1].ticker, "CCC");
  EXPECT_EQ(items[1].day_change, std::nullopt);
}

// The total is the value of the held members, 100 + 300 + 0 = 400, so the unheld 500 does not
// dilute the shares. A share of zero is left out, the largest comes first, and the colour index
// follows that order. Fewer than two shares give an empty list.
TEST(TagDetailExposure, SharesOfTheHeldValue) {
  const std::vector<ExposureShare> shares =
      exposure_shares({member("BBB", true, "100"), member("AAA", true, "300"), member("CCC", true, "0"),
                       member("DDD", false, "500")});
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].legend, "AAA  75.0%");
  EXPECT_EQ(shares[1].legend, "BBB  25.0%");
  EXPECT_DOUBLE_EQ(shares[0].percent, 75.0);
  EXPECT_EQ(shares[1].colour_index, 1u);
  EXPECT_TRUE(exposure_shares({member("AAA", true, "300")}).empty());
  EXPECT_TRUE(exposure_shares({member("AAA", false, "300"), member("BBB", false, "1")}).empty());
}

state::TransactionRow txn(std::string id, std::string symbol, core::Date date,
                          core::TransactionKind kind = core::TransactionKind::Buy,
                          std::optional<std::string> subtype = {}) {
  state::TransactionRow r;
  r.id = std::move(id);
  r.symbol = std::move(symbol);
  r.trade_date = date;
  r.kind = kind;
  r.subtype = std::move(subtype);
  return r;
}

TEST(TagDetailTransactions, MembersOnlyNewestFirstWithoutSweeps) {
  using std::chrono::year;
  const std::vector<state::TransactionRow> rows{
      txn("t1", "aaa", year{2026} / 3 / 1),
      txn("t2", "BBB", year{2026} / 3 / 5),
      txn("t3", "ZZZ", year{2026} / 3 / 9),
      txn("t4", "AAA", year{2026} / 3 / 5),
      txn("t5", "AAA", year{2026} / 3 / 7, core::TransactionKind::Other, "CASH SWEEP"),
  };
  // Symbols match without regard to letter case, so "aaa" counts for AAA. The newest row, t5, is a
  // cash sweep and is left out although its symbol is a member's. The result holds pointers to
  // transactions, so the rows must outlive it.
  const MemberActivity activity = member_activity(rows, {"AAA", "BBB"});
  std::vector<std::string> ids;
  for (const auto* r : activity.rows) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"t4", "t2", "t1"}));
  EXPECT_TRUE(activity.placeholder.empty());

  EXPECT_EQ(member_activity(rows, {}).placeholder, "No members in this tag.");
  EXPECT_EQ(member_activity(rows, {"QQQ"}).placeholder, "No transactions for this tag's members.");
  // Just the sweep is passed here, so the member has a row and the placeholder still appears: it
  // depends on what is left after filtering. The list is a temporary, so nothing but the text is
  // read from the result.
  EXPECT_EQ(member_activity({rows.begin() + 4, rows.end()}, {"AAA"}).placeholder,
            "No transactions for this tag's members.");
}

TEST(TagDetailToolbar, CompareTakesTheTickersInOrder) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    const auto request = reactive::create_signal(std::optional<std::vector<std::string>>());
    // A member without a ticker cannot be compared. When none has one, no request is made at all,
    // which differs from a request with an empty list.
    open_members_in_compare({member("", true)}, request);
    EXPECT_EQ(request.get_untracked(), std::nullopt);
    open_members_in_compare({member("AAA", true), member("", false), member("BBB", false)}, request);
    EXPECT_EQ(request.get_untracked(), (std::vector<std::string>{"AAA", "BBB"}));
  });
  scope.dispose();
}

// Stands in for the save dialog. It returns the prepared path and records the proposed file name;
// with no path set it acts like a user who cancels.
class FakeChooser final : public platform::FileChooser {
 public:
  std::optional<std::filesystem::path> save_file(const std::string& name) override {
    asked.push_back(name);
    return answer;
  }
  std::optional<std::filesystem::path> answer;
  std::vector<std::string> asked;
};

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(TagDetailToolbar, ExportWritesEveryMemberOrKeepsTheOldFile) {
  // The window's toasts are the export's own (tested with it); its log line shows a failure.
  testing::TempDir dir;
  log::Capture capture;
  FakeChooser chooser;
  std::vector<MemberRow> rows{member("AAA", true, "300"), member("BBB", false)};
  // The comma forces this name into quotes in the CSV; unquoted it would shift the columns after
  // it.
  rows[1].name = "Bee, Inc.";
  const core::Date today = std::chrono::year{2026} / 12 / 20;

  export_tag_members(rows, chooser, {}, today);  // cancelled
  EXPECT_EQ(chooser.asked, (std::vector<std::string>{"tag-members-2026-12-20.csv"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  chooser.answer = dir.path() / "members.csv";
  export_tag_members(rows, chooser, {}, today);
  EXPECT_EQ(
      read_all(*chooser.answer),
      "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\nAAA,AAA Inc.,,,,300\nBBB,\"Bee, Inc.\",,,,\n");
  // This covers the cancelled export above as well: cancelling is not logged as a failure.
  EXPECT_EQ(capture.count("tag export failed"), 0u);

  // Something sits where the temporary file goes: the write fails, the old file stays.
  std::filesystem::create_directory(dir.path() / (".members.csv.tmp-" + std::to_string(::getpid())));
  // The temporary name is made of the target's name and the process id, so a directory with that
  // name blocks the write before the target is touched. That is why the rows of the earlier export
  // are still there afterwards, and why the count of failures goes from 0 to 1.
  export_tag_members({member("CCC", true)}, chooser, {}, today);
  EXPECT_NE(read_all(*chooser.answer).find("Bee, Inc."), std::string::npos);
  EXPECT_EQ(capture.count("tag export failed"), 1u);
}

}  // namespace tag_detail_test
}  // namespace
}  // namespace vek::app::tags
