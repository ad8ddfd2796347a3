/*
 * Reads the rules from TOML and tests a rule's matcher against a security. load finds the folder,
 * load_in reads the text and checks its encoding, and parse descends through read_rule to
 * read_matcher and read_weight, handing down the path of each place so that an error can name it.
 * The first error ends the whole parse, so no partly read list gets out, and load_in turns it into
 * a warning and an empty list. matches works on rules already read and touches no file.
 */
#include "data/classifications/rules.h"

#include <utility>

#include "core/config/config.h"
#include "core/unicode.h"
#include "data/dirs.h"
#include "data/private_file.h"
#include "data/regions/weight.h"
#include "log/log.h"

namespace vek::data::classifications {

namespace rules_detail {
namespace {

constexpr std::string_view kLogTarget = "vek_data::classifications";

using core::config::ConfigArray;
using core::config::ConfigTable;
using core::config::ConfigValue;

template <class T>
using Read = Result<T, RulesError>;

// The case numbers follow the order of the alternatives in ConfigValue; if that order changes, the
// error texts name the wrong kinds unless these change with it.
std::string kind_name(const ConfigValue& v) {
  switch (v.v.index()) {
    case 0: return "a string";
    case 1: return "an integer";
    case 2: return "a float";
    case 3: return "a boolean";
    case 4: return "a date-time";
    case 5: return "an array";
    default: return "a table";
  }
}

Err<RulesError> wrong_type(const std::string& where, std::string_view expected, const ConfigValue& v) {
  return Err(RulesError{where + ": expected " + std::string(expected) + ", found " + kind_name(v)});
}

// Null when the key is absent. The pointer leads into the table, so the table must outlive it.
const ConfigValue* find(const ConfigTable& t, std::string_view key) {
  auto it = t.find(key);
  return it == t.end() ? nullptr : &it->second;
}

// An absent key is a successful read of nothing, while a present key of another type is an error:
// `custom = 7` in the third rule gives "map[2].custom: expected a string, found an integer". An
// empty string counts as present.
Read<std::optional<std::string>> optional_string(const ConfigTable& t, std::string_view key,
                                                 const std::string& where) {
  const ConfigValue* v = find(t, key);
  if (!v) return std::optional<std::string>();
  if (const auto* s = v->as_string()) return std::optional<std::string>(*s);
  return wrong_type(where + "." + std::string(key), "a string", *v);
}

// Both fields are required. The region is checked first, so an entry lacking both reports only the
// region.
Read<RegionWeight> read_weight(const ConfigValue& v, const std::string& where) {
  const ConfigTable* t = v.as_table();
  if (!t) return wrong_type(where, "a table", v);
  VEK_TRY(auto region, optional_string(*t, "region", where));
  if (!region) return Err(RulesError{where + ": missing field `region`"});
  const ConfigValue* w = find(*t, "weight");
  if (!w) return Err(RulesError{where + ": missing field `weight`"});
  auto weight = regions::weight_value(*w);
  if (!weight) return Err(RulesError{where + ".weight: " + weight.error().message});
  return RegionWeight{std::move(*region), *weight};
}

// Keys other than these three are not looked at, so a table holding only an unknown key gives a
// matcher without conditions, which holds for every security.
Read<Matcher> read_matcher(const ConfigValue& v, const std::string& where) {
  const ConfigTable* t = v.as_table();
  if (!t) return wrong_type(where, "a table", v);
  Matcher m;
  VEK_TRY(m.ticker, optional_string(*t, "ticker", where));
  VEK_TRY(m.cusip, optional_string(*t, "cusip", where));
  VEK_TRY(m.security_kind, optional_string(*t, "security_kind", where));
  return m;
}

Read<Rule> read_rule(const ConfigValue& v, const std::string& where) {
  const ConfigTable* t = v.as_table();
  if (!t) return wrong_type(where, "a table", v);
  Rule rule;
  // Without a `match` table the rule keeps the default matcher and applies to every security.
  if (const ConfigValue* m = find(*t, "match")) {
    VEK_TRY(rule.match, read_matcher(*m, where + ".match"));
  }
  VEK_TRY(rule.custom, optional_string(*t, "custom", where));
  VEK_TRY(rule.region, optional_string(*t, "region", where));
  if (const ConfigValue* ws = find(*t, "region_weights")) {
    const ConfigArray* items = ws->as_array();
    if (!items) return wrong_type(where + ".region_weights", "an array", *ws);
    std::vector<RegionWeight> weights;
    for (size_t i = 0; i < items->size(); ++i) {
      VEK_TRY(auto w, read_weight((*items)[i], where + ".region_weights[" + std::to_string(i) + "]"));
      weights.push_back(std::move(w));
    }
    // An empty array is stored as a present, empty list, which is not the same as no list: in
    // assign such a rule still ends the search for rule weights, though it supplies none.
    rule.region_weights = std::move(weights);
  }
  return rule;
}

// Case-blind for A to Z only, so "brk.b" finds "BRK.B" but "É" never finds "é".
bool same_ignoring_ascii_case(const std::optional<std::string>& field, const std::string& wanted) {
  return field && core::unicode::ascii_lower(*field) == core::unicode::ascii_lower(wanted);
}

// Several words may name one type: " Equity " is trimmed and lowered to "equity" and asks for a
// stock, as "stock" does. "cash" goes through the cash-like test instead of comparing
// security_type here.
bool kind_holds(std::string_view word_text, const core::Security& security) {
  const std::string word = core::unicode::ascii_lower(core::unicode::trim(word_text));
  using core::SecurityType;
  if (word == "stock" || word == "equity") return security.security_type == SecurityType::Stock;
  if (word == "etf") return security.security_type == SecurityType::Etf;
  if (word == "fund" || word == "mutualfund" || word == "mutual_fund")
    return security.security_type == SecurityType::MutualFund;
  if (word == "bond" || word == "fixed_income") return security.security_type == SecurityType::Bond;
  if (word == "cash") return core::sweep::is_cash_like_security(security);
  return false;
}

}  // namespace
}  // namespace rules_detail

Result<Classifications, RulesError> parse(std::string_view text) {
  using namespace rules_detail;
  auto parsed = core::config::parse_toml(text);
  if (!parsed) return Err(RulesError{std::move(parsed).error().message});
  // root owns the values that map and items point into, so it has to live until the loop is done.
  const core::config::ConfigTable root = std::move(parsed).value();
  Classifications out;
  const ConfigValue* map = find(root, "map");
  // A text without `map` is valid and means no rules; only a `map` that is not an array is an
  // error.
  if (!map) return out;
  const ConfigArray* items = map->as_array();
  if (!items) return wrong_type("map", "an array", *map);
  for (size_t i = 0; i < items->size(); ++i) {
    VEK_TRY(auto rule, read_rule((*items)[i], "map[" + std::to_string(i) + "]"));
    out.map.push_back(std::move(rule));
  }
  return out;
}

Classifications load(const Env& env) {
  auto dir = paths::config_dir(env);
  if (!dir) return {};
  return load_in(*dir);
}

Classifications load_in(const std::filesystem::path& folder) {
  // Unreadable or not UTF-8: as if there were no file, without a message.
  auto text = private_file::read_all(folder / kFileName);
  // Checked ahead of parse so that a wrong encoding stays silent instead of ending in the parse
  // warning below.
  if (!text || !core::unicode::is_valid_utf8(*text)) return {};
  auto rules = parse(*text);
  if (!rules) {
    log::warn(rules_detail::kLogTarget,
              "classifications.toml parse failed, ignoring: " + rules.error().message);
    return {};
  }
  return std::move(*rules);
}

// The present parts must hold together: ticker "abc" with kind "etf" takes an ETF with ticker ABC
// but not a stock with that ticker.
bool matches(const Matcher& matcher, const core::Security& security) {
  using namespace rules_detail;
  if (matcher.ticker && !same_ignoring_ascii_case(security.ticker, *matcher.ticker)) return false;
  if (matcher.cusip && !same_ignoring_ascii_case(security.cusip, *matcher.cusip)) return false;
  if (matcher.security_kind && !kind_holds(*matcher.security_kind, security)) return false;
  return true;
}

}  // namespace vek::data::classifications
