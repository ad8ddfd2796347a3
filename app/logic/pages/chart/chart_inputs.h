#pragma once
// What the chart page's inputs and small buttons do: commit a typed date or value, apply a
// button's change with the broadcast modifier's answer, record a view's width, find a
// cached entry, and forward a header change for no particular pane.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/logic/kit/components/handlers.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/keymap/keymap.h"
#include "reactive/reactive.h"

namespace vek::app::chart_inputs {

// A typed edit: tag 2 carries a date, tag 3 a decimal.
struct TypedEdit {
  uint8_t tag = 0;
  std::variant<std::monostate, core::Date, core::Decimal> payload;
  friend bool operator==(const TypedEdit&, const TypedEdit&) = default;
};
inline constexpr uint8_t kDateEdit = 2;
inline constexpr uint8_t kValueEdit = 3;

// "%Y-%m-%d", else "%m/%d/%Y" (month and day of one or two digits), after trimming.
std::optional<core::Date> parse_typed_date(std::string_view text);
// An optional sign, digits and an optional fraction, after trimming; no exponent.
std::optional<core::Decimal> parse_typed_value(std::string_view text);

// An input's text with what turns an edit into a change and what applies the change.
template <class Change>
struct Commit {
  reactive::Signal<std::string> text;
  std::function<Change(const TypedEdit&)> edit;
  std::function<void(Change)> apply;
};

// Nothing when the text does not parse: it stays as typed, and the answer is false so the
// caller can say why.
template <class Change>
bool commit_date(const Commit<Change>& c) {
  auto date = parse_typed_date(c.text.get_untracked());
  if (!date) return false;
  if (c.edit && c.apply) c.apply(c.edit(TypedEdit{kDateEdit, *date}));
  return true;
}
template <class Change>
bool commit_value(const Commit<Change>& c) {
  auto value = parse_typed_value(c.text.get_untracked());
  if (!value) return false;
  if (c.edit && c.apply) c.apply(c.edit(TypedEdit{kValueEdit, *value}));
  return true;
}

// Enter without a modifier: the key that commits a typed date or value.
bool plain_enter(const core::keymap::KeyChord& chord);

// A pane tool's click: the broadcast answer for the click's modifiers (none without),
// then the edit of (argument, value, answer), then its application.
template <class Arg, class Value, class Change>
components::EventFlow apply_with_broadcast(
    const std::function<bool(std::optional<core::keymap::ChordFlags>)>& broadcast,
    const std::function<Change(const Arg&, const Value&, bool)>& edit, const Arg& arg, const Value& value,
    const std::function<void(Change)>& apply, std::optional<core::keymap::ChordFlags> modifiers) {
  const bool all = broadcast ? broadcast(modifiers) : false;
  if (edit && apply) apply(edit(arg, value, all));
  return components::EventFlow::Stop;
}

// A resize: the new rectangle's width into the signal.
void record_width(reactive::Signal<double> width, double left, double right);

}  // namespace vek::app::chart_inputs
