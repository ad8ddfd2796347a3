// The exchange-rate context an agent request loads: the base currency from the settings
// layers and the stored rates, with the look-ups the valuing tools rely on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "agent/readonly/fx.h"
#include "agent/tests/readonly_fixture.h"
#include "core/decimal.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"

namespace vek::agent::testing {
namespace {

namespace ro = vek::agent::readonly;
using vek::core::Currency;
using vek::core::dec;

// The parse result is unwrapped without a check of its own, so pass well-formed literals.
vek::core::Date parsed_date(const char* text) { return vek::core::parse_date(text).value(); }

std::string fx_rate(const char* currency, const char* date, const char* usd_per_unit,
                    const char* fetched_at = "2024-01-05T18:00:00Z") {
  return std::string("INSERT INTO fx_rates (currency, date, usd_per_unit, fetched_at) VALUES ('") + currency +
         "', '" + date + "', '" + usd_per_unit + "', '" + fetched_at + "')";
}

// An empty TOML text means that the file is not written at all, which is different from an empty
// file. The check runs after the load has succeeded, so these cases cover accepted input; failures
// have their own test.
struct FxCase {
  const char* name;
  std::string user_toml;
  std::string local_toml;
  std::vector<std::string> rows;
  std::function<void(const ro::FxContext&)> check;
};

TEST(FxContext, Table) {
  const std::vector<FxCase> cases = {
      {"NoRatesOnlySameCurrencyAndUsdConvert",
       "",
       "",
       {},
       [](const ro::FxContext& fx) {
         EXPECT_EQ(fx.base, Currency::USD);
         EXPECT_TRUE(fx.rates.empty());
         // A currency converts into itself at 1 without any stored rate, even pence. Two different
         // currencies without a rate give no value, so a missing rate cannot pass for parity.
         EXPECT_EQ(fx.rates.cross_rate(Currency::USD, Currency::USD), dec("1"));
         EXPECT_EQ(fx.rates.cross_rate(Currency::GBX, Currency::GBX), dec("1"));
         EXPECT_EQ(fx.rates.cross_rate(Currency::EUR, Currency::USD), std::nullopt);
         EXPECT_EQ(fx.rates.cross_rate(Currency::GBX, Currency::USD), std::nullopt);
       }},
      {"EuroBaseConvertsDollarsAndHasNoPoundRate",
       "[general]\nbase_currency = \"EUR\"\n",
       "",
       {fx_rate("EUR", "2024-01-02", "1.10")},
       [](const ro::FxContext& fx) {
         EXPECT_EQ(fx.base, Currency::EUR);
         // One dollar buys 1 / 1.10 euros. The expected value uses the same decimal division, so
         // it is rounded alike.
         EXPECT_EQ(fx.rates.cross_rate(Currency::USD, fx.base), dec("1") / dec("1.10"));
         EXPECT_EQ(fx.rates.cross_rate(Currency::GBP, fx.base), std::nullopt);
       }},
      {"PenceFollowThePoundOnEveryDate",
       "[general]\nbase_currency = \"GBp\"\n",
       "",
       {fx_rate("GBP", "2024-01-02", "1.27"), fx_rate("GBP", "2024-01-05", "1.28")},
       [](const ro::FxContext& fx) {
         // The spelling decides: "GBp" means pence, while " gbp " in the next case means pounds.
         // Folding the case before this distinction would make the base a hundred times too large.
         EXPECT_EQ(fx.base, Currency::GBX);
         // The 4th has no rate, so the one from the 2nd applies and not the nearer one from the
         // 5th: 1.27 / 100 = 0.0127.
         EXPECT_EQ(fx.rates.usd_per_unit_on(Currency::GBX, parsed_date("2024-01-04")), dec("0.0127"));
         EXPECT_EQ(fx.rates.usd_per_unit_on(Currency::GBX, parsed_date("2024-01-01")),
                   dec("0.0127"));  // earliest point
         // Without a date the newest rate counts, 1.28 / 100.
         EXPECT_EQ(fx.rates.usd_per_unit(Currency::GBX), dec("0.0128"));
         EXPECT_EQ(fx.rates.usd_per_unit_on(Currency::CHF, parsed_date("2024-01-04")), std::nullopt);
       }},
      {"LowerCaseCodeAndAStoredDollarRateChangeNothing",
       "[general]\nbase_currency = \" gbp \"\n",
       "",
       {fx_rate("USD", "2024-01-02", "2.5")},
       [](const ro::FxContext& fx) {
         EXPECT_EQ(fx.base, Currency::GBP);
         // The dollar is the unit of the table and is fixed at 1; the stored 2.5 is ignored with
         // and without a date.
         EXPECT_EQ(fx.rates.usd_per_unit(Currency::USD), dec("1"));
         EXPECT_EQ(fx.rates.usd_per_unit_on(Currency::USD, parsed_date("2024-01-02")), dec("1"));
       }},
      {"ANumberIsNoCurrency",
       "[general]\nbase_currency = 978\n",
       "",
       {},
       [](const ro::FxContext& fx) { EXPECT_EQ(fx.base, Currency::USD); }},
      {"TheLocalLayerWins",
       "[general]\nbase_currency = \"EUR\"\n",
       "[general]\nbase_currency = \"JPY\"\n",
       {},
       [](const ro::FxContext& fx) { EXPECT_EQ(fx.base, Currency::JPY); }},
      {"AZeroRateGivesNoRateIntoItAndZeroOutOfIt",
       "",
       "",
       {fx_rate("CHF", "2024-01-02", "0")},
       [](const ro::FxContext& fx) {
         // Converting into the currency would divide by its zero rate, so no value is given. The
         // other direction multiplies by it and yields a plain zero.
         EXPECT_EQ(fx.rates.cross_rate(Currency::USD, Currency::CHF), std::nullopt);
         EXPECT_EQ(fx.rates.cross_rate(Currency::CHF, Currency::USD), dec("0"));
       }},
      {"ARetiredCodeReadsAsDollarsAndLeavesTheOthers",
       "",
       "",
       {fx_rate("DEM", "2001-12-31", "0.45"), fx_rate("EUR", "2024-01-02", "1.10")},
       [](const ro::FxContext& fx) {
         // The retired code's 0.45 does not become the rate of the dollar, although its row is
         // filed there.
         EXPECT_EQ(fx.rates.usd_per_unit(Currency::USD), dec("1"));
         EXPECT_EQ(fx.rates.usd_per_unit(Currency::EUR), dec("1.10"));
         EXPECT_EQ(fx.rates.rates().size(), 2u);  // the USD list holds the retired row, never consulted
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyDb db;
    db.exec_all(c.rows);
    // Each case has its own database and settings folder, so neither rates nor a base currency
    // carry over to the next.
    vek::data::testing::TempDir config;
    if (!c.user_toml.empty()) vek::data::testing::write_bytes(config / "user.toml", c.user_toml);
    if (!c.local_toml.empty()) vek::data::testing::write_bytes(config / "local.toml", c.local_toml);
    auto fx = ro::load_fx(db.pool(), config.path());
    ASSERT_TRUE(fx.ok()) << fx.error().message;
    c.check(*fx);
  }
}

TEST(FxContext, AnEmptyFetchTimeFailsTheWholeLoad) {
  ReadOnlyDb db;
  // The euro row is valid, but the load returns an error and not the rates it could read.
  db.exec_all({fx_rate("EUR", "2024-01-02", "1.10"), fx_rate("GBP", "2024-01-02", "1.27", "")});
  vek::data::testing::TempDir config;
  auto fx = ro::load_fx(db.pool(), config.path());
  ASSERT_FALSE(fx.ok());
  EXPECT_EQ(fx.error().code, ErrorCode::InvalidParams);
  // rfind with position 0 tests for a prefix. What follows is the parser's own wording and is left
  // open.
  EXPECT_EQ(fx.error().message.rfind("malformed datetime value \"\": ", 0), 0u) << fx.error().message;
}

TEST(FxContext, UnreadableSettingsAreLoggedAndTheBaseIsDollars) {
  ReadOnlyDb db;
  vek::data::testing::TempDir config;
  // The missing bracket makes the whole file unreadable, so the EUR inside it is not picked up
  // either.
  vek::data::testing::write_bytes(config / "user.toml", "[general\nbase_currency = \"EUR\"\n");
  // The capture has to exist before load_fx runs, or the record it counts would already be gone.
  vek::log::Capture logs;
  auto fx = ro::load_fx(db.pool(), config.path());
  // Broken settings do not fail the load as a malformed rate row does; the fallback shows only in
  // the log and in the base currency.
  ASSERT_TRUE(fx.ok());
  EXPECT_EQ(fx->base, Currency::USD);
  ASSERT_EQ(logs.count("failed to load layered config: "), 1u);
  EXPECT_EQ(logs.records().front().target, "vek_agent::fx");
}

}  // namespace
}  // namespace vek::agent::testing
