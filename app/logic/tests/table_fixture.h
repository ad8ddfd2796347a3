/*
 * Supplies rows with an id, a group and a number, two sortable columns over them, and helpers that
 * reduce a list to its ids. The fixture owns a reactive scope with the signals a config refers to.
 * A test takes config_for, adds its own filter, grouping or default sort, and builds state and
 * model through in_scope, so that TearDown disposes of them with the scope.
 */
#pragma once
// A small row type and table configuration for the data table's tests.

#include <gtest/gtest.h>

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/table.h"
#include "app/logic/kit/state/view.h"
#include "reactive/reactive.h"

namespace vek::app::components::table::testing {

struct Item {
  std::string id;
  std::string group;
  int value = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

inline std::vector<TableColumn<Item>> item_columns() {
  TableColumn<Item> id;
  id.id = "id";
  id.title = "Id";
  id.width = 80;
  id.sortable = true;
  id.compare = [](const Item& a, const Item& b) { return std::weak_order(a.id, b.id); };
  TableColumn<Item> value;
  value.id = "value";
  value.title = "Value";
  value.width = 100;
  value.sortable = true;
  value.desc_first = true;
  value.align_right = true;
  value.compare = [](const Item& a, const Item& b) { return std::weak_order(a.value, b.value); };
  // The order matters: tests name columns by index, 0 for id and 1 for value.
  return {id, value};
}

inline std::vector<std::string> ids_of(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

inline std::vector<std::string> ids_of(const SharedList<Item>& items) {
  // A null list gives no ids instead of being dereferenced.
  return items ? ids_of(*items) : std::vector<std::string>{};
}

inline std::vector<std::string> ids_of(const ShownRows<Item>& items) {
  std::vector<std::string> out;
  // Reads by position, so the ids come in the order shown, which may differ from the underlying
  // list.
  for (size_t i = 0; i < items.size(); ++i) out.push_back(items[i].id);
  return out;
}

// Every test builds inside a scope of its own, disposed at the end.
class TableTest : public ::testing::Test {
 protected:
  void TearDown() override { scope.dispose(); }
  template <class F>
  decltype(auto) in_scope(F&& f) {
    return scope.run(std::forward<F>(f));
  }

  // A flat table over `rows` on the holdings page, navigation registered in `slot`.
  TableConfig<Item> config_for(bool grouped = false) {
    TableConfig<Item> c;
    c.columns = std::make_shared<const std::vector<TableColumn<Item>>>(item_columns());
    c.row_key = [](const Item& i) { return i.id; };
    // Captures the flag by value, because the callback outlives this call's parameter.
    c.grouping_on = [grouped] { return grouped; };
    c.row_height = 36;
    c.content_width = 204;
    c.active_nav = slot;
    c.current_view = page;
    c.nav_view = state::View::Holdings;
    return c;
  }

  // Must stay declared before slot and page: members are initialized in declaration order, and
  // both of those create their signal by running inside this scope.
  reactive::Scope scope = reactive::Scope::root().child();
  NavSlot slot = scope.run([] { return reactive::create_signal(std::optional<NavHandle>{}); });
  reactive::Signal<state::View> page =
      scope.run([] { return reactive::create_signal(state::View::Holdings); });
};

}  // namespace vek::app::components::table::testing
