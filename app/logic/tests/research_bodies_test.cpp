// The research module bodies without a display: the ownership card's tiles and tables, the
// short-interest headline, the security's notes and their cards, the recent transactions
// table, and the states the bodies are rebuilt from.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/pages/security/module_bodies.h"
#include "app/logic/pages/security/research/ownership.h"
#include "app/logic/pages/security/security_notes.h"
#include "app/logic/window/security/recent_transactions.h"
#include "reactive/reactive.h"

namespace vek::app::security::research_bodies_test {
namespace {

using components::CellTone;
using core::dec;
using namespace std::chrono;
using research::HolderKind;

// The parts are joined without a check that the day exists in its month, so callers must pass real
// calendar dates.
core::Date ymd(int y, unsigned m, unsigned d) { return year(y) / month(m) / day(d); }

// Two places at every unit, as compact money; a count that rounds to a thousand of its unit
// reads in the next one ("1.00M", never "1000.0K").
TEST(CompactShares, TwoPlacesAtEveryUnitAndNeverAThousandOfOne) {
  // Counts under a thousand stay whole, without decimals. The step up to the next unit is decided
  // after rounding: 999'999 is 999.999K, which at two places would be 1000.00K, so it reads 1.00M.
  // 999'995'000 goes the same way to 1.00B, while 999'960'000 is exactly 999.96M and stays in
  // millions.
  const std::vector<std::pair<uint64_t, std::string>> cases = {
      {0, "0"},
      {950, "950"},
      {999, "999"},
      {1'000, "1.00K"},
      {1'500, "1.50K"},
      {999'999, "1.00M"},
      {1'000'000, "1.00M"},
      {2'000'000, "2.00M"},
      {12'345'678, "12.35M"},
      {999'960'000, "999.96M"},
      {999'995'000, "1.00B"},
      {4'100'000'000, "4.10B"},
      {3'000'000'000'000, "3.00T"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ownership::compact_shares(n), text) << n;
}

TEST(OwnershipBreakdown, TilesDaysToCoverAndPlaceholder) {
  // One decimal place with ties going to the even digit: 1.05 becomes 1.0, 1.15 becomes 1.2, 4.25
  // becomes 4.2 and 4.35 becomes 4.4. A zero after the point is then dropped, so 1.0 reads "1d".
  // The ratios are made from text because as binary doubles these values would not be exact ties.
  for (const auto& [ratio, text] : std::vector<std::pair<const char*, const char*>>{
           {"1.05", "1d"}, {"1.15", "1.2d"}, {"4.25", "4.2d"}, {"4.35", "4.4d"}, {"3.0", "3d"}, {"2", "2d"}})
    EXPECT_EQ(research::days_to_cover_text(dec(ratio)), text) << ratio;

  core::CompanyOverview o;
  EXPECT_FALSE(research::breakdown_tiles(o)) << "both records absent";
  // An empty record has to be put in place first, since the optional may not be dereferenced while
  // it holds nothing.
  o.short_interest = core::ShortInterest{};
  o.short_interest->short_ratio = dec("1.15");
  o.short_interest->pct_float = dec("0.0312");
  auto tiles = research::breakdown_tiles(o);
  ASSERT_TRUE(tiles);
  // The ownership record is still missing here, so its tiles show a dash while the last two come
  // from the short interest. Positions matter, as the checks below read the tiles by index.
  ASSERT_EQ(tiles->size(), 6u) << "every tile shows once one value is there";
  EXPECT_EQ((*tiles)[0].value, "\u2014");
  EXPECT_EQ((*tiles)[3].value, "\u2014");
  EXPECT_EQ((*tiles)[4].value, "3.12%");
  EXPECT_EQ((*tiles)[5].value, "1.2d");

  // With both records present the tiles mix their sources: 0 to 3 read the ownership record, 4 and
  // 5 still read the short interest set above.
  o.ownership = core::OwnershipSummary{};
  o.ownership->institutions_count = 12345;
  o.ownership->insiders_pct = dec("0.0523");
  tiles = research::breakdown_tiles(o);
  EXPECT_EQ((*tiles)[0].label, "Insiders");
  EXPECT_EQ((*tiles)[0].value, "5.23%");
  EXPECT_EQ((*tiles)[3].value, "12,345");
  // The shares on the row read at one precision: "61.50%" beside "5.23%".
  o.ownership->institutions_pct = dec("0.615");
  // 0.7 needs no decimals by itself, yet it must read "70.00%" because the other shares on the row
  // need two places.
  o.ownership->institutions_float_pct = dec("0.7");
  tiles = research::breakdown_tiles(o);
  EXPECT_EQ((*tiles)[1].value, "61.50%");
  EXPECT_EQ((*tiles)[2].value, "70.00%");
  EXPECT_EQ((*tiles)[4].value, "3.12%");
}

// Every holder gets the same share count, so tests that use these rows unchanged see them in the
// order they were added. A change of nullopt leaves the field unset, which is shown differently
// from a change of "0".
core::HolderRow holder(std::string name, std::optional<const char*> change) {
  core::HolderRow h;
  h.holder = std::move(name);
  h.shares = 2'000'000;
  h.pct_held = dec("0.071");
  h.value = dec("1500000000");
  if (change) h.pct_change = dec(*change);
  return h;
}

TEST(OwnershipHolders, LargestHoldingFirst) {
  core::CompanyOverview o;
  // B and D tie at 72 million and must keep their list order, and C has no count and must go last.
  // The rest fall by size, A at 117.8 million and then E at 86.7 million, which gives "AEBDC".
  const std::pair<const char*, std::optional<uint64_t>> given[] = {
      {"A", 117'800'000}, {"B", 72'000'000}, {"C", std::nullopt}, {"D", 72'000'000}, {"E", 86'700'000}};
  for (const auto& [name, shares] : given) {
    core::HolderRow h = holder(name, std::nullopt);
    h.shares = shares;
    o.institutions.push_back(h);
    core::InsiderHolder insider;
    insider.name = name;
    insider.shares = shares;
    o.insider_holders.push_back(insider);
  }
  // The funds are a copy of the institutions, so all three kinds sort the same counts and one
  // expected order serves them all.
  o.funds = o.institutions;
  for (HolderKind kind : {HolderKind::Institution, HolderKind::Fund, HolderKind::Insider}) {
    auto table = research::holders_table(o, {}, kind, std::nullopt);
    ASSERT_TRUE(table);
    std::string order;
    for (const auto& row : table->rows) order += row.label;
    EXPECT_EQ(order, "AEBDC");
  }
}

TEST(OwnershipHolders, TheHeldAndChangeColumnsEachReadOnePrecision) {
  core::CompanyOverview o;
  // The value needing the most decimals sets the places for its whole column. 0.0712 is 7.12%, so
  // 0.05 reads "5.00%"; 0.015 is +1.5%, so -0.1 reads "-10.0%". The missing change stays a dash.
  const std::tuple<const char*, const char*, std::optional<const char*>> given[] = {
      {"A", "0.0712", "0.015"}, {"B", "0.05", "-0.1"}, {"C", "0.1", std::nullopt}};
  for (const auto& [name, held, change] : given) {
    o.institutions.push_back(holder(name, change));
    o.institutions.back().pct_held = dec(held);
  }
  const auto table = research::holders_table(o, {}, HolderKind::Institution, std::nullopt);
  ASSERT_TRUE(table);
  std::vector<std::string> held, change;
  for (const auto& row : table->rows) {
    // Cell 1 is the "% Held" column and cell 3 is "QoQ"; the holder's name is the row label and
    // takes no cell index.
    held.push_back(row.cells[1].text);
    change.push_back(row.cells[3].text);
  }
  EXPECT_EQ(held, (std::vector<std::string>{"7.12%", "5.00%", "10.00%"}));
  EXPECT_EQ(change, (std::vector<std::string>{"+1.5%", "-10.0%", "\u2014"}));
}

TEST(OwnershipHolders, KindsSparklinesAndTones) {
  core::CompanyOverview o;
  // One holder for each kind of change: exactly zero, a loss, and none reported. They lead to the
  // Secondary, Negative and Muted tones checked below.
  o.institutions = {holder("Vanguard", "0"), holder("BlackRock", "-0.02"), holder("Fidelity", std::nullopt)};
  research::HolderHistory history;
  const auto point = [](unsigned m, const char* v) { return std::pair{ymd(2024, m, 1), dec(v)}; };
  // History is looked up by the pair of kind and holder name, so the name must match the row's
  // holder exactly. Three points are enough for a sparkline and the two given to the next holder
  // are not.
  history[{"institution", "Vanguard"}] = {point(1, "0.07"), point(4, "0.071"), point(7, "0.072")};
  history[{"institution", "BlackRock"}] = {point(1, "0.05"), point(4, "0.051")};

  EXPECT_FALSE(research::holders_table(o, history, HolderKind::Fund, std::nullopt))
      << "an empty fund list while institutions exist";
  EXPECT_EQ(research::no_holders_text(HolderKind::Fund), "Yahoo reports no fund holders.");

  auto table = research::holders_table(o, history, HolderKind::Institution, std::nullopt);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->columns, (std::vector<std::string>{"Shares", "% Held", "Value", "QoQ"}));
  EXPECT_EQ(table->label_width, 190);
  EXPECT_EQ(table->column_width, 96);
  // The last column is wider than the shared column width of 96; its cells are the ones that carry
  // a sparkline along with their text.
  EXPECT_EQ(table->widths, (std::vector<float>{96, 96, 96, 152}));
  ASSERT_EQ(table->rows.size(), 3u);
  // This refers into the current table, so it must not be read once table is assigned again for
  // the insiders further down.
  const auto& vanguard = table->rows[0].cells;
  EXPECT_EQ(vanguard[0].text, "2.00M");
  // All three holders have 0.071 here, so one decimal place is enough for the column.
  EXPECT_EQ(vanguard[1].text, "7.1%");
  EXPECT_EQ(vanguard[2].text, "$1.50B");
  EXPECT_EQ(vanguard[3].text, "0%");
  EXPECT_EQ(vanguard[3].tone, CellTone::Secondary) << "a zero change is neither a gain nor a loss";
  ASSERT_TRUE(vanguard[3].sparkline) << "three points";
  EXPECT_EQ(vanguard[3].sparkline->size(), 3u);
  EXPECT_EQ(table->rows[1].cells[3].tone, CellTone::Negative);
  EXPECT_FALSE(table->rows[1].cells[3].sparkline) << "two points draw no line";
  EXPECT_EQ(table->rows[2].cells[3].text, "\u2014");
  EXPECT_EQ(table->rows[2].cells[3].tone, CellTone::Muted);

  core::InsiderHolder insider;
  insider.name = "Jane Roe";
  insider.shares = 999'999;
  insider.transaction_date = ymd(2024, 3, 5);
  o.insider_holders = {insider};
  table = research::holders_table(o, history, HolderKind::Insider, std::nullopt);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->weights, (std::vector<float>{0, 0, 1, 0}));
  // Relation and the third column align left as text, while the share count and the date do not.
  EXPECT_EQ(table->left_align, (std::vector<bool>{true, false, true, false}));
  const auto& cells = table->rows[0].cells;
  EXPECT_EQ(cells[0].text, "\u2014") << "no relation";
  EXPECT_EQ(cells[0].tone, CellTone::Muted);
  EXPECT_EQ(cells[1].text, "1.00M");
  EXPECT_EQ(cells[3].text, "Mar 5, 2024");
  EXPECT_EQ(cells[3].tone, CellTone::Muted) << "dates are muted with a value too";
}

TEST(OwnershipInsiderTransactions, NewestDatedFirstThenUndatedInListOrder) {
  // Entries 0, 7 and 20 have no date, leaving 22 dated ones. That is more than the ten returned,
  // so no undated entry may appear.
  std::vector<core::InsiderTransaction> list(25);
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].insider = "t" + std::to_string(i);
    // Since 7 and 29 share no factor, these day offsets are all different for the 25 indexes, and
    // they are out of order: entry 4 falls on Jan 29 and entry 5 on Jan 7. The sum goes through
    // sys_days because year_month_day has no day arithmetic.
    if (i != 0 && i != 7 && i != 20)
      list[i].date = year_month_day{sys_days{ymd(2024, 1, 1)} + days{static_cast<int>((i * 7) % 29)}};
  }
  auto recent = research::recent_insider_transactions(list);
  ASSERT_EQ(recent.size(), 10u);
  for (size_t i = 0; i < recent.size(); ++i) {
    ASSERT_TRUE(recent[i]->date) << i;
    // The first entry has no predecessor, and i - 1 would wrap around as size_t is unsigned.
    if (i) {
      EXPECT_GE(*recent[i - 1]->date, *recent[i]->date);
    }
  }

  // Entries 1, 5 and 9 are undated, so nine dated ones fill the first places and exactly one place
  // is left for an undated entry.
  std::vector<core::InsiderTransaction> few(12);
  for (size_t i = 0; i < few.size(); ++i) {
    few[i].insider = "f" + std::to_string(i);
    if (i % 4 != 1) few[i].date = year_month_day{sys_days{ymd(2024, 2, 1)} + days{static_cast<int>(i)}};
  }
  recent = research::recent_insider_transactions(few);
  ASSERT_EQ(recent.size(), 10u);
  for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(recent[i]->date) << i;
  EXPECT_EQ(recent[9]->insider, "f1") << "the first undated one of the list";

  core::CompanyOverview o;
  // Without any transactions there is no table at all rather than an empty one; the text below is
  // for that case.
  EXPECT_FALSE(research::insider_transactions_table(o, std::nullopt));
  EXPECT_EQ(research::kNoInsiderTransactions, "No recent insider transactions.");
}

TEST(ShortInterestBlock, HeadlineAndHistory) {
  // An expected value of nullopt means that no headline is made.
  struct Case {
    std::optional<uint64_t> shares, prior;
    std::optional<const char*> pct;
    std::optional<core::Date> prior_as_of;
    std::optional<std::string> expected;
  };
  // Each part of the headline drops out when its value is missing. The prior count also needs its
  // date: the third case has 3.9 million prior shares but no date, so the whole "vs" part goes.
  // With only the percentage known the wording changes to "of float short".
  const std::vector<Case> cases = {
      {12'345'678, 11'800'000, "0.0245", ymd(2024, 2, 28),
       "12.35M short \u00b7 2.45% float \u00b7 vs 11.80M prior (Feb 28)"},
      {4'100'000, 3'900'000, std::nullopt, ymd(2024, 1, 31), "4.10M short \u00b7 vs 3.90M prior (Jan 31)"},
      {4'100'000, 3'900'000, std::nullopt, std::nullopt, "4.10M short"},
      {std::nullopt, std::nullopt, "0.009", std::nullopt, "0.9% of float short"},
      {950, std::nullopt, std::nullopt, std::nullopt, "950 short"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    core::ShortInterest si;
    si.shares_short = c.shares;
    si.prior_month = c.prior;
    if (c.pct) si.pct_float = dec(*c.pct);
    si.prior_as_of = c.prior_as_of;
    // The ratio is set in every case, the last included, so a record holding nothing but a ratio
    // still gives no headline.
    si.short_ratio = dec("2.5");
    EXPECT_EQ(research::short_interest_headline(si), c.expected) << c.expected.value_or("placeholder");
  }
  EXPECT_FALSE(research::short_interest_headline(std::nullopt));

  std::vector<std::pair<core::Date, uint64_t>> snaps = {{ymd(2024, 3, 1), 10}, {ymd(2024, 3, 15), 12}};
  // History needs at least three snapshots; the third one, added next, turns the result from
  // nothing into a series.
  EXPECT_FALSE(research::short_interest_history(snaps)) << "exactly two";
  snaps.push_back({ymd(2024, 3, 29), 11});
  const auto history = research::short_interest_history(snaps);
  ASSERT_TRUE(history);
  EXPECT_EQ(history->since, "since Mar 1, 2024");
  ASSERT_EQ(history->points.size(), 3u);
  // The x value is in seconds since 1970: Mar 1, 2024 is day 19783, and 19783 times 86400 is
  // 1709251200.
  EXPECT_EQ(history->points[0].x, 1709251200.0);
  EXPECT_EQ(history->points[1].y, 12.0);
}

core::UserEvent note(std::string id, core::Date date, std::vector<core::NoteLinkTarget> links,
                     std::optional<std::string> body = std::nullopt) {
  core::UserEvent n;
  n.id = core::UserEventId(std::move(id));
  n.event_date = date;
  // The title reads the id back from the note, because the parameter has already been moved from.
  n.title = "Title " + n.id.str();
  n.links = std::move(links);
  n.body = std::move(body);
  return n;
}

TEST(SecurityNotes, FilterOrderAndCardTexts) {
  using L = core::NoteLinkTarget;
  const core::SecurityId acme("ACME");
  const core::TagId theme("tag-1");
  // ACME carries the theme tag, so a note linked only to that tag still reaches ACME through it.
  const SecurityTagIds tags = {{acme, {theme}}};
  // The list is deliberately unsorted. Note "y" links to another security alone and must drop out,
  // "c" comes in only by its tag, and "a" has both links with the tag first, so the position of a
  // link cannot decide the match.
  const std::vector<core::UserEvent> notes = {
      note("a", ymd(2024, 3, 5), {L::tag(theme), L::security(acme)}),
      note("c", ymd(2024, 3, 5), {L::tag(theme)}, "# Heading\n- item\n> quote"),
      note("b", ymd(2024, 3, 5), {L::security(acme)}, "\nFirst **prose** line\nsecond"),
      note("z", ymd(2024, 1, 2), {L::security(acme)}),
      note("y", ymd(2024, 4, 1), {L::security(core::SecurityId("OTHER"))}),
      note("x", ymd(2024, 2, 1), {L::security(acme)}),
  };
  const std::vector<LinkedNote> linked = notes_for_security(notes, acme, tags);
  std::vector<std::string> ids;
  for (const auto& l : linked) ids.push_back(l.note.id.str());
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "b", "a", "x", "z"}))
      << "same-day notes by id, the greater first; a later day before an earlier one";
  EXPECT_FALSE(linked[2].match.via_tag) << "a direct link wins over a tag";
  ASSERT_TRUE(linked[0].match.via_tag);

