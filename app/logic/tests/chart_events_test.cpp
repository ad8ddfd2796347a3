/*
 * Checks how trades, notes and company events become chart markers, are filed into lists per
 * portfolio, security and tag, and are then gathered, merged by time and filtered for a pane.
 * Small builders make the input rows, notes, tag maps and bare markers. list_text and store_text
 * turn a result into one string, so a single comparison covers kinds, ids, order and labels. The
 * store tests run events_store::build on a StoreInputs and read the store directly or through
 * markers_for_subjects; the others call the marker, list and filter functions on their own. Tests
 * share no mutable state, as each one builds its own inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/charts/chart_dates.h"
#include "app/logic/pages/chart/events.h"
#include "app/logic/window/charts/events_store.h"

namespace vek::app {
namespace {
namespace chart_events_test {

using events_store::EventMarker;
using events_store::EventMarkerKind;
using events_store::EventsStore;
using events_store::MarkerList;
using K = core::TransactionKind;

core::Date day(int y, unsigned m, unsigned d) {
  return core::Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// The figures are text that Decimal::parse must accept, sign included, so a case can pass "-10"
// for a sale. The account is fixed to "acct-1", which later tests expect to find again on the
// markers.
state::TransactionRow trade(const std::string& id, K kind, const std::string& security, core::Date date,
                            const char* quantity = "1", const char* amount = "100",
                            const char* price = "100") {
  state::TransactionRow r;
  r.id = id;
  r.account_id = "acct-1";
  r.security_id = security;
  r.kind = kind;
  r.trade_date = date;
  r.quantity = core::Decimal::parse(quantity).value();
  r.amount = core::Decimal::parse(amount).value();
  r.price = core::Decimal::parse(price).value();
  return r;
}

// Links are kept in the order given, and that order matters: the cases below show the first
// account or the first matching link deciding what the marker says. The scope is left at its
// default, so a case that needs one sets it afterwards.
core::UserEvent note(const std::string& id, core::Date date, std::vector<core::NoteLinkTarget> links) {
  core::UserEvent n;
  n.id = core::UserEventId(id);
  n.title = "Note " + id;
  n.event_date = date;
  n.links = std::move(links);
  return n;
}

using core::NoteLinkTarget;
NoteLinkTarget sec(const char* id) { return NoteLinkTarget::security(core::SecurityId(id)); }
NoteLinkTarget tag(const char* id) { return NoteLinkTarget::tag(core::TagId(id)); }
NoteLinkTarget acct(const char* id) { return NoteLinkTarget::account(core::AccountId(id)); }

// Tag "t-tech" (named Tech) holds AAPL and MSFT; "t-div" (named Income) holds AAPL.
state::SymbolTagMap symbol_tags() {
  // AAPL is in both tags and MSFT in one, so a note on t-tech reaches two securities while a note
  // on t-div reaches AAPL alone.
  std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> m;
  m.emplace(core::SecurityId("AAPL"), std::make_shared<const std::vector<core::TagId>>(
                                          std::vector{core::TagId("t-tech"), core::TagId("t-div")}));
  m.emplace(core::SecurityId("MSFT"),
            std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("t-tech")}));
  // decltype(m) repeats the exact map type, so the shared pointer to const matches what
  // SymbolTagMap holds without spelling the type out twice.
  return std::make_shared<const decltype(m)>(std::move(m));
}
// These names supply the label of a marker that reached a security through a tag: t-tech gives
// "via #Tech" and t-div gives "via #Income".
state::TagColorMap tag_names() {
  std::unordered_map<core::TagId, state::TagLook> m;
  m.emplace(core::TagId("t-tech"), state::TagLook{"Tech", {}});
  m.emplace(core::TagId("t-div"), state::TagLook{"Income", {}});
  return std::make_shared<const decltype(m)>(std::move(m));
}

std::string kind_text(EventMarkerKind k) {
  // Indexed by the enum's numeric value, so the names must stay in the order of the enumerators,
  // and a new kind needs its name at the same position.
  static const char* names[] = {"buy", "sell", "div", "split", "cash", "earn", "filing", "note"};
  return names[static_cast<size_t>(k)];
}

// A bare marker of that kind and id at `ts`.
EventMarker marker_at(EventMarkerKind kind, const char* id, int64_t ts) {
  // Security, account, tag and date stay unset. Tests that depend on one of them set it on the
  // returned marker.
  EventMarker m;
  m.kind = kind;
  m.id = id;
  m.ts = ts;
  return m;
}

// One list as "kind:id[@account][ via]" entries in order.
std::string list_text(const std::vector<EventMarker>& list) {
  std::string out;
  for (const EventMarker& m : list) {
    if (!out.empty()) out += " ";
    out += kind_text(m.kind) + ":" + m.id;
    // Trade markers carry an account too, "acct-1" from trade(). Printing it for notes alone keeps
    // it out of the expected text of every trade.
    if (m.account && m.kind == EventMarkerKind::Note) out += "@" + *m.account;
    if (m.via) out += "(" + *m.via + ")";
  }
  return out;
}

// The whole store, its keys sorted: "P[...] S:AAPL[...] T:t-tech[...]".
std::string store_text(const EventsStore& store) {
  // The portfolio list is printed even when empty, as "P[]". Securities and tags are printed per
  // key present, so an expected text without "S:CASH" also proves that no list was created for
  // CASH. Copying into std::map fixes the key order whatever order the store iterates in.
  std::string out = "P[" + list_text(store.portfolio.markers()) + "]";
  for (const auto& [k, v] :
       std::map<std::string, MarkerList>(store.per_security.begin(), store.per_security.end()))
    out += " S:" + k + "[" + list_text(v.markers()) + "]";
  for (const auto& [k, v] : std::map<std::string, MarkerList>(store.per_tag.begin(), store.per_tag.end()))
    out += " T:" + k + "[" + list_text(v.markers()) + "]";
  return out;
}

TEST(EventsStore, FilesTradesAndNotesByKey) {
  struct Case {
    const char* what;
    std::vector<state::TransactionRow> trades;
    std::vector<core::UserEvent> notes;
    // When false, the tag maps are left unset in the inputs, and the store must then have no tag
    // lists.
    bool with_tags;
    const char* expected;
  };
  const core::Date d = day(2024, 3, 1);
  // In the first case t1 is a dividend and t2 a buy of FUND on the same day, so t2 is taken as the
  // reinvestment and dropped; t3, three days later, stays. In the account cases a portfolio link
  // wins over an account link in either order, so the marker loses its "@A". In the mixed case the
  // list runs by date, Feb 28, Mar 1, Mar 2, and on Mar 1 the trade t2 comes before the note n1.
  const Case cases[] = {
      {"a reinvested buy leaves the dividend",
       {trade("t1", K::Dividend, "FUND", d), trade("t2", K::Buy, "FUND", d, "2.5"),
        trade("t3", K::Buy, "FUND", day(2024, 3, 4))},
       {},
       true,
       "P[] S:FUND[div:t1 buy:t3]"},
      {"interest is cash on the portfolio", {trade("t1", K::Interest, "", d)}, {}, true, "P[cash:t1]"},
      {"a transfer too, its security dropped", {trade("t1", K::Transfer, "CASH", d)}, {}, true, "P[cash:t1]"},
      {"fees and others give nothing",
       {trade("t1", K::Fee, "AAPL", d), trade("t2", K::Other, "AAPL", d)},
       {},
       true,
       "P[]"},
      {"a note linked to AAPL directly and through a tag",
       {},
       {note("n1", d, {sec("AAPL"), tag("t-div")})},
       true,
       "P[] S:AAPL[note:n1] T:t-div[note:n1]"},
      {"two accounts: the first", {}, {note("n1", d, {acct("A"), acct("B")})}, true, "P[note:n1@A]"},
      {"account then portfolio",
       {},
       {note("n1", d, {acct("A"), NoteLinkTarget::portfolio()})},
       true,
       "P[note:n1]"},
      {"portfolio then account",
       {},
       {note("n1", d, {NoteLinkTarget::portfolio(), acct("A")})},
       true,
       "P[note:n1]"},
      {"a note between two trades, after a trade of its day",
       {trade("t1", K::Buy, "AAPL", day(2024, 3, 2)), trade("t2", K::Sell, "AAPL", d),
        trade("t3", K::Buy, "AAPL", day(2024, 2, 28))},
       {note("n1", d, {sec("AAPL")})},
       true,
       "P[] S:AAPL[buy:t3 sell:t2 note:n1 buy:t1]"},
      {"a note without links falls back to its scope",
       {},
       {[&] {
         // Built in place because note() takes no scope. With no links to follow, the note has to
         // be filed by its scope, here under MSFT.
         core::UserEvent n = note("n1", d, {});
         n.scope = core::NoteScope::security(core::SecurityId("MSFT"));
         return n;
       }()},
       true,
       "P[] S:MSFT[note:n1]"},
      {"a tag missing from the names files its markers without a label",
       {},
       {note("n1", d, {tag("t-gone")})},
       true,
       "P[] T:t-gone[note:n1]"},
      {"the performance page's store: trades only",
       {trade("t1", K::Buy, "AAPL", d)},
       {},
       false,
       "P[] S:AAPL[buy:t1]"},
  };
  for (const Case& c : cases) {
    events_store::StoreInputs in;
    // The inputs hold pointers to the case's vectors, so those must outlive the build call. Other
    // tests leave one of these pointers unset, and build then has nothing of that sort to file.
    in.transactions = &c.trades;
    in.notes = &c.notes;
    if (c.with_tags) {
      in.symbol_tags = symbol_tags();
      in.tags = tag_names();
    }
    const EventsStore store = events_store::build(in);
    EXPECT_EQ(store_text(store), c.expected) << c.what;
    if (!c.with_tags) {
      EXPECT_TRUE(store.per_tag.empty());
    }
  }
}

TEST(MarkerList, GivesBackEveryMarkerItWasGiven) {
  // trade_marker returns an optional. It can be dereferenced directly here because a buy and an
  // interest row both give a marker.
  EventMarker buy = *events_store::trade_marker(
      trade("t1", K::Buy, "AAPL", day(2024, 5, 6), "3", "-301.5", "100.5"), "Apple Inc.");
  EventMarker cash = *events_store::trade_marker(trade("t2", K::Interest, "", day(2024, 5, 7)), "");
  EventMarker odd = buy;  // no figures, a price it does not show, a flag
  odd.id = "t3";
  odd.quantity.reset();
  odd.amount.reset();
  odd.has_price = false;
  odd.price = -0.0;
  odd.flag = events_store::kUpcomingFlag;
  odd.account = "acct-2";
  EventMarker noted = events_store::note_marker(note("n1", day(2024, 5, 6), {sec("AAPL")}), "AAPL", {}, {},
                                                std::string("via #Tech"));
  noted.has_end = true;
  noted.end_date = day(2024, 5, 9);
  EventMarker earnings = buy;
  earnings.id = "e1";
  earnings.kind = EventMarkerKind::Earnings;
  // One figure is missing and another is as large as 9e9, so an absent value and a big one must
  // both survive the round trip.
  earnings.earnings = events_store::MarkerEarnings{1.25, std::nullopt, 9e9, "Q1 2024"};
  // buy appears first and last, so the list must keep duplicates rather than merge equal markers.
  const std::vector<EventMarker> given = {buy, cash, odd, noted, earnings, buy};

  MarkerList list;
  for (const EventMarker& m : given) list.push_back(m);
  ASSERT_EQ(list.size(), given.size());
  EXPECT_EQ(list.markers(), given);
  for (size_t i = 0; i < given.size(); ++i) EXPECT_EQ(list[i], given[i]) << i;
  // The equality checks above cannot see this, since -0.0 == 0.0 holds in floating point; the sign
  // bit has to be read separately.
  EXPECT_TRUE(std::signbit(list[2].price)) << "a negative zero price comes back as it went in";
  // Of the six markers, the other five go into packed slots, including the note with its end date
  // and via label and the trade without figures.
  EXPECT_EQ(list.whole_count(), 1u) << "only the earnings marker is kept whole";
  EXPECT_EQ(MarkerList({buy, noted}).markers(), (std::vector<EventMarker>{buy, noted}));

  // Markers of one time keep their order through a sort.
  MarkerList unsorted{noted, cash, buy, odd};
  // noted, buy and odd are all at May 6 and cash at May 7. Only cash has to move, to the end, and
  // the other three must stay in the order they were given.
  unsorted.sort_by_time();
  EXPECT_EQ(unsorted.markers(), (std::vector<EventMarker>{noted, buy, odd, cash}));
}

// At L a ledger's markers took 632 bytes each; a trade's marker now takes a slot of about 100.
TEST(EventsStore, ASecuritysTradesArePackedNotKeptWhole) {
  std::vector<state::TransactionRow> trades;
  // The day cycles through 1 to 28, so i = 28 falls on January 1 again and each date is valid.
  // Kinds alternate between buy and sell; with no dividend among them nothing is dropped, and the
  // count below can equal the input.
  for (int i = 0; i < 1000; ++i)
    trades.push_back(trade("t" + std::to_string(i), i % 2 ? K::Sell : K::Buy, "AAPL",
                           day(2020, 1, 1 + static_cast<unsigned>(i % 28))));
  std::vector<core::Security> securities(1);
  securities[0].id = core::SecurityId("AAPL");
  securities[0].name = "Apple Inc.";
  events_store::StoreInputs in;
  in.transactions = &trades;
  in.securities = &securities;
  const EventsStore store = events_store::build(in);
  const MarkerList& list = store.per_security.at("AAPL");
  ASSERT_EQ(list.size(), trades.size());
  EXPECT_EQ(list.whole_count(), 0u);
  // For 1000 trades the limit is 128,000 bytes, which leaves some room above the slot size for the
  // list's other storage.
  EXPECT_LT(list.heap_bytes(), trades.size() * 128);
  // The rows hold only a security id, so the name must have been looked up in the securities
  // passed to build.
  EXPECT_EQ(list.front().security_name, "Apple Inc.");
  EXPECT_EQ(list.front().account, "acct-1");
}

TEST(EventsStore, ANoteOnASecurityAndItsTagMarksEachMemberOnce) {
  const core::Date d = day(2024, 5, 6);
  for (bool tag_first : {false, true}) {
    // The first link that reaches a security decides its marker. With AAPL linked first, its
    // marker has no via label; with the tag first, it reads "via #Tech". MSFT is reached through
    // the tag alone, so it has the label in both runs, while the tag's own list never shows one.
    const std::vector<core::UserEvent> notes = {tag_first ? note("n1", d, {tag("t-tech"), sec("AAPL")})
                                                          : note("n1", d, {sec("AAPL"), tag("t-tech")})};
    events_store::StoreInputs in;
    in.notes = &notes;
    in.symbol_tags = symbol_tags();
    in.tags = tag_names();
    const EventsStore store = events_store::build(in);
    EXPECT_EQ(store_text(store),
              tag_first ? "P[] S:AAPL[note:n1(via #Tech)] S:MSFT[note:n1(via #Tech)] T:t-tech[note:n1]"
                        : "P[] S:AAPL[note:n1] S:MSFT[note:n1(via #Tech)] T:t-tech[note:n1]");
    // The copy filed under the tag carries the tag's id, and its time is midnight UTC of the
    // note's date.
    const EventMarker& m = store.per_tag.at("t-tech").front();
    EXPECT_EQ(m.tag, "t-tech");
    EXPECT_EQ(m.title, "Note n1");
    EXPECT_EQ(m.ts, charts::utc_midnight(d));
  }
}

TEST(EventsStore, APaneGathersEachMarkerOnce) {
  const core::Date d = day(2024, 1, 10);
  const std::vector<state::TransactionRow> trades = {trade("t1", K::Buy, "AAPL", day(2024, 1, 12)),
                                                     trade("t2", K::Interest, "", day(2024, 1, 1))};
  const std::vector<core::UserEvent> notes = {note("n1", d, {tag("t-tech")}),
                                              note("n2", day(2024, 1, 11), {tag("t-div"), tag("t-tech")})};
  events_store::StoreInputs in;
  in.transactions = &trades;
  in.notes = &notes;
  in.symbol_tags = symbol_tags();
  in.tags = tag_names();
  const EventsStore store = events_store::build(in);
  using events_store::MarkerKey;
  struct Case {
    std::vector<MarkerKey> keys;
    const char* expected;
  };
  // The number in a key picks the kind of list: 0 reads a security's and 3 a tag's, while 1, 2 and
  // 4 add nothing here. The portfolio list joins in each case, even with no keys. In the first
  // case AAPL's copies win over the tags' copies, so the via labels show; n2 says Income because
  // t-div is its first link. In the second case the copies come from the tag lists and have no
  // label.
  const Case cases[] = {
      // n1 and n2 reach AAPL through its own list and through the tags: once each.
      {{{0, "AAPL"}, {3, "t-tech"}, {3, "t-div"}}, "cash:t2 note:n1(via #Tech) note:n2(via #Income) buy:t1"},
      // Through two tags only: once, from the first tag.
      {{{3, "t-div"}, {3, "t-tech"}}, "cash:t2 note:n1 note:n2"},
      {{{1, "AAPL"}, {2, "t-tech"}, {4, "x"}}, "cash:t2"},
      {{}, "cash:t2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_text(events_store::markers_for_subjects(store, c.keys)), c.expected);
}

// Lists gathered in key order and merged by time: markers of one time keep the order they
// were gathered in, the securities' first, then the tags', then the general ones.
TEST(EventsStore, APaneMergesItsListsByTimeKeepingTheGatheringOrderAtEqualTimes) {
  using Kind = EventMarkerKind;
  // Filled by hand instead of through build, so the times can be small numbers that collide on
  // purpose. The sell a2 sits in both AAPL's and the tag's list at time 30, to check that it comes
  // out once.
  EventsStore store;
  store.per_security["AAPL"] = {marker_at(Kind::Buy, "a1", 10), marker_at(Kind::Sell, "a2", 30),
                                marker_at(Kind::Buy, "a3", 30)};
  store.per_security["MSFT"] = {marker_at(Kind::Buy, "m1", 5), marker_at(Kind::Buy, "m2", 10),
                                marker_at(Kind::Buy, "m3", 40)};
  store.per_tag["t"] = {marker_at(Kind::Note, "n1", 10), marker_at(Kind::Sell, "a2", 30),
                        marker_at(Kind::Note, "n2", 30)};
  store.portfolio = {marker_at(Kind::Cash, "c1", 0), marker_at(Kind::Cash, "c2", 10),
                     marker_at(Kind::Cash, "c3", 50)};
  using events_store::MarkerKey;
  // The tag key is given first, yet securities are gathered before tags; among the securities the
  // given order holds, MSFT before AAPL. At time 10 this gives m2, a1, n1, c2. At time 30 it gives
  // a2, a3, n2, with the tag's copy of a2 left out.
  EXPECT_EQ(list_text(events_store::markers_for_subjects(store, {{3, "t"}, {0, "MSFT"}, {0, "AAPL"}})),
            "cash:c1 buy:m1 buy:m2 buy:a1 note:n1 cash:c2 sell:a2 buy:a3 note:n2 buy:m3 cash:c3");
  EXPECT_EQ(list_text(events_store::markers_for_subjects(store, {{0, "AAPL"}})),
            "cash:c1 buy:a1 cash:c2 sell:a2 buy:a3 cash:c3");
}

TEST(EventMarkers, TradeMarkersCarryMagnitudesAndTheirSecurity) {
  const core::Date d = day(2024, 2, 5);
  // The row names the security CASH and passes a name, but a cash marker must carry neither. The
  // amount -4.5 comes out as 4.5.
  const auto cash =
      events_store::trade_marker(trade("t1", K::Interest, "CASH", d, "3", "-4.5", "1.5"), "Cash fund");
  // An ASSERT, not an EXPECT, because the lines after it dereference the optional.
  ASSERT_TRUE(cash);
  EXPECT_EQ(cash->kind, EventMarkerKind::Cash);
  EXPECT_FALSE(cash->security);
  EXPECT_FALSE(cash->security_name);
  EXPECT_EQ(cash->account, "acct-1");
  EXPECT_EQ(cash->quantity, 3);
  EXPECT_EQ(cash->amount, 4.5);
  EXPECT_TRUE(cash->has_price);
  EXPECT_EQ(cash->price, 1.5);
  EXPECT_EQ(cash->ts, charts::utc_midnight(d));
  EXPECT_EQ(cash->date, d);

  const auto sell =
      events_store::trade_marker(trade("t2", K::Sell, "AAPL", d, "-10", "-1500.25", "0"), "  Apple Inc. ");
  ASSERT_TRUE(sell);
  EXPECT_EQ(sell->quantity, 10);
  EXPECT_EQ(sell->amount, 1500.25);
  // A price of 0 counts as no price.
  EXPECT_FALSE(sell->has_price);
  EXPECT_EQ(sell->security, "AAPL");
  // The name is trimmed at both ends; one made of spaces alone, as checked next, becomes absent
  // instead of empty.
  EXPECT_EQ(sell->security_name, "Apple Inc.");
  EXPECT_FALSE(events_store::trade_marker(trade("t3", K::Buy, "AAPL", d), "   ")->security_name);
  EXPECT_FALSE(events_store::trade_marker(trade("t4", K::Fee, "AAPL", d), "Apple"));
}

// A buy is dropped when a dividend of the same security falls on the same date. Sells are not
// touched: s1 shares its missing security and its date with d1 and still stays.
TEST(EventMarkers, OnlyTheBuyOfAReinvestedDividendIsDropped) {
  const core::Date d = day(2024, 6, 3);
  const core::Date next = day(2024, 6, 4);
  // Unlike marker_at, this sets the security and the date, which the matching depends on.
  auto marker = [](EventMarkerKind kind, const char* id, std::optional<std::string> security,
                   core::Date date) {
    EventMarker m;
    m.kind = kind;
    m.id = id;
    m.security = std::move(security);
    m.date = date;
    m.ts = charts::utc_midnight(date);
    return m;
  };
  using E = EventMarkerKind;
  // b1 goes although it stands before d1 in the input, so the dividend is found wherever it is in
  // the list. b2 is another security and b3 is a day later, so both stay, in their original order.
  EXPECT_EQ(
      list_text(events_store::marker_keys({marker(E::Buy, "b1", "X", d), marker(E::Dividend, "d1", "X", d),
                                           marker(E::Buy, "b2", "Y", d), marker(E::Buy, "b3", "X", next)})),
      "div:d1 buy:b2 buy:b3");
  // An absent security matches only an absent one.
  EXPECT_EQ(list_text(events_store::marker_keys(
                {marker(E::Dividend, "d1", std::nullopt, d), marker(E::Buy, "b1", "X", d),
                 marker(E::Buy, "b2", std::nullopt, d), marker(E::Sell, "s1", std::nullopt, d)})),
            "div:d1 buy:b1 sell:s1");
}

state::MarketEventMap market_events() {
  std::map<std::string, state::MarketEventsEntry> m;
  // Either EPS figure can be missing, which gives the different title forms checked below: actual
  // with estimate, actual alone, estimate alone, or neither.
  auto earnings = [](core::Date date, std::optional<const char*> actual, std::optional<const char*> estimate,
                     bool upcoming = false) {
    state::ChartEvent e;
    e.kind = state::ChartEvent::Kind::Earnings;
    e.date = date;
    e.time = charts::utc_midnight(date);
    if (actual) e.eps_actual = core::Decimal::parse(*actual).value();
    if (estimate) e.eps_estimate = core::Decimal::parse(*estimate).value();
    e.upcoming = upcoming;
    return e;
  };
  state::ChartEvent filing;
  filing.kind = state::ChartEvent::Kind::Filing;
  filing.date = day(2024, 2, 2);
  filing.time = charts::utc_midnight(filing.date);
  filing.form = "10-K";
  filing.accession = "0000320193-24-000006";
  filing.url = "https://example.test/10k";
  state::ChartEvent blank_filing = filing;
  // The same filing without a form. It must give no marker, so the six events made here yield
  // five.
  blank_filing.form.clear();
  m["AAPL"] = {"AAPL",
               {filing, blank_filing, earnings(day(2024, 10, 30), "1.234", "1.1"),
                earnings(day(2025, 1, 30), std::nullopt, std::nullopt, true)}};
  // A company reporting in euros: its EPS reads in them.
  auto in_euros = [](state::ChartEvent e) {
    e.currency = core::Currency::EUR;
    return e;
  };
  m["MSFT"] = {"MSFT",
               {in_euros(earnings(day(2024, 4, 25), "2.94", std::nullopt)),
                in_euros(earnings(day(2024, 7, 30), std::nullopt, "2.93"))}};
  return std::make_shared<const decltype(m)>(std::move(m));
}

TEST(CompanyEventMarkers, EarningsAndFilingsOfThePaneTickers) {
  using S = core::PaneSubject;
  // The ticker is in lower case while the event map's key is "AAPL". It must still be found, and
  // the marker ids keep the subject's own spelling, as in "earnings-aapl-2024-10-30".
  const std::vector<S> subjects = {
      {S::Kind::Ticker, "aapl"}, {S::Kind::Portfolio, ""}, {S::Kind::Ticker, "MSFT"}};
  const auto markers = events::earnings_and_filing_markers(subjects, market_events(), {});
  std::vector<std::string> seen;
  for (const auto& m : markers) seen.push_back(m.id + " | " + m.title.value_or(""));
  // The two companies' markers are interleaved by date. EPS is shown with two decimals, so 1.234
  // reads $1.23 and 1.1 reads $1.10. The quarter follows the event's date: April 25 gives Q2,
  // October 30 gives Q4 and January 30 gives Q1.
  const std::vector<std::string> expected = {
      "filing-aapl-0000320193-24-000006 | 10-K \u00B7 filed Feb 2, 2024",
      "earnings-MSFT-2024-04-25 | Q2 EPS \u20ac2.94",
      "earnings-MSFT-2024-07-30 | Q3 EPS est \u20ac2.93",
      "earnings-aapl-2024-10-30 | Q4 EPS $1.23 vs $1.10 est",
      "earnings-aapl-2025-01-30 | Q1 earnings",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(markers[3].earnings->period, "Q4 2024");
  EXPECT_EQ(markers[1].currency, core::Currency::EUR) << "the pin's details read the same currency";
  // The flag is tested through a mask, so other bits in it would not disturb the check.
  EXPECT_EQ(markers[3].flag & events_store::kUpcomingFlag, 0);
  EXPECT_EQ(markers[4].flag & events_store::kUpcomingFlag, events_store::kUpcomingFlag);
  EXPECT_EQ(markers[0].filing->document, "https://example.test/10k");
  EXPECT_EQ(markers[0].kind, EventMarkerKind::Filing);

  // A ticker named twice gives its markers twice; accounts and the portfolio give none.
  const auto twice = events::earnings_and_filing_markers(
      {{S::Kind::Ticker, "MSFT"}, {S::Kind::Ticker, "MSFT"}}, market_events(), {});
  ASSERT_EQ(twice.size(), 4u);
  EXPECT_EQ(twice[0].id, twice[1].id);
  EXPECT_TRUE(events::earnings_and_filing_markers({{S::Kind::Account, "A"}, {S::Kind::Portfolio, ""}},
                                                  market_events(), {})
                  .empty());
  // A null event map counts as having no events, even with tickers among the subjects.
  EXPECT_TRUE(events::earnings_and_filing_markers(subjects, nullptr, {}).empty());
}

TEST(EventFilter, ThePaneSubjectsAndSwitchesDecide) {
  using S = core::PaneSubject;
  const auto marker = marker_at;
  using E = EventMarkerKind;
  // Times run downwards from 5 to 1 in the stored list, so the output can only match if the filter
  // sorts it.
  EventMarker cash = marker(E::Cash, "cash", 5);
  EventMarker buy = marker(E::Buy, "buy", 4);
  buy.security = "AAPL";
  EventMarker note_a = marker(E::Note, "noteA", 3);
  note_a.account = "A";
  EventMarker general = marker(E::Note, "general", 2);
  EventMarker tagged = marker(E::Note, "tagged", 1);
  tagged.tag = "t-1";
  const std::vector<EventMarker> stored = {cash, buy, note_a, general, tagged};
  // Computed markers are optional, and the empty one must be skipped. earn shares time 4 with the
  // stored buy, which fixes the order at a tie: stored before computed.
  const std::vector<std::optional<EventMarker>> computed = {marker(E::Earnings, "earn", 4), std::nullopt,
                                                            marker(E::Filing, "filing", 0)};
  core::EventVisibility all;
  core::EventVisibility no_trades;
  // Turning trades off hides the cash marker as well as the buy; notes, earnings and filings stay.
  no_trades.trades = false;
  core::EventVisibility off;
  off.enabled = false;
  struct Case {
    std::vector<S> subjects;
    core::EventVisibility visibility;
    const char* expected;
  };
  // The tagged note, the buy and the company events pass for a ticker, an account or the
  // portfolio. Cash and the general note need the portfolio. noteA shows for the portfolio and for
  // its own account A, but not for account B or the ticker.
  const Case cases[] = {
      {{{S::Kind::Ticker, "AAPL"}}, all, "filing:filing note:tagged buy:buy earn:earn"},
      {{{S::Kind::Portfolio, ""}},
       all,
       "filing:filing note:tagged note:general note:noteA@A buy:buy earn:earn cash:cash"},
      {{{S::Kind::Portfolio, ""}},
       no_trades,
       "filing:filing note:tagged note:general note:noteA@A earn:earn"},
      {{{S::Kind::Account, "A"}}, all, "filing:filing note:tagged note:noteA@A buy:buy earn:earn"},
      {{{S::Kind::Account, "B"}}, all, "filing:filing note:tagged buy:buy earn:earn"},
      {{{S::Kind::Portfolio, ""}}, off, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_text(events::filter_visible(c.subjects, stored, computed, c.visibility)), c.expected);
}

}  // namespace chart_events_test
}  // namespace
}  // namespace vek::app
