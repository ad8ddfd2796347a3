#pragma once
// The user's classification rules: `classifications.toml` in the configuration folder, an
// ordered list of rules that select securities by ticker, CUSIP and kind and may give
// them a custom group, a region label and region weights. The file is only read, never
// written, and read afresh by every caller: nothing is cached.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "core/records.h"
#include "data/env.h"

namespace vek::data::classifications {

// An absent part places no condition; a matcher with no part matches every security.
struct Matcher {
  std::optional<std::string> ticker;
  std::optional<std::string> cusip;
  std::optional<std::string> security_kind;
  friend bool operator==(const Matcher&, const Matcher&) = default;
};

struct RegionWeight {
  std::string region;
  core::Decimal weight;  // exact; zero and negative weights are kept
  friend bool operator==(const RegionWeight&, const RegionWeight&) = default;
};

struct Rule {
  Matcher match;
  std::optional<std::string> custom;
  std::optional<std::string> region;
  std::optional<std::vector<RegionWeight>> region_weights;
  friend bool operator==(const Rule&, const Rule&) = default;
};

// The rules in file order.
struct Classifications {
  std::vector<Rule> map;
  friend bool operator==(const Classifications&, const Classifications&) = default;
};

inline constexpr std::string_view kFileName = "classifications.toml";

// The rules of classifications.toml in the configuration folder. Never fails: without a
// folder, or when the file cannot be read or is not UTF-8, the list is empty; a file that
// does not read as rules (syntax, a wrong type, a weight entry lacking a part) is ignored
// whole with one warning. Unknown keys are skipped.
Classifications load(const Env& env = Env::process());
// The same, from classifications.toml in `folder`.
Classifications load_in(const std::filesystem::path& folder);

// Why a text does not read as rules: the TOML reader's text, or the place and what was
// expected there ("map[0].match.ticker: expected a string, found an integer").
struct RulesError {
  std::string message;
  friend bool operator==(const RulesError&, const RulesError&) = default;
};

// The rules of a TOML text.
Result<Classifications, RulesError> parse(std::string_view text);

// Every present part must hold: ticker and CUSIP equal to the security's with ASCII
// letters compared without case (no trimming; a security lacking the field fails), and
// the kind word, trimmed and lower-cased, naming the security's type ("cash" asks the
// cash-like test). An unknown or blank kind word never matches.
bool matches(const Matcher& matcher, const core::Security& security);

}  // namespace vek::data::classifications
