// The tag cards' texts, chips, member order and width, and the tag dialog's save.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/tags/tag_dialog.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/tests/toast_fixture.h"
#include "reactive/reactive.h"

namespace vek::app::tags {
namespace tag_card_test {

using core::dec;
using core::theme::ThemeToken;

// The unheld count is an unsigned difference, so held must not exceed members or it wraps to a
// huge number. Fields not set here, the best and worst moves among them, keep their defaults.
MemberSummary summary_of(uint64_t members, uint64_t held, std::string weight) {
  MemberSummary s;
  s.member_count = members;
  s.held_count = held;
  s.unheld_count = members - held;
  s.weight = std::move(weight);
  return s;
}

// The weight part needs both a held member and a known figure. Three members with none held drop
// "12.4%" although the summary carries it, and five with three held drop it when the text is empty
// or a dash. The singular is for exactly one member, so zero reads "0 members".
TEST(TagCardTexts, MemberLine) {
  EXPECT_EQ(member_count_text(summary_of(1, 0, "0.0%")), "1 member \u00b7 0 held");
  EXPECT_EQ(member_count_text(summary_of(0, 0, "")), "0 members \u00b7 0 held");
  EXPECT_EQ(member_count_text(summary_of(3, 0, "12.4%")), "3 members \u00b7 0 held");
  EXPECT_EQ(member_count_text(summary_of(5, 3, "12.4%")),
            "5 members \u00b7 3 held \u00b7 12.4% of portfolio");
  EXPECT_EQ(member_count_text(summary_of(5, 3, "")), "5 members \u00b7 3 held");
  // A weight that is not known names no part of the portfolio.
  EXPECT_EQ(member_count_text(summary_of(5, 3, "\u2014")), "5 members \u00b7 3 held");
}

// The chip shows whichever move is larger in size, sign aside, and takes its colour from that
// move's direction. With +4.2 against -5.1 the loser wins, because 5.1 is more than 4.2. At +2
// against -2 the sizes tie and the best move is shown. One move alone is shown as it is, and with
// neither there is no chip at all, not an empty one.
TEST(TagCardTexts, Chips) {
  auto moves = [](std::optional<MemberMove> best, std::optional<MemberMove> worst) {
    MemberSummary s;
    s.best = std::move(best);
    s.worst = std::move(worst);
    return mover_chip(s);
  };
  EXPECT_EQ(moves(MemberMove{"NVDA", "+4.20%", dec("4.2")}, MemberMove{"TSLA", "-5.10%", dec("-5.1")}),
            (ChipText{"TSLA -5.10%", ThemeToken::TextNegative}));
  EXPECT_EQ(moves(MemberMove{"AAA", "+2.00%", dec("2")}, MemberMove{"BBB", "-2.00%", dec("-2")}),
            (ChipText{"AAA +2.00%", ThemeToken::TextPositive}));
  EXPECT_EQ(moves(MemberMove{"AAA", "+1.00%", dec("1")}, std::nullopt),
            (ChipText{"AAA +1.00%", ThemeToken::TextPositive}));
  EXPECT_EQ(moves(std::nullopt, std::nullopt), std::nullopt);
  // The figures decide, not the texts: moves that read alike at two places still rank.
  EXPECT_EQ(moves(MemberMove{"AAA", "+2.00%", dec("2.001")}, MemberMove{"BBB", "-2.00%", dec("-2.004")}),
            (ChipText{"BBB -2.00%", ThemeToken::TextNegative}));

  // The chip's wording comes from the day count, the second field. The date stays the same in all
  // three calls while the text goes from today to tomorrow to "in 12d".
  const core::Date day = std::chrono::year(2026) / 3 / 1;
  EXPECT_EQ(earnings_chip_text({"MSFT", 0, day}), "MSFT \u00b7 today");
  EXPECT_EQ(earnings_chip_text({"MSFT", 1, day}), "MSFT \u00b7 tomorrow");
  EXPECT_EQ(earnings_chip_text({"MSFT", 12, day}), "MSFT \u00b7 in 12d");

  // One decimal is shown, and a half goes to the even digit: 23.45 falls to 23.4 while 23.35 rises
  // to 23.4. Whole numbers still get their decimal, as 24 becomes 24.0. A negative ratio has no
  // useful reading as a multiple, so it gives "n/m" in place of a number.
  for (auto [value, text] : {std::pair{"23.45", "23.4\u00d7"},
                             {"23.35", "23.4\u00d7"},
                             {"7.04", "7.0\u00d7"},
                             {"24", "24.0\u00d7"},
                             {"-3.25", "n/m"}})
    EXPECT_EQ(median_pe_chip_text(dec(value)), std::string("Median P/E ") + text) << value;
}

TEST(TagCardTexts, MemberRowsHeldFirstThenByTicker) {
  auto row = [](std::string ticker, bool held, std::string pct = "") {
    MemberRow r;
    // The assignment runs right to left: the ticker is moved into the row first, then copied from
    // there to the key, so both end up with the same text.
    r.key = r.ticker = std::move(ticker);
    r.held = held;
    r.day_change_pct = std::move(pct);
    return r;
  };
  // Being held outranks the alphabet: "aapl" would come first by ticker alone, but it follows both
  // held rows. Within each group the tickers are in alphabetical order.
  const auto rows =
      card_member_order({row("aapl", false), row("AMZN", true), row("MSFT", true), row("abc", false)});
  std::vector<std::string> tickers;
  for (const auto& r : rows) tickers.push_back(r.ticker);
  EXPECT_EQ(tickers, (std::vector<std::string>{"AMZN", "MSFT", "aapl", "abc"}));
  // A row without a percent text shows the placeholder, so an unknown change is not taken for a
  // change of zero.
  EXPECT_EQ(member_change_text(row("X", true)), kNoFigure);
  EXPECT_EQ(member_change_text(row("X", true, "+1.00%")), "+1.00%");
}

// The wanted widths fit columns with a gap of 16 and a result rounded down. A width of 671 gives
// (671 - 16) / 2 = 327.5, so 327, and 1424 gives (1424 - 48) / 4 = 344. At 3000 there are still
// four columns, (3000 - 48) / 4 = 738, so wide pages get wider cards, not more of them. A width of
// zero or less falls back to 320, while a narrow positive one such as 250 is used whole.
TEST(TagCardTexts, CardWidth) {
  const std::pair<double, double> cases[] = {{0, 320},   {-5, 320},  {250, 250},  {500, 500}, {655, 655},
                                             {671, 327}, {700, 342}, {1424, 344}, {3000, 738}};
  for (auto [w, want] : cases) EXPECT_DOUBLE_EQ(card_width(w), want) << w;
}

// An odd count takes the middle value and an even one the mean of the middle two, so 10 and 30
// give 20. Members without a ratio or without an overview are skipped, and if none is left the
// result is empty, not zero.
TEST(TagCardTexts, MedianPe) {
  auto rows_of = [](std::vector<std::string> tickers) {
    std::vector<MemberRow> rows;
    for (auto& t : tickers) {
      MemberRow r;
      r.ticker = t;
      rows.push_back(r);
    }
    return rows;
  };
  auto pe = [](const char* value) {
    core::CompanyOverview o;
    o.pe_ratio = dec(value);
    return o;
  };
  CompanyOverviews overviews{{"A", pe("10")},
                             {"B", pe("30")},
                             {"C", pe("20")},
                             {"ABC", pe("30")},
                             {"NONE", core::CompanyOverview{}}};
  EXPECT_EQ(median_pe(rows_of({"A", "B", "C"}), overviews), dec("20"));
  EXPECT_EQ(median_pe(rows_of({"A", "B"}), overviews), dec("20"));
  // The value 30 proves two things at once. The lookup ignores letter case, and each row counts
  // even when two rows reach one overview: the list is 10, 30, 30. If "abc" found nothing, or the
  // pair were merged, 10 and 30 would give 20.
  EXPECT_EQ(median_pe(rows_of({"A", "abc", "ABC"}), overviews), dec("30"))
      << "the same overview counted twice";
  EXPECT_EQ(median_pe(rows_of({"NONE", "MISSING"}), overviews), std::nullopt);
  EXPECT_EQ(median_pe(rows_of({"A"}), {}), std::nullopt);
}

// One tag with a held and an unheld member goes through the whole path: member map and positions
// into a source, the source through the cache into a card, and the same source again for the
// expanded rows.
TEST(TagListSections, CardDataFromThePortfolio) {
  std::vector<core::SecurityId> ids{core::SecurityId("MSFT"), core::SecurityId("AAPL")};
  std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>> map;
  map.emplace(core::TagId("t"), std::make_shared<const std::vector<core::SecurityId>>(ids));
  const state::TagMemberMap members = std::make_shared<const decltype(map)>(std::move(map));
  state::PositionRow held;
  held.security_id = held.symbol = "MSFT";
  held.value_text = "$300.00";
  held.quantity_text = "1";
  held.quantity = dec("1");
  held.weight_text = "3.0%";
  held.weight_pct = dec("3");
  const std::vector<state::PositionRow> positions{held};
  const core::Date today = std::chrono::year(2026) / 3 / 1;
  CompanyOverviews overviews;
  overviews["MSFT"].pe_ratio = dec("30");
  overviews["AAPL"].pe_ratio = dec("10");
  core::EarningsSummary soon;
  // A calendar date has no day arithmetic of its own, so the sum is made on a day count and
  // converted back. 1 March plus two days gives 3 March, and the card must count those two days
  // again.
  soon.next_earnings_date = core::Date(std::chrono::sys_days{today} + std::chrono::days(2));
  overviews["AAPL"].earnings = soon;
  core::Tag tag;
  tag.id = core::TagId("t");
  const PositionsBySecurity by_security = positions_by_security(positions);
  const TagListSource source{members, by_security, {}, overviews, core::Currency::USD, today};
  TagCardCache cache;
  // The arguments after the cache are the generation of the inputs, the tags that exist and the
  // ids of the cards wanted. A card is made for a tag that is in both lists.
  const CardsById cards = cached_cards(cache, 1, {tag}, {"t"}, source);
  ASSERT_EQ(cards.size(), 1u);
  const TagCardData& card = *cards.at("t");
  EXPECT_EQ(member_count_text(card.summary), "2 members \u00b7 1 held \u00b7 3.0% of portfolio")
      << "the weight its one position's Holdings row shows";
  EXPECT_EQ(card.next_earnings, (MemberEarnings{"AAPL", 2, *soon.next_earnings_date}));
  // The unheld member's ratio counts as well: (30 + 10) / 2 = 20. With held members alone the
  // median would be 30.
  EXPECT_EQ(card.median_pe, dec("20"));
  // The card keeps no rows; expanded, it reads them, held first.
  const std::vector<MemberRow> rows = card_member_rows(tag.id, source);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].ticker, "MSFT");
  EXPECT_EQ(rows[1].ticker, "AAPL");
}

