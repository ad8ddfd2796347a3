#pragma once
// A company's XBRL facts from its EDGAR company-facts document, and the index of them the
// period builder reads. The document of a large filer runs to tens of megabytes, so it is
// read as a stream that keeps only what the index uses: the "us-gaap" and "dei" taxonomies
// and the units USD, shares, USD/shares and pure. The whole document is still checked: a
// fact anywhere without "val" or "end", or a member of the wrong type, fails it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/fundamentals/xbrl.h"
#include "core/json.h"
#include "core/result.h"
#include "data/edgar/client.h"
#include "data/error.h"

namespace vek::data::edgar {

// A fact's "val" as read; only numbers are of use.
struct FactValue {
  enum class Kind : uint8_t { Int, UInt, Float, Other };
  Kind kind = Kind::Other;
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
  friend bool operator==(const FactValue&, const FactValue&) = default;
};

struct RawFact {
  FactValue val;
  std::string end;
  std::optional<std::string> start;
  std::string accn;
  std::optional<int32_t> fy;
  std::optional<std::string> fp;
  std::string form;
  std::optional<std::string> filed;
  friend bool operator==(const RawFact&, const RawFact&) = default;
};

using UnitFacts = std::map<std::string, std::vector<RawFact>, std::less<>>;  // unit to facts
using TaxonomyFacts = std::map<std::string, UnitFacts, std::less<>>;         // concept to units

// The kept part of the document. A concept or unit given twice keeps its last value.
struct CompanyFacts {
  TaxonomyFacts us_gaap;
  TaxonomyFacts dei;
  friend bool operator==(const CompanyFacts&, const CompanyFacts&) = default;
};

// The units the index chooses from, in order of preference.
inline constexpr std::string_view kIndexedUnits[] = {"USD", "shares", "USD/shares", "pure"};

core::json::JResult<CompanyFacts> read_company_facts(std::string_view body);

// GET "/api/xbrl/companyfacts/CIK##########.json": none on 404; an unreadable document is
// Other("edgar companyfacts parse: {}").
vek::Result<std::optional<CompanyFacts>, DataError> fetch_company_facts(const EdgarClient& client,
                                                                        uint64_t cik);

// Per concept, "us-gaap" before "dei", the facts of the first of kIndexedUnits the concept
// has that convert (a fact with a bad date or a "val" that is no number is dropped; "filed"
// falls back to "end"). A concept none of whose chosen facts convert is left out.
core::XbrlFactsMap index_company_facts(const CompanyFacts& facts);

}  // namespace vek::data::edgar
