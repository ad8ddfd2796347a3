/*
 * Builds the custom shortcuts block of the settings: a heading with its reset control, a hint, and
 * a card of shortcut rows for each category. The rows read the editor's keymap signal inside a
 * keyed list, so a keymap change reaches the screen without rebuilding the block. Clicks go the
 * other way: the small buttons call into the settings logic with a copy of the editor and change
 * no widget themselves. The reset control depends on one flag, created with the block, that
 * chooses between the reset button and the question that confirms it.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/pages/settings/shortcut_editor.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::settings {

namespace {
namespace shortcuts_parts {

using app::settings::ShortcutEditor;
using app::settings::ShortcutRow;

// The handler owns `run` by move, so the callback lives as long as the label's click handler. It
// answers Stop, which ends the click here instead of passing it on to the widgets around.
toolkit::TextLabel* small_button(std::string_view text, const char* name, std::function<void()> run) {
  auto* b = toolkit::label(text, app::settings::small_button_style);
  b->setObjectName(QString::fromUtf8(name));
  b->setCursor(Qt::PointingHandCursor);
  b->set_on_click([run = std::move(run)] {
    run();
    return toolkit::EventFlow::Stop;
  });
  return b;
}

// A row as the running keymap shows it: kept while its shortcut text stays.
struct ShownShortcut {
  ShortcutRow row;
  std::string key;
  // Part of the list key with `key`, joined by a newline. If a row's text goes from "Ctrl+K" to
  // "Ctrl+J", its key changes and that row is built again, while rows with an unchanged pair keep
  // their widgets.
  std::string shortcut;
};

// The shortcut text is fixed when the row is built, as a new text brings a new row. The buttons
// capture `editor` and `row` by value because both parameters are references that end with the
// call.
QWidget* shortcut_row(const ShortcutEditor& editor, const ShownShortcut& shown) {
  const ShortcutRow& row = shown.row;
  auto* line = toolkit::box(toolkit::Axis::Row, app::settings::shortcut_row_style);
  line->setObjectName(toolkit::text_of("settings-shortcut-" + app::settings::row_key(row)));
  line->add(toolkit::label(app::settings::row_title(row), app::theme::body_text_grow_style));
  auto* shortcut = toolkit::label(shown.shortcut, app::settings::shortcut_text_style);
  shortcut->setObjectName(QStringLiteral("settings-shortcut-keys"));
  shortcut->set_alignment(Qt::AlignCenter);
  line->add(shortcut);
  line->add(small_button("Record", "settings-shortcut-record",
                         [editor, row] { app::settings::record_shortcut(editor, row); }));
  line->add(small_button("Clear", "settings-shortcut-clear",
                         [editor, row] { app::settings::clear_shortcut(editor, row); }));
  return line;
}

}  // namespace shortcuts_parts
}  // namespace

QWidget* shortcut_categories(const app::settings::ShortcutEditor& editor) {
  using namespace shortcuts_parts;
  auto* column = toolkit::box(toolkit::Axis::Column, app::settings::shortcut_categories_style);
  column->setObjectName(QStringLiteral("settings-shortcuts"));
  // The list closure below keeps a pointer to `category.rows`, so these categories have to outlive
  // the cards and stay in place.
  for (const app::settings::ShortcutCategory& category : app::settings::shortcut_categories()) {
    auto* block = toolkit::box(toolkit::Axis::Column, section_column_style);
    block->add(
        customize::section_heading(toolkit::text_of(category.name), core::theme::ThemeToken::TextPrimary));
    auto* card = toolkit::box(toolkit::Axis::Column, app::settings::list_card_style);
    // A keymap change rebuilds only the rows whose shortcut text moved.
    toolkit::keyed_list<ShownShortcut, std::string>(
        card,
        [editor, rows = &category.rows] {
          // This tracked read is what makes the list run again on a keymap change. A null keymap
          // is allowed: the row texts then come from the empty `none`.
          const std::shared_ptr<const core::keymap::Keymap> keymap = editor.keymap.get();
          const core::keymap::Keymap none;
          std::vector<ShownShortcut> shown;
          shown.reserve(rows->size());
          for (const ShortcutRow& row : *rows)
            shown.push_back({row, app::settings::row_key(row),
                             app::settings::row_shortcut_text(row, keymap ? *keymap : none)});
          return shown;
        },
        [](const ShownShortcut& s) { return s.key + '\n' + s.shortcut; },
        [editor](const ShownShortcut& s) { return shortcut_row(editor, s); });
    block->add(card);
    column->add(block);
  }
  return column;
}

// `asking` arrives as a plain value, so this function subscribes to nothing and the caller decides
// when to rebuild. The buttons only set the flag or hand it on, and the swap between the two forms
// follows from that.
QWidget* reset_shortcuts_control(const app::settings::ShortcutEditor& editor,
                                 reactive::Signal<bool> confirming, bool asking) {
  using namespace shortcuts_parts;
  if (!asking)
    return small_button("Reset to defaults", "settings-shortcuts-reset",
                        [confirming] { confirming.set(true); });
  auto* row = toolkit::box(toolkit::Axis::Row, app::settings::reset_confirm_style);
  row->setObjectName(QStringLiteral("settings-shortcuts-confirm"));
  row->add(toolkit::label(app::settings::kResetQuestion, app::theme::caption_secondary_style));
  row->add(small_button("Cancel", "settings-shortcuts-cancel", [confirming] { confirming.set(false); }));
  row->add(small_button("Reset", "settings-shortcuts-confirm-reset",
                        [editor, confirming] { app::settings::reset_shortcuts(editor, confirming); }));
  return row;
}

toolkit::View* custom_shortcuts(const app::settings::ShortcutEditor& editor) {
  auto* block = toolkit::box(toolkit::Axis::Column, section_column_style);
  block->setObjectName(QStringLiteral("settings-custom-shortcuts"));
  // It starts false, so a newly built block shows the plain reset button and not the question.
  auto confirming = reactive::create_signal(false);

  auto* header = toolkit::box(toolkit::Axis::Row, app::settings::shortcuts_header_style);
  auto* heading = customize::section_heading(toolkit::text_of(app::settings::kCustomShortcutsHeading),
                                             core::theme::ThemeToken::TextPrimary);
  app::theme::StyleRecord grow;
  grow.flex_grow = 1;
  // With flex_grow 1 the heading takes the free width of the header, which pushes the reset
  // control to the far end.
  heading->set_layer(1, grow);
  header->add(heading);
  // A lasting host for the control: reading `confirming` inside the closure replaces the child
  // when the flag flips, while the header and its order stay.
  auto* reset = new toolkit::View(toolkit::Axis::Row);
  toolkit::dyn_child(
      reset, [editor, confirming] { return reset_shortcuts_control(editor, confirming, confirming.get()); });
  header->add(reset);
  block->add(header);
  block->add(wrapped(app::settings::kShortcutsHint, app::settings::shortcuts_hint_style));

  auto* list = shortcut_categories(editor);
  block->add(list);
  return block;
}

}  // namespace vek::app::ui::settings