// The portfolio three cards read: "a" holds A in two accounts and B, "b" holds C, "w"
// watches W; D is held and in no tag.
struct CardWorld {
  std::vector<core::Tag> tags;
  // Each member list sits behind its own shared pointer to const data, so copying this map shares
  // the lists, and a change of members means putting a new list in place of the old one.
  std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>> members;
  std::vector<state::PositionRow> positions;
  QuoteRows quotes;
  CompanyOverviews overviews;
  core::Currency base = core::Currency::USD;

  // The tags go in as a, b, w, and the tests below rely on that order: one case renames the tag at
  // index 2 and another test erases the first. A new tag belongs at the end, or those indexes must
  // follow.
  CardWorld() {
    const auto tag = [&](std::string id, std::vector<std::string> ids) {
      core::Tag t;
      t.id = core::TagId(id);
      t.name = "Tag " + id;
      tags.push_back(t);
      std::vector<core::SecurityId> list;
      for (const std::string& m : ids) list.emplace_back(m);
      members.emplace(t.id, std::make_shared<const std::vector<core::SecurityId>>(std::move(list)));
    };
    tag("a", {"A", "B"});
    tag("b", {"C"});
    tag("w", {"W"});
    // Apart from its value and price text, each position gets the same quantity, day change and
    // weight. The account is part of what tells positions apart, as A is held in both x and y.
    const auto held = [&](std::string id, std::string account, std::string value) {
      state::PositionRow p;
      p.security_id = p.symbol = id;
      p.account_id = account;
      p.quantity = dec("2");
      p.value = dec(value);
      p.price_text = "$" + value;
      p.day_change = dec("1.5");
      p.day_change_pct = dec("0.75");
      p.weight_pct = dec("10");
      positions.push_back(p);
    };
    held("A", "x", "100");
    held("D", "x", "40");
    held("B", "x", "70.10");
    held("A", "y", "25.55");
    held("C", "y", "12");
    // W has no position, so its ticker comes from this quote. A has both a quote and positions,
    // which lets a case check that a held member's card does not depend on the quote's price.
    quotes["W"] = state::QuoteRow{"W", "W", "Watched", "$9.00", "+$0.10", "+1.12%", true, dec("0.0112")};
    quotes["A"] = state::QuoteRow{"A", "A", "Alpha", "$50.00", "+$1.00", "+2.00%", true, dec("0.02")};
    overviews["B"].pe_ratio = dec("18");
  }
  // The result refers into the positions vector, so it must be used before anything is added to
  // that vector. A pair that matches no position throws, so a mistyped case fails instead of
  // quietly changing nothing.
  state::PositionRow& position(const std::string& id, const std::string& account) {
    for (state::PositionRow& p : positions)
      if (p.security_id == id && p.account_id == account) return p;
    throw std::logic_error("no such position");
  }
};

