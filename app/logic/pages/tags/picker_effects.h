#pragma once
// The effect both pickers install on their target: every change of it (opening, another
// target, closing) clears the query and selects the first row, so nothing typed for one
// target filters the list of the next.

#include <cstddef>
#include <optional>
#include <string>

#include "reactive/reactive.h"

namespace vek::app::tags {

template <class T>
void install_picker_reset(reactive::Signal<std::optional<T>> target, reactive::Signal<std::string> query,
                          reactive::Signal<size_t> selected) {
  reactive::create_effect([target, query, selected] {
    target.track();
    reactive::untrack([&] {
      reactive::batch([&] {
        if (!query.get_untracked().empty()) query.set(std::string());
        selected.set(0);
      });
    });
  });
}

}  // namespace vek::app::tags
