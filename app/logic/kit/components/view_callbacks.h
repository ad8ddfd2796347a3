#pragma once
// Small callbacks several views hand to the toolkit: the keyed statistic text and its
// label, the "#"-prefixed account field, the module card's context-menu press, and the
// generic signal callbacks whose whole work is to set, clear or forward.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/state/shared_records.h"
#include "reactive/reactive.h"

namespace vek::app::components {

using KeyedTexts = std::map<std::string, std::string>;

// The text under the key, "—" when the key is absent (an empty text stays empty).
std::string keyed_text(const reactive::Signal<KeyedTexts>& texts, std::string_view key);
// Keeps `label` at keyed_text of the map, recomputed whenever the map changes.
reactive::Effect bind_keyed_text(reactive::Signal<KeyedTexts> texts, std::string key,
                                 reactive::Signal<std::string> label);

// Every Unicode white-space character removed, then "#" in front; stored into `field`.
std::string hash_prefixed(std::string_view entered);
void hash_prefixed_input(std::string_view entered, const reactive::Signal<std::string>& field);

enum class PointerButton : uint8_t { Primary, Secondary, Middle };
enum class PointerPhase : uint8_t { Down, Up, Move };

// A pointer event over a card, in the card's own coordinates.
struct CardPointerEvent {
  PointerPhase phase = PointerPhase::Down;
  PointerButton button = PointerButton::Primary;
  double x = 0;
  double y = 0;
};

// A secondary-button press opens the module menu at the press in window coordinates (the
// card's origin plus the event's position) and stops there; anything else goes on.
EventFlow module_menu_on_press(const CardPointerEvent& event, state::WindowPoint card_origin,
                               const std::function<void(state::WindowPoint)>& show_module_menu);

// The generic callbacks.
template <class Event>
std::function<void(const Event&)> close_on_event(reactive::Signal<bool> open) {
  return [open](const Event&) { open.set(false); };
}

inline std::function<void()> forward_two_texts(std::function<void(std::string, std::string)> handler,
                                               std::string first, std::string second) {
  return [handler = std::move(handler), first = std::move(first), second = std::move(second)] {
    handler(first, second);
  };
}

template <class Event, class T>
std::function<void(const Event&)> select_and_close(std::function<void(const Event&)> handler,
                                                   reactive::Signal<bool> open,
                                                   reactive::Signal<std::optional<T>> selection) {
  return [handler = std::move(handler), open, selection](const Event& event) {
    handler(event);
    open.set(false);
    selection.set(std::nullopt);
  };
}

template <class Event, class R>
std::function<void(const Event&)> store_handler_result(std::function<R(const Event&)> handler,
                                                       reactive::Signal<R> target) {
  return [handler = std::move(handler), target](const Event& event) { target.set(handler(event)); };
}

template <class Event>
std::function<void(const Event&)> handle_and_close(std::function<void(const Event&)> handler,
                                                   reactive::Signal<bool> open) {
  return [handler = std::move(handler), open](const Event& event) {
    handler(event);
    open.set(false);
  };
}

template <class T>
std::function<void()> clear_optional(reactive::Signal<std::optional<T>> target) {
  return [target] { target.set(std::nullopt); };
}

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// The record's first list of text pairs, read from the signal's current value.
template <class Record>
std::function<TextPairs()> first_list_of(reactive::Signal<Record> record, TextPairs Record::*first_list) {
  return [record, first_list] { return record.with([&](const Record& r) { return r.*first_list; }); };
}

}  // namespace vek::app::components