struct CardRun {
  CardsById cards;
  uint64_t computed = 0;
};

std::set<std::string> every_tag(const CardWorld& w) {
  std::set<std::string> out;
  for (const core::Tag& t : w.tags) out.insert(t.id.str());
  return out;
}

// Runs the cache over a snapshot of the world, counts the cards that were computed, then checks
// each card against one built with an empty cache. The snapshot's position rows die when this
// returns while the caller's cache lives on, so the next call tests a cache that cannot lean on
// the addresses of old rows.
CardRun run_cards(TagCardCache& cache, uint64_t generation, const CardWorld& w,
                  const std::set<std::string>& wanted) {
  const state::TagMemberMap members = std::make_shared<const decltype(w.members)>(w.members);
  // A snapshot rebuilt whole: every row at a new address.
  const std::vector<state::PositionRow> positions = w.positions;
  const PositionsBySecurity by_security = positions_by_security(positions);
  const core::Date today = std::chrono::year(2026) / 3 / 1;
  const TagListSource source{members, by_security, w.quotes, w.overviews, w.base, today};
  // The counter is not tied to one cache, so just the difference across this call means anything.
  // It has to be read again before the comparison below, since the fresh cache computes cards too
  // and would add them to the count.
  const uint64_t before = tag_cards_computed();
  CardRun run;
  run.cards = cached_cards(cache, generation, w.tags, wanted, source);
  run.computed = tag_cards_computed() - before;
  // Kept, read again or computed, every card shows what a fresh computation shows.
  TagCardCache fresh;
  const CardsById anew = cached_cards(fresh, 1, w.tags, wanted, source);
  EXPECT_EQ(run.cards.size(), anew.size());
  // Equal sizes together with each id being found in the other map mean that both hold the same
  // cards. The cards are compared by content here, as the two caches hold separate objects.
  for (const auto& [id, card] : run.cards) {
    EXPECT_TRUE(anew.contains(id) && *card == *anew.at(id)) << id;
  }
  return run;
}

