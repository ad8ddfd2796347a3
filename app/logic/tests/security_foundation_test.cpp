/*
 * Checks the helper functions behind the security page against fixed inputs and exact expected
 * outputs: age texts, return tiles, ratio cells, links, id lookup, badges and table styles. The
 * fixture sets the built-in theme into one static signal and installs that signal before a test
 * body runs, so style helpers that take no theme argument get their colours through it. Tests that
 * need other tokens copy a theme, change the copy and set it into the same signal, and the next
 * SetUp puts the default back. Many tests loop over a local Case table and print the row's input
 * when a check fails.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/security/filing_links.h"
#include "app/logic/kit/security/shared_views.h"
#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/security/table_cells.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/security/derivations.h"
#include "app/logic/pages/security/research_texts.h"
#include "app/logic/pages/security/security_id.h"
#include "app/logic/pages/security/tiles.h"
#include "core/tests/time_helpers.h"
#include "core/theme/theme.h"
#include "data/clock.h"
#include "data/themes/load.h"
#include "reactive/reactive.h"

namespace vek::app::security {
namespace {

using core::dec;
using core::Decimal;
using core::theme::ThemeToken;

// Puts the accession in exactly as given, so a test can pass one without dashes or with odd
// characters. Tests copy the result and change the source or reset the accession to get the
// variants they need, and pass {} for the end date where it plays no part.
core::FundamentalPeriod edgar_period(const char* accession, core::Date end) {
  core::FundamentalPeriod p;
  p.symbol = "AAPL";
  p.period_end = end;
  p.source = core::PeriodSource::Edgar;
  p.accession = accession;
  return p;
}

class SecurityFoundation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The signal is static and shared by the tests of this fixture, so it is made once, in the
    // root scope, where it does not end with a single test. Later runs skip the creation. The set
    // that follows is still needed, because an earlier test may have left a changed theme in the
    // signal.
    if (!active_theme.is_alive())
      active_theme = reactive::Scope::root().run(
          [] { return reactive::create_signal(core::theme::built_in_default()); });
    active_theme.set(core::theme::built_in_default());
    theme::install_theme_signal(active_theme);
  }
  static inline reactive::Signal<core::theme::Theme> active_theme;
};

TEST_F(SecurityFoundation, DataAgeCountsWholeUnitsAndNeverLessThanAMinute) {
  const core::time_testing::ZoneForTest utc("UTC");
  const auto start = std::chrono::sys_days(std::chrono::year(2026) / 3 / 2) + std::chrono::hours(9);
  data::ManualClock clock(start);
  // start counts in hours, so the cast brings it to the resolution of core::Instant.
  const core::Instant now = std::chrono::time_point_cast<core::Instant::duration>(start);
  struct Case {
    int64_t seconds_ago;
    const char* expected;
  };
  // The rows sit on both sides of a step between units: 119 s is still one minute, 120 s is two.
  // Parts of a unit are dropped, so 5000 s (1 h 23 min 20 s) reads 1h and 200000 s (2 days and
  // over 7 hours) reads 2d. With -7200 the moment lies two hours ahead of the clock and the text
  // stays at the floor of 1m.
  const Case cases[] = {{0, "as of 1m ago"},     {59, "as of 1m ago"},     {90, "as of 1m ago"},
                        {119, "as of 1m ago"},   {120, "as of 2m ago"},    {3599, "as of 59m ago"},
                        {3600, "as of 1h ago"},  {5000, "as of 1h ago"},   {86399, "as of 23h ago"},
                        {86400, "as of 1d ago"}, {200000, "as of 2d ago"}, {-7200, "as of 1m ago"}};
  for (const Case& c : cases)
    EXPECT_EQ(as_of_age_text(clock, now - std::chrono::seconds(c.seconds_ago)), c.expected) << c.seconds_ago;
  // The text is read from the clock at each call, not kept.
  clock.advance(std::chrono::hours(3));
  // now has not moved but the clock stands three hours later, so the same argument gives another
  // text.
  EXPECT_EQ(as_of_age_text(clock, now), "as of 3h ago");
}

TEST_F(SecurityFoundation, ReturnTileRoundsTheTextAndColoursByWhatItShows) {
  struct Case {
    std::optional<const char*> value;
    const char* text;
    ThemeToken token;
  };
  // The colour follows the rounded text, not the raw value: -0.001 rounds to 0.00%, loses its sign
  // and takes the neutral colour. 12.345 is an exact decimal tie and goes to 12.34, not 12.35. A
  // missing value shows a dash, which keeps it apart from a real zero.
  const Case cases[] = {
      // Two places always, so neighbouring tiles read alike ("+7.50%" beside "+12.34%").
      {"12.345", "+12.34%", ThemeToken::TextPositive}, {"7.5", "+7.50%", ThemeToken::TextPositive},
      {"-3.10", "-3.10%", ThemeToken::TextNegative},   {"0", "0.00%", ThemeToken::TextSecondary},
      {"-0.001", "0.00%", ThemeToken::TextSecondary},  {std::nullopt, "\u2014", ThemeToken::TextSecondary},
  };
  for (const Case& c : cases) {
    // The explicit optional gives both branches of the conditional one type, as std::nullopt alone
    // has none to offer.
    const std::optional<Decimal> v = c.value ? std::optional<Decimal>(dec(*c.value)) : std::nullopt;
    EXPECT_EQ(return_tile_text(v), (ReturnText{c.text, c.token})) << c.text;
  }
  // The answers fit rows of three: four tiles leave two places open in the second row, five leave
  // one, and a full row or an empty grid needs no filler.
  EXPECT_EQ(grid_fillers(4), 2U);
  EXPECT_EQ(grid_fillers(3), 0U);
  EXPECT_EQ(grid_fillers(0), 0U);
  EXPECT_EQ(grid_fillers(5), 1U);
}

TEST_F(SecurityFoundation, RatioCellsExplainThemselvesOnlyWithBothPeriods) {
  const auto q4 = edgar_period("0000320193-24-000123", core::Date{std::chrono::year(2024) / 9 / 28});
  // Starts as a copy and then gets another source, no accession and a later end date, so the two
  // inputs of the derivation below can be told apart.
  core::FundamentalPeriod yahoo = q4;
  yahoo.source = core::PeriodSource::Yahoo;
  yahoo.accession.reset();
  yahoo.period_end = core::Date{std::chrono::year(2024) / 12 / 31};

  // Numerator first, then denominator, each as name, value and period. 10 / 40 gives 0.25, which
  // the formula text shows as a signed percentage, +25%.
  const RatioCell cell =
      ratio_cell("ROE (TTM)", "Net income (TTM)", dec("10"), &q4, "Total equity", dec("40"), &yahoo);
  ASSERT_TRUE(cell.value);
  EXPECT_EQ(*cell.value, dec("0.25"));
  ASSERT_TRUE(cell.derivation);
  EXPECT_EQ(cell.derivation->label, "ROE (TTM)");
  EXPECT_EQ(cell.derivation->formula, "Net income (TTM) / Total equity = +25%");
  // An EDGAR input names its accession after the source, while the Yahoo one has none and shows
  // the source name alone. The dates are the period ends, one for each input.
  EXPECT_EQ(cell.derivation->inputs,
            (std::vector<core::DerivationInput>{
                {"Net income (TTM)", "10", "EDGAR 0000320193-24-000123", "2024-09-28"},
                {"Total equity", "40", "Yahoo", "2024-12-31"}}));
  EXPECT_FALSE(cell.derivation->note);

  // One null period is enough to drop the derivation, but the value is still worked out.
  const RatioCell bare = ratio_cell("x", "a", dec("10"), nullptr, "b", dec("40"), &q4);
  EXPECT_EQ(bare.value, dec("0.25"));
  EXPECT_FALSE(bare.derivation);

  const RatioCell negative = ratio_cell("x", "a", dec("-10"), &q4, "b", dec("40"), &q4);
  EXPECT_EQ(negative.value, dec("-0.25"));
  EXPECT_TRUE(negative.derivation->formula.ends_with("= -25%"));

  // A zero denominator or a missing operand gives an empty cell with neither value nor derivation,
  // even though both periods are there.
  EXPECT_EQ(ratio_cell("x", "a", dec("10"), &q4, "b", dec("0"), &q4), RatioCell{});
  EXPECT_EQ(ratio_cell("x", "a", dec("10"), &q4, "b", std::nullopt, &q4), RatioCell{});
  EXPECT_EQ(ratio_cell("x", "a", std::nullopt, &q4, "b", dec("4"), &q4), RatioCell{});
  // A quotient beyond the decimal range is absent, never a stop.
  EXPECT_EQ(ratio_cell("x", "a", Decimal::max_value(), &q4, "b", dec("0.001"), &q4), RatioCell{});

  // The sample size is the single input, and it has neither a source nor a date because it comes
  // from no one period.
  const core::Derivation mean = mean_derivation("ROE avg", 5, "5Y");
  EXPECT_EQ(mean.formula, "mean of 5 annual values in 5Y");
  EXPECT_EQ(mean.inputs,
            (std::vector<core::DerivationInput>{{"Sample size", "5", std::nullopt, std::nullopt}}));
}

TEST_F(SecurityFoundation, RangePositionClampsAndNeedsARisingRange) {
  struct Case {
    std::optional<const char*> low, high, value;
    std::optional<double> expected;
  };
  // The position is the distance from low over the width of the range: 150 in 100 to 200 gives 50
  // / 100 = 0.5. A value of 90 would give -0.1 and is held at 0, and 250 would give 1.5 and is
  // held at 1. Equal ends would mean a division by zero, so they give no position, as do a falling
  // range and a missing operand.
  const Case cases[] = {
      {"100", "200", "150", 0.5},
      {"100", "200", "90", 0.0},
      {"100", "200", "250", 1.0},
      {"200", "200", "200", std::nullopt},
      {"200", "100", "150", std::nullopt},
      {std::nullopt, "200", "150", std::nullopt},
      {"100", "200", std::nullopt, std::nullopt},
  };
  auto opt = [](std::optional<const char*> s) { return s ? std::optional<Decimal>(dec(*s)) : std::nullopt; };
  for (const Case& c : cases) EXPECT_EQ(position_in_range(opt(c.low), opt(c.high), opt(c.value)), c.expected);
}

TEST_F(SecurityFoundation, FilingIndexLinksNeedEdgarAnAccessionAndACik) {
  FilingsBySymbol filings;
  EXPECT_FALSE(cik_for_symbol(filings, "AAPL"));
  data::repo::Filing f;
  f.cik = 320;
  f.accession = "0000320193-24-000123";
  // Second in the list and with another CIK, so the expected 320 shows that the first filing
  // decides.
  data::repo::Filing older = f;
  older.cik = 999;
  filings["AAPL"] = std::make_shared<const std::vector<data::repo::Filing>>(std::vector{f, older});
  // A symbol with an empty list is a case apart from a symbol with no entry. Both must give no
  // CIK, and the first must not read a front element that isn't there.
  filings["EMPTY"] = std::make_shared<const std::vector<data::repo::Filing>>();
  EXPECT_EQ(cik_for_symbol(filings, "AAPL"), 320U);
  // The key is compared with its case, so callers have to pass the symbol as the map spells it.
  EXPECT_FALSE(cik_for_symbol(filings, "aapl"));
  EXPECT_FALSE(cik_for_symbol(filings, "EMPTY"));
  EXPECT_FALSE(cik_for_symbol(filings, "MSFT"));

  const std::string base = "https://www.sec.gov/Archives/edgar/data/320/";
  const auto q = edgar_period("0000320193-24-000123", {});
  ASSERT_TRUE(filing_index_url(q, 320U));
  // The folder is the accession without its dashes, while the index page's name keeps them. The
  // result is an optional around a pointer-like value, hence the two stars, and the ASSERT above
  // guards the first of them.
  EXPECT_EQ(**filing_index_url(q, 320U), base + "000032019324000123/0000320193-24-000123-index.htm");
  // An accession stored without dashes is used as it is in both places; none are put back.
  EXPECT_EQ(**filing_index_url(edgar_period("000032019324000123", {}), 320U),
            base + "000032019324000123/000032019324000123-index.htm");
  // The slash and the space are percent-encoded, so the accession stays within one path segment
  // and adds no folder of its own.
  EXPECT_EQ(**filing_index_url(edgar_period("../x y", {}), 320U), base + "..%2Fx%20y/..%2Fx%20y-index.htm");
  EXPECT_FALSE(filing_index_url(q, std::nullopt));
  core::FundamentalPeriod yahoo = q;
  yahoo.source = core::PeriodSource::Yahoo;
  EXPECT_FALSE(filing_index_url(yahoo, 320U));
  core::FundamentalPeriod bare = q;
  bare.accession.reset();
  EXPECT_FALSE(filing_index_url(bare, 320U));
  // The click handler exists under the same conditions as the address. Only its presence is tested
  // here; it is not run, so the null last argument is enough.
  EXPECT_FALSE(filing_index_click(yahoo, 320U, nullptr));
  EXPECT_TRUE(filing_index_click(q, 320U, nullptr));
}

TEST_F(SecurityFoundation, WebsiteLinksOpenOnlyWebAddresses) {
  struct Case {
    const char* website;
    std::optional<const char*> target;
  };
  const Case cases[] = {
      {"example.com", "https://example.com"},
      {"  www.example.com/about ", "https://www.example.com/about"},
      {"http://example.com", "http://example.com"},
      {"HTTPS://Example.com", "HTTPS://Example.com"},
      {"example.com:8080/x", "https://example.com:8080/x"},
      {"/etc/passwd", "https:///etc/passwd"},
      {"mailto:ir@example.com", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = website_target(c.website);
    if (c.target) {
      // Stops the test before an empty optional would be dereferenced on the next line.
      ASSERT_TRUE(got) << c.website;
      EXPECT_EQ(*got, *c.target);
    } else {
      EXPECT_FALSE(got) << c.website;
    }
  }
}

TEST_F(SecurityFoundation, SecurityIdsResolveFromTheRouteRowsAndRecords) {
  state::PositionRow brk;
  brk.security_id = "sec-brk";
  brk.symbol = "BRK.B";
  state::PositionRow umlaut;
  umlaut.security_id = "sec-umlaut";
  umlaut.symbol = "\u00e4bc";
  std::vector<state::PositionRow> rows = {brk, umlaut};
  core::Security known;
  known.id = core::SecurityId("VOO-ID");
  known.ticker = "VOO";
  // Shares the ticker VOO and stands later in the list, so the expected VOO-ID shows that the
  // first record wins.
  core::Security second = known;
  second.id = core::SecurityId("VOO-LATER");
  // The benchmark's bars are kept under a row of their own that carries its ticker: a page
  // of that ticker is no page of that row.
  core::Security kept;
  kept.id = core::SecurityId("__benchmark_SPY__");
  kept.ticker = "SPY";
  std::vector<core::Security> securities = {known, second, kept};
  struct Case {
    SecurityRef ref;
    const char* expected;
  };
  const Case cases[] = {
      {{"BRK.B", "", std::string()}, ""},
      {{"AAPL", "", std::string("explicit")}, "explicit"},
      {{" brk.b ", "", std::nullopt}, "sec-brk"},
      {{"\u00c4BC", "", std::nullopt}, "\u00c4BC"},
      {{"\u00e4bc", "", std::nullopt}, "sec-umlaut"},
      {{"msft", "", std::nullopt}, "MSFT"},
      {{"voo", "", std::nullopt}, "VOO-ID"},
      {{"spy", "", std::nullopt}, "SPY"},
      {{" \t ", "", std::nullopt}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_security_id(c.ref, rows, securities), c.expected) << c.ref.symbol;
  // No selection stays absent, which differs from a blank symbol, whose id is an empty string.
  EXPECT_EQ(selected_security_id(std::nullopt, rows, securities), std::nullopt);
  EXPECT_EQ(selected_security_id(SecurityRef{"brk.b", "", std::nullopt}, rows, securities), "sec-brk");
}

TEST_F(SecurityFoundation, OnlyBuysSellsAndDividendsMakeASecurityHeld) {
  auto row = [](const char* id, core::TransactionKind kind) {
    state::TransactionRow t;
    t.security_id = id;
    t.kind = kind;
    return t;
  };
  using K = core::TransactionKind;
  // One transaction for each kind listed, under an id of its own, so an answer rests on that kind
  // alone.
  const std::vector<state::TransactionRow> rows = {row("XFER", K::Transfer), row("SPLIT", K::Split),
                                                   row("DIV", K::Dividend),  row("BUY", K::Buy),
                                                   row("SELL", K::Sell),     row("FEE", K::Fee)};
  struct Case {
    std::optional<std::string> id;
    bool held;
  };
  // The lower-case buy shows that ids are compared with their case, and an absent id counts as not
  // held.
  const Case cases[] = {{"XFER", false}, {"SPLIT", false}, {"DIV", true},  {"BUY", true},
                        {"SELL", true},  {"FEE", false},   {"buy", false}, {std::nullopt, false}};
  for (const Case& c : cases) EXPECT_EQ(security_is_held(c.id, rows), c.held) << c.id.value_or("none");
}

TEST_F(SecurityFoundation, ChangeBadgeHasNoArrowForAChangeThatReadsZero) {
  // The badge takes a fraction, where the return tile above takes a percentage: 0.125 reads
  // +12.50%. -0.00001 is -0.001%, which rounds to zero and so has neither sign nor arrow.
  EXPECT_EQ(change_badge_text(dec("0")), "0.00%");
  EXPECT_EQ(change_badge_text(dec("-0.00001")), "0.00%");
  EXPECT_EQ(change_badge_text(dec("0.125")), "\u2191 +12.50%");
  EXPECT_EQ(change_badge_text(dec("-0.0321")), "\u2193 -3.21%");
  const core::theme::Theme t = core::theme::built_in_default();
  // The style helper takes no theme, so this comparison rests on SetUp having put the same
  // built-in default into the signal.
  EXPECT_EQ(change_badge_style(dec("0.125")).color, theme::color(t, ThemeToken::TextPositive));
  EXPECT_EQ(change_badge_style(dec("0.125")).background, theme::color(t, ThemeToken::BgGain));
  EXPECT_EQ(change_badge_style(dec("-0.0321")).background, theme::color(t, ThemeToken::BgLoss));
  // No arrow and no gain or loss colour either.
  for (const char* zero : {"0", "-0.00001", "0.00004"}) {
    // 0.00004 is 0.004%, which also rounds to 0.00%, so a tiny gain looks as neutral as a tiny
    // loss.
    EXPECT_EQ(change_badge_style(dec(zero)).color, theme::color(t, ThemeToken::TextSecondary)) << zero;
    EXPECT_EQ(change_badge_style(dec(zero)).background, theme::color(t, ThemeToken::BgSecondary)) << zero;
  }
}

TEST_F(SecurityFoundation, ChipAndLinkColours) {
  const core::theme::Theme t = core::theme::built_in_default();
  const core::theme::Color blue{0x50, 0x91, 0xD7, 255};
  // Sector names match without regard to case, and a name that is no known sector falls back to
  // the colour for other categories.
  EXPECT_EQ(sector_text_color(t, "Technology"), blue);
  EXPECT_EQ(sector_text_color(t, "technology"), blue);
  EXPECT_EQ(sector_text_color(t, "Space Mining"), theme::color(t, ThemeToken::ChartCategoryOther));
  EXPECT_EQ(sector_color(t, core::Sector::Cash), theme::color(t, ThemeToken::ChartCategoryCash));
  // 0.14 of 255 is 35.7, which rounds to 36; the sector chips below use the same share.
  EXPECT_EQ(tinted_badge_style(blue).background->a, 36);

  // In every built-in theme each sector's chip reads at 4.5:1 on its tint over every surface
  // it may sit on, and keeps the sector's own tint behind it.
  for (const core::theme::Theme& theme : data::themes::load_all(std::nullopt)) {
    SCOPED_TRACE(theme.name);
    // Starts with a name that is no sector, so the fallback colour has to meet the contrast rule
    // too.
    std::vector<std::string> names = {"Space Mining"};
    // Relies on the kinds being numbered without gaps from 0 and on Unclassified being the last; a
    // kind added after it would not be checked.
    for (int k = 0; k <= static_cast<int>(core::Sector::Unclassified); ++k)
      names.emplace_back(core::Sector(static_cast<core::Sector::Kind>(k)).label());
    for (const std::string& name : names) {
      const theme::StyleRecord chip = sector_chip_style(theme, name);
      const core::theme::Color own = sector_text_color(theme, name);
      ASSERT_TRUE(chip.color && chip.background) << name;
      EXPECT_EQ(*chip.background, theme::fade(own, 0.14)) << name;
      // The tint is translucent, so the contrast is measured against the tint laid over the
      // surface and not against the tint alone. The 1e-9 leaves room for floating-point error at
      // exactly 4.5.
      for (const core::theme::Color surface : sector_chip_surfaces(theme))
        EXPECT_GE(theme::contrast_ratio(*chip.color, sector_chip_fill(own, surface)), 4.5 - 1e-9) << name;
    }
  }

  // An opaque accent: border at 153, background at 15, hovered 255 and 31.
  core::theme::Theme opaque = t;
  opaque.tokens[ThemeToken::TextAccent] = core::theme::Color{10, 20, 30, 255};
  // Has to come before website_link_style, which takes no theme argument. With an accent alpha of
  // 255, the expected alphas come from the style's own factors and not from transparency in the
  // theme.
  active_theme.set(opaque);
  const theme::StyleRecord link = website_link_style();
  EXPECT_EQ(link.border_left.color->a, 153);
  EXPECT_EQ(link.background->a, 15);
  EXPECT_EQ(link.hover->border_top.color->a, 255);
  EXPECT_EQ(link.hover->background->a, 31);
}

TEST_F(SecurityFoundation, TableRuleReadsTheThemesOwnBorderColour) {
  EXPECT_EQ(lot_row_style().border_bottom.color,
            theme::direct_color(core::theme::built_in_default(), ThemeToken::BorderDefault));
  core::theme::Theme bare = core::theme::built_in_default();
  // Removes the token instead of recolouring it, to reach the case where the theme has no border
  // colour and the rule falls back to grey.
  bare.tokens.erase(ThemeToken::BorderDefault);
  active_theme.set(bare);
  EXPECT_EQ(lot_row_style().border_bottom.color, theme::kFallbackGrey);
  EXPECT_EQ(lot_cell_style(true, 1.5F).justify_content, theme::JustifyContent::End);
  // With a flex basis of 0 the width of a cell's content does not affect how the row's space is
  // shared, so columns line up from row to row.
  EXPECT_EQ(lot_cell_style(false, 2).flex_basis, theme::Length::px(0));
}

}  // namespace
}  // namespace vek::app::security
