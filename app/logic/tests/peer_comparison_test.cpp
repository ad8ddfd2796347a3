/*
 * Follows a security's peers from the choice stored for it to the table, the CSV file and the
 * valuation gauge, and then through editing that choice or saving it as a tag. A choice resolves
 * to at most twelve clean symbols; overviews cached for them become rows, with ranks for the
 * subject and summaries over the peers. PeerState drives this through signals, so its request
 * effect must be installed inside the scope before inputs change. Other tests fill plain inputs or
 * tables by hand. Money amounts are ranked or summed up within one currency alone, while ratios
 * ignore currency.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/pages/security/research/valuation_row.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/peers/comp_table.h"
#include "app/logic/window/peers/comparison.h"
#include "app/logic/window/peers/peer_editor.h"
#include "app/logic/window/state/app_state.h"
#include "core/fundamentals/fundamentals.h"

namespace vek::app::peers {
namespace {

using core::dec;
using Kind = state::PeerSetChoice::Kind;
using Strings = std::vector<std::string>;

// A default choice takes the related companies that the subject's overview names.
state::PeerSetChoice related() { return {}; }
// The middle field is the tag id, which a hand-made list leaves empty.
state::PeerSetChoice adhoc(Strings tickers) { return {Kind::AdHoc, "", std::move(tickers)}; }

std::vector<core::RelatedSecurity> related_list(const Strings& symbols) {
  std::vector<core::RelatedSecurity> out;
  for (const std::string& s : symbols) {
    core::RelatedSecurity r;
    r.symbol = s;
    r.name = s + " Inc";
    out.push_back(r);
  }
  return out;
}

// The target decides whether a hit is a security or a tag; ticker and name are just text beside
// it.
core::SearchHit hit(core::SearchTarget target, const char* ticker, const char* name) {
  core::SearchHit h;
  h.target = std::move(target);
  h.ticker = ticker;
  h.name = name;
  return h;
}

// The cap is the same for every company made here, and the currency stays at its default. Tests
// that care about either set it afterwards or use the overload further down that takes a currency.
core::CompanyOverview company(const std::string& symbol, const char* pe, Strings related = {}) {
  core::CompanyOverview o;
  o.symbol = symbol;
  o.name = symbol + " Corp";
  o.pe_ratio = dec(pe);
  o.market_cap = dec("1000000000");
  o.related = related_list(related);
  return o;
}

// What the table shows for one company's figure in the column, with no summaries.
std::string lone_cell_text(const std::string& column, std::optional<core::Decimal> value) {
  // A table of one row and one column: no other figure can influence the precision, so the text
  // shows the column's own format. The currency is set because a market cap is written with it.
  core::CompTable table;
  table.columns = {column};
  core::CompRow row;
  row.ticker = "ACME";
  row.currency = core::Currency::USD;
  row.cells.push_back(core::CompCell{});
  row.cells[0].value = std::move(value);
  table.rows.push_back(std::move(row));
  return comp_table(table, false, {}).rows.at(0).cells.at(0).text;
}

TEST(PeerList, ResolvesEachKindToAtMostTwelveCleanTickers) {
  Strings fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back("T" + std::to_string(i));
  Strings twelve(fifteen.begin(), fifteen.begin() + 12);
  // Blanks, the subject in lower case with spaces around it, and MSFT twice; T0 then comes again
  // with the fifteen.
  Strings noisy = {"", "  ", " aapl ", "MSFT", "msft", "T0"};
  noisy.insert(noisy.end(), fifteen.begin(), fifteen.end());
  Strings noisy_expected = {"MSFT"};
  // MSFT takes one of the twelve places, leaving eleven for T0 to T10.
  noisy_expected.insert(noisy_expected.end(), fifteen.begin(), fifteen.begin() + 11);

  struct Case {
    const char* what;
    state::PeerSetChoice set;
    Strings related;
    Strings members;
    Strings expected;
  };
  // In the tag cases the related list holds IGNORED, so a fallback from the tag to the overview
  // would show, also when the tag has no members.
  const Case cases[] = {
      {"fifteen related give the first twelve", related(), fifteen, {}, twelve},
      {"blanks, repeats and the subject are skipped", related(), noisy, {}, noisy_expected},
      {"a hand-made list in any case", adhoc({"msft", "MSFT", "goog"}), {}, {}, {"MSFT", "GOOG"}},
      {"a tag takes its members", {Kind::Tag, "t1", {}}, {"IGNORED"}, {"NVDA", "AMD"}, {"NVDA", "AMD"}},
      {"a tag without members gives nothing", {Kind::Tag, "t1", {}}, {"IGNORED"}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<core::RelatedSecurity> rel = related_list(c.related);
    EXPECT_EQ(resolve_peer_symbols("AAPL", c.set, rel, c.members), c.expected) << c.what;
  }
}

TEST(PeerList, TagMembersNeedAQuoteAndComeInIdOrder) {
  auto tags = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  // Three securities share one list of tags. XOM has a quote but carries another tag, so it tests
  // the tag and not the quote.
  auto in_t1 = std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("t1")});
  (*tags)[core::SecurityId("MSFT")] = in_t1;
  (*tags)[core::SecurityId("AMD")] = in_t1;
  (*tags)[core::SecurityId("NOQUOTE")] = in_t1;
  (*tags)[core::SecurityId("XOM")] =
      std::make_shared<const std::vector<core::TagId>>(std::vector{core::TagId("t2")});
  const state::SymbolTagMap membership = tags;
  std::map<std::string, state::QuoteRow> quotes;
  for (const char* id : {"MSFT", "AMD", "XOM"}) quotes[id].security_id = id;
  quotes["NOQUOTE"];  // a row without an id counts as no quote

  // The membership map is unordered, so the result has to be sorted: AMD comes before MSFT
  // although it was added second.
  EXPECT_EQ(tag_member_symbols(core::TagId("t1"), membership, quotes), (Strings{"AMD", "MSFT"}));
  EXPECT_TRUE(tag_member_symbols(core::TagId("none"), membership, quotes).empty());
  EXPECT_TRUE(tag_member_symbols(core::TagId("t1"), membership, {}).empty());
}

class PeerState : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // State is made inside the scope so that its signals belong to it.
    scope.run([&] { s = state::AppState::create_empty(); });
    // Peers are asked for when the Security view opens, so the tests start on it.
    s.nav.current_view.set(state::View::Security);
    // Records the symbols of each request. std::get throws if a request holds another alternative
    // than a list of symbols.
    s.shared->callbacks.reads.request_fundamentals =
        std::make_shared<const std::function<void(const state::FundamentalsRequest&)>>(
            [this](const state::FundamentalsRequest& r) { requests.push_back(std::get<Strings>(r)); });
  }
  void open(const char* symbol) {
    s.subject.open_security.set(state::RecentSecurity{symbol, "", std::nullopt});
  }
  // Copies the current map, adds or replaces by symbol and publishes the copy. Readers holding the
  // old map see no change, and setting the new pointer is what tells the effects.
  void cache(std::vector<core::CompanyOverview> list) {
    auto map =
        std::make_shared<std::map<std::string, core::CompanyOverview>>(*s.loaded.overviews.get_untracked());
    for (auto& o : list) (*map)[o.symbol] = std::move(o);
    s.loaded.overviews.set(map);
  }
  // Keyed by the symbol as given, so callers pass it in upper case, the form the lookup uses.
  void set_choice(const char* symbol, state::PeerSetChoice choice) {
    s.layout.peer_sets.update([&](PeerSets& m) { m[symbol] = std::move(choice); });
  }
  // Works the state out afresh from the signals' present values; untrack keeps the reads from
  // subscribing anything.
  PeersState now() {
    return reactive::untrack([&] { return comparison_state(s, Selections{}); });
  }
  state::AppState s;
  std::vector<Strings> requests;
};

TEST_F(PeerState, NoSelectionHasNoTableAndSendsNothing) {
  // Installing the effect runs it with no security open, which must send nothing.
  scope.run([&] { request_peer_fundamentals(s); });
  const PeersState st = now();
  EXPECT_TRUE(st.subject.empty());
  EXPECT_FALSE(st.table);
  EXPECT_TRUE(st.scatter_points.empty());
  EXPECT_TRUE(requests.empty());
}

TEST_F(PeerState, RelatedPeersAppearWithTheSubjectsOverview) {
  // Installed before anything is opened, so the later changes have to wake it.
  scope.run([&] { request_peer_fundamentals(s); });
  // Opened in lower case; the subject reads in upper case, as the overview is keyed.
  open("aapl");
  EXPECT_EQ(now().subject, "AAPL");
  // Without the subject's own overview there are no related companies to resolve: no table and no
  // request.
  EXPECT_FALSE(now().table);
  EXPECT_TRUE(requests.empty());

  // The overview names two peers; only one of them is cached.
  cache({company("AAPL", "30", {"MSFT", "GOOG"}), company("MSFT", "35")});
  const PeersState st = now();
  ASSERT_TRUE(st.table);
  // The subject and MSFT. A peer without an overview gets no row until it is cached.
  ASSERT_EQ(st.table->rows.size(), 2u);
  EXPECT_EQ(st.table->rows[0].ticker, "AAPL");
  EXPECT_TRUE(st.table->rows[0].is_subject);
  EXPECT_EQ(st.table->rows[1].ticker, "MSFT");
  // The uncached peer is asked for all the same, in sorted order.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (Strings{"GOOG", "MSFT"}));

  // A cache update with the same peers asks for nothing more.
  cache({company("GOOG", "25")});
  EXPECT_EQ(now().table->rows.size(), 3u);
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(PeerState, RequestsFollowTheMembersNotTheirOrder) {
  scope.run([&] { request_peer_fundamentals(s); });
  // Cached without related companies, so opening the security sends nothing and the first request
  // below comes from the hand-made list.
  cache({company("AAPL", "30")});
  open("AAPL");
  set_choice("AAPL", adhoc({"MSFT", "GOOG"}));
  ASSERT_EQ(requests.size(), 1u);
  set_choice("AAPL", adhoc({"GOOG", "MSFT"}));
  EXPECT_EQ(requests.size(), 1u) << "reordering sends nothing";
  set_choice("AAPL", adhoc({"GOOG", "MSFT", "AMD"}));
  ASSERT_EQ(requests.size(), 2u);
  // One added peer sends the whole list again, sorted, not just the new symbol.
  EXPECT_EQ(requests[1], (Strings{"AMD", "GOOG", "MSFT"}));
  // Leaving the page sends nothing; returning sends one request with the same members, so the
  // count goes from 2 to 3.
  s.nav.current_view.set(state::View::Overview);
  s.nav.current_view.set(state::View::Security);
  ASSERT_EQ(requests.size(), 3u) << "coming back asks again";
  EXPECT_EQ(requests[2], requests[1]);
}

TEST_F(PeerState, ExportsTheTableUnderTheSubjectAndTemplate) {
  reactive::Signal<core::CompTemplate> tmpl;
  scope.run([&] { tmpl = reactive::create_signal(core::CompTemplate(core::CompTemplate::Growth)); });
  open("MSFT");
  // An export needs the table, and the table needs the subject's overview.
  EXPECT_FALSE(peers_csv(s, tmpl)) << "no overview yet";
  // The peer's symbol starts with an equals sign, which a spreadsheet would take for a formula.
  cache({company("MSFT", "35", {"=HACK"}), company("=HACK", "20")});
  const std::optional<csv_export::ExportFile> file = peers_csv(s, tmpl);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->default_name, "peers-MSFT-growth.csv");
  // The chosen template supplies the columns after ticker and name, and its name ends the file
  // name.
  EXPECT_EQ(file->text.substr(0, file->text.find('\n')), "Ticker,Name,Mkt Cap,Rev CAGR 3Y,52w Chg");
  // A company from market data never reaches a spreadsheet as a formula.
  EXPECT_NE(file->text.find("\n'=HACK,'=HACK Corp,1000000000,,\n"), std::string::npos) << file->text;
  EXPECT_NE(file->text.find("\nPeer avg,,1000000000"), std::string::npos) << "the peer's, beside the subject";
  EXPECT_EQ(file->text.back(), '\n');
}

// The subject's row shows the multiples its header and valuation module show: the overview's
// P/E and EV/EBITDA, which every page reads, where it states them, else the ones its bars and
// statements give. A peer keeps its provider's.
TEST(PeerComparison, TheSubjectsMultiplesAreItsHeaders) {
  // Numbers picked for easy sums: 10 of income over 10 shares is 1 per share, so a close of 45
  // gives a P/E of 45 and a cap of 450; over 25 of EBITDA that is 18.
  core::FundamentalPeriod annual;
  annual.symbol = "ACME";
  annual.freq = core::PeriodFreq::Annual;
  annual.period_end = core::Date(std::chrono::year(2023), std::chrono::December, std::chrono::day(31));
  annual.revenue = dec("100");
  annual.net_income = dec("10");
  annual.ebitda = dec("25");
  annual.shares_diluted = dec("10");
  // The bar is dated after the annual period's end, so these statements are the latest at that
  // price.
  core::PriceBar bar;
  bar.ts = core::Instant(
      std::chrono::sys_days(core::Date(std::chrono::year(2024), std::chrono::March, std::chrono::day(4))) +
      std::chrono::hours(21));
  bar.close = dec("45");

  ComparisonInputs in;
  // Lower case on purpose: the choice below is stored under ACME and has to be found.
  in.selected = "acme";
  in.sets["ACME"] = adhoc({"PEER"});
  auto research = std::make_shared<state::SecurityResearch>();
  // The stated 12 and 99 differ from the computed 45 and 18, so a result tells which source was
  // used.
  research->overview = company("ACME", "12.00");
  research->overview->ev_to_ebitda = dec("99");
  research->prices = {bar};
  in.research = research;
  // Holds the peer alone, so the subject's figures can come from nowhere but its research.
  in.overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"PEER", company("PEER", "20.5")}});
  in.periods = std::make_shared<const core::PeriodsByTicker>(core::PeriodsByTicker{{"ACME", {annual}}});
  in.selections.tmpl = core::CompTemplate::TradingMultiples;

  // Returns the number of columns when the name is absent; the checks below catch that before it
  // is used as an index.
  const auto column = [](const PeersState& st, const char* name) {
    const auto& columns = st.table->columns;
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  };
  PeersState st = comparison_of(in);
  ASSERT_TRUE(st.table);
  const size_t pe = column(st, "P/E"), ev = column(st, "EV/EBITDA");
  ASSERT_LT(pe, st.table->columns.size());
  ASSERT_LT(ev, st.table->columns.size());
  ASSERT_EQ(st.table->rows.size(), 2u);
  EXPECT_EQ(lone_cell_text("P/E", st.table->rows[0].cells[pe].value), "12.0\u00d7");
  EXPECT_EQ(st.table->rows[0].cells[ev].value, dec("99")) << "the provider's, as on every other page";
  EXPECT_EQ(st.table->rows[1].cells[pe].value, dec("20.5"));
  // An overview without a P/E or EV/EBITDA takes the statements': 45 over 10 ÷ 10, 450 over 25.
  research->overview->pe_ratio.reset();
  // With both stated multiples gone, the table is built again from the bar and the annual figures.
  research->overview->ev_to_ebitda.reset();
  in.research = research;
  st = comparison_of(in);
  EXPECT_EQ(lone_cell_text("P/E", st.table->rows[0].cells[pe].value), "45.0\u00d7");
  EXPECT_EQ(st.table->rows[0].cells[ev].value, dec("18"));
  research->overview->pe_ratio = dec("12.00");

  // Another security's bars price nothing: the provider's figure stands.
  research->overview->symbol = "OTHER";
  in.research = research;
  // The research now names another company, so the subject's overview is supplied here instead.
  // 12.00 and not 45 shows that the bars were left aside.
  in.overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(
      std::map<std::string, core::CompanyOverview>{{"ACME", company("ACME", "12.00")},
                                                   {"PEER", company("PEER", "20.5")}});
  EXPECT_EQ(comparison_of(in).table->rows[0].cells[pe].value, dec("12.00"));
}

// One page, one median of the peers: the valuation's gauge line and the comparison table's
// "Peer median" row read the same figure over the same peers (the set chosen for the security,
// not its overview's related list), the security far above them left out; a peer whose cap is
// in pounds is named as left out of the cap summaries.
TEST(PeerMedians, TheGaugeAndTheTableReadOneMedianOfThePeers) {
  // Wraps the plain helper to vary the cap and its currency, which this test needs and the helper
  // fixes.
  auto overview = [](const char* symbol, const char* pe, const char* cap, core::Currency currency) {
    core::CompanyOverview o = company(symbol, pe);
    o.market_cap = dec(cap);
    o.currency = currency;
    return o;
  };
  std::map<std::string, core::CompanyOverview> overviews = {
      {"XAFY", overview("XAFY", "200", "1000000000000", core::Currency::USD)},
      {"P1", overview("P1", "7", "500000000000", core::Currency::USD)},
      {"P2", overview("P2", "7.6", "900000000000", core::Currency::USD)},
      {"P3", overview("P3", "9", "800000000000", core::Currency::GBP)},
      {"R1", overview("R1", "50", "100000000000", core::Currency::USD)}};
  // A decoy: R1 is related but not chosen, and its P/E of 50 would give it away in either median.
  overviews.at("XAFY").related = related_list({"R1"});
  ComparisonInputs in;
  in.selected = "XAFY";
  in.sets = {{"XAFY", adhoc({"P1", "P2", "P3"})}};
  in.overviews = std::make_shared<const std::map<std::string, core::CompanyOverview>>(overviews);
  in.selections.tmpl = core::CompTemplate::TradingMultiples;

  const PeersState st = comparison_of(in);
  ASSERT_TRUE(st.table);
  const components::MiniTable shown = comp_table(*st.table, true, {});
  // The subject, three peers and four summaries: row 4 is the minimum and row 5 the median.
  ASSERT_EQ(shown.rows.size(), 8u);
  const components::MiniTableRow& median = shown.rows[5];
  ASSERT_EQ(median.label, "Peer median");
  const std::vector<std::string>& columns = st.table->columns;
  const size_t pe = std::find(columns.begin(), columns.end(), "P/E") - columns.begin();
  // The middle of 7, 7.6 and 9. With the subject's 200 it would be halfway between 7.6 and 9,
  // which is 8.3.
  EXPECT_EQ(st.table->median[pe], dec("7.6")) << "not 8.3 with the security, nor R1's 50";
  // 500 and 900 billion average to 700; P3's 800 is in pounds and stays out.
  EXPECT_EQ(median.cells[0].text, "$700.00B") << "the two dollar caps";
  EXPECT_EQ(median.cells[0].subtext, "excl. P3");

  security::valuation::ValuationInputs gauge;
  gauge.symbol = "XAFY";
  gauge.overviews = &overviews;
  gauge.multiple_key = "pe_ltm";
  // Gives the gauge the list resolved from the same inputs as the table, so both read the same
  // companies.
  gauge.peers = peer_list(in);
  const security::valuation::ValuationView view = security::valuation::build_view(gauge);
  ASSERT_FALSE(view.stats.empty());
  const security::valuation::MultipleHistoryRow& row = view.stats.front();
  EXPECT_EQ(row.related_median, st.table->median[pe]);
  const std::optional<std::string> line = security::research::related_median_text(row, 1);
  ASSERT_TRUE(line);
  // The wording is compared too, so the gauge has to round as the table does.
  EXPECT_EQ(*line, "Peer median " + median.cells[pe].text);

  // Without a list of its own the gauge reads the related companies, as before.
  gauge.peers.reset();
  EXPECT_EQ(security::valuation::build_view(gauge).stats.front().related_median, dec("50"));
}

TEST(CompCells, TextsFollowTheColumn) {
  struct Case {
    const char* column;
    std::optional<core::Decimal> value;
    const char* expected;
  };
  // One-decimal multiples round halves to the even digit: 18.25 gives 18.2 and 18.35 gives 18.4.
  // Plain numbers and percentages drop trailing zeros, ROE shows a plus sign where dividend yield
  // has none, and a missing value is a dash.
  const Case cases[] = {
      {"P/E", dec("18.25"), "18.2×"},      {"P/E", dec("18.35"), "18.4×"},
      {"EV/EBITDA", dec("20.0"), "20.0×"}, {"Beta", dec("1.10"), "1.1"},
      {"Short Ratio", dec("3"), "3"},      {"ROE", dec("0.1234"), "+12.34%"},
      {"52w Chg", dec("-0.05"), "-5%"},    {"Div Yield", dec("0.0125"), "1.25%"},
      {"P/S", std::nullopt, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(lone_cell_text(c.column, c.value), c.expected) << c.column;
  EXPECT_NE(lone_cell_text("Mkt Cap", dec("3100000000000")).find("3.1"), std::string::npos);
}

TEST(CompCells, OnlyPeerRowsOpenAndOnlyTheSubjectShowsRanks) {
  core::CompTable table;
  table.columns = {"P/E", "Beta"};
  // Value 30 at rank 2 of 3. The peer's row gets the same cell, so its missing rank shows that the
  // row decides and not the cell.
  core::CompCell ranked{dec("30"), 2, 3, std::nullopt};
  core::CompCell empty;
  table.rows.push_back({"AAPL", "Apple", {ranked, empty}, true});
  table.rows.push_back({"MSFT", "Microsoft", {ranked, empty}, false});
  // All four summaries get one value; the test is about their order and kind. The second column
  // has none, so it must show dashes.
  table.min = table.median = table.avg = table.max = {dec("30"), std::nullopt};
  Strings opened;
  // The callback receives the ticker of the clicked row.
  const components::MiniTable t =
      comp_table(table, true, [&](const std::string& ticker) { opened.push_back(ticker); });
  EXPECT_EQ(t.label_header, "Company");
  EXPECT_EQ(t.label_width, kLabelColumnWidth);
  ASSERT_EQ(t.rows.size(), 6u);
  EXPECT_EQ(t.rows[0].kind, components::RowKind::Highlight);
  // Opening the subject from its own table would lead nowhere new, so its row takes no click.
  EXPECT_FALSE(t.rows[0].on_click);
  EXPECT_EQ(t.rows[0].cells[0].subtext, "2/3");
  EXPECT_FALSE(t.rows[1].cells[0].subtext);
  EXPECT_EQ(t.rows[0].cells[1].text, "—");
  EXPECT_EQ(t.rows[0].cells[1].tone, components::CellTone::Muted);
  ASSERT_TRUE(t.rows[1].on_click);
  (*t.rows[1].on_click)();
  EXPECT_EQ(opened, Strings{"MSFT"});
  const char* summary[] = {"Peer min", "Peer median", "Peer avg", "Peer max"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.rows[2 + i].label, summary[i]);
    EXPECT_EQ(t.rows[2 + i].kind, components::RowKind::Summary);
    EXPECT_FALSE(t.rows[2 + i].on_click);
    EXPECT_EQ(t.rows[2 + i].cells[0].text, "30.0×");
    EXPECT_EQ(t.rows[2 + i].cells[1].text, "—");
  }
}

// Chosen over the helper above by its currency argument. It returns the symbol and overview pair
// that build_table takes and spells out cap and P/E.
core::PeerCompany company(const char* ticker, core::Currency currency, const char* cap, const char* pe) {
  core::CompanyOverview o;
  o.symbol = ticker;
  o.name = std::string(ticker) + " plc";
  o.currency = currency;
  o.market_cap = dec(cap);
  o.pe_ratio = dec(pe);
  return {ticker, o};
}

// The cap summaries sum up only the peers' caps in the subject's currency, and name the others
// they leave out; raw caps in two currencies are no comparison.
TEST(CompCells, EachMarketCapInItsCompanysCurrencyAndSummariesOverOneCurrency) {
  using C = core::Currency;
  struct Case {
    const char* name;
    std::vector<core::PeerCompany> peers;
    Strings caps;
    const char* summary_cap;  // Min, Median, Avg and Max alike when all read the same
    std::optional<std::string> remark;
    std::optional<std::string> note;
  };
  // In the first case both peers use other currencies than the subject's pounds, so no cap is left
  // to sum up and the summaries show dashes. In the second there is a single peer cap, so minimum,
  // median, average and maximum agree.
  const Case cases[] = {
      {"usd, gbp and eur",
       {company("XAAS", C::GBP, "55390000000", "12"), company("XAAB", C::USD, "3100000000000", "32.1"),
        company("XAAC", C::EUR, "8200000000", "20")},
       {"£55.39B", "$3.10T", "€8.20B"},
       "—",  // no peer's cap is in pounds
       "Over the caps in GBP; XAAB (USD), XAAC (EUR) left out.",
       "excl. XAAB, XAAC"},
      {"all in pounds",
       {company("XAAS", C::GBP, "55390000000", "12"), company("XAAB", C::GBP, "55390000000", "14")},
       {"£55.39B", "£55.39B"},
       "£55.39B",
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::CompTable table =
        core::comps::build_table("XAAS", c.peers, {}, {}, core::CompTemplate::TradingMultiples);
    const components::MiniTable t = comp_table(table, true, {});
    ASSERT_EQ(t.columns.front(), "Mkt Cap");
    ASSERT_EQ(t.rows.size(), c.caps.size() + 4);
    for (size_t r = 0; r < c.caps.size(); ++r) EXPECT_EQ(t.rows[r].cells[0].text, c.caps[r]);
    // The four rows behind the companies are the summaries; each is checked for the same figure,
    // remark and note.
    for (size_t r = c.caps.size(); r < t.rows.size(); ++r) {
      const components::MiniTableCell& cap = t.rows[r].cells[0];
      EXPECT_EQ(cap.text, c.summary_cap) << t.rows[r].label;
      EXPECT_EQ(cap.tooltip, c.remark) << t.rows[r].label;
      EXPECT_EQ(cap.subtext, c.note) << t.rows[r].label;
      // Ratios have no currency: their summaries stand whatever the companies' currencies.
      EXPECT_NE(t.rows[r].cells[1].text, "—") << t.rows[r].label;
      EXPECT_FALSE(t.rows[r].cells[1].tooltip);
    }
  }
}

// A £ cap beside $ caps is not ranked as if the numbers compared: the subject's note counts
// only the caps in its currency and says how many were left out; each one left out says why.
TEST(CompCells, TheCapRankLeavesOutCompaniesInAnotherCurrencyAndSaysSo) {
  using C = core::Currency;
  // In dollars the caps are 195, 300 and 50 billion, which puts the subject second of three. The
  // pound and euro caps sit on either side of it, so counting them would change both the rank and
  // the total.
  const std::vector<core::PeerCompany> peers = {
      company("XAAS", C::USD, "195000000000", "30"), company("XAAB", C::GBP, "900000000000", "12"),
      company("XAAC", C::USD, "300000000000", "20"), company("XAAD", C::EUR, "100000000000", "25"),
      company("XAAE", C::USD, "50000000000", "40")};
  const core::CompTable table =
      core::comps::build_table("XAAS", peers, {}, {}, core::CompTemplate::TradingMultiples);
  const components::MiniTable t = comp_table(table, false, {});
  ASSERT_EQ(t.rows.size(), 5u);
  const components::MiniTableCell& own = t.rows[0].cells[0];
  // The raw numbers would rank it 3/5 under the £900B.
  EXPECT_EQ(own.subtext, "2/3");
  const std::string among = rank_among_text(3, C::USD, 2);
  EXPECT_EQ(among, "Ranked among the 3 caps in USD; 2 others left out.");
  // A cell's remark sits in its derivation note if it has a derivation, else in its tooltip; the
  // checks accept either place.
  auto remark = [](const components::MiniTableCell& c) -> std::optional<std::string> {
    if (c.derivation) return c.derivation->note;
    return c.tooltip;
  };
  EXPECT_EQ(remark(own), among);
  EXPECT_EQ(remark(t.rows[1].cells[0]), rank_left_out_text(C::GBP, C::USD));
  EXPECT_EQ(remark(t.rows[3].cells[0]), rank_left_out_text(C::EUR, C::USD));
  EXPECT_EQ(remark(t.rows[2].cells[0]), std::nullopt);  // ranked in USD: nothing to say
  EXPECT_NE(rank_left_out_text(C::GBP, C::USD).find("GBP"), std::string::npos);
  // The P/E ranks all five, and none of its cells speaks of currencies.
  EXPECT_EQ(t.rows[0].cells[1].subtext, "2/5");
  for (const components::MiniTableRow& row : t.rows)
    EXPECT_EQ(remark(row.cells[1]), std::nullopt) << row.label;

  // The cap summaries take the peers' caps in USD only ($50B, $300B: the subject's $195B is what
  // they are read against) and name the others.
  const components::MiniTable summed = comp_table(table, true, {});
  // Five companies and four summaries, which puts the median at row 6. Its cap is the mean of 50
  // and 300 billion.
  ASSERT_EQ(summed.rows.size(), 9u);
  EXPECT_EQ(summed.rows[6].label, "Peer median");
  EXPECT_EQ(summed.rows[6].cells[0].text, "$175.00B");
  EXPECT_EQ(summed.rows[6].cells[0].tooltip, "Over the caps in USD; XAAB (GBP), XAAD (EUR) left out.");
  EXPECT_EQ(summed.rows[6].cells[0].subtext, "excl. XAAB, XAAD");
  EXPECT_EQ(summed.rows[6].cells[1].tooltip, std::nullopt);  // the P/E sums up all four peers
  // Two names still fit in the note; with three it gives a count instead.
  EXPECT_EQ(summary_left_out_note({"A (GBP)", "B (EUR)", "C (CAD)"}), "excl. 3 in other currencies");

  // One currency: no remark at all.
  const std::vector<core::PeerCompany> dollars = {company("XAAS", C::USD, "195000000000", "30"),
                                                  company("XAAC", C::USD, "300000000000", "20")};
  const components::MiniTable same = comp_table(
      core::comps::build_table("XAAS", dollars, {}, {}, core::CompTemplate::TradingMultiples), false, {});
  EXPECT_EQ(same.rows[0].cells[0].subtext, "2/2");
  for (const components::MiniTableRow& row : same.rows) EXPECT_EQ(remark(row.cells[0]), std::nullopt);

  // Without a subject (a tag's members) no rank shows, so none is explained.
  const components::MiniTable members = comp_table(
      core::comps::build_table("", peers, {}, {}, core::CompTemplate::TradingMultiples), false, {});
  // Every row is a plain member here, so neither a rank nor a reason for a missing one may appear.
  for (const components::MiniTableRow& row : members.rows) {
    EXPECT_EQ(remark(row.cells[0]), std::nullopt) << row.label;
    EXPECT_FALSE(row.cells[0].subtext) << row.label;
  }
}

TEST(CompCells, EachColumnWritesItsCompaniesAndSummariesAtOnePrecision) {
  core::CompTable table;
  table.columns = {"P/E", "ROE", "Beta", "EV/EBITDA"};
  // A null pointer makes a cell without a value; rank fields stay empty.
  auto cell = [](const char* v) {
    return core::CompCell{v ? std::optional(dec(v)) : std::nullopt, {}, {}, {}};
  };
  table.rows.push_back({"XAAS", "S", {cell("12"), cell("0.013"), cell("1"), cell("9")}, true});
  table.rows.push_back({"XAAB", "B", {cell("32.1"), cell("0.0135"), cell("1.25"), cell("11")}, false});
  table.rows.push_back({"XAAC", "C", {cell(nullptr), cell("-0.2"), cell("0.5"), cell("-4")}, false});
  // Summaries are typed in, not computed, because the test is about how the table writes them.
  table.min = {dec("12"), dec("-0.2"), dec("0.5"), dec("-4")};
  table.median = {dec("22.05"), dec("0.013"), dec("1"), dec("9")};
  table.avg = {dec("22.05"), dec("-0.0578"), dec("0.9167"), dec("5.3333")};
  table.max = {dec("32.1"), dec("0.0135"), dec("1.25"), dec("11")};
  const components::MiniTable t = comp_table(table, true, {});
  // The figure needing the most places sets them for the column: 1.25 makes a beta of 1 read 1.00,
  // and 0.0135 makes 0.013 read +1.30%. Multiples stay at one place, 22.05 rounds to the even
  // 22.0, and a negative multiple reads n/m, in summaries too.
  const std::vector<Strings> expected = {
      {"12.0×", "+1.30%", "1.00", "9.0×"},  {"32.1×", "+1.35%", "1.25", "11.0×"},
      {"—", "-20.00%", "0.50", "n/m"},      {"12.0×", "-20.00%", "0.50", "n/m"},
      {"22.0×", "+1.30%", "1.00", "9.0×"},  {"22.0×", "-5.78%", "0.92", "5.3×"},
      {"32.1×", "+1.35%", "1.25", "11.0×"},
  };
  ASSERT_EQ(t.rows.size(), expected.size());
  for (size_t r = 0; r < t.rows.size(); ++r) {
    Strings texts;
    for (const components::MiniTableCell& c : t.rows[r].cells) texts.push_back(c.text);
    EXPECT_EQ(texts, expected[r]) << t.rows[r].label;
  }
  // Without summaries the companies alone still read at one place, as a lone figure does.
  table.columns = {"P/E"};
  // Rows are cut to one cell to match the single column left. Both figures are then whole numbers
  // and still show one decimal.
  for (core::CompRow& row : table.rows) row.cells.resize(1);
  table.rows[1].cells[0].value = dec("14");
  EXPECT_EQ(comp_table(table, false, {}).rows[0].cells[0].text, "12.0×");
  EXPECT_EQ(lone_cell_text("P/E", dec("32.10")), "32.1×");
}

class PeerEditor : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      sets = reactive::create_signal(PeerSets{});
      // Starts with text in it, so that clearing the query can be seen.
      query = reactive::create_signal(std::string("ms"));
    });
  }
  // Throws if AAPL has no stored choice, so call it after a first add or set.
  Strings listed() { return sets.get_untracked().at("AAPL").tickers; }
  reactive::Signal<PeerSets> sets;
  reactive::Signal<std::string> query;
};

TEST_F(PeerEditor, AddingAndRemovingKeepTheListClean) {
  // AAPL has no stored choice yet: the add creates a hand-made list and stores the ticker in upper
  // case.
  add_adhoc_ticker(sets, query, "AAPL", "msft");
  EXPECT_EQ(listed(), Strings{"MSFT"});
  EXPECT_EQ(query.get_untracked(), "") << "an add clears the query";
  // Refilled so the next check shows that a ticker refused as a repeat clears the query too.
  query.set("x");
  add_adhoc_ticker(sets, query, "AAPL", "Msft");
  EXPECT_EQ(listed(), Strings{"MSFT"}) << "listed in another case";
  EXPECT_EQ(query.get_untracked(), "");
  // MSFT is already listed, so T0 to T10 fill the twelve places and T11 is dropped.
  for (int i = 0; i < 12; ++i) add_adhoc_ticker(sets, query, "AAPL", "T" + std::to_string(i));
  EXPECT_EQ(listed().size(), 12u) << "twelve at most";
  EXPECT_EQ(listed().back(), "T10");

  // Set directly with a repeat, which adding would not allow; one removal has to take out both
  // copies and keep the others in order.
  sets.set({{"AAPL", adhoc({"MSFT", "GOOG", "MSFT", "AMD"})}});
  remove_adhoc_ticker(sets, "AAPL", "MSFT");
  EXPECT_EQ(listed(), (Strings{"GOOG", "AMD"}));
  remove_adhoc_ticker(sets, "AAPL", "GOOG");
  remove_adhoc_ticker(sets, "AAPL", "AMD");
  EXPECT_EQ(sets.get_untracked().at("AAPL").kind, Kind::AdHoc) << "an emptied list stays hand-made";

  sets.set({{"AAPL", state::PeerSetChoice{Kind::Tag, "t1", {}}}});
  add_adhoc_ticker(sets, query, "AAPL", "MSFT");
  EXPECT_EQ(sets.get_untracked().at("AAPL").kind, Kind::Tag) << "a tag choice is left alone";
}

TEST(PeerSuggestions, HideTheSubjectAndListedTickers) {
  std::string searched;
  size_t limit = 0;
  // Notes the query and limit it is called with. Of its hits, the subject comes in lower case, one
  // is a tag and one is already listed, which leaves MSFT.
  SymbolSearch search = [&](std::string_view q, size_t n) {
    searched = std::string(q);
    limit = n;
    std::vector<core::SearchHit> hits;
    hits.push_back(hit(core::SecurityId("AAPL"), "aapl", "Apple"));
    hits.push_back(hit(core::SecurityId("MSFT"), "MSFT", "Microsoft"));
    hits.push_back(hit(core::TagId("t1"), "", "Tech"));
    hits.push_back(hit(core::SecurityId("GOOG"), "GOOG", "Alphabet"));
    return hits;
  };
  const Strings listed = {"goog"};
  const std::optional<std::vector<Suggestion>> found = ticker_suggestions("  m  ", search, "AAPL", listed);
  ASSERT_TRUE(found);
  // The query reaches the search trimmed.
  EXPECT_EQ(searched, "m");
  EXPECT_EQ(limit, kSuggestionLimit);
  EXPECT_EQ(*found, (std::vector<Suggestion>{{"MSFT", "Microsoft"}}));
  EXPECT_FALSE(ticker_suggestions("   ", search, "AAPL", listed)) << "a cleared query offers nothing";
  EXPECT_FALSE(ticker_suggestions("m", {}, "AAPL", listed)) << "no index";
  // An empty list differs from nothing at all: here the search ran and every hit was dropped.
  EXPECT_TRUE(ticker_suggestions("m", search, "AAPL", Strings{"MSFT", "GOOG"})->empty());
}

TEST_F(PeerEditor, TheWideFlagFlipsAtAThousandPixels) {
  reactive::Signal<double> width;
  reactive::Signal<bool> wide;
  scope.run([&] {
    width = reactive::create_signal(0.0);
    wide = reactive::create_signal(false);
  });
  // The width is right edge minus left: 1009.5 - 10 = 999.5. The next call gives 1000.4, only 0.9
  // more, so the stored width stays.
  track_width(width, 10, 1009.5);
  EXPECT_EQ(width.get_untracked(), 999.5);
  track_width(width, 10, 1010.4);
  EXPECT_EQ(width.get_untracked(), 999.5) << "under a pixel is ignored";
  update_wide_flag(wide, 999.5);
  EXPECT_FALSE(wide.get_untracked());
  // The limit itself counts as wide.
  update_wide_flag(wide, 1000);
  EXPECT_TRUE(wide.get_untracked());
}

class SaveAsTag : public testing::UiContextTest {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    scope.run([&] {
      s = state::AppState::create_empty();
      name = reactive::create_signal(std::string());
      naming = reactive::create_signal(true);
    });
    // The context works on the state's own signals, so a save shows up in the state the checks
    // read.
    ctx.sets = s.layout.peer_sets;
    ctx.tags = s.subject.tags;
    ctx.symbol_tags = s.subject.symbol_tags;
    // Records each mutation and applies it to the window at once, so a second save finds the tag
    // made by the first.
    ctx.mutate = [this](const state::TagMutation& m) {
      sent.push_back(m);
      services::apply_tag_edit_to_window(s.subject, m, core::Instant{});
    };
  }
  // Gives an empty list when there is no map or no such tag. Sorted, so that checks do not depend
  // on the order of storage.
  Strings members_of(const core::TagId& tag) {
    Strings out;
    const state::TagMemberMap map = s.subject.tag_members.get_untracked();
    if (!map || !map->contains(tag)) return out;
    for (const core::SecurityId& id : *map->at(tag)) out.push_back(id.str());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Compares exactly, including letter case, which lets a test tell \"Tech\" from \"tech\".
  std::optional<core::TagId> tag_named(const std::string& n) {
    for (const core::Tag& t : s.subject.tags.get_untracked())
      if (t.name == n) return t.id;
    return std::nullopt;
  }
  // Opens the form before saving, so a false flag afterwards means the save closed it. The subject
  // goes in as lower case and its choice is looked up as AAPL.
  void save(const Strings& peers, const char* typed) {
    name.set(typed);
    naming.set(true);
    save_peer_set_as_tag("aapl", peers, name, ctx, naming);
  }
  state::AppState s;
  reactive::Signal<std::string> name;
  reactive::Signal<bool> naming;
  SaveContext ctx;
  std::vector<state::TagMutation> sent;
};

TEST_F(SaveAsTag, ARefusedNameIsToldAndStaysToBeMended) {
  (void)app::testing::drain_toasts();
  // The name holds an invisible character. A refusal sends no edit and leaves both the text and
  // the open form as they were, with one toast giving the reason.
  save({"MSFT"}, "Big\u2060tech");
  EXPECT_TRUE(naming.get_untracked());
  EXPECT_EQ(name.get_untracked(), "Big\u2060tech");
  EXPECT_TRUE(sent.empty());
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Tag not created");
  EXPECT_EQ(toasts[0].body, std::optional<std::string>("tag name contains invisible characters (U+2060)"));
}

TEST_F(SaveAsTag, CreatesTheTagAndSwitchesThePeerSet) {
  save({"MSFT", "GOOG"}, "  Big tech  ");
  EXPECT_FALSE(naming.get_untracked());
  // Found under the trimmed name; the blanks around it are not stored.
  const std::optional<core::TagId> tag = tag_named("Big tech");
  ASSERT_TRUE(tag);
  EXPECT_EQ(members_of(*tag), (Strings{"GOOG", "MSFT"}));
  const state::PeerSetChoice choice = s.layout.peer_sets.get_untracked().at("AAPL");
  EXPECT_EQ(choice.kind, Kind::Tag);
  // The peer set now refers to the tag by id, so it follows the tag's members instead of a fixed
  // list.
  EXPECT_EQ(choice.tag_id, tag->str());
}

TEST_F(SaveAsTag, OnePeerIsOneEditAndABlankNameNone) {
  save({"MSFT"}, "Solo");
  // Making the tag and adding its first member travel in a single mutation.
  EXPECT_EQ(sent.size(), 1u);
  ASSERT_TRUE(tag_named("Solo"));
  EXPECT_EQ(members_of(*tag_named("Solo")), Strings{"MSFT"});

  // Cleared so the check below counts the blank save alone.
  sent.clear();
  save({"MSFT", "GOOG"}, "   ");
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(naming.get_untracked()) << "the form closes all the same";
  EXPECT_EQ(s.subject.tags.get_untracked().size(), 1u);
}

// At a quit: the ticker the field opens on is no typed work; a typed name is made into the
// tag as Create makes it; a refused one holds the quit with the form left open.
TEST_F(SaveAsTag, AQuitKeepsATypedNameOrWaitsForARefusedOne) {
  (void)app::testing::drain_toasts();
  // Built before the form opens; it looks at the name and the flag when the quit asks, so one
  // object serves all three attempts.
  const state::TypedAtQuit at_quit = save_as_tag_at_quit("AAPL", {"MSFT", "GOOG"}, name, ctx, naming);
  start_save_as_tag(name, naming, "AAPL");
  // Fills in the ticker itself as a suggestion, and an untouched suggestion neither holds the quit
  // nor becomes a tag.
  EXPECT_FALSE(state::typed_holds_quit(at_quit));
  EXPECT_FALSE(tag_named("AAPL")) << "the ticker it opened on is no name typed";

  name.set("Big\u2060tech");
  EXPECT_TRUE(state::typed_holds_quit(at_quit));
  EXPECT_TRUE(naming.get_untracked()) << "the refused name stays to be mended";
  const auto toasts = app::testing::drain_toasts();
  // The refusal comes first, then the notice that the quit was stopped.
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[1].title, "Vek didn't quit");

  name.set("Big tech");
  // Asking whether the quit must wait also does the save: the tag exists and the form is closed
  // when this returns.
  EXPECT_FALSE(state::typed_holds_quit(at_quit));
  ASSERT_TRUE(tag_named("Big tech"));
  EXPECT_EQ(members_of(*tag_named("Big tech")), (Strings{"GOOG", "MSFT"}));
  EXPECT_FALSE(naming.get_untracked());
  EXPECT_TRUE(state::keep_typed_at_quit(at_quit)) << "nothing typed is left for the quit's last step";
}

TEST_F(SaveAsTag, AnExistingTagOfThatNameKeepsItsMembers) {
  save({"MSFT"}, "Tech");
  const core::TagId tech = *tag_named("Tech");
  // Differs from the stored name in case alone, so the save reuses that tag and adds the missing
  // members.
  save({"MSFT", "GOOG", "AMD"}, "tech");
  EXPECT_EQ(members_of(tech), (Strings{"AMD", "GOOG", "MSFT"})) << "MSFT was in it and stays";
  EXPECT_FALSE(tag_named("tech"));
  // The choice points at the reused tag's id, and no second tag was made.
  EXPECT_EQ(s.layout.peer_sets.get_untracked().at("AAPL").tag_id, tech.str());
}

}  // namespace
}  // namespace vek::app::peers
