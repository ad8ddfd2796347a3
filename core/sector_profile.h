#pragma once
// The sector breakdown of one security: a stock's single sector, a fund's weights by
// sector, or an empty profile with coverage Unknown kept as a negative-cache entry.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal.h"
#include "core/json.h"

namespace vek::core {

struct Sector {
  enum Kind : uint8_t {
    Technology,
    FinancialServices,
    Healthcare,
    ConsumerCyclical,
    ConsumerDefensive,
    Industrials,
    Energy,
    Utilities,
    RealEstate,
    BasicMaterials,
    CommunicationServices,
    Cash,
    FixedIncome,
    Unclassified,
  };
  static constexpr size_t kCount = 14;
  Kind kind = Unclassified;

  constexpr Sector() = default;
  constexpr Sector(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // A provider's sector name: trimmed, lower-cased, only a-z, 0-9 and "_" kept, then
  // matched exactly; anything unknown is Unclassified. Never gives Cash or FixedIncome.
  static Sector parse(std::string_view text);
  std::string_view label() const;      // "Financial Services"
  std::string_view json_name() const;  // "FinancialServices"
  static std::span<const std::string_view> json_names();

  friend constexpr bool operator==(Sector a, Sector b) { return a.kind == b.kind; }
  friend constexpr auto operator<=>(Sector a, Sector b) { return a.kind <=> b.kind; }
};

struct Coverage {
  enum Kind : uint8_t { Full, Partial, Unknown };
  Kind kind = Unknown;

  constexpr Coverage() = default;
  constexpr Coverage(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  std::string_view json_name() const;    // "Full", "Partial", "Unknown"
  std::string_view column_text() const;  // "full", "partial", "unknown"
  static std::optional<Coverage> from_column_text(std::string_view text);

  friend constexpr bool operator==(Coverage a, Coverage b) { return a.kind == b.kind; }
};

struct SectorEntry {
  Sector sector;
  std::optional<std::string> industry;  // only on a stock's single entry
  Decimal weight;                       // fraction of the security in this sector

  friend bool operator==(const SectorEntry&, const SectorEntry&) = default;
};

struct SectorProfile {
  std::vector<SectorEntry> entries;  // Sector order, at most one per kind
  Coverage coverage;

  friend bool operator==(const SectorProfile&, const SectorProfile&) = default;
};

namespace sector_profile {
std::string to_json(const SectorProfile& p);
json::JResult<SectorProfile> from_json(std::string_view text);
void write(json::Writer& w, const SectorProfile& p);
json::JResult<SectorProfile> read(const json::Value& v);
}  // namespace sector_profile

}  // namespace vek::core