  auto looks = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  (*looks)[theme] = state::TagLook{"Semis", core::TagColor{}};
  NoteCardTexts t = note_card_texts(linked[0], looks, std::nullopt);
  EXPECT_EQ(t.via, "via #Semis");
  // The body of "c" holds only a heading, a list item and a quote, and none of these counts as
  // prose.
  EXPECT_FALSE(t.preview) << "no prose line";
  EXPECT_FALSE(t.authorship) << "a note of the user's own";
  EXPECT_EQ(t.date, "Mar 5, 2024");
  // The match still came through the tag, but without a map of looks there is no name to show, so
  // the text is left out.
  EXPECT_FALSE(note_card_texts(linked[0], nullptr, std::nullopt).via) << "a tag no longer known";
  EXPECT_FALSE(note_card_texts(linked[2], looks, std::nullopt).via);
  // The blank first line is skipped, the bold marks are removed, and the second line of prose is
  // not taken.
  EXPECT_EQ(note_card_texts(linked[1], looks, std::nullopt).preview, "First prose line");

  core::UserEvent span = note("s", ymd(2024, 3, 5), {L::security(acme)});
  span.end_date = ymd(2024, 4, 2);
  // Both days fall in 2024, so the year is written once, at the end. The empty match stands for a
  // note that was not reached by a tag.
  EXPECT_EQ(note_card_texts({span, {}}, looks, std::nullopt).date, "Mar 5 \u2013 Apr 2, 2024");

