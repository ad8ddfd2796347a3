#pragma once
// What the window's root keeps in step without any page: the root's width as the toolkit
// lays it out, the sidebar hidden and shown as that width crosses 900, the fundamentals of
// the held symbols while the holdings page shows, and the data of the security selected in
// the side drawers. Each effect remembers what it last acted on and acts only on a change.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"

namespace vek::app::window {

// The root view's layout rectangle.
struct RootRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The toolkit laid the root out anew: the width signal and the window-size cell follow,
// then the root is restyled and laid out again.
void on_root_resize(state::Signal<double> root_width, const RootRect& rect,
                    const std::function<void()>& relayout);

inline constexpr double kSidebarWidthThreshold = 900;

// Hides the sidebar when the width falls below 900 and shows it when it rises to 900 or
// more; nothing in between, so a sidebar toggled by hand stays as left until the next
// crossing. The first run only hides, and only below 900.
void install_sidebar_width_effect(state::Signal<double> root_width, state::Signal<bool> sidebar_visible);

// The room the window keeps for the sidebar beside the page's least width: the sidebar's own
// width while it shows in a window narrower than 900 (shown there by hand), so the window
// widens rather than squeeze the page; none otherwise, where a narrowing crosses 900 and
// hides the sidebar first.
double sidebar_room(bool shown, double window_width, double sidebar_width);

// The held symbols: upper-cased (ASCII), empty ones skipped, sorted by byte, each once.
std::vector<std::string> holding_symbols(const std::vector<state::HoldingRow>& rows);
// How many symbol lists `holding_symbols` made in this process.
uint64_t holding_symbol_lists_made();

using FundamentalsListener = std::function<void(const std::vector<std::string>&)>;
// While the holdings page shows, hands each new non-empty symbol list to the listener;
// leaving the page (or an empty list) forgets the last one, so coming back sends again.
void install_fundamentals_watch(state::Signal<state::View> current_view,
                                state::Signal<state::HoldingRows> rows,
                                std::optional<FundamentalsListener> listener);

using SecurityOpenListener = std::function<void(std::string, std::string, std::string)>;
// Hands the three texts of the drawers' selection to the listener each time its security
// changes; the same security selected again without a clear in between sends nothing.
void install_security_open_watch(state::Signal<std::optional<state::SecurityTarget>> selection,
                                 std::optional<SecurityOpenListener> listener);

}  // namespace vek::app::window
