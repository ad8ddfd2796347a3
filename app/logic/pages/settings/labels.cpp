/*
 * Turns stored settings and typed text into what the controls show, and decides whether two folder
 * texts name the same place. The vault functions build on each other: the move check resolves the
 * field to a folder, then puts both sides through the same normalisation before comparing them.
 */
#include "app/logic/pages/settings/labels.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "app/logic/kit/components/select.h"
#include "core/unicode.h"
#include "data/held_folder.h"

namespace vek::app::settings {

std::string font_family_label(std::string_view family) {
  if (family == "@theme-default") return "Theme default";
  if (family.empty()) return "System default";
  return std::string(family);
}

std::string theme_choice_label(std::span<const core::theme::Theme> themes, std::string_view chosen) {
  for (const core::theme::Theme& t : themes) {
    if (t.name == chosen) return t.name;
  }
  return std::string(chosen);
}

std::string speed_label(std::string_view speed) { return components::number_times_text(speed); }

std::string font_size_readout(const core::theme::Theme& theme) {
  char out[64];
  const auto [end, ec] = std::to_chars(out, out + sizeof out, theme.fonts.size_base);
  if (ec != std::errc{}) return "px";
  return std::string(out, end) + "px";
}

std::string resolve_vault_dir(std::string_view field_text, std::string_view data_dir) {
  const std::string_view trimmed = core::unicode::trim(field_text);
  if (!trimmed.empty()) return std::string(trimmed);
  // A blank field with the data folder "/d" gives "/d/notes".
  return (std::filesystem::path(data_dir) / "notes").string();
}

std::filesystem::path found_folder(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path found = std::filesystem::weakly_canonical(path, ec);
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a folder not
  // yet created can still be compared.
  return data::held_folder::normal_path(ec ? path : found);
}

bool vault_move_disabled(const std::optional<std::string>& data_dir, std::string_view field_text,
                         const std::optional<std::string>& current_vault) {
  // Tested first, because the comparison below dereferences data_dir.
  if (!data_dir) return false;
  if (!current_vault) return true;
  return found_folder(resolve_vault_dir(field_text, *data_dir)) == found_folder(*current_vault);
}

}  // namespace vek::app::settings
