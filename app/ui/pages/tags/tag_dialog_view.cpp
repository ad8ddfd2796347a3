/*
 * Builds the form that creates or edits a tag, working directly on the page's dialog signals, so
 * the form holds no copy of the name or colour. The title, swatches and "Auto" chip are bound to
 * those signals and follow them in place. Enter in the name field and the Save button run the same
 * closure, which hands the page's values and the current tags to `save_tag_dialog`. Cancel only
 * clears `dialog_open`, on which the layer around the form drops it.
 */
#include "app/ui/pages/tags/tag_dialog_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/tags/tag_dialog.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::tags {

namespace {
namespace toolkit = ui::toolkit;
namespace uic = ui::components;

// Wraps a callable in the shared pointer to a const function that a `ButtonSpec` takes as its
// click handler.
uic::Action action(std::function<void()> f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

// The choice lives in `dialog_color`, an optional: a swatch puts its colour there, "Auto" empties
// it. Swatches and chip read the same signal, so one choice at most is marked at a time.
toolkit::View* color_row(const app::tags::TagsPageState& page) {
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::tag_dialog_color_row_style);
  auto* swatches = toolkit::box(toolkit::Axis::Flow, app::tags::tag_dialog_swatches_style);
  for (core::TagColor c : app::tags::kSwatchColors) {
    auto* swatch = new toolkit::View;
    // The key is passed with its length, so it need not end in a null character.
    swatch->setObjectName(
        QStringLiteral("tag-swatch-%1")
            .arg(QString::fromUtf8(c.key().data(), static_cast<qsizetype>(c.key().size()))));
    // An empty optional equals no colour, so with "Auto" chosen no swatch is marked. Going from
    // one colour to another, the old swatch's comparison turns false and the new one's true, with
    // no rebuild of the row.
    toolkit::bind(swatch, [page, c] { return app::tags::tag_swatch_style(c, page.dialog_color.get() == c); });
    swatch->set_on_click([page, c] {
      page.dialog_color.set(c);
      return app::components::EventFlow::Stop;
    });
    swatches->add(swatch);
  }
  row->add(swatches);
  auto* automatic = toolkit::label(app::tags::kAutoLabel, [page] {
    return app::tags::auto_chip_style(!page.dialog_color.get().has_value());
  });
  automatic->setObjectName(QStringLiteral("tag-auto-chip"));
  automatic->set_on_click([page] {
    page.dialog_color.set(std::nullopt);
    return app::components::EventFlow::Stop;
  });
  row->add(automatic);
  // "Auto" keeps its own width beside the swatches.
  row->add(toolkit::grow_spacer());
  return row;
}
}  // namespace

ui::toolkit::View* tag_dialog(const app::tags::TagsPageState& page,
                              state::Signal<std::vector<core::Tag>> tags,
                              const app::tags::TagEditLauncher& edit) {
  auto* form = toolkit::box(toolkit::Axis::Column, app::tags::tag_dialog_form_style);
  form->setObjectName(QStringLiteral("tag-dialog"));
  // A quit keeps the typed name as Save would, or waits while Save refuses it.
  toolkit::keep_typed_at_quit(form, app::tags::tag_dialog_at_quit(page, tags, edit));

  auto* title = toolkit::label("", app::theme::subtitle_strong_text_style);
  title->setObjectName(QStringLiteral("tag-dialog-title"));
  // The label starts empty and takes its text from `dialog_editing`, so the title follows a change
  // of the edited tag while the form stands.
  toolkit::bind_text(title,
                     [page] { return std::string(app::tags::tag_dialog_title(page.dialog_editing.get())); });
  form->add(title);

  form->add(toolkit::label(app::tags::kNameLabel, app::tags::tag_dialog_label_style));
  uic::TextInput* name = uic::text_input(page.dialog_name);
  name->setObjectName(QStringLiteral("tag-dialog-name"));
  // Only the pointer is passed, without a length, so the placeholder constant must be
  // null-terminated.
  name->set_placeholder(QString::fromUtf8(app::tags::kNamePlaceholder.data()));
  toolkit::bind(name, app::tags::tag_dialog_input_style, 1);
  // The tags are read at the moment of saving, not when the form is built, so the name is checked
  // against the newest list. If the signal has already ended, saving does nothing.
  const auto save_now = [page, tags, edit] {
    if (tags.is_alive())
      tags.with_untracked(
          [&](const std::vector<core::Tag>& all) { app::tags::save_tag_dialog(page, all, edit); });
  };
  name->set_on_key([save_now](const QKeyEvent& e) {
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are tested.
    // Other keys continue on their way, or typing would not reach the field.
    if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return app::components::EventFlow::Continue;
    save_now();
    return app::components::EventFlow::Stop;
  });
  form->add(name);
  // The focus goes to the inner editor, which takes the typing, not to the `TextInput` around it.
  toolkit::request_focus(name->editor());
  // Why the name was refused, below it; its room is kept.
  auto* refusal =
      uic::refusal_line(page.dialog_refusal, page.dialog_name, app::theme::refusal_line_room_style, true);
  refusal->setObjectName(QStringLiteral("tag-dialog-refusal"));
  form->add(refusal);

  form->add(toolkit::label(app::tags::kColorLabel, app::tags::tag_dialog_label_style));
  form->add(color_row(page));

  auto* buttons = toolkit::box(toolkit::Axis::Row, app::tags::tag_dialog_buttons_style);
  // The spacer comes first and takes the free width, which pushes Cancel and Save to the row's
  // end.
  buttons->add(toolkit::grow_spacer());
  uic::ButtonSpec cancel;
  cancel.label = std::string("Cancel");
  cancel.variant = uic::ButtonVariant::Secondary;
  cancel.on_click = action([page] { page.dialog_open.set(false); });
  toolkit::View* cancel_button = uic::button(std::move(cancel));
  cancel_button->setObjectName(QStringLiteral("tag-dialog-cancel"));
  buttons->add(cancel_button);
  uic::ButtonSpec save;
  save.label = std::string("Save");
  save.on_click = action(save_now);
  toolkit::View* save_button = uic::button(std::move(save));
  save_button->setObjectName(QStringLiteral("tag-dialog-save"));
  buttons->add(save_button);
  form->add(buttons);
  return form;
}

}  // namespace vek::app::ui::tags
