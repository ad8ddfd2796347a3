#pragma once
// The security page's research settings bar without its widgets: the fundamentals window
// and period chips with their tooltips, the peer-set state of the selected security and the
// chips and "+ set" options offered for it, and the bar's looks.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/security/security_id.h"
#include "app/logic/window/state/portfolio_snapshot.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}

namespace vek::app::security {

using PeerSets = std::map<std::string, state::PeerSetChoice>;  // by upper-cased symbol

// A chip of the window or period group: the stored code, the label and the tooltip.
struct BarChoice {
  uint8_t code = 0;
  std::string_view label;
  std::string_view tooltip;
};
// "1Y" … "Max", codes 0 to 4; "Annual", "Quarterly", "TTM", codes 0 to 2.
std::span<const BarChoice> window_choices();
std::span<const BarChoice> frequency_choices();

inline constexpr std::string_view kWindowCaptionTip = "Fundamentals window used by every research module";
inline constexpr std::string_view kPeersTip = "Peer set used by Peer Comparison and the valuation gauges";
inline constexpr std::string_view kLayoutTip = "Show, hide, and reorder modules";

using TagChoice = std::pair<std::string, std::string>;  // (tag id, name)

// The peer set of the selected security as the bar shows it.
struct PeerSetState {
  state::PeerSetChoice choice;           // Related when nothing is stored for the symbol
  std::string symbol;                    // upper-cased
  std::vector<TagChoice> security_tags;  // the security's first three
  std::optional<TagChoice> chosen_tag;   // a Tag choice's tag while it exists
  friend bool operator==(const PeerSetState&, const PeerSetState&) = default;
};

// None without a selection. The choice is looked up under the upper-cased symbol.
std::optional<PeerSetState> peer_set_state(const std::optional<SecurityRef>& selected, const PeerSets& sets,
                                           std::span<const state::PositionRow> positions,
                                           std::span<const core::Security> securities,
                                           const state::SymbolTagMap& symbol_tags,
                                           const state::TagColorMap& tag_colors,
                                           std::span<const core::Tag> tags);
// The same over the window's signals, read tracked (the tag list only for a Tag choice).
std::optional<PeerSetState> peer_set_state(const state::AppState& s);

// Every tag of the list, in list order.
std::vector<TagChoice> tag_choices(std::span<const core::Tag> tags);

// One chip of the peer-set row.
struct PeerChip {
  std::string label;
  state::PeerSetChoice choice;
  bool active = false;
  friend bool operator==(const PeerChip&, const PeerChip&) = default;
};
// "Related", the security's tags, the chosen tag when it is not among them, and "Custom"
// while the choice is a hand-made list; the chip of the current choice active.
std::vector<PeerChip> peer_chips(const PeerSetState& state);
// Stores the chip's choice under the symbol (also when it is the current one).
void choose_peer_chip(const reactive::Signal<PeerSets>& sets, const std::string& symbol,
                      const state::PeerSetChoice& choice);

// The bar: full width, centred, gaps 2, wrapping, padding 6 above and below, a 1 px
// BorderSubtle rule below.
theme::StyleRecord research_bar_style();
// A chip group: gaps 2, centred.
theme::StyleRecord bar_chip_group_style();
// The peer-set selector: the chips and the select, gaps 4, centred.
theme::StyleRecord peer_selector_style();
// Grows, at least 8 wide.
theme::StyleRecord bar_spacer_style();
// "Layout": centred, gap 4, caption size, TextSecondary, padding 10/4, radius 6, pointer;
// hovered TextPrimary (direct) on BgHover.
theme::StyleRecord layout_button_style();
// Its chevron: 10 × 10 in TextSecondary.
theme::StyleRecord layout_chevron_style();

}  // namespace vek::app::security
