#pragma once
// SEC form families and accession numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vek::core {

// The five families by which filings are filtered.
struct FilingFamily {
  enum Kind : uint8_t { Annual, Quarterly, Current, Proxy, Other };
  Kind kind = Other;

  constexpr FilingFamily() = default;
  constexpr FilingFamily(Kind k) : kind(k) {}  // NOLINT: kinds convert implicitly

  // Trimmed, every trailing "/A" removed, then compared exactly (case matters).
  static FilingFamily from_form(std::string_view form);
  // The wire text: "annual", "quarterly", "current", "proxy", "other".
  std::string_view wire() const;
  static std::optional<FilingFamily> from_wire(std::string_view text);

  friend constexpr bool operator==(FilingFamily a, FilingFamily b) { return a.kind == b.kind; }
};

namespace filing {
// The accession number as EDGAR archive paths spell it: every "-" removed.
std::string strip_accession_dashes(std::string_view accession);
}  // namespace filing

}  // namespace vek::core
