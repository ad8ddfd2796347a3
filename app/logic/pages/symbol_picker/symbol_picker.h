#pragma once
// The symbol picker's result row click (the pick handed on, then the picker closed with its
// query cleared) and the favourite toggle of a symbol's menu.

#include <functional>
#include <string>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::symbol_picker {

template <class Result>
components::EventFlow pick_result(const std::function<void(const Result&)>& on_pick,
                                  reactive::Signal<bool> open, reactive::Signal<std::string> query,
                                  const Result& result) {
  if (on_pick) on_pick(Result(result));
  open.set(false);
  query.set(std::string());
  return components::EventFlow::Stop;
}

// The first entry equal to the symbol in ASCII case goes; else the symbol is appended as
// given. Readers are told once either way.
void toggle_favorite(const std::string& symbol, reactive::Signal<std::vector<std::string>> favorites);

}  // namespace vek::app::symbol_picker
