// A figure that reads zero has no sign and the neutral tone, on every page that writes one:
// one table of changes too small to show, each passed through each page's formatter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/logic/pages/performance/widgets/bodies.h"
#include "app/logic/pages/security/research/margin_row.h"
#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/pages/tags/tag_card.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/window/display/transaction_row.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/decimal.h"
#include "core/money_fmt.h"

namespace vek::app {
namespace {

using core::theme::ThemeToken;

// What a page writes for one figure. The default tone is not the neutral TextSecondary that the
// tests expect of a zero, so a page whose tone was left unset would fail rather than pass by
// chance.
struct Shown {
  std::string text;
  ThemeToken tone = ThemeToken::TextPrimary;
};

// A held member worth $10,000 whose day moved by `change` dollars.
tags::MemberRow member(const std::string& ticker, double change) {
  // The amount and the percent must agree, as some pages read one and some the other. On a value
  // of 10,000 a change of c dollars is c / 10000 * 100 = c / 100 percent, so 0.20 dollars gives
  // 0.002%.
  tags::MemberRow r;
  r.key = r.ticker = ticker;
  r.held = true;
  r.market_value_amount = core::dec("10000");
  r.day_change_amount = core::Decimal::from_double_exact(change);
  const core::Decimal percent = *core::Decimal::from_double_exact(change / 100);
  r.day_change_percent = percent;
  r.day_change_pct = core::money_fmt::signed_percent(percent, 2).text;
  // A change of zero counts as up here, so a page that chose its tone from this flag alone would
  // show a zero as a gain.
  r.day_up = !percent.is_negative();
  r.weight_pct = core::dec("1");
  return r;
}

// With a single member, the mover and the day's total both rest on the same change.
tags::MemberSummary summary_of(double change) {
  return tags::rows_summary({member("XAAI", change)}, core::Currency::USD);
}

// Builds the smallest transaction that yields a row: no quantity, no lists to look names up in, no
// exchange rates, and the display currency equal to the amount's own, so that no conversion alters
// the stored value.
Shown transaction_amount(core::TransactionKind kind, double stored) {
  core::Transaction t;
  t.id = core::TransactionId("t");
  t.account_id = core::AccountId("a");
  t.kind = kind;
  t.quantity = core::dec("0");
  t.amount = core::Money{*core::Decimal::from_double_exact(stored), core::Currency::USD};
  t.trade_date = core::Date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{7}};
  const state::TransactionRow row =
      window::build_transaction_row(t, {}, {}, core::FxRates{}, core::Currency::USD);
  // The row carries a direction and not a tone, so the sign is mapped here: above zero is a gain,
  // below zero a loss, and zero the neutral tone.
  const ThemeToken tone = row.direction > 0   ? ThemeToken::TextPositive
                          : row.direction < 0 ? ThemeToken::TextNegative
                                              : ThemeToken::TextSecondary;
  return {row.amount_text, tone};
}

// A page's figure of `tiny`, a change of either sign (or none) too small to show.
struct Page {
  // Names the case in a failure message.
  const char* what;
  // Takes the change, scales it to the unit its page works in and returns what that page's
  // formatter wrote.
  std::function<Shown(double tiny)> shown;
};

TEST(ZeroFigures, ReadBareAndNeutralOnEveryPage) {
  const std::vector<Page> pages = {
      {"tag card mover chip",
       [](double tiny) {
         // The chip shows a percent, so the change can be larger than for an amount: 0.004 * 50 is
         // 0.20 dollars, or 0.002% of 10,000, which still rounds to 0.00%.
         const auto chip = tags::mover_chip(summary_of(tiny * 50));
         // Drops the text up to the first space, so that only the figure is tested. The chip is
         // read without a check, so one must be returned even when the day did not change.
         return Shown{chip->text.substr(chip->text.find(' ') + 1), chip->tone};
       }},
      {"tag page day change amount",
       [](double tiny) {
         // Here the amount itself is under test, so the change is not scaled up: 0.004 dollars is
         // under half a cent, while the 0.20 used for the chip would show. The day change is the
         // fourth figure, and `at` throws if the list gets shorter.
         const tags::SummaryFigure day = tags::summary_figures(summary_of(tiny)).at(3);
         return Shown{day.value, day.tone};
       }},
      {"margin history change",
       [](double tiny) {
         // Two year-ends whose margins differ by tiny / 100. For 0.004 that is 0.00004 as a
         // fraction, or 0.004 of a percentage point. Rounding to 12 places keeps such a value
         // whole while bounding the digits that go into the checked add.
         core::growth::Series points = {
             {core::Date{std::chrono::year{2023}, std::chrono::month{12}, std::chrono::day{31}},
              core::dec("0.3")},
             {core::Date{std::chrono::year{2024}, std::chrono::month{12}, std::chrono::day{31}},
              *core::dec("0.3").checked_add(core::Decimal::from_double_exact(tiny / 100)->round_dp(12))}};
         const security::research::MarginRow row = security::research::margin_row("Net Margin", points, {});
         const ThemeToken tone = row.change_sign > 0   ? ThemeToken::TextPositive
                                 : row.change_sign < 0 ? ThemeToken::TextNegative
                                                       : ThemeToken::TextSecondary;
         return Shown{row.change_text, tone};
       }},
      {"performance deposits",
       [](double tiny) {
         // A month's flows are given as magnitudes, so both signs of the change lead to the same
         // input here.
         const performance::widgets::FlowsData data{
             {{2024, 3, *core::Decimal::from_double_exact(std::abs(tiny)), core::dec("0")}},
             false,
             core::Currency::USD};
         const performance::widgets::Tile t = performance::widgets::flows_tiles(data).at(0);
         return Shown{t.value, t.colour};
       }},
      {"performance net flow",
       [](double tiny) {
         // The amount now sits in the month's second figure and the first is zero, so the net tile
         // depends on that second figure alone.
         const performance::widgets::FlowsData data{
             {{2024, 3, core::dec("0"), *core::Decimal::from_double_exact(std::abs(tiny))}},
             false,
             core::Currency::USD};
         const performance::widgets::Tile t = performance::widgets::flows_tiles(data).at(2);
         return Shown{t.value, t.colour};
       }},
      {"transaction dividend",
       [](double tiny) { return transaction_amount(core::TransactionKind::Dividend, -tiny); }},
      {"transaction transfer",
       [](double tiny) { return transaction_amount(core::TransactionKind::Transfer, tiny); }},
  };
  // The largest size, 0.004, stays below half of the last shown place in each page's unit. Both
  // signs are tried because a formatter may take the sign before it rounds, and -0.0 because a
  // double keeps a sign on zero. Six values on seven pages make 42 runs.
  for (const double tiny : {0.001, -0.001, 0.004, -0.004, 0.0, -0.0}) {
    for (const Page& page : pages) {
      const Shown shown = page.shown(tiny);
      SCOPED_TRACE(std::string(page.what) + " of " + std::to_string(tiny) + ": " + shown.text);
      // The three checks are separate expectations, so one failure does not hide the others or
      // stop the remaining pages.
      EXPECT_TRUE(core::money_fmt::reads_zero(shown.text));
      EXPECT_EQ(shown.text.find_first_of("+-"), std::string::npos) << "a zero with a sign";
      EXPECT_EQ(shown.tone, ThemeToken::TextSecondary) << "a zero in a gain or loss colour";
    }
  }
}

// A day of a few cents on $10,000: the amount shows, and its percent, under the last place,
// says so in the colour of its sign rather than reading 0.00% beside a loss. Only no change
// reads zero.
TEST(ZeroFigures, ATagsPercentUnderTheLastPlaceIsNotCutToZero) {
  const std::vector<Page> pages = {
      {"tag card percent",
       [](double tiny) {
         // The same scaling as for the chip: 0.001 * 50 is 0.05 dollars, or 0.0005%, above zero
         // but under 0.01%. The percent is the second part of the card's change.
         const auto parts = tags::card_change_parts(summary_of(tiny * 50));
         return Shown{parts.at(1).text, parts.at(1).tone};
       }},
      {"tag page day change percent",
       [](double tiny) {
         const tags::SummaryFigure day = tags::summary_figures(summary_of(tiny * 50)).at(3);
         // The figure's detail holds the percent, with a tone of its own beside that of the
         // amount.
         return Shown{day.detail, day.detail_tone};
       }},
  };
  struct Case {
    double tiny;
    Shown want;
  };
  // For -0.004 the day is -0.20 dollars, or -0.002%, which lies between -0.01% and zero and so
  // reads >-0.01%. Both zeros must give the same plain text and neutral tone.
  const Case cases[] = {{0.001, {"<0.01%", ThemeToken::TextPositive}},
                        {-0.004, {">-0.01%", ThemeToken::TextNegative}},
                        {0.0, {"0.00%", ThemeToken::TextSecondary}},
                        {-0.0, {"0.00%", ThemeToken::TextSecondary}}};
  for (const Case& c : cases)
    for (const Page& page : pages) {
      const Shown shown = page.shown(c.tiny);
      EXPECT_EQ(shown.text, c.want.text) << page.what << " of " << c.tiny;
      EXPECT_EQ(shown.tone, c.want.tone) << page.what << " of " << c.tiny;
    }
}

}  // namespace
}  // namespace vek::app