  span.created_at = sys_days{ymd(2024, 6, 15)} + hours{12};
  // The set of ids decides whether a note counts as an agent's. Without an origin the name falls
  // back to "an agent", and the date shown is the creation day, not the event date.
  const auto authorship = agent_authorship(span, {"s"});
  ASSERT_TRUE(authorship);
  EXPECT_EQ(note_card_texts({span, {}}, looks, authorship).authorship,
            "Generated by an agent \u00b7 Jun 15, 2024")
      << "an origin not known";
  const data::repo::AgentNoteProvenance origins{{"s", {"Ada", span.created_at}}};
  EXPECT_EQ(note_card_texts({span, {}}, looks, agent_authorship(span, {"s"}, origins)).authorship,
            "Generated by Ada \u00b7 Jun 15, 2024");
  // An origin for "s" is still on record here, but the id is missing from the set, so there is no
  // authorship.
  EXPECT_FALSE(agent_authorship(span, {"other"}, origins));
}

TEST(SecurityNotes, OpeningANoteWritesInOrder) {
  reactive::Scope scope = reactive::Scope::root().child();
  std::vector<std::string> writes;
  NoteOpenSignals open;
  // The signals and effects are created inside the scope so that disposing of it at the end
  // releases them together.
  scope.run([&] {
    open.new_note_links =
        reactive::create_signal(std::vector<core::NoteLinkTarget>{core::NoteLinkTarget::portfolio()});
    open.new_note = reactive::create_signal(true);
    open.selected_note = reactive::create_signal(std::optional<core::UserEventId>());
    // The starting values are the opposite of what each effect logs: links present, flag true,
    // nothing selected. An effect's first run therefore adds nothing, and each entry comes from a
    // later write.
    reactive::create_effect([&, links = open.new_note_links] {
      if (links.get().empty()) writes.push_back("links");
    });
    reactive::create_effect([&, flag = open.new_note] {
      if (!flag.get()) writes.push_back("flag");
    });
    reactive::create_effect([&, sel = open.selected_note] {
      if (sel.get()) writes.push_back("selected");
    });
  });
  // Showing the page is a plain callback rather than a signal, so it logs itself into the same
  // list to have its place in the order checked.
  open.show_page = [&](state::View v) { writes.push_back(v == state::View::Notes ? "notes" : "other"); };
  EXPECT_EQ(open_note(open, core::UserEventId("n1")), components::EventFlow::Stop);
  // The draft's links and flag are cleared first and the note is selected before the page is
  // shown, so the page opens with its selection in place. The exact list also rules out a repeated
  // entry.
  EXPECT_EQ(writes, (std::vector<std::string>{"links", "flag", "selected", "notes"}));
  EXPECT_EQ(open.selected_note.get_untracked(), core::UserEventId("n1"));
  // The scope goes last, after the final read of a signal, and while the list its effects refer to
  // still exists.
  scope.dispose();
}

// Security id and symbol are the same text here. The direction gives the sign of the money: -1
// out, which is the default, 1 in, and 0 neither.
state::TransactionRow row(std::string id, std::string security, core::Date date, core::TransactionKind kind,
                          int8_t direction = -1, std::optional<std::string> subtype = std::nullopt) {
  state::TransactionRow r;
  r.id = std::move(id);
  r.security_id = std::move(security);
  r.symbol = r.security_id;
  r.trade_date = date;
  r.kind = kind;
  r.kind_label = "K";
  r.direction = direction;
  r.subtype = std::move(subtype);
  r.account_label = "Brokerage Individual";
  return r;
}

TEST(RecentTransactions, RowsTonesAndFooter) {
  using K = core::TransactionKind;
  // The sweep "t3" has the newest date, so it would lead the list if it were let in. "ACMEX"
  // checks that the whole symbol is compared, not just its start.
  std::vector<state::TransactionRow> all = {
      row("t1", "acme", ymd(2024, 3, 5), K::Buy),
      row("t2", "ACME", ymd(2024, 3, 5), K::Sell, 1),
      row("t10", "ACME", ymd(2024, 3, 5), K::Dividend, 0),
      row("t3", "ACME", ymd(2024, 4, 1), K::Other, 1, "Cash sweep"),
      row("t4", "ACMEX", ymd(2024, 4, 1), K::Buy),
      row("t5", "ACME", ymd(2024, 1, 1), K::Fee),
  };
  // The refs point into the vector, so it must stay alive and unchanged while they are used.
  // Same-day ids run downwards as text, not as numbers: "t2" is above "t10" because '2' is greater
  // than '1', and "t10" is above its own prefix "t1".
  const TransactionRefs refs = activity_rows(all, "ACME");
  std::vector<std::string> ids;
  for (const auto* r : refs) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"t2", "t10", "t1", "t5"}))
      << "a lower-case id listed, the sweep and another symbol left out, same-day ids in byte order";

  components::MiniTable table = recent_transactions_table(refs, false);
  EXPECT_EQ(table.columns, (std::vector<std::string>{"Account", "Type", "Qty", "Price", "Amount"}));
  EXPECT_EQ(table.label_header, "Date");
  EXPECT_EQ(table.label_width, 92);
  EXPECT_EQ(table.min_widths, (std::vector<float>{104, 46, 52, 52, 52}));
  // The Type tone follows the kind and the Amount tone follows the direction, so they can differ
  // on one row: the buy is Accent with a Negative amount, the sell Negative with a Positive one.
  EXPECT_EQ(table.rows[2].cells[1].tone, CellTone::Accent) << "Buy";
  EXPECT_EQ(table.rows[0].cells[1].tone, CellTone::Negative) << "Sell";
  EXPECT_EQ(table.rows[0].cells[4].tone, CellTone::Positive);
  EXPECT_EQ(table.rows[1].cells[4].tone, CellTone::Primary) << "a zero amount";
  EXPECT_EQ(table.rows[2].cells[4].tone, CellTone::Negative);
  EXPECT_EQ(table.rows[0].cells[0].tone, CellTone::Secondary);

  // Thirty is the limit and still gets no footer; 31 is the first count that leaves a row out. The
  // footer works from the full count, while the table cuts the list itself.
  for (const auto& [n, footer] : std::vector<std::pair<size_t, std::optional<std::string>>>{
           {30, std::nullopt},
           {31, "Showing 30 of 31 \u2014 view all in Transactions"},
           {45, "Showing 30 of 45 \u2014 view all in Transactions"}}) {
    std::vector<state::TransactionRow> many;
    for (size_t i = 0; i < n; ++i)
      many.push_back(row("m" + std::to_string(i), "ACME", ymd(2024, 1, 1), K::Buy));
    TransactionRefs list;
    // Pointers are taken only once the vector is full, since a push_back may move its elements and
    // leave earlier pointers dangling.
    for (const auto& r : many) list.push_back(&r);
    const components::MiniTable t = recent_transactions_table(list, n == 45);
    EXPECT_EQ(t.rows.size(), 30u) << n;
    EXPECT_EQ(recent_transactions_footer(n), footer) << n;
    // Only the run of 45 passes true to the table, which puts the symbol in the first column where
    // the account stood before.
    if (n == 45) {
      EXPECT_EQ(t.columns.front(), "Symbol");
      EXPECT_EQ(t.rows[0].cells[0].text, "ACME");
    }
  }
}

