#pragma once
// Writes the demo portfolio into the database: its accounts, securities, trades, holdings,
// quotes, watch list, contributions, dividends, interest, fees and tags, then the notes,
// chart workspaces and saved views, and last the settings that mark onboarding complete
// and the demo seeded.
//
// Every row goes in one write transaction: a failure anywhere leaves the database as it
// was, so a retry finds it empty again. The search documents and the notes' vault files
// follow only once the transaction has committed.
//
// Amounts keep the places of their literals: a product has the sum of its factors' places,
// rounding to cents (half to even) touches only values with more than two, a sum keeps the
// most places of its terms, and the average cost divides at full precision. Stored signs
// follow core/money.h: a buy and a fee are positive, a sale, a dividend, interest and a
// deposit negative.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/note.h"
#include "core/records.h"
#include "core/result.h"
#include "data/clock.h"
#include "data/demo/dataset.h"
#include "data/demo/research.h"
#include "data/repo/repository.h"

namespace vek::data::demo {

struct DemoSeedSummary {
  core::Decimal market_value;  // net quantity x price over the 25 positions
  core::Decimal cash;          // the three accounts' cash balances
  core::Decimal cost_basis;    // the average-cost bases, unrounded
  uint64_t accounts = 0;
  uint64_t holdings = 0;  // positions with shares left
  uint64_t watchlist = 0;
  uint64_t trades = 0;
  uint64_t contributions = 0;
  uint64_t dividends = 0;
  uint64_t interest = 0;
  uint64_t fees = 0;
  uint64_t tags = 0;
  uint64_t notes = 0;
  uint64_t workspaces = 0;
  uint64_t views = 0;

  // Trades, contributions, dividends, interest and fees.
  uint64_t transactions() const { return trades + contributions + dividends + interest + fees; }
};

// The step that failed ("save view Gainers") and what the failing operation said.
struct SeedError {
  std::string context;
  std::string cause;
  std::string fmt() const { return context + ": " + cause; }
};

// `today` (a UTC calendar date) bounds the dividend and interest schedules only; the
// clock stamps the workspaces and audit rows.
Result<DemoSeedSummary, SeedError> seed(const SqliteRepository& repo, core::Date today,
                                        const Clock& clock = *SystemClock::shared());

struct PositionTotals {
  core::Decimal quantity;
  core::Decimal cost;  // average cost, unrounded
};

// Buys and sells by date (buys first on one date); a sell with nothing held is ignored, a
// sell of everything or more leaves 0 and 0, else the cost shrinks in proportion.
PositionTotals position_totals(const DemoPosition& position);

// Shares bought on or before the date less those sold on or before it, never below zero.
core::Decimal shares_held(const DemoPosition& position, core::Date date);

// Day 1 + (the sum of the key's bytes mod 20) of March, June, September and December from
// 2022 through today's year, dates after today left out.
std::vector<core::Date> quarterly_schedule(std::string_view key, core::Date today);

// A note lists tickers: the first one's security; else the portfolio.
core::NoteScope note_scope(const DemoNote& note);
// A security link per ticker, then a tag link per tag name found (by its exact demo name)
// among the stored demo tags, others skipped; a portfolio link when nothing else results.
std::vector<core::NoteLinkTarget> note_links(const DemoNote& note,
                                             const std::map<std::string, core::TagId>& tag_ids);

// Last the price, previous close the price x 0.994 in cents, day change their difference,
// at 2026-09-05 00:00:00.
core::Quote demo_quote(std::string_view security_id, const core::Decimal& price);

}  // namespace vek::data::demo
