/*
 * Turns what the user does in a widget's option panel into stored values: typed numbers, the
 * symbol entry's keys and multiple choices. A number goes from the field's text through trimming
 * and parsing to the store step, which changes the window's configuration first, then posts the
 * file write, then posts the outcome back. These steps share the configuration, the shown text and
 * the accepted text, and a failed write compares the first two with what its own commit left there
 * before it undoes anything. Multiple choices take a shorter path: the selection changes, then the
 * whole list goes to the option's writer.
 */
#include "app/logic/pages/overview_grid/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::overview_grid::options {

namespace {
constexpr std::string_view kLogTarget = "vek::views::overview_grid::options";
constexpr size_t kReachableHits = 6;

// Fixed point with exactly the given places: 0.05 with 4 places becomes "0.0500". The largest
// double has 309 digits before the point, so the buffer leaves room for about 200 places; when the
// text does not fit, std::to_string answers instead.
std::string fixed(double value, uint16_t decimals) {
  std::array<char, 512> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                                       static_cast<int>(decimals));
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buf.data(), end);
}

// A finite number in plain or exponent form, an optional sign first. "nan" and "inf"
// read but are refused: a setting must hold a number the statistics can use.
std::optional<double> finite_number(std::string_view text) {
  std::string_view digits = text;
  // std::from_chars takes a leading minus but no plus, so the plus is dropped here. The check
  // after it refuses "+-5", which would otherwise read as -5.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // The whole text must be consumed: "12abc" is refused although its first two characters read as
  // 12. "1e999" is refused as out of range, and empty text as no number.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::filesystem::path folder_of(const NumberSettingField& field) {
  return field.folder.empty() ? data::config::config_folder() : field.folder;
}

void error_toast(std::string_view title, const std::string& body) {
  toast::push(toast::ToastKind::Error, title, body);
}

// Looks in the user layer alone, so a value that only another layer holds counts as none. The
// value is copied out, so callers keep it after the layers change.
std::optional<core::config::ConfigValue> user_value(const NumberSettingField& field) {
  return field.config.with_untracked([&](const core::config::LayeredConfig& layers) {
    const core::config::ConfigValue* at = core::config::get_dotted(layers.user, field.key);
    return at ? std::optional<core::config::ConfigValue>(*at) : std::nullopt;
  });
}

// Takes the same optional that user_value returns: none removes the key, and user_value then gives
// none again.
void put_user_value(const NumberSettingField& field, const std::optional<core::config::ConfigValue>& value) {
  field.config.try_update([&](core::config::LayeredConfig& layers) {
    if (value)
      core::config::set_dotted(layers.user, field.key, *value);
    else
      (void)core::config::remove_dotted(layers.user, field.key);
  });
}

// Puts back the value last committed: the window holds it while its write is on the way, so
// a bad entry typed before the write's answer does not bring back an older value. With none
// held (cleared, or never set), the text of what is stored.
void restore(const NumberSettingField& field) {
  const std::optional<core::config::ConfigValue> held =
      field.config.is_alive() ? user_value(field) : std::nullopt;
  // A held value that does not read as a number is treated like none, and the accepted text is
  // shown.
  std::optional<double> number;
  if (held)
    if (const auto read = core::config::to_f64(*held)) number = *read;
  field.text.set(number ? fixed(*number, field.decimals) : field.accepted.get_untracked());
}

// The value (none: removed) in the window's configuration and the field at once; the file
// written where the field posts it. A failure, back on the window's thread, puts back what
// is stored (the accepted text) unless a later commit changed the value since.
void store(const NumberSettingField& field, std::optional<double> value, std::string shown) {
  // Kept in the form user_value returns, so that the failure path can compare the two directly.
  const std::optional<core::config::ConfigValue> stored =
      value ? std::optional<core::config::ConfigValue>(*value) : std::nullopt;
  put_user_value(field, stored);
  field.text.set(shown);
  // The write may run after the panel has gone, so the closure owns copies of the field, the value
  // and the text.
  state::post_or_run(field.post, [field, stored, shown] {
    const std::filesystem::path folder = folder_of(field);
    auto written = stored ? data::config::set_user_value(folder, field.key, *stored)
                          : data::config::remove_user_value(folder, field.key);
    const bool failed = !written;
    if (failed)
      vek::log::warn(kLogTarget, std::string(stored ? "failed to write " : "failed to clear ") + field.key +
                                     ": " + written.error().fmt());
    state::post_or_run(field.answer, [field, stored, shown, failed] {
      if (!failed) {
        field.accepted.try_set(shown);
        return;
      }
      // Only this commit's own value is undone. If 0.07 is committed, then 0.09, and the write of
      // 0.07 fails, the configuration holds 0.09 by now and is left alone.
      if (field.config.is_alive() && user_value(field) == stored) {
        const std::string accepted = field.accepted.get_untracked();
        // An empty accepted text parses to no number, so a setting that had no stored value is
        // removed again instead of becoming zero.
        const std::optional<double> kept = finite_number(accepted);
        put_user_value(field, kept ? std::optional<core::config::ConfigValue>(*kept) : std::nullopt);
      }
      // Text typed since the commit stays. This comes after the configuration is put back, because
      // restore reads the value from there.
      if (field.text.is_alive() && field.text.get_untracked() == shown) restore(field);
      error_toast(stored ? "Couldn't save setting" : "Couldn't clear setting",
                  field.label + " kept its previous value.");
    });
  });
}