TEST(ModuleBodyStates, OverviewOfAnotherSymbolGivesNothing) {
  auto research = std::make_shared<state::SecurityResearch>();
  research->overview = core::CompanyOverview{};
  research->overview->symbol = "ACME";
  core::PriceBar bar;
  bar.close = dec("187.20");
  // The first bar is left at its defaults and only the last has the close, so reading any bar but
  // the last would not give 187.20.
  research->prices = {core::PriceBar{}, bar};
  const SecurityRef acme{"acme", "Acme", std::nullopt};
  const SecurityRef other{"OTHER", "Other", std::nullopt};

  EXPECT_FALSE(ownership_state(other, research, HolderKind::Fund));
  // No selection gives no state, just as a selection that does not match the loaded overview.
  EXPECT_FALSE(ownership_state(std::nullopt, research, HolderKind::Fund));
  const auto owned = ownership_state(acme, research, HolderKind::Fund);
  ASSERT_TRUE(owned) << "a typed lower-case selection matches";
  EXPECT_EQ(owned->tab, HolderKind::Fund);

  // The estimate's inputs follow the same symbol rule: "OTHER" gets nothing although an overview
  // and prices are loaded, and "acme" matches "ACME" despite the case.
  EXPECT_FALSE(overview_and_price_for_selected(other, research.get()));
  const auto est = overview_and_price_for_selected(acme, research.get());
  ASSERT_TRUE(est);
  EXPECT_EQ(est->price, dec("187.20")) << "the last cached price";
}

}  // namespace
}  // namespace vek::app::security::research_bodies_test