// Each change comes as a new generation of the list's inputs, as a drain while the page
// shows does: only the cards whose figures read what changed are computed again, and those
// that read only an overview anew keep their members' sums.
TEST(TagCardCache, AChangeComputesOnlyTheCardsThatReadIt) {
  struct Case {
    const char* change;
    std::function<void(CardWorld&)> apply;
    // The ids must be listed in the order of the world's tags, because the list they are compared
    // with is gathered in that order.
    std::vector<std::string> computed;  // tag ids
  };
  const std::vector<Case> cases{
      {"nothing: the same portfolio rebuilt", [](CardWorld&) {}, {}},
      {"a position in no tag", [](CardWorld& w) { w.position("D", "x").value = dec("41"); }, {}},
      {"a text of A no card shows", [](CardWorld& w) { w.position("A", "x").gain_text = "+$5.00"; }, {}},
      {"A's quantity and price, which only an expanded card shows",
       [](CardWorld& w) {
         // The value is left as it was although quantity and price change. The card takes the
         // position's stated value and does not multiply the two, so nothing on the collapsed card
         // moves.
         w.position("A", "y").quantity = dec("3");
         w.position("A", "y").price_text = "$9";
       },
       {}},
      {"the quote of a held member", [](CardWorld& w) { w.quotes["A"].price_text = "$51.00"; }, {}},
      {"the move of the watched W's quote",
       [](CardWorld& w) { w.quotes["W"].change_pct_text = "-0.50%"; },
       {}},
      {"an overview of a ticker in no tag", [](CardWorld& w) { w.overviews["D"].pe_ratio = dec("9"); }, {}},
      {"one account's value of A", [](CardWorld& w) { w.position("A", "y").value = dec("30"); }, {"a"}},
      {"the day change of C", [](CardWorld& w) { w.position("C", "y").day_change = dec("-2"); }, {"b"}},
      {"the ticker of the watched W's quote", [](CardWorld& w) { w.quotes["W"].symbol = "WW"; }, {"w"}},
      {"B's P/E", [](CardWorld& w) { w.overviews["B"].pe_ratio = dec("19"); }, {"a"}},
      {"W's earnings date",
       [](CardWorld& w) {
         core::EarningsSummary e;
         e.next_earnings_date = std::chrono::year(2026) / 3 / 4;
         // The overview is filed under "WW" because an earlier case changed the ticker in W's
         // quote, and overviews are found by ticker, not by security id. The cases build on one
         // another, so moving this one before that change would leave the card untouched.
         w.overviews["WW"].earnings = e;
       },
       {"w"}},
      {"a new member of b",
       [](CardWorld& w) {
         // The list is const, so it is replaced, not extended. D was in no tag until now; from
         // here on a change to D's position would concern card b, which matters for any case added
         // after this one.
         w.members[core::TagId("b")] = std::make_shared<const std::vector<core::SecurityId>>(
             std::vector<core::SecurityId>{core::SecurityId("C"), core::SecurityId("D")});
       },
       {"b"}},
      {"the name of w", [](CardWorld& w) { w.tags[2].name = "Watch"; }, {"w"}},
      {"the base currency", [](CardWorld& w) { w.base = core::Currency::EUR; }, {"a", "b", "w"}},
  };
  CardWorld world;
  TagCardCache cache;
  uint64_t generation = 1;
  CardRun last = run_cards(cache, generation, world, every_tag(world));
  ASSERT_EQ(last.computed, 3u);
  EXPECT_EQ(run_cards(cache, generation, world, every_tag(world)).computed, 0u)
      << "the same generation computes nothing";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply(world);
    const CardRun now = run_cards(cache, ++generation, world, every_tag(world));
    // Cards are compared here as the map's pointers, not by content: a kept card is the same
    // object as in the last run, a computed one is a new object. The counter below is checked as
    // well, since it would also show a card that was computed and then thrown away.
    std::vector<std::string> computed;
    for (const core::Tag& t : world.tags)
      if (now.cards.at(t.id.str()) != last.cards.at(t.id.str())) computed.push_back(t.id.str());
    EXPECT_EQ(computed, c.computed);
    EXPECT_EQ(now.computed, c.computed.size());
    // Each case is measured against the run just before it, as the world keeps the changes of the
    // earlier cases.
    last = now;
  }
}

