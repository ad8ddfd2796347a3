#pragma once
// Seeded, deterministic portfolios for the benchmarks: accounts, securities with daily
// bars over their period, a transaction log of buys, sells, dividends, splits and
// transfers, the holdings it leaves, daily exchange rates for three currencies, what the
// user adds by hand (tags with members, notes with links, live quotes), and company
// research for every security (bench/research.h).
// The same seed and size always give the same portfolio, on any machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/research.h"
#include "core/fx_rates.h"
#include "core/note.h"
#include "core/records.h"
#include "core/valuation.h"

namespace vek::bench {

// XL is L with ten times its transactions (the same accounts, securities, years and bars):
// what the library paths are timed at to see that they stay linear in the ledger.
enum class Size : uint8_t { S, M, L, XL };

struct Shape {
  int accounts = 0;
  int securities = 0;
  int transactions = 0;
  int years = 0;
};

Shape shape_of(Size size);
const char* size_name(Size size);

struct Portfolio {
  std::vector<core::Account> accounts;
  std::vector<core::Security> securities;
  std::vector<core::Transaction> transactions;  // by trade date
  std::vector<core::Holding> holdings;          // what the log leaves, non-zero only
  core::valuation::BarsMap bars;                // weekday bars, ascending by time
  std::vector<core::FxRateRow> fx;              // by currency, then date
  std::vector<core::Tag> tags;
  struct TagMember {
    core::TagId tag;
    core::SecurityId security;
  };
  std::vector<TagMember> tag_members;
  std::vector<core::UserEvent> notes;  // with their links and attachments
  std::vector<core::Quote> quotes;     // one per security with bars, from its last two
  // Saved table views: S, M and L have 2, 6 and 20, one in five of the transactions table.
  struct SavedView {
    std::string id;
    std::string scope;  // "holdings" or "transactions"
    std::string name;
  };
  std::vector<SavedView> saved_views;
  core::Date first_day{};
  core::Date last_day{};
  Research research;

  core::valuation::SecurityMap security_map() const;
  core::FxRates fx_rates() const;
  size_t bar_count() const;
};

// The generator's last day of prices, the same for every size and seed.
core::Date last_price_day();

Portfolio generate(const Shape& shape, uint64_t seed = 65);
inline Portfolio generate(Size size, uint64_t seed = 65) { return generate(shape_of(size), seed); }

// What a symbol search runs over: `securities` securities with distinct tickers of one
// to five letters (some with a class suffix such as ".B") and names of two or three words
// from a fixed list with a legal-form word, about one in ten chart-only; `accounts`
// accounts, most with a nickname.
struct SymbolUniverse {
  std::vector<core::Security> securities;
  std::vector<core::Account> accounts;
};
SymbolUniverse symbol_universe(int securities, int accounts, uint64_t seed = 65);

// One position of `n` transactions for the tax-lot benchmark: buys, sells that close
// older lots part by part, and an occasional split, in one account and one security.
std::vector<core::Transaction> lot_position(int n, uint64_t seed = 65);

// A generic CSV statement export of `rows` buys and sells in 2023 of the portfolio's own
// tickers in its own accounts (by id), one in twenty of a symbol it does not hold.
std::string statement_export_csv(const Portfolio& p, size_t rows, uint64_t seed = 20240115);

}  // namespace vek::bench
