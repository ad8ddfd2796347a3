/*
 * Shows the hotkey recorder as a modal layer and feeds it keys. The effect in
 * install_hotkey_dialog follows the open flag: it removes the overlay of the previous opening,
 * then builds a new one through dialog. Key events reach the layer's handler, are sorted by
 * recorder_key_of and go on to the recorder logic, which works on the shared keymap state. The
 * title, the recording box, the conflict line and the Save button are bound to that state and
 * follow it without a rebuild.
 */
#include "app/ui/window/frame/hotkey_dialog_view.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/frame/overlay_layers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/layer.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::components::EventFlow;
using app::theme::StyleRecord;

// A text label acting as a button. The click stops here, so it does not travel on to the card or
// the backdrop behind it. The callback is called unchecked and must not be empty.
toolkit::TextLabel* button(const char* name, const QString& text, std::function<StyleRecord()> style,
                           std::function<void()> on_click) {
  auto* b = new toolkit::TextLabel(text);
  b->setObjectName(QString::fromUtf8(name));
  toolkit::bind(b, std::move(style));
  b->set_on_click([on_click = std::move(on_click)] {
    on_click();
    return EventFlow::Stop;
  });
  return b;
}

// The dialog for one opening.
toolkit::View* dialog(QWidget* window, const state::KeymapState& keys, toolkit::OverlayId* id) {
  toolkit::OverlaySpec spec;
  spec.z = window::kHotkeyDialogZ;
  spec.on_key = [keys](const QKeyEvent& e) { return shell::recorder_key(keys, recorder_key_of(e)); };
  toolkit::View* layer = add_layer(
      window, toolkit::Axis::Column,
      [] {
        StyleRecord s = app::theme::layered(shell::dialog_root_style(), shell::dialog_backdrop_style());
        return app::theme::layered(std::move(s), shell::dialog_centring_style());
      },
      std::move(spec), id);
  layer->setObjectName(QStringLiteral("hotkey-dialog"));
  // A click on the backdrop cancels. The card stops its own clicks below, since a click inside it
  // would otherwise end the dialog too.
  layer->set_on_click([keys] {
    shell::cancel_hotkey_dialog(keys);
    return EventFlow::Stop;
  });

  // Bindings and the conflict memo are made in the layer's scope, so they end with this opening.
  layer->scope().run([&] {
    auto* card = new toolkit::View(toolkit::Axis::Column);
    card->setObjectName(QStringLiteral("hotkey-card"));
    toolkit::bind(card, shell::dialog_card_style);
    card->set_on_click([] { return EventFlow::Stop; });

    auto* title = new toolkit::TextLabel;
    toolkit::bind(title, shell::dialog_title_style);
    toolkit::bind_text(title, [r = keys.hotkey_request] { return shell::hotkey_dialog_title(r.get()); });
    card->add(title);
    auto* hint = new toolkit::TextLabel(
        QString::fromUtf8(shell::kHotkeyHint.data(), static_cast<qsizetype>(shell::kHotkeyHint.size())));
    toolkit::bind(hint, shell::dialog_hint_style);
    card->add(hint);

    auto* field = new toolkit::TextLabel;
    field->setObjectName(QStringLiteral("hotkey-recording-box"));
    field->set_alignment(Qt::AlignCenter);
    field->setFocusPolicy(Qt::StrongFocus);
    toolkit::bind(field, [c = keys.hotkey_capture] { return shell::recording_box_style(c.get().recording); });
    toolkit::bind_text(field, [c = keys.hotkey_capture] { return shell::recording_box_label(c.get()); });
    // The restart closure is held by both the field and the Clear button, so it watches the field
    // through a guarded pointer rather than a raw one.
    QPointer<toolkit::TextLabel> focus_target(field);
    auto restart = [keys, focus_target] {
      shell::restart_recording(keys);
      if (focus_target) focus_target->setFocus(Qt::OtherFocusReason);
    };
    field->set_on_click([restart] {
      restart();
      return EventFlow::Stop;
    });
    card->add(field);
    toolkit::request_focus(field);

    // Keys another action owns: said here, and Save waits for others.
    const auto conflict =
        reactive::create_memo<std::optional<std::string>>([r = keys.hotkey_request, c = keys.hotkey_capture] {
          // One memo serves the conflict line's style, its text and the Save button, so they agree
          // on the result. An empty optional means no conflict.
          return shell::hotkey_conflict(r.get(), c.get());
        });
    auto* clash = new toolkit::TextLabel;
    clash->setObjectName(QStringLiteral("hotkey-conflict"));
    toolkit::bind(clash, [conflict] { return shell::dialog_conflict_style(conflict.get().has_value()); });
    toolkit::bind_text(clash, [conflict] { return conflict.get().value_or(std::string()); });
    card->add(clash);

    auto* row = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(row, shell::dialog_button_row_style);
    row->add(button("hotkey-clear", QStringLiteral("Clear"), shell::dialog_secondary_button_style, restart));
    row->add(button("hotkey-cancel", QStringLiteral("Cancel"), shell::dialog_button_style,
                    [keys] { shell::cancel_hotkey_dialog(keys); }));
    row->add(button(
        "hotkey-save", QStringLiteral("Save"),
        [c = keys.hotkey_capture, conflict] {
          // Save looks available with at least one recorded chord and no conflict: one free chord
          // gives true, while no chord or a chord already taken gives false.
          return shell::dialog_save_button_style(!c.get().chords.empty() && !conflict.get());
        },
        [keys] { shell::commit(keys); }));
    card->add(row);
    layer->add(card);
  });
  return layer;
}
}  // namespace

// Sorts a press into Escape, Enter, a modifier alone or an ordinary press. Escape and Enter are
// matched by key alone, so Shift+Escape still counts as Escape; Return and the keypad's Enter are
// the same.
shell::RecorderKey recorder_key_of(const QKeyEvent& event) {
  shell::RecorderKey key;
  switch (event.key()) {
    case Qt::Key_Escape: key.kind = shell::RecorderKey::Kind::Escape; return key;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.kind = shell::RecorderKey::Kind::Enter; return key;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: {
      // A modifier pressed alone carries the held set and no press, which lets the recorder tell
      // it from a finished chord.
      const Qt::KeyboardModifiers mods = event.modifiers();
      key.kind = shell::RecorderKey::Kind::Modifier;
      key.held.control = mods.testFlag(Qt::ControlModifier);
      key.held.option = mods.testFlag(Qt::AltModifier);
      key.held.shift = mods.testFlag(Qt::ShiftModifier);
      key.held.command = mods.testFlag(Qt::MetaModifier);
      return key;
    }
    default: break;
  }
  key.press = toolkit::to_key_press(event);
  return key;
}

void install_hotkey_dialog(QWidget* window, const state::KeymapState& keys) {
  // The id of the overlay now showing, kept between runs of the effect; empty while the dialog is
  // closed.
  auto open = std::make_shared<std::optional<toolkit::OverlayId>>();
  QPointer<QWidget> guard(window);
  reactive::create_effect([guard, keys, open] {
    const bool shown = keys.hotkey_dialog_open.get();
    if (!guard) return;
    // The old overlay goes before the flag is acted on, so closing and reopening share this step
    // and two dialogs cannot stack.
    if (*open) toolkit::OverlayHost::of(guard)->remove(**open);
    open->reset();
    if (!shown) return;
    // Signals read directly while building must not become dependencies of this effect, or a
    // change in them would tear the dialog down and build it again.
    reactive::untrack([&] {
      toolkit::OverlayId id = 0;
      dialog(guard, keys, &id);
      *open = id;
    });
  });
}

}  // namespace vek::app::ui::frame