// Only the cards asked for are computed and kept: the others wait, whatever changes, until
// they are asked for too.
TEST(TagCardCache, OnlyTheCardsAskedForAreComputed) {
  CardWorld world;
  TagCardCache cache;
  CardRun b = run_cards(cache, 1, world, {"b"});
  EXPECT_EQ(b.computed, 1u);
  EXPECT_EQ(b.cards.size(), 1u);
  EXPECT_EQ(cache.by_id.size(), 1u) << "no other card kept";

  // The change touches tag a, which has no card yet and would be computed anyway. What it tests is
  // b: a new generation arrives with changed positions, and b must still come back as the same
  // object.
  world.position("A", "x").value = dec("101");
  CardRun both = run_cards(cache, 2, world, {"a", "b"});
  EXPECT_EQ(both.computed, 1u) << "a anew; b read nothing that changed";
  EXPECT_EQ(both.cards.at("b"), b.cards.at("b"));
  EXPECT_EQ(cache.by_id.size(), 2u);

  // Just the tag goes. Its member list stays in the world and its id stays among those wanted, so
  // it is the list of tags that decides whether a card is kept.
  world.tags.erase(world.tags.begin());
  run_cards(cache, 3, world, {"a", "b"});
  EXPECT_EQ(cache.by_id.size(), 1u) << "a gone tag's card goes";
}

