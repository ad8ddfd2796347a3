#pragma once
// What the widget option panels write and show beyond the widget's own options: the
// number settings kept in user.toml (shared with the settings window), the keys of a
// symbol list's entry, and the label a select shows for its value.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/overview_grid/ops.h"
#include "app/logic/window/catalog/catalog.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::overview_grid::options {

// A number option's field as its panel builds it.
struct NumberSettingField {
  std::string key;    // the dotted configuration key
  std::string label;  // names the setting in the messages
  reactive::Signal<std::string> text;
  reactive::Signal<core::config::LayeredConfig> config;  // the window's; reloaded after a write
  reactive::Signal<std::string> accepted;                // the text of what is stored
  uint16_t decimals = 4;
  bool clearable = false;        // an empty field removes the setting
  std::filesystem::path folder;  // where user.toml lives; empty: the run's configuration folder
  // Runs the file's write away from the window's thread, after the writes posted before it;
  // empty: at once.
  std::function<void(std::function<void()>)> post = nullptr;
  // Brings the write's outcome back to the window's thread; empty: at once.
  std::function<void(std::function<void()>)> answer = nullptr;
};

// The setting's stored value in fixed point with the field's places, or empty when it has
// none (or an unreadable one): the field's first text.
std::string number_field_text(const core::config::LayeredConfig& config, std::string_view key,
                              uint16_t decimals);

// Commits the field: a finite number goes into the window's configuration at once and the
// field shows it with its places, and it is written to user.toml where the field posts it;
// an empty clearable field removes the setting so. Anything else puts the value last
// committed back with an error toast: text that is no finite number ("“abc” isn't a number."), a
// blank required field ("… can't be blank."), and, once it is known, a write or clear that
// failed ("… kept its previous value.", logged): the configuration takes its value back too,
// unless a later commit changed it.
void commit_number_setting(const NumberSettingField& field);
// Enter commits and stops; other keys go on.
components::EventFlow number_field_enter(const keymap::KeyPress& press, const NumberSettingField& field);
// Losing focus commits; the event goes on.
components::EventFlow number_field_blur(const NumberSettingField& field);

// A symbol typed as it may be added: 1 to 10 ASCII letters, digits, "-", ".", "=" or "^".
bool is_typed_symbol(std::string_view text);

// The symbol entry's keys. Down and Up move the highlight through the first six
// suggestions, wrapping; Enter adds the highlighted suggestion, or, when the highlight is
// past the suggestions, the typed text (trimmed, upper-cased) when it reads as a symbol.
// The three keys stop even when nothing changes; every other key goes on.
components::EventFlow symbol_entry_keys(const keymap::KeyPress& press, const ops::SymbolEntry& entry);

// A multiple choice written through: the value's first occurrence leaves the selection, or
// the value joins at its end when absent; the whole selection is then stored.
void toggle_in_list(reactive::Signal<std::vector<std::string>> selection, std::string_view value,
                    const ops::ListWriter& store);
// The "all" entry: the selection empties and an empty list is stored, so the widget sees
// an explicit choice of none rather than a missing option.
void clear_list(reactive::Signal<std::vector<std::string>> selection, const ops::ListWriter& store);

using ChoiceLabels = std::map<std::string, std::string, std::less<>>;
// The label of the value, or the value itself when it has none.
std::string display_name_for(const ChoiceLabels& labels, std::string_view value);

}  // namespace vek::app::overview_grid::options
