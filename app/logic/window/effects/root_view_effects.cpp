#include "app/logic/window/effects/root_view_effects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "app/logic/window/frame/window.h"
#include "core/siphash.h"
#include "reactive/reactive.h"

namespace vek::app::window {

void on_root_resize(state::Signal<double> root_width, const RootRect& rect,
                    const std::function<void()>& relayout) {
  const double width = rect.right - rect.left;
  const double height = rect.bottom - rect.top;
  root_width.set(width);
  window_size().width.store(static_cast<int>(std::lround(width)));
  window_size().height.store(static_cast<int>(std::lround(height)));
  if (relayout) relayout();
}

void install_sidebar_width_effect(state::Signal<double> root_width, state::Signal<bool> sidebar_visible) {
  // The width of the last run; none before the first.
  auto last = std::make_shared<std::optional<double>>();
  reactive::create_effect([root_width, sidebar_visible, last] {
    const double width = root_width.get();
    const bool narrow = width < kSidebarWidthThreshold;
    if (*last) {
      const bool was_narrow = **last < kSidebarWidthThreshold;
      if (narrow != was_narrow) sidebar_visible.set(!narrow);
    } else if (narrow) {
      sidebar_visible.set(false);
    }
    *last = width;
  });
}

double sidebar_room(bool shown, double window_width, double sidebar_width) {
  return shown && window_width < kSidebarWidthThreshold ? sidebar_width : 0;
}

namespace {
std::atomic<uint64_t> symbol_lists{0};
}  // namespace

uint64_t holding_symbol_lists_made() { return symbol_lists.load(); }

std::vector<std::string> holding_symbols(const std::vector<state::HoldingRow>& rows) {
  symbol_lists.fetch_add(1);
  std::vector<std::string> out;
  for (const state::HoldingRow& row : rows) {
    if (row.ticker.empty()) continue;
    std::string upper = row.ticker;
    for (char& c : upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    out.push_back(std::move(upper));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {
uint64_t tickers_digest(const std::vector<state::HoldingRow>& rows) {
  core::SipHash13 h;
  h.feed_u64(rows.size());
  for (const state::HoldingRow& row : rows) {
    h.feed_u64(row.ticker.size());
    h.feed(row.ticker);
  }
  // 0 is what no rows seen yet holds.
  const uint64_t out = h.finish();
  return out == 0 ? 1 : out;
}
}  // namespace

void install_fundamentals_watch(state::Signal<state::View> current_view,
                                state::Signal<state::HoldingRows> rows,
                                std::optional<FundamentalsListener> listener) {
  auto last = std::make_shared<std::optional<std::vector<std::string>>>();
  // The symbols of the rows last seen: a page switched back to over the same list sends
  // them again without sorting a thousand tickers on the window's thread once more.
  // New rows with the same tickers in the same order (the figures in another base currency)
  // keep them too: only the tickers are hashed, with no sort and no copy.
  struct Derived {
    std::weak_ptr<const std::vector<state::HoldingRow>> from;
    uint64_t tickers = 0;
    std::vector<std::string> symbols;
  };
  auto derived = std::make_shared<Derived>();
  reactive::create_effect([current_view, rows, listener = std::move(listener), last, derived] {
    if (current_view.get() != state::View::Holdings) {
      last->reset();
      return;
    }
    rows.with([&](const state::HoldingRows& now) {
      if (auto seen = derived->from.lock(); seen && seen == now.list()) return;
      derived->from = now.list();
      const uint64_t tickers = tickers_digest(now);
      if (tickers == derived->tickers) return;
      derived->tickers = tickers;
      derived->symbols = holding_symbols(now);
    });
    const std::vector<std::string>& symbols = derived->symbols;
    if (symbols.empty()) {
      last->reset();
      return;
    }
    if (*last && **last == symbols) return;
    *last = symbols;
    if (listener && *listener) (*listener)(symbols);
  });
}

void install_security_open_watch(state::Signal<std::optional<state::SecurityTarget>> selection,
                                 std::optional<SecurityOpenListener> listener) {
  auto last = std::make_shared<std::optional<std::string>>();
  reactive::create_effect([selection, listener = std::move(listener), last] {
    // The id is read without subscribing; the second read below subscribes, so a change
    // that keeps the id still runs the effect again (and sends nothing).
    std::optional<std::string> id = selection.with_untracked(
        [](const std::optional<state::SecurityTarget>& t) -> std::optional<std::string> {
          if (!t) return std::nullopt;
          return t->security_id;
        });
    if (id == *last) {
      selection.track();
      return;
    }
    const std::optional<state::SecurityTarget> now = selection.get();
    if (now && listener && *listener) (*listener)(now->security_id, now->symbol, now->name);
    *last = std::move(id);
  });
}

}  // namespace vek::app::window
