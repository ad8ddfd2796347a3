/*
 * Builds the notes settings page around a small shared state: the vault path being edited, the
 * vault in use and a flag for a running move. The path field is bound to the draft and the live
 * config, and the two path labels read it. The buttons take their disabled state, and the move
 * button its label too, from functions over these signals, so they follow the state without the
 * page being rebuilt. The path in the field and the vault in use are separate values and can
 * differ until a change has taken effect.
 */
#include "app/ui/pages/settings/notes_view.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/labels.h"
#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/config/preferences.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "core/config/config.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

StyleRecord notes_column() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.min_width = app::theme::Length::px(0);
  return s;
}

frame::WrappedLabel* help_text(std::string_view text) {
  auto* l = new frame::WrappedLabel(toolkit::text_of(text));
  // The style is passed as a function, so it is worked out anew whenever the binding runs it
  // rather than fixed when the label is made.
  toolkit::bind(l, [] {
    StyleRecord s = app::theme::body_secondary_style();
    s.text_overflow = app::theme::TextOverflow::Wrap;
    s.padding.top = 4;
    s.padding.bottom = 8;
    s.max_width = app::theme::Length::px(560);
    return s;
  });
  l->set_alignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// Lets the path take the room the buttons leave: it grows, may shrink to nothing, and ends a long
// path in an ellipsis instead of pushing the buttons out. The theme is read inside the function so
// that a later run picks up the current colours.
StyleRecord path_field_style() {
  const core::theme::Theme t = app::theme::current();
  StyleRecord s = app::theme::body_primary_style();
  s.flex_grow = 1;
  s.min_width = app::theme::Length::px(0);
  s.set_padding(8, 5);
  s.set_border(1, app::theme::color(t, T::BorderSubtle));
  s.radius = 6;
  s.background = app::theme::color(t, T::BgSurface);
  s.text_overflow = app::theme::TextOverflow::Ellipsis;
  return s;
}

StyleRecord control_line_style() {
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  s.column_gap = 8;
  s.row_gap = 8;
  return s;
}
}  // namespace

