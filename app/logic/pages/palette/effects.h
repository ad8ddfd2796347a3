#pragma once
// The palette's effects over its session: opening and closing, keeping the highlight on
// sensible ground while results change, re-ranking, the derived placeholder, breadcrumb and
// step flag (written only when they change), and the deferred scroll to the highlight.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/palette/rank.h"
#include "app/logic/pages/palette/runtime.h"

namespace vek::app::palette {

// The search field's focus, as the palette's view gives it.
class FieldFocus {
 public:
  virtual ~FieldFocus() = default;
  virtual void focus() = 0;
  virtual void release() = 0;
};

inline constexpr std::string_view kDefaultPlaceholder = "Type a command, ticker, or company...";

struct Breadcrumb {
  std::vector<std::string> crumbs;  // bottom first
  std::optional<std::string> hint;  // the top step's prompt
  friend bool operator==(const Breadcrumb&, const Breadcrumb&) = default;
};

std::string step_placeholder(const std::vector<PaletteStep>& steps);
bool step_active(const std::vector<PaletteStep>& steps);
Breadcrumb step_breadcrumb(const std::vector<PaletteStep>& steps);

// An item's key is its entry id; a symbol's its ticker; other rows have none.
std::optional<std::string> row_key(const PaletteRow& row);

// The highlight after new results for the same query: the pinned row's ordinal when it is
// listed (an item's id byte for byte, a symbol's ticker upper-cased), else the current
// one kept inside the list.
size_t kept_highlight(const PaletteResults& results, const std::optional<std::string>& pinned,
                      size_t current);

struct PaletteEffects {
  state::Signal<std::string> placeholder;
  state::Signal<Breadcrumb> breadcrumb;
  state::Signal<bool> step_active;
  std::shared_ptr<RankCache> cache;
};

struct PaletteEffectsInput {
  std::shared_ptr<FieldFocus> focus;  // null: focus is the view's own business
  state::Signal<std::vector<SymbolRow>> symbols;
  state::Signal<uint8_t> symbol_status;
  state::Signal<bool> symbols_cut{};  // none: the symbol rows are all there are
};

// Installs every effect in the current scope, in the order the list needs them.
PaletteEffects install_palette_effects(const PaletteRuntime& rt, PaletteEffectsInput input);

}  // namespace vek::app::palette
