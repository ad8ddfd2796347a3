#include "app/logic/pages/overview_grid/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>
#include <variant>

#include "app/logic/kit/components/select.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/support/config/config.h"
#include "core/config/readers.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::overview_grid::options {

namespace {
constexpr std::string_view kLogTarget = "vek::views::overview_grid::options";
constexpr size_t kReachableHits = 6;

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
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::filesystem::path folder_of(const NumberSettingField& field) {
  return field.folder.empty() ? data::config::config_folder() : field.folder;
}

void error_toast(std::string_view title, const std::string& body) {
  toast::push(toast::ToastKind::Error, title, body);
}

void restore(const NumberSettingField& field) { field.text.set(field.accepted.get_untracked()); }

void commit_number(const NumberSettingField& field, std::string_view trimmed) {
  const std::optional<double> value = finite_number(trimmed);
  if (!value) {
    restore(field);
    error_toast("Invalid value", "\u201c" + std::string(trimmed) + "\u201d isn't a number.");
    return;
  }
  const std::filesystem::path folder = folder_of(field);
  if (auto written = data::config::set_user_value(folder, field.key, *value); !written) {
    restore(field);
    vek::log::warn(kLogTarget, "failed to write " + field.key + ": " + written.error().fmt());
    error_toast("Couldn't save setting", field.label + " kept its previous value.");
    return;
  }
  field.config.set(config::load_or_empty(folder));
  const std::string shown = fixed(*value, field.decimals);
  field.text.set(shown);
  field.accepted.set(shown);
}

void clear_number(const NumberSettingField& field) {
  const std::filesystem::path folder = folder_of(field);
  if (auto cleared = data::config::remove_user_value(folder, field.key); !cleared) {
    restore(field);
    vek::log::warn(kLogTarget, "failed to clear " + field.key + ": " + cleared.error().fmt());
    error_toast("Couldn't clear setting", field.label + " kept its previous value.");
    return;
  }
  field.config.set(config::load_or_empty(folder));
  field.text.set(std::string());
  field.accepted.set(std::string());
}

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
  const std::vector<std::string> hits = entry.hits.get_untracked();
  const size_t index = entry.highlighted.get_untracked();
  const size_t reachable = std::min(hits.size(), kReachableHits);
  if (key == ToolkitKey::ArrowDown && !hits.empty()) {
    entry.highlighted.set((index + 1) % reachable);
  } else if (key == ToolkitKey::ArrowUp && !hits.empty()) {
    entry.highlighted.set(index == 0 ? reachable - 1 : index - 1);
  } else if (key == ToolkitKey::Enter) {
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
  if (!selection.is_alive()) return;
  std::vector<std::string> next = selection.get_untracked();
  components::toggle_selected(next, value);
  selection.set(next);
  if (store) store(next);
}

void clear_list(reactive::Signal<std::vector<std::string>> selection, const ops::ListWriter& store) {
  selection.try_set({});
  if (store) store({});
}

std::string display_name_for(const ChoiceLabels& labels, std::string_view value) {
  auto found = labels.find(value);
  return found == labels.end() ? std::string(value) : found->second;
}

}  // namespace vek::app::overview_grid::options