// The members are built in the order they stand, and the page needs the scope to exist before its
// signals are made in it. The launcher records each edit in the sent list instead of storing it,
// so a test can read what Save asked for and in which order.
struct TagDialogSave : ::testing::Test {
  reactive::Scope scope = reactive::Scope::root().child();
  TagsPageState page = scope.run([] { return make_tags_page_state(); });
  std::vector<state::TagMutation> sent;
  TagEditLauncher edit = std::make_shared<const std::function<void(const state::TagMutation&)>>(
      [this](const state::TagMutation& m) { sent.push_back(m); });

  // A missing tag means the dialog is for a new one. The refusal line is not reset here, so a test
  // that reads it across several openings must clear it itself.
  void open(std::optional<core::Tag> tag, std::string name, std::optional<core::TagColor> color) {
    page.dialog_editing.set(std::move(tag));
    page.dialog_name.set(std::move(name));
    page.dialog_color.set(color);
    page.dialog_open.set(true);
  }
  // Each tag made here has the id "t1". A test that needs a second tag must give it another id, or
  // the two count as the same tag.
  static core::Tag stored(std::string name, std::optional<core::TagColor> color) {
    core::Tag t;
    t.id = core::TagId("t1");
    t.name = std::move(name);
    t.color = color;
    return t;
  }
};

