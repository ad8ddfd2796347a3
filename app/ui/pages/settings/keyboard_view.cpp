/*
 * Builds the keyboard settings page: a Vim switch, a plain list of the built-in keymaps and the
 * custom shortcut editor. One signal, the list of configured keymap layers, is at the centre; it
 * is bound to the draft and the live config, and both the switch and the editor work on it. The
 * list must be bound before the switch's flag is first read from it.
 */
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/keyboard.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/pages/settings/shortcut_editor.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/config/config_store.h"

namespace vek::app::ui::settings {

toolkit::View* keyboard_page(const SettingsContext& ctx) {
  namespace logic = app::settings;
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-keyboard"));
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : ctx.config.get_untracked();

  // The same starting list seeds the signal and is given to the binder, so both begin from one
  // value.
  const std::vector<std::string> initial = logic::configured_keymaps(ctx.config.get_untracked());
  auto layers = reactive::create_signal(initial);
  logic::bind_live_texts(ctx.draft, ctx.config, layers, initial, logic::kKeymapKey);
  // A pending edit put back into the list decides the switch.
  auto vim = reactive::create_signal(logic::holds_vim(layers.get_untracked()));
  // The flag and the list are tied together after the flag has taken its start from the bound
  // list, so they agree from the outset.
  logic::install_vim_flag(vim, layers);
  auto* vim_switch = components::toggle_switch(vim);
  vim_switch->setObjectName(QStringLiteral("settings-switch-vim"));
  // The switch has no key of its own: its source mark is that of the whole keymap list.
  page->add(setting_row("Vim Mode", vim_switch, "Off", logic::value_source(disk, logic::kKeymapKey)));
  page->add(wrapped(logic::kKeyboardDescription, logic::keyboard_description_style));

  page->add(
      customize::section_heading(QStringLiteral("Available Keymaps"), core::theme::ThemeToken::TextPrimary));
  auto* card = toolkit::box(toolkit::Axis::Column, logic::list_card_style);
  card->setObjectName(QStringLiteral("settings-keymaps"));
  for (const std::string& name : logic::builtin_keymap_names()) {
    auto* row = toolkit::box(toolkit::Axis::Row, logic::keymap_row_style);
    row->add(toolkit::label(name, logic::keymap_name_style));
    row->add(toolkit::label("built-in", app::theme::caption_secondary_style));
    card->add(row);
  }
  page->add(card);

  logic::ShortcutEditor editor;
  editor.keymap = ctx.keys.keymap;
  // The editor gets the very signal the switch is tied to, not a copy of the list, so a change
  // from either side is seen by the other.
  editor.layers = layers;
  editor.keys = ctx.keys;
  // A folder given by the context wins; otherwise the usual config folder is used.
  editor.config_folder = ctx.keymap_folder ? *ctx.keymap_folder : data::config::config_folder();
  page->add(custom_shortcuts(editor));
  return page;
}

}  // namespace vek::app::ui::settings