toolkit::View* notes_section(const app::settings::SettingsContext& ctx) {
  // This is a reference into the context. The click and state closures below capture it by value,
  // which copies the inputs, because they run after this function has returned.
  const logic::NotesInputs& in = ctx.notes;
  auto* page = toolkit::box(toolkit::Axis::Column, notes_column);
  page->setObjectName(QStringLiteral("settings-notes"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  const core::config::NotesConfig prefs = app::config::notes_config_from_config(live);
  // The lambda borrows the locals by reference, so it depends on being run before this function
  // goes on. The signals and bindings are made inside the page's scope.
  page->scope().run([&] {
    // Its three signals must be set before the closures below capture the state, since they copy
    // it as it stands at that moment.
    logic::NotesSectionState st;
    // An unset vault folder becomes an empty text, because the field signal holds a plain string
    // and cannot say "none".
    const std::string field_text = prefs.vault_dir.value_or(std::string());
    st.field = reactive::create_signal(field_text);
    // The getter may be missing, which counts as no vault in use. It is called once here; later
    // changes have to come through the signal.
    st.in_use = reactive::create_signal(in.current_vault ? in.current_vault() : std::optional<std::string>());
    st.moving = reactive::create_signal(false);
    logic::bind_live_text(ctx.draft, ctx.config, st.field, field_text, logic::kVaultKey);
    auto readable = reactive::create_signal(prefs.readable_width);
    logic::bind_live_switch(ctx.draft, ctx.config, readable, prefs.readable_width, logic::kReadableWidthKey);

    page->add(group_heading("Vault"));
    auto* line = toolkit::box(toolkit::Axis::Row, control_line_style);
    auto* path = new toolkit::TextLabel;
    path->setObjectName(QStringLiteral("settings-vault-path"));
    // Reads the field signal, so a newly chosen folder shows at once, before notes have been moved
    // there.
    toolkit::bind_text(path, [data_dir = in.data_dir, field = st.field] {
      return logic::shown_vault_path(data_dir, field.get());
    });
    toolkit::bind(path, path_field_style);
    line->add(path);
    components::ButtonSpec choose;
    choose.label = std::string("Choose\u2026");
    choose.variant = components::ButtonVariant::Secondary;
    choose.on_click = action([in, field = st.field] { logic::choose_vault_folder(in, field); });
    auto* choose_button = components::button(std::move(choose));
    choose_button->setObjectName(QStringLiteral("settings-vault-choose"));
    line->add(choose_button);
    components::ButtonSpec reveal;
    reveal.label = std::string(logic::kRevealLabel);
    reveal.variant = components::ButtonVariant::Secondary;
    // A function, not a fixed bool, so the button wakes up when a vault comes into use. It looks
    // at the vault in use and ignores the path in the field: a folder that was merely chosen does
    // not enable it.
    reveal.disabled =
        std::make_shared<const std::function<bool()>>([in_use = st.in_use] { return !in_use.get(); });
    // A click needs the value of that moment and no subscription, hence the untracked read.
    reveal.on_click =
        action([in, in_use = st.in_use] { logic::reveal_vault_folder(in, in_use.get_untracked()); });
    auto* reveal_button = components::button(std::move(reveal));
    reveal_button->setObjectName(QStringLiteral("settings-vault-reveal"));
    // The tooltip gives the reason for a refusal; it wraps the button and reads the same shared
    // state, so the reason can change with it.
    line->add(components::reason_tooltip(reveal_button, [st] { return logic::vault_reveal_refusal(st); }));
    // The default shown is the path for a field left empty, resolved against the data folder. With
    // no data folder to ask, the bare name "notes" is shown.
    const std::string vault_default =
        in.data_dir ? logic::shown_vault_path(in.data_dir, "") : std::string("notes");
    page->add(setting_row("Vault folder", line, vault_default, logic::value_source(disk, logic::kVaultKey),
                          logic::RowWidth::Fill));
    page->add(help_text(logic::kVaultTakesEffect));

    components::ButtonSpec move;
    // While the moving flag is set the button carries the busy label, and it returns to the normal
    // one when the flag drops.
    move.label = std::make_shared<const std::function<std::string()>>(
        [moving = st.moving] { return std::string(moving.get() ? logic::kMovingLabel : logic::kMoveLabel); });
    move.variant = components::ButtonVariant::Secondary;
    // The enabled test and the refusal text in the tooltip below are two functions over the same
    // inputs. They have to agree, or the button could be disabled with no reason given.
    move.disabled = std::make_shared<const std::function<bool()>>(
        [in, st] { return !logic::vault_move_enabled(in, st); });
    // The handler holds its own copies of the inputs, the state, the draft and the config signal,
    // as the context reference need not live until the click.
    move.on_click = action(
        [in, st, draft = ctx.draft, live = ctx.config] { logic::start_vault_move(in, st, draft, live); });
    auto* move_button = components::button(std::move(move));
    move_button->setObjectName(QStringLiteral("settings-vault-move"));
    auto* move_line = toolkit::box(toolkit::Axis::Row, control_line_style);
    move_line->add(
        components::reason_tooltip(move_button, [in, st] { return logic::vault_move_refusal(in, st); }));
    // Takes up the rest of the line, which keeps the button at its start.
    move_line->add(toolkit::grow_spacer());
    page->add(move_line);
    page->add(help_text(logic::kMoveHelp));

    auto* attachments = toolkit::box(toolkit::Axis::Row, logic::row_style_compact);
    attachments->add(toolkit::label("Attachment folder", logic::row_label_style));
    auto* attachments_path = new toolkit::TextLabel;
    attachments_path->setObjectName(QStringLiteral("settings-vault-attachments"));
    // The attachment path is derived from the vault field and has no key or control of its own, so
    // it follows a newly chosen folder along with the path above.
    toolkit::bind_text(attachments_path, [data_dir = in.data_dir, field = st.field] {
      return logic::shown_attachments_path(data_dir, field.get());
    });
    toolkit::bind(attachments_path, logic::row_value_text_style);
    attachments->add(attachments_path);
    page->add(attachments);

    auto* readable_switch = components::toggle_switch(readable);
    readable_switch->setObjectName(QStringLiteral("settings-switch-notes.readable_width"));
    // "On" is fixed text for the default, while the switch itself starts from the loaded
    // preference; changing the default means changing this text too.
    page->add(setting_row("Readable line length", readable_switch, "On",
                          logic::value_source(disk, logic::kReadableWidthKey)));
    page->add(group_heading("About"));
    page->add(help_text(logic::kNotesAbout));
  });
  return page;
}

}  // namespace vek::app::ui::settings
