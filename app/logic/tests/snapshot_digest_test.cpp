// The digests a snapshot's builder works out: any change of what it holds moves the whole
// one, and the one of what the window keeps unless only the rows, the notes or the records
// moved; the build's stamps and the order a map was filled in move nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/logic/window/state/snapshot_digest.h"
#include "core/decimal.h"

namespace vek::app::state {
namespace {

using core::dec;

// Builds the same snapshot afresh on each call, so two results can be compared as separate builds.
// The changes below index straight into it (the first tag, note, account, security, allocation and
// transaction row, and two positions), so each of those entries must stay here, or a change would
// reach past the end of an empty list.
PortfolioSnapshot filled() {
  PortfolioSnapshot s;
  s.benchmark_symbol = "SPY";
  core::Tag tag;
  tag.id = core::TagId("t1");
  tag.name = "Growth";
  s.tags = {tag};
  s.tag_memberships = {{core::TagId("t1"), core::SecurityId("AAA"), {}}};
  core::UserEvent note;
  note.id = core::UserEventId("n1");
  note.title = "Earnings";
  s.notes = {note};
  core::Account account;
  account.id = core::AccountId("a1");
  account.institution = "Bank";
  s.account_records = {account};
  core::Security security;
  security.id = core::SecurityId("AAA");
  security.name = "Alpha";
  s.security_records = {security};
  PositionRow p;
  p.security_id = "AAA";
  p.value = dec("100.00");
  p.value_text = "$100.00";
  // Two copies of one row, then only the second's id changes: the rows must differ somewhere, or
  // swapping them would leave nothing for the order case to detect.
  s.positions = {p, p};
  s.positions[1].security_id = "BBB";
  s.totals.value = dec("200.00");
  s.texts.total_value = "$200.00";
  AllocationInput a;
  a.id = "AAA";
  a.value = dec("100.00");
  s.allocation = {a};
  // The series case changes this number alone and leaves the points below as they are, so the
  // digest has to take the fingerprint in for that case to pass.
  s.series_fingerprint = 42;
  s.series["total"] = {{1, 100.0}, {2, 101.0}};
  // Two keys are needed for a fill order to exist. The second test rebuilds this map by hand with
  // the same points, so a value changed here must be changed there too.
  s.sparklines = std::make_shared<const SparklineMap>(SparklineMap{{"AAA", {{1, 1.0}}}, {"BBB", {{1, 2.0}}}});
  TransactionRow row;
  row.id = "x1";
  row.amount = dec("-10.00");
  s.transaction_rows = TransactionRows(std::vector<TransactionRow>{row});
  s.quote_rows["AAA"] =
      QuoteRow{"AAA", "AAA", "Alpha", "$10.00", std::nullopt, std::nullopt, true, std::nullopt};
  return s;
}

struct Change {
  const char* what;
  std::function<void(PortfolioSnapshot&)> apply;
  // False is a claim as well: the held digest must then stay exactly as it was. The whole digest
  // has no flag because every case has to move it.
  bool held;       // the window's copy keeps what changed
  bool positions;  // the positions changed
};

TEST(SnapshotDigest, EveryChangeMovesTheWholeDigestAndWhatTheWindowKeepsMovesTheHeldOne) {
  const SnapshotDigests before = snapshot_digests(filled());
  EXPECT_NE(before.whole, 0u);
  EXPECT_EQ(snapshot_digests(filled()), before) << "two builds of the same";

  // Text and figure are changed one at a time, so neither can stand in for the other. The gain
  // goes from unset to zero, which must count as a change: a missing figure is not a figure of 0.
  const Change changes[] = {
      {"a position's text", [](auto& s) { s.positions[0].value_text = "$100.01"; }, true, true},
      {"a position's figure", [](auto& s) { s.positions[0].value = dec("100.01"); }, true, true},
      {"a missing figure", [](auto& s) { s.positions[0].gain = dec("0"); }, true, true},
      {"how a cost came into the base", [](auto& s) { s.positions[0].cost_rate = core::CostRate::Today; },
       true, true},
      {"the positions' order", [](auto& s) { std::swap(s.positions[0], s.positions[1]); }, true, true},
      {"a tag's name", [](auto& s) { s.tags[0].name = "Value"; }, true, false},
      {"a membership", [](auto& s) { s.tag_memberships.clear(); }, true, false},
      {"the totals", [](auto& s) { s.totals.value = dec("201.00"); }, true, false},
      {"a summary text", [](auto& s) { s.texts.day_change = "+$1.00"; }, true, false},
      {"an allocation input", [](auto& s) { s.allocation[0].converted = false; }, true, false},
      {"the series", [](auto& s) { s.series_fingerprint = 43; }, true, false},
      {"a sparkline",
       [](auto& s) {
         // The map is shared as const, so a new one replaces it. This one moves AAA's point from
         // 1.0 to 1.5 and also drops BBB.
         s.sparklines = std::make_shared<const SparklineMap>(SparklineMap{{"AAA", {{1, 1.5}}}});
       },
       true, false},
      {"a quote", [](auto& s) { s.quote_rows["AAA"].price_text = "$10.01"; }, true, false},
      {"the quotes' time", [](auto& s) { s.quotes_as_of = core::Instant{}; }, true, false},
      {"the base currency", [](auto& s) { s.base_currency = core::Currency::EUR; }, true, false},
      {"the money from outside",
       [](auto& s) {
         core::ledger_cash::OutsideMoney outside;
         outside.accounts.insert("a1");
         s.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(outside);
       },
       true, false},
      {"a note's title", [](auto& s) { s.notes[0].title = "Guidance"; }, false, false},
      {"a note's link",
       [](auto& s) { s.notes[0].links = {core::NoteLinkTarget::security(core::SecurityId("AAA"))}; }, false,
       false},
      {"an account record", [](auto& s) { s.account_records[0].nickname = "Main"; }, false, false},
      {"a security record", [](auto& s) { s.security_records[0].name = "Alpha Inc"; }, false, false},
      {"a transaction row",
       [](auto& s) {
         // The rows are copied out, edited and wrapped in a new TransactionRows instead of being
         // changed in place.
         std::vector<TransactionRow> rows = s.transaction_rows.rows();
         rows[0].memo = "Opening deposit";
         s.transaction_rows = TransactionRows(std::move(rows));
       },
       false, false},
  };
  for (const Change& c : changes) {
    // A fresh snapshot for each case keeps changes from piling up, so a moved digest is due to
    // that one change.
    PortfolioSnapshot s = filled();
    c.apply(s);
    const SnapshotDigests after = snapshot_digests(s);
    EXPECT_NE(after.whole, before.whole) << c.what;
    EXPECT_EQ(after.held != before.held, c.held) << c.what;
    EXPECT_EQ(after.positions != before.positions, c.positions) << c.what;
  }
}

TEST(SnapshotDigest, TheBuildsStampsAndTheOrderAMapWasFilledInMoveNothing) {
  const SnapshotDigests before = snapshot_digests(filled());
  PortfolioSnapshot s = filled();
  s.tag_writes_stored = 7;
  s.notes_read_at = 9;
  // The snapshot carries its own digests, so they must stay out of the sum: otherwise storing the
  // result would alter the next one worked out.
  s.digests = {1, 2, 3};
  // Filled BBB first, the reverse of the list in filled(), and held through a different pointer:
  // only the keys and points may count, not the insertion order or the map's address.
  SparklineMap reversed;
  reversed.emplace("BBB", DatedSeries{{1, 2.0}});
  reversed.emplace("AAA", DatedSeries{{1, 1.0}});
  s.sparklines = std::make_shared<const SparklineMap>(std::move(reversed));
  EXPECT_EQ(snapshot_digests(s), before);
}

}  // namespace
}  // namespace vek::app::state
