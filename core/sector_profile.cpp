/*
 * Writes sector profiles as JSON and reads them back, and maps provider spellings and coverage
 * column texts to enum values. The name tables run parallel to the enumerators, so a kind's value
 * is its index when writing and the index found is cast back to a kind when reading. Reading goes
 * from text to parsed value to bound fields to entries, each step handing its error to the caller.
 * Provider spellings take a separate path with its own table and a fallback instead of an error.
 */
#include "core/sector_profile.h"

#include "core/unicode.h"

namespace vek::core::sector_profile_detail {
namespace {

// Indexed by `Sector::kind`, so the order must be that of the enumerators: FixedIncome is 12 and
// takes the thirteenth place. These texts are the stored form, so renaming one stops JSON written
// with the old name from matching.
constexpr std::string_view kSectorNames[] = {"Technology",
                                             "FinancialServices",
                                             "Healthcare",
                                             "ConsumerCyclical",
                                             "ConsumerDefensive",
                                             "Industrials",
                                             "Energy",
                                             "Utilities",
                                             "RealEstate",
                                             "BasicMaterials",
                                             "CommunicationServices",
                                             "Cash",
                                             "FixedIncome",
                                             "Unclassified"};
// Display texts in the same order, with spaces; they are never written to the JSON.
constexpr std::string_view kSectorLabels[] = {"Technology",
                                              "Financial Services",
                                              "Healthcare",
                                              "Consumer Cyclical",
                                              "Consumer Defensive",
                                              "Industrials",
                                              "Energy",
                                              "Utilities",
                                              "Real Estate",
                                              "Basic Materials",
                                              "Communication Services",
                                              "Cash",
                                              "Fixed Income",
                                              "Unclassified"};
// Catches a missing or extra entry but not two swapped ones. A new sector needs its enumerator,
// `kCount` and both tables changed together.
static_assert(std::size(kSectorNames) == Sector::kCount && std::size(kSectorLabels) == Sector::kCount);

struct Spelling {
  std::string_view text;
  Sector::Kind kind;
};
// Compared with text that `Sector::parse` has already filtered, so a spelling with a capital,
// space or hyphen here could never match. Two-word sectors need two rows: "Real Estate" loses its
// space and becomes "realestate", while "real_estate" keeps its underscore.
constexpr Spelling kSpellings[] = {
    {"technology", Sector::Technology},
    {"financialservices", Sector::FinancialServices},
    {"financial_services", Sector::FinancialServices},
    {"healthcare", Sector::Healthcare},
    {"consumercyclical", Sector::ConsumerCyclical},
    {"consumer_cyclical", Sector::ConsumerCyclical},
    {"consumerdefensive", Sector::ConsumerDefensive},
    {"consumer_defensive", Sector::ConsumerDefensive},
    {"industrials", Sector::Industrials},
    {"energy", Sector::Energy},
    {"utilities", Sector::Utilities},
    {"realestate", Sector::RealEstate},
    {"real_estate", Sector::RealEstate},
    {"basicmaterials", Sector::BasicMaterials},
    {"basic_materials", Sector::BasicMaterials},
    {"communicationservices", Sector::CommunicationServices},
    {"communication_services", Sector::CommunicationServices},
};

// This list and the next follow the Coverage enumerators: Full 0, Partial 1, Unknown 2.
constexpr std::string_view kCoverageNames[] = {"Full", "Partial", "Unknown"};
constexpr std::string_view kCoverageColumns[] = {"full", "partial", "unknown"};
// Places in this list and the next are the field numbers that `read` and `read_entry` pass to the
// bound fields: in an entry, 0 is the sector, 1 the industry, 2 the weight. Reordering a list
// means renumbering those calls.
constexpr std::string_view kProfileFields[] = {"entries", "coverage"};
constexpr std::string_view kEntryFields[] = {"sector", "industry", "weight"};

json::JResult<Sector> read_sector(const json::Value& v) {
  VEK_TRY(const size_t i, json::read_variant(v, kSectorNames));
  return Sector(static_cast<Sector::Kind>(i));
}

json::JResult<Coverage> read_coverage(const json::Value& v) {
  VEK_TRY(const size_t i, json::read_variant(v, kCoverageNames));
  return Coverage(static_cast<Coverage::Kind>(i));
}

json::JResult<SectorEntry> read_entry(const json::Value& v) {
  VEK_TRY(const json::Fields f, json::Fields::bind(v, "SectorEntry", kEntryFields));
  VEK_TRY(Sector sector, f.required(0, read_sector));
  VEK_TRY(std::optional<std::string> industry, f.optional(1, json::read_string));
  VEK_TRY(Decimal weight, f.required(2, json::read_decimal));
  return SectorEntry{sector, std::move(industry), std::move(weight)};
}

}  // namespace
}  // namespace vek::core::sector_profile_detail