TEST_F(TagDialogSave, FormBecomesEdits) {
  namespace e = state::tag_edit;
  using core::TagColor;
  struct Case {
    const char* what;
    std::optional<core::Tag> tag;
    const char* name;
    std::optional<TagColor> color;
    std::vector<state::TagMutation> want;
    bool closes;
  };
  // Two edits match when they are of the same kind and their listed fields agree. The third field
  // of a Create is not compared. Any kind other than these three gives false, so an unexpected
  // edit fails the test even when compared with its equal.
  auto same = [](const state::TagMutation& a, const state::TagMutation& b) {
    return std::visit(
        [&](const auto& x) {
          using X = std::decay_t<decltype(x)>;
          const X* y = std::get_if<X>(&b);
          if (!y) return false;
          if constexpr (std::is_same_v<X, e::Create>) return x.name == y->name && x.color == y->color;
          if constexpr (std::is_same_v<X, e::Rename>) return x.tag_id == y->tag_id && x.name == y->name;
          if constexpr (std::is_same_v<X, e::Recolor>) return x.tag_id == y->tag_id && x.color == y->color;
          return false;
        },
        a);
  };
  const core::TagId id("t1");
  // The name is trimmed and loses its leading "#" before it is judged: "  #Growth " becomes
  // "Growth", and " # " becomes empty and is refused. For an edited tag just the differences are
  // sent, so "tech" to "Tech" with the same colour closes the dialog without an edit. No colour
  // means automatic, which makes going from red to none a real change.
  const Case cases[] = {
      {"a new tag's name is normalised",
       std::nullopt,
       "  #Growth ",
       TagColor::Teal,
       {e::Create{"Growth", TagColor::Teal, {}}},
       true},
      {"a blank name keeps the dialog open", std::nullopt, " # ", std::nullopt, {}, false},
      {"a case-only rename sends nothing", stored("tech", TagColor::Red), "Tech", TagColor::Red, {}, true},
      {"automatic kept", stored("tech", std::nullopt), "tech", std::nullopt, {}, true},
      {"a swatch on an automatic tag",
       stored("tech", std::nullopt),
       "tech",
       TagColor::Blue,
       {e::Recolor{id, TagColor::Blue}},
       true},
      {"back to automatic",
       stored("tech", TagColor::Red),
       "tech",
       std::nullopt,
       {e::Recolor{id, std::nullopt}},
       true},
      {"rename before recolour",
       stored("tech", TagColor::Red),
       "Energy",
       TagColor::Green,
       {e::Rename{id, "Energy"}, e::Recolor{id, TagColor::Green}},
       true},
  };
  for (const Case& c : cases) {
    sent.clear();
    open(c.tag, c.name, c.color);
    EXPECT_EQ(save_tag_dialog(page, {}, edit), c.closes) << c.what;
    EXPECT_EQ(page.dialog_open.get_untracked(), !c.closes) << c.what;
    // This check has to stop the test, since the loop below reads the wanted list by the index of
    // the sent one.
    ASSERT_EQ(sent.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_TRUE(same(sent[i], c.want[i])) << c.what << " #" << i;
  }
}

// A name the rule refuses, or one that reads like another tag's, keeps the dialog open with
// what was typed and says why on the field's line, for a new tag and an edited one alike.
TEST_F(TagDialogSave, ARefusedNameIsToldOnItsLineAndTheDialogStays) {
  core::Tag theme = stored("Theme 1", std::nullopt);
  // Without its own id this tag would pass for the one being edited in the second round, and the
  // clash with its name could not be told.
  theme.id = core::TagId("t2");
  const std::vector<core::Tag> tags{stored("tech", std::nullopt), theme};
  // The twin check compares names without regard to letter case or full-width forms, so both
  // spellings of "theme 1" meet the stored tag. The last pair would be a twin too once its hidden
  // character was dropped, but the message is about the character: the characters are judged
  // before the twins.
  for (const bool editing : {false, true})
    for (const auto& [typed, told] :
         {std::pair{"Ta\u200Bg", "Tag name contains invisible characters (U+200B)."},
          std::pair{"Tag\u202Eevil", "Tag name contains text direction characters (U+202E)."},
          std::pair{" # ", "Tag name must not be empty."},
          std::pair{"THEME 1", "A tag named 'Theme 1' already exists."},
          std::pair{"\uFF34\uFF48\uFF45\uFF4D\uFF45 1", "A tag named 'Theme 1' already exists."},
          std::pair{"#theme\u200B 1", "Tag name contains invisible characters (U+200B)."}}) {
      sent.clear();
      (void)app::testing::drain_toasts();
      open(editing ? std::optional(stored("tech", std::nullopt)) : std::nullopt, typed, std::nullopt);
      EXPECT_FALSE(save_tag_dialog(page, tags, edit)) << typed;
      EXPECT_TRUE(page.dialog_open.get_untracked());
      EXPECT_EQ(page.dialog_name.get_untracked(), typed);
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(page.dialog_refusal.get_untracked(), std::optional<std::string>(told)) << typed;
      EXPECT_TRUE(app::testing::drain_toasts().empty()) << "told where it was typed, not in a toast";
    }
  // The tag being edited is no twin of itself: a change of letter case saves.
  open(theme, "THEME 1", std::nullopt);
  // The same typed name was refused in the loop, where it belonged to a new tag or to "tech". Here
  // the dialog edits the very tag that has it, so the search for twins must pass over that tag.
  EXPECT_TRUE(save_tag_dialog(page, tags, edit));
}

// A quit with the dialog open: what Save takes is saved and the quit goes; a name Save refuses
// holds it, the line saying why and that the quit waited; an untouched dialog is let go.
TEST_F(TagDialogSave, AQuitSavesWhatWasTypedOrWaitsForARefusedName) {
  const std::vector<core::Tag> stored_tags{stored("tech", core::TagColor::Red)};
  const auto tags = scope.run([&] { return reactive::create_signal(stored_tags); });
  // The quit handler is made once, before any dialog opens, and serves all the cases below. It
  // therefore has to read the page's fields when the quit comes, not when it is made.
  const state::TypedAtQuit at_quit = tag_dialog_at_quit(page, tags, edit);
  struct Case {
    const char* what;
    std::optional<core::Tag> tag;
    const char* name;
    std::optional<core::TagColor> color;
    bool holds;
    size_t edits;
  };
  // A blank name does not hold the quit although Save would refuse it: a new dialog with nothing
  // but a colour picked counts as untouched. A typed name that clashes is different, as letting go
  // would lose what the user wrote.
  const Case cases[] = {
      {"a new name", std::nullopt, "Growth", std::nullopt, false, 1},
      {"a blank new dialog", std::nullopt, "  ", core::TagColor::Blue, false, 0},
      {"an edited tag untouched", stored_tags[0], "tech", core::TagColor::Red, false, 0},
      {"an edited tag recoloured", stored_tags[0], "tech", core::TagColor::Green, false, 1},
      {"a new name another tag has", std::nullopt, "TECH", std::nullopt, true, 0},
  };
  for (const Case& c : cases) {
    sent.clear();
    // Opening the dialog leaves an old refusal in place, so it is cleared here to keep one case's
    // message out of the next.
    page.dialog_refusal.set(std::nullopt);
    open(c.tag, c.name, c.color);
    EXPECT_EQ(state::typed_holds_quit(at_quit), c.holds) << c.what;
    EXPECT_EQ(sent.size(), c.edits) << c.what;
    // The dialog closes just when something was saved. An untouched one stays open while the quit
    // goes ahead, so no hold and no edit still leaves it open.
    EXPECT_EQ(page.dialog_open.get_untracked(), c.holds || c.edits == 0) << c.what;
    if (c.holds) {
      EXPECT_EQ(page.dialog_name.get_untracked(), c.name) << "kept as typed";
      EXPECT_EQ(page.dialog_refusal.get_untracked(),
                std::optional<std::string>("A tag named 'tech' already exists. " +
                                           std::string(state::kDialogQuitHeldLine)));
      EXPECT_FALSE(state::keep_typed_at_quit(at_quit)) << "a quit that cannot wait stores nothing it refuses";
      EXPECT_TRUE(sent.empty());
    }
  }
  page.dialog_open.set(false);
  // The last case left the dialog set for a new tag, so this name would be saved if the dialog
  // counted as open. Sending nothing shows that the open flag decides before the name does.
  page.dialog_name.set("Closed");
  EXPECT_FALSE(state::typed_holds_quit(at_quit)) << "a closed dialog holds nothing";
  EXPECT_TRUE(sent.empty());
}

TEST_F(TagDialogSave, WithoutALauncherSaveOnlyCloses) {
  open(std::nullopt, "Growth", std::nullopt);
  // A null launcher is allowed: the dialog closes and reports success, though there is nowhere to
  // send the new tag.
  EXPECT_TRUE(save_tag_dialog(page, {}, nullptr));
  EXPECT_FALSE(page.dialog_open.get_untracked());
  EXPECT_EQ(tag_dialog_title(std::nullopt), "New tag");
  EXPECT_EQ(tag_dialog_title(stored("x", std::nullopt)), "Edit tag");
}

}  // namespace tag_card_test
}  // namespace vek::app::tags
