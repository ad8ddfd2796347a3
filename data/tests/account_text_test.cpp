/*
 * Checks, row by row, how one text is picked for an account: the type from an aggregator's raw
 * field or its JSON meta, and the label from a stored account's names or id.
 */
#include <gtest/gtest.h>

#include "data/import/account_label.h"
#include "data/snaptrade/account_type.h"

namespace vek::data {
namespace {

core::json::Value json_of(std::string_view text) { return core::json::parse(text).value(); }

TEST(AccountText, AggregatorAccountType) {
  struct Case {
    const char* name;
    std::optional<std::string> raw_type;
    std::optional<std::string> meta;  // JSON text
    std::optional<std::string> expected;
  };
  // Blank covers the ideographic space U+3000 too, so the second row falls through to meta. The
  // raw type is trimmed, a meta type is not, yet a meta type made of blanks alone counts as none.
  const Case cases[] = {
      {"raw type trimmed", "  Roth IRA \t", std::nullopt, "Roth IRA"},
      {"blank raw type falls back to meta", " \u3000", R"({"type":"TFSA"})", "TFSA"},
      {"meta type kept with its blanks", std::nullopt, R"({"type":" Margin "})", " Margin "},
      {"raw type wins over meta", "Cash", R"({"type":"Margin"})", "Cash"},
      {"meta type blank", std::nullopt, R"({"type":"   "})", std::nullopt},
      {"meta type a number", std::nullopt, R"({"type":5})", std::nullopt},
      {"key differs in case", std::nullopt, R"({"Type":"Margin"})", std::nullopt},
      {"meta an array", std::nullopt, R"([{"type":"Margin"}])", std::nullopt},
      {"meta a string", std::nullopt, R"("Margin")", std::nullopt},
      {"meta null", std::nullopt, "null", std::nullopt},
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<core::json::Value> meta;
    if (c.meta) meta = json_of(*c.meta);
    // The row with nothing at all passes a null pointer, the "meta null" row a pointer to a JSON
    // null; both must give none.
    EXPECT_EQ(snaptrade::account_type_text(c.raw_type, meta ? &*meta : nullptr), c.expected);
  }
}

TEST(AccountText, StoredAccountLabel) {
  struct Case {
    const char* name;
    std::optional<std::string> display_name, nickname;
    std::string expected;
  };
  // Being set decides, not the content: an empty display name hides the nickname, and the id
  // appears when neither is set.
  const Case cases[] = {
      {"display name wins", "Main", "nick", "Main"},
      {"empty display name still wins", "", "nick", ""},
      {"nickname as stored", std::nullopt, "  nick ", "  nick "},
      {"id when neither", std::nullopt, std::nullopt, "acc-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core::Account a;
    a.id = core::AccountId("acc-1");
    a.display_name = c.display_name;
    a.nickname = c.nickname;
    EXPECT_EQ(import::account_label_or_id(a), c.expected);
  }
}

}  // namespace
}  // namespace vek::data
