#include "app/logic/pages/symbol_picker/symbol_picker.h"

#include <algorithm>

#include "core/unicode.h"

namespace vek::app::symbol_picker {

void toggle_favorite(const std::string& symbol, reactive::Signal<std::vector<std::string>> favorites) {
  favorites.update([&](std::vector<std::string>& list) {
    const std::string key = core::unicode::ascii_upper(symbol);
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const std::string& s) { return core::unicode::ascii_upper(s) == key; });
    if (it != list.end()) {
      list.erase(it);
    } else {
      list.push_back(symbol);
    }
  });
}

}  // namespace vek::app::symbol_picker
