#pragma once
// A holding's figures in the base currency (value, day change, cost and gain) and the
// portfolio totals they add up to: what the window's rows and tiles and the agent's answers
// both read, so each figure has one rule wherever it is shown or answered.

#include <cstdint>
#include <optional>
#include <span>

#include "core/cost_basis.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/records.h"
#include "core/split_adjust.h"

namespace vek::core {

struct HoldingFigures {
  bool cash_like = false;  // a money-market fund or cash: counted as cash, in no cost or gain
  bool priced = false;     // a price above zero (a cash-like holding always): without one, no gain
  Currency prices_in = Currency::USD;       // the quote's currency, else the security's, else the base
  Currency valued_in = Currency::USD;       // cash-like: its cost's currency; else `prices_in`
  Decimal local_value;                      // in `valued_in`: cash-like its cost, else quantity x last
  std::optional<Decimal> value;             // in the base; none without a rate
  std::optional<Decimal> day_change;        // in the base; none cash-like, without a quote, a move or a rate
  std::optional<Decimal> local_day_change;  // the same move in `prices_in`, whatever the rate
  Decimal shares_without_basis;             // of the quantity, the shares no cost is known for
  bool no_basis = false;                    // no share has a known cost
  std::optional<Decimal> basis_value;       // the value of the shares whose cost is known
  // What was paid in the base (cost_basis::base_cost of holding::cost): zero with no basis;
  // none cash-like or without a rate.
  std::optional<BaseCost> cost;
  std::optional<Decimal> gain;  // basis value less cost: priced, with a basis, both converted

  friend bool operator==(const HoldingFigures&, const HoldingFigures&) = default;
};

// The portfolio's totals in the base currency; amounts without a rate are in none of them.
struct PortfolioTotals {
  Decimal value;  // every holding's value and the accounts' cash
  Decimal cash;   // the accounts' cash and the cash-like holdings
  Decimal day_change;
  Decimal cost_basis;           // the priced holdings' cost, as the gain is over them alone
  Decimal value_without_basis;  // the priced holdings' shares no cost is known for
  uint64_t unpriced_positions = 0;
  uint64_t positions_without_basis = 0;
  // Whether anything priced is held beside cash, and whether any of it has a day's move.
  bool priced_any = false;
  bool moved_any = false;
  bool beyond = false;  // a sum would have left the decimal range: that amount is left out

  friend bool operator==(const PortfolioTotals&, const PortfolioTotals&) = default;
};

// One holding's part in a position summed over the accounts that hold a security.
struct PositionPart {
  Decimal quantity;
  bool cash_like = false;
  std::optional<Decimal> value;        // in the base; none without a price or a rate
  std::optional<Decimal> basis_value;  // the value of the shares whose cost is known
  std::optional<Decimal> cost;         // what was paid in the base; none without a rate or a basis
  Decimal shares_without_basis;

  friend bool operator==(const PositionPart&, const PositionPart&) = default;
};

// A security's position in the base currency over every account that holds it: what its
// page's position strip shows and the agent answers. A figure not known is none, never
// counted as nothing: the value when a part has no price or no rate, the cost when a part's
// cost has no rate or the position is cash-like (cash, in no cost or gain), the gain with
// either.
struct PositionInBase {
  std::optional<Decimal> quantity;
  std::optional<Decimal> value;
  std::optional<Decimal> cost;
  std::optional<Decimal> basis_value;   // the value of the shares with a known cost
  std::optional<Decimal> gain;          // that value less the cost
  std::optional<Decimal> average_cost;  // the cost over those shares
  std::optional<Decimal> shares_without_basis;
  bool no_basis = false;  // no share held has a known cost: no cost, no gain

  friend bool operator==(const PositionInBase&, const PositionInBase&) = default;
};

// A security's page shows its newest daily bar's close when that bar is newer than its stored
// quote (priced above zero, in the currency it is listed in; a tie goes to the quote, which
// the holdings are valued at): that close over the quote's price, which the page's position
// moves by, in both doors. None while the quote stands.
std::optional<Decimal> bar_over_quote(const Quote* quote, const PriceBar* newest, Currency listed);

// The price a security is shown at wherever it is read (its page's headers, its drawer):
// the stored quote, priced above zero and in the currency its prices are in (`listed`),
// when it is no older than the newest bar or there is no bar; else the newest bar's close.
// The day's move, a fraction: the quote's from its previous close; a quote that is the
// newest bar itself moves as the bars do; the bars' last two closes read across a split of
// the last bar's day; else against `previous_close` (the company record's) when given and
// not zero. None without a bar or a usable quote.
struct ShownPrice {
  Decimal last;
  std::optional<Decimal> day_change;
  bool quoted = false;  // the quote's price, not the newest bar's
  friend bool operator==(const ShownPrice&, const ShownPrice&) = default;
};
std::optional<ShownPrice> shown_price(const Quote* quote, std::span<const PriceBar> bars,
                                      const split_adjust::Splits& splits, Currency listed,
                                      const std::optional<Decimal>& previous_close = std::nullopt);
// The bars' move of the last close as shown_price reads it, none without a bar.
std::optional<Decimal> bars_day_change(std::span<const PriceBar> bars, const split_adjust::Splits& splits,
                                       const std::optional<Decimal>& previous_close);

// Whether a quote states a day's move: a zero change without a previous close (a statement's
// price, an account's dated value, a quote the market gave no close before) states none.
bool states_day_move(const Quote& quote);

namespace holding {

// The cost a holding's figures stand on: the broker's reported basis when it reports one
// (it covers every share), else the stored cost.
const Money& cost(const Holding& h);

// `lots`: the ledger's positions (cost_basis::position_costs), what the cost was paid at.
HoldingFigures figures(const Holding& h, const Security* security, const Quote* quote,
                       const cost_basis::PositionCosts& lots, const FxRates& fx, Currency base);

void add_holding(PortfolioTotals& totals, const HoldingFigures& f);
// An account's cash balance, already in the base.
void add_cash(PortfolioTotals& totals, const Decimal& cash);

// What is held beside cash, less the shares of no known cost, over the cost basis.
Decimal unrealized_gain(const PortfolioTotals& totals);

PositionPart position_part(const Holding& h, const HoldingFigures& f);
// The part at a price `ratio` times the one it is valued at; false, and the part unchanged,
// without a value or beyond the range.
bool revalue(PositionPart& part, const Decimal& ratio);
// A sum that leaves the decimal range is not known either.
PositionInBase position_in_base(std::span<const PositionPart> parts);

// A gain as it reads beside the value and cost it is of: each of those rounded once to the
// currency's smallest unit, the gain their difference, so that the value less the cost as
// written is the gain as written. None when the difference leaves the decimal range.
std::optional<Decimal> shown_gain(const Decimal& basis_value, const Decimal& cost, Currency currency);

// The day change in percent of what the portfolio was worth before it (1.5 is 1.5 %); none
// while nothing was worth anything before it.
std::optional<Decimal> day_change_percent(const PortfolioTotals& totals);

// Whether the day change is known: not while something priced is held and none of it has a
// day's move (statement prices alone), when its zero would read as a flat day.
bool day_change_known(const PortfolioTotals& totals);

}  // namespace holding
}  // namespace vek::core
