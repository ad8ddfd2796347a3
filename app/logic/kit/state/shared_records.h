#pragma once
// The records kit's building blocks share with the window state: a point on the window and a
// security page's peer set. The rest of the window's records are in window/state/records.h.

#include <cstdint>
#include <string>
#include <vector>

namespace vek::app::state {

// A point in window coordinates.
struct WindowPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

// The peer set chosen for one security on the security page: its related companies, the
// members of a tag, or a list of tickers of the user's own.
struct PeerSetChoice {
  enum class Kind : uint8_t { Related, Tag, AdHoc };
  Kind kind = Kind::Related;
  std::string tag_id;                // Tag only
  std::vector<std::string> tickers;  // AdHoc only, in order
  friend bool operator==(const PeerSetChoice&, const PeerSetChoice&) = default;
};

}  // namespace vek::app::state
