#pragma once
// The dated positions list's row factory. The list builds each row through it in the scope
// that owns the row (the list's, or the slot the keyed list made for the row inside it):
// the row gets the editor's three values and a copy of the ticker choices of its own, and
// the scope that was current before is current again afterwards.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/accounts/dated_positions_state.h"
#include "reactive/reactive.h"

namespace vek::app::accounts {

// (security id, shown text) of the ticker picker.
using TickerChoices = std::vector<std::pair<std::string, std::string>>;

// What every row of the list receives unchanged.
struct PositionRowValues {
  Signal<std::vector<PositionRow>> rows;
  Signal<SecurityMap> securities;
  DecimalMark decimal_mark = DecimalMark::Point;
  Signal<std::optional<RefusedField>> refused;  // marks the field a refused save names
};

template <class View>
struct PositionRowFactory {
  PositionRowValues values;
  TickerChoices choices;  // taken when the list is built; later rows get the same table
  std::function<View(const PositionRow&, const PositionRowValues&, TickerChoices)> build;

  View operator()(const PositionRow& item, const reactive::Scope& list_scope) const {
    return list_scope.run([&] { return build(item, values, TickerChoices(choices)); });
  }
};

}  // namespace vek::app::accounts