void commit_number(const NumberSettingField& field, std::string_view trimmed) {
  const std::optional<double> value = finite_number(trimmed);
  if (!value) {
    restore(field);
    error_toast("Invalid value", "\u201c" + std::string(trimmed) + "\u201d isn't a number.");
    return;
  }
  // The parsed value is stored in full and only the shown text is rounded: 0.123456 with 4 places
  // shows as "0.1235".
  store(field, *value, fixed(*value, field.decimals));
}

// The empty text becomes the accepted one once the removal succeeds, so a later failure goes back
// to a blank field.
void clear_number(const NumberSettingField& field) { store(field, std::nullopt, std::string()); }

// Gives the named key of a press going down. Key releases and presses that carry something other
// than a named key give none, which compares unequal to every key the callers test for.
std::optional<keymap::ToolkitKey> key_down(const keymap::KeyPress& press) {
  if (press.kind != keymap::KeyEventKind::Down) return std::nullopt;
  const auto* named = std::get_if<keymap::ToolkitKey>(&press.key);
  if (!named) return std::nullopt;
  return *named;
}
}  // namespace

std::string number_field_text(const core::config::LayeredConfig& config, std::string_view key,
                              uint16_t decimals) {
  const auto read = core::config::get_f64(config, key);
  const double* value = read.get();
  return value ? fixed(*value, decimals) : std::string();
}

void commit_number_setting(const NumberSettingField& field) {
  // A copy, because the trimmed view points into it and is still read after the commit has begun
  // to replace the field's text.
  const std::string text = field.text.get_untracked();
  const std::string_view trimmed = core::unicode::trim(text);
  if (!trimmed.empty()) return commit_number(field, trimmed);
  if (field.clearable) return clear_number(field);
  restore(field);
  error_toast("Invalid value", field.label + " can't be blank.");
}

components::EventFlow number_field_enter(const keymap::KeyPress& press, const NumberSettingField& field) {
  if (key_down(press) != keymap::ToolkitKey::Enter) return components::EventFlow::Continue;
  commit_number_setting(field);
  return components::EventFlow::Stop;
}

components::EventFlow number_field_blur(const NumberSettingField& field) {
  commit_number_setting(field);
  return components::EventFlow::Continue;
}

// The length is counted in bytes and any byte outside the listed ASCII characters fails: "BTC-USD"
// passes, "BRK B" fails on its space.
bool is_typed_symbol(std::string_view text) {
  if (text.empty() || text.size() > 10) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '=' || c == '^';
  });
}

components::EventFlow symbol_entry_keys(const keymap::KeyPress& press, const ops::SymbolEntry& entry) {
  using keymap::ToolkitKey;
  const std::optional<ToolkitKey> key = key_down(press);
  if (key != ToolkitKey::ArrowDown && key != ToolkitKey::ArrowUp && key != ToolkitKey::Enter)
    return components::EventFlow::Continue;
  // A copy of the suggestions: adding one empties the entry, which may change the list while the
  // chosen string is still in use.
  const std::vector<std::string> hits = entry.hits.get_untracked();
  const size_t index = entry.highlighted.get_untracked();
  // The keys reach six rows at most, however many suggestions there are. With 8 of them, Down from
  // index 5 gives 6 % 6 = 0 and Up from 0 gives 5. Both branches need a non-empty list, since
  // reachable would otherwise be 0 and the modulo undefined.
  const size_t reachable = std::min(hits.size(), kReachableHits);
  if (key == ToolkitKey::ArrowDown && !hits.empty()) {
    entry.highlighted.set((index + 1) % reachable);
  } else if (key == ToolkitKey::ArrowUp && !hits.empty()) {
    entry.highlighted.set(index == 0 ? reachable - 1 : index - 1);
  } else if (key == ToolkitKey::Enter) {
    // Compared with the full list, not with the six reachable rows, so a highlight set beyond them
    // by other means still adds its own suggestion.
    if (index < hits.size()) {
      ops::add_symbol_to_option(entry, hits[index]);
    } else {
      const std::string typed = core::unicode::ascii_upper(core::unicode::trim(entry.query.get_untracked()));
      if (is_typed_symbol(typed)) ops::add_symbol_to_option(entry, typed);
    }
  }
  return components::EventFlow::Stop;
}

void toggle_in_list(reactive::Signal<std::vector<std::string>> selection, std::string_view value,
                    const ops::ListWriter& store) {
  // The new list is worked out from the current selection, so without a live selection nothing is
  // stored.
  if (!selection.is_alive()) return;
  std::vector<std::string> next = selection.get_untracked();
  components::toggle_selected(next, value);
  selection.set(next);
  if (store) store(next);
}

void clear_list(reactive::Signal<std::vector<std::string>> selection, const ops::ListWriter& store) {
  // Unlike a toggle, clearing needs nothing from the old selection, so the empty list is stored
  // even when the signal is gone.
  selection.try_set({});
  if (store) store({});
}

std::string display_name_for(const ChoiceLabels& labels, std::string_view value) {
  // The map's transparent comparison lets the view be looked up without building a string first.
  auto found = labels.find(value);
  return found == labels.end() ? std::string(value) : found->second;
}

}  // namespace vek::app::overview_grid::options
