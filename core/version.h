#pragma once
// Release versions (Semantic Versioning 2.0.0) and the update check's comparison.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek::core {

struct Version {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers, empty when none
  std::vector<std::string> build;  // build identifiers, empty when none

  // Precedence: numbers, then a pre-release ranks below the release, pre-release
  // identifiers by their rules; build identifiers break the remaining ties so that the
  // order is total.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) = default;
};

enum class VersionCheck : uint8_t { NotNewer, Newer, BelowMinimum };

namespace version {

// Strict form: "1.2.3", "1.2.3-rc.1", "1.2.3+build.5"; no leading zeros in numbers, no
// "v" prefix, no spaces. None when the text does not follow it.
std::optional<Version> parse(std::string_view text);
std::string to_string(const Version& v);

// BelowMinimum when a parsable minimum is above the running version, else Newer when the
// offered version is above it, else NotNewer. None when either version does not parse.
std::optional<VersionCheck> compare(std::string_view running, std::string_view offered,
                                    std::optional<std::string_view> minimum = std::nullopt);

}  // namespace version
}  // namespace vek::core
