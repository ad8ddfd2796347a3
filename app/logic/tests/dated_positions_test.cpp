#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/views/accounts/dated_positions.h"
#include "core/datetime.h"

namespace vek::app::accounts {
namespace {
namespace dated_positions_test {

std::optional<std::string> read(std::string_view text) {
  const auto d = parse_decimal_input(text);
  return d ? std::optional(d->to_string()) : std::nullopt;
}

TEST(DatedPositionsInput, AmountsDropSpacesDollarsAndCommas) {
  EXPECT_EQ(read("$1,234.50"), "1234.50");
  EXPECT_EQ(read("$ 1 234.5"), "1234.5");
  EXPECT_EQ(read("1\u00a0234"), "1234");
  EXPECT_EQ(read(" -5 "), "-5");
  EXPECT_EQ(read("0"), "0");
  EXPECT_EQ(read("12abc"), std::nullopt);
  EXPECT_EQ(read(""), std::nullopt);
  EXPECT_EQ(read(" $ , "), std::nullopt);
}

TEST(DatedPositionsInput, TickersResolveExactlyThenByAsciiCaseThenUpperCased) {
  const std::map<std::string, int> known = {{"AAPL", 0}, {"BRK.b", 0}, {"aapl", 0}, {"Vti", 0}, {"VTI", 0}};
  EXPECT_EQ(resolve_security_id("aapl", known), "aapl") << "an exact key first";
  EXPECT_EQ(resolve_security_id(" Aapl ", known), "AAPL") << "then byte order of the keys";
  EXPECT_EQ(resolve_security_id("brk.B", known), "BRK.b") << "kept as stored";
  EXPECT_EQ(resolve_security_id("vti", known), "VTI");
  EXPECT_EQ(resolve_security_id("msft", known), "MSFT");
  EXPECT_EQ(resolve_security_id("straße", known), "STRASSE") << "full upper case without a match";
  EXPECT_EQ(resolve_security_id("é", std::map<std::string, int>{{"É", 0}}), "É")
      << "only ASCII folds in the match; the fallback still upper-cases";
}

SnapshotInput positions(std::vector<PositionInput> rows) {
  SnapshotInput in;
  in.account_id = "acct-1";
  in.date_text = " 2025-03-31 ";
  in.rows = std::move(rows);
  in.currency = core::Currency::EUR;
  return in;
}

TEST(DatedPositionsSave, TheFirstFailureInOrderStopsTheSave) {
  const std::vector<std::string> known = {"AAPL", "BRK.b"};
  struct Case {
    SnapshotInput input;
    std::string message;
  };
  SnapshotInput bad_date = positions({{"aapl", "1", "1"}});
  bad_date.date_text = "2025-02-30";
  SnapshotInput total = positions({});
  total.total_value_only = true;
  const auto with_total = [&](std::string text) {
    SnapshotInput t = total;
    t.account_value_text = std::move(text);
    return t;
  };
  const std::vector<Case> cases = {
      {bad_date, "Enter the date as YYYY-MM-DD."},
      {with_total("-1"), "Enter the account value as a number."},
      {with_total("ten"), "Enter the account value as a number."},
      {with_total(""), "Enter the account value as a number."},
      {positions({{"", "10", ""}, {"aapl", "1", "1"}}), "Every position needs a ticker."},
      {positions({{" ", " ", " "}, {"", "", ""}}), "Add at least one position before saving."},
      {positions({{" msft ", "x", "1"}}), "Enter a quantity for msft."},
      {positions({{"msft", "1", ""}}), "Enter a cost basis for msft."},
      {positions({{"msft", "-1", "1"}}), "msft cannot have a negative quantity or basis."},
      {positions({{"aapl", "1", "1"}, {"msft", "1", "-2"}, {"", "3", ""}}),
       "msft cannot have a negative quantity or basis."},
  };
  for (const Case& c : cases) {
    const auto rows = snapshot_rows(c.input, known);
    ASSERT_FALSE(rows) << c.message;
    EXPECT_EQ(rows.error(), c.message);
  }
}

TEST(DatedPositionsSave, RowsCarryTheResolvedIdsTheDateAndTheCurrency) {
  const std::vector<std::string> known = {"AAPL", "BRK.b"};
  const auto rows =
      snapshot_rows(positions({{"aapl", "10", "$1,500.25"}, {"", "", ""}, {"brk.b", "0", "0"}}), known);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value().size(), 2u);
  const auto& first = rows.value()[0];
  EXPECT_EQ(first.account_id.str(), "acct-1");
  EXPECT_EQ(first.security_id.str(), "AAPL");
  EXPECT_EQ(core::format_date(first.as_of), "2025-03-31");
  EXPECT_EQ(first.quantity.to_string(), "10");
  EXPECT_EQ(first.cost_basis.to_string(), "1500.25");
  EXPECT_EQ(first.currency, core::Currency::EUR);
  EXPECT_EQ(first.value, std::nullopt);
  EXPECT_EQ(first.source, "manual");
  EXPECT_EQ(rows.value()[1].security_id.str(), "BRK.b") << "zeros are accepted";

  SnapshotInput total = positions({{"", "10", ""}});
  total.total_value_only = true;
  total.account_value_text = "$12,500.00";
  const auto value = snapshot_rows(total, known);
  ASSERT_TRUE(value) << "the rows are not read in total-value mode";
  ASSERT_EQ(value.value().size(), 1u);
  const auto& only = value.value()[0];
  EXPECT_EQ(only.security_id.str(), "acct-1:VALUE");
  EXPECT_EQ(only.quantity.to_string(), "1");
  EXPECT_EQ(only.cost_basis.to_string(), "12500.00");
  ASSERT_TRUE(only.value);
  EXPECT_EQ(only.value->to_string(), "12500.00");
}

}  // namespace dated_positions_test
}  // namespace
}  // namespace vek::app::accounts