namespace vek::core {

// For example, " Financial Services " is trimmed and lowered to "financial services", the loop
// drops the inner space, and "financialservices" matches its row.
Sector Sector::parse(std::string_view text) {
  const std::string lower = unicode::to_lower(unicode::trim(text));
  std::string kept;
  // Lower-casing has to come first, since a capital would be dropped here, not folded. The bytes
  // of a multi-byte UTF-8 character all lie outside these ASCII ranges, so such characters vanish
  // whole.
  for (char c : lower)
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') kept.push_back(c);
  for (const auto& s : sector_profile_detail::kSpellings)
    if (s.text == kept) return s.kind;
  // Text that the filter leaves with nothing ends here too, as no spelling is empty.
  return Unclassified;
}

std::string_view Sector::label() const { return sector_profile_detail::kSectorLabels[kind]; }
std::string_view Sector::json_name() const { return sector_profile_detail::kSectorNames[kind]; }
std::span<const std::string_view> Sector::json_names() { return sector_profile_detail::kSectorNames; }

std::string_view Coverage::json_name() const { return sector_profile_detail::kCoverageNames[kind]; }
std::string_view Coverage::column_text() const { return sector_profile_detail::kCoverageColumns[kind]; }

// Matches exactly, without trimming or case folding: "partial" gives Partial, while "Partial"
// gives nullopt and leaves the caller to decide.
std::optional<Coverage> Coverage::from_column_text(std::string_view text) {
  for (uint8_t i = 0; i < std::size(sector_profile_detail::kCoverageColumns); ++i)
    if (sector_profile_detail::kCoverageColumns[i] == text) return Coverage(static_cast<Kind>(i));
  return std::nullopt;
}

// Appends one object to the caller's writer, so a profile can sit inside a larger document;
// `to_json` uses it for a text of its own.
void sector_profile::write(json::Writer& w, const SectorProfile& p) {
  w.begin_object().key("entries").begin_array();
  for (const SectorEntry& e : p.entries) {
    w.begin_object();
    w.key("sector").string(e.sector.json_name());
    w.key("industry");
    // An absent industry becomes an explicit null, so every entry is written with the same three
    // keys.
    if (e.industry)
      w.string(*e.industry);
    else
      w.null();
    w.key("weight").decimal(e.weight);
    w.end_object();
  }
  w.end_array();
  w.key("coverage").string(p.coverage.json_name());
  w.end_object();
}

std::string sector_profile::to_json(const SectorProfile& p) {
  json::Writer w;
  write(w, p);
  return w.take();
}

json::JResult<SectorProfile> sector_profile::read(const json::Value& v) {
  namespace d = sector_profile_detail;
  VEK_TRY(const json::Fields f, json::Fields::bind(v, "SectorProfile", d::kProfileFields));
  // A missing key is reported by name before `list` runs, whatever `list` makes of an absent
  // field.
  if (!f.get(0)) return Err(json::missing_field("entries"));
  VEK_TRY(std::vector<SectorEntry> entries, f.list(0, d::read_entry));
  VEK_TRY(Coverage coverage, f.required(1, d::read_coverage));
  return SectorProfile{std::move(entries), coverage};
}

// The profile owns its strings, so neither `text` nor the parsed value has to outlive the call.
json::JResult<SectorProfile> sector_profile::from_json(std::string_view text) {
  VEK_TRY(const json::Value v, json::parse(text));
  return read(v);
}

}  // namespace vek::core
