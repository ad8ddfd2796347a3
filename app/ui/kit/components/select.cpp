/*
 * Builds a select: a trigger showing the current text, and a list opened in the window's overlay
 * on demand. One shared state ties them together, and its `open` id decides whether a click opens
 * or closes. Mouse and keyboard choices both end in the same accept step, which closes the list,
 * then sets the value, then calls the callback. The list is built afresh at each opening and
 * dropped at each closing, so row pointers and the walked row are valid only while it is open.
 */
#include "app/ui/kit/components/select.h"

#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::EventFlow;

// The list's rows scroll past this height (the list's 420 less its padding and border), or
// past the window's height less as much.
constexpr int kListFrame = 10;
// 420 less 10 leaves 410 pixels for the rows.
constexpr int kListRowsMaxHeight = 420 - kListFrame;

// Shared by the trigger's handlers and the open list. Widgets are held through QPointer, as the
// overlay or the page may delete them first.
struct SelectState {
  SelectSpec spec;
  QPointer<toolkit::View> trigger;
  std::optional<toolkit::OverlayId> open;
  // In the order of the options, so one index serves both.
  std::vector<QPointer<toolkit::TextLabel>> rows;
  QPointer<QScrollArea> area;  // the rows' scroll
  // The row the arrow keys stand on, apart from the chosen value; empty until a key walks to one.
  std::optional<size_t> keyboard_row;
  // Opened from the keyboard: a choice hands the focus back to the trigger.
  bool from_keyboard = false;
  // Set while a press outside the list closes it, so the same press on the trigger does not
  // open it again.
  bool closed_by_press = false;
};

// Does nothing when the list is already closed, so each way of closing may call it without asking.
// `from_keyboard` is left alone because accept still reads it afterwards.
void close_list(const std::shared_ptr<SelectState>& st) {
  if (!st->open || !st->trigger) return;
  if (auto* host = toolkit::OverlayHost::find(st->trigger->window())) host->remove(*st->open);
  st->open.reset();
  st->rows.clear();
  st->keyboard_row.reset();
}

// `row` must index the options: a clicked row passes its own index, and a keyboard choice comes
// from a walk over the same number of rows. The list is closed before the value is set, so code
// reacting to the choice finds the select closed, and the callback runs last, when the signal
// already holds the new value.
void accept(const std::shared_ptr<SelectState>& st, size_t row) {
  const std::string chosen = st->spec.options[row].value;
  close_list(st);
  if (st->from_keyboard && st->trigger && st->trigger->isVisible())
    st->trigger->setFocus(Qt::OtherFocusReason);
  st->spec.value.set(chosen);
  if (st->spec.on_change) st->spec.on_change(chosen);
}

logic::ListKey list_key(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Down: return logic::ListKey::Down;
    case Qt::Key_Up: return logic::ListKey::Up;
    case Qt::Key_Home: return logic::ListKey::Home;
    case Qt::Key_End: return logic::ListKey::End;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return logic::ListKey::Choose;
    default: return logic::ListKey::Other;
  }
}

EventFlow on_list_key(const std::shared_ptr<SelectState>& st, const QKeyEvent& event) {
  // Escape closes the list alone: the dialog or page beneath keeps its state.
  if (event.key() == Qt::Key_Escape) {
    const bool refocus = st->from_keyboard;
    close_list(st);
    if (refocus && st->trigger && st->trigger->isVisible()) st->trigger->setFocus(Qt::OtherFocusReason);
    return EventFlow::Stop;
  }
  const logic::ListKeyOutcome out =
      logic::select_list_key(st->keyboard_row, st->rows.size(), list_key(event));
  // A key the list has no use for travels on to whoever is next.
  if (!out.handled) return EventFlow::Continue;
  // A handled choose key with no row to choose falls through: nothing is accepted, yet the key is
  // still swallowed.
  if (out.choose && out.selected) {
    accept(st, *out.selected);
    return EventFlow::Stop;
  }
  st->keyboard_row = out.selected;
  show_walked_row(st->rows, st->keyboard_row);
  if (st->keyboard_row && st->area && st->rows[*st->keyboard_row])
    st->area->ensureWidgetVisible(st->rows[*st->keyboard_row], 0, 0);
  return EventFlow::Stop;
}

// Expects a live trigger and a closed list. The steps depend on their order: remember the focus,
// build and measure the rows, add the list to the overlay, size it, place it, and only then move
// the focus.
void open_list(const std::shared_ptr<SelectState>& st) {
  QWidget* window = st->trigger->window();
  // Must be read before the list takes the focus at the end, after which the trigger would no
  // longer have it.
  st->from_keyboard = st->trigger->hasFocus();
  auto* list = new toolkit::View(toolkit::Axis::Column);
  const bool full = st->spec.full_width;
  // Measured once per opening. For a full-width select, a trigger 300 wide gives a list at least
  // 300 wide, and one 120 wide still gives 160.
  const int trigger_width = st->trigger->width();
  toolkit::bind(list, [st, full, trigger_width] {
    app::theme::StyleRecord s =
        *app::theme::dropdown_popup_style(full, st->spec.min_width).dropdown_class->scroll_view_class;
    // A full-width list is as wide as its trigger.
    if (full) s.min_width = app::theme::Length::px(std::max(trigger_width, 160));
    return s;
  });
  std::weak_ptr<SelectState> weak = st;
  auto* rows = new toolkit::View(toolkit::Axis::Column);
  // `rows` is empty here because closing clears it; leftovers would shift the row indexes away
  // from the option indexes.
  for (size_t i = 0; i < st->spec.options.size(); ++i) {
    auto* row = new toolkit::TextLabel(QString::fromStdString(st->spec.options[i].label));
    const std::string value = st->spec.options[i].value;
    // The tracked read moves the mark if the value changes while the list is open. Rows are
    // matched by value, so options sharing a value are all marked.
    toolkit::bind(row, [st, value] { return logic::select_row_style(st->spec.value.get() == value); });
    row->set_on_click([weak, i] {
      if (auto s = weak.lock()) accept(s, i);
      return EventFlow::Stop;
    });
    rows->add(row);
    st->rows.emplace_back(row);
  }
  // Many options (a tag for each of a hundred) scroll inside the list's height instead of
  // being squeezed over each other.
  QScrollArea* area = toolkit::transparent_scroll_area(rows);
  area->setFocusPolicy(Qt::NoFocus);  // the list keeps the keys: arrows walk, not scroll
  const QSize rows_size = rows->sizeHint();
  // In a window 800 high the room is min(410, 790) = 410, so rows needing 600 scroll; in one 300
  // high it is 290. The inner max keeps at least 10 in a tiny window, where the difference could
  // be negative.
  const int room = std::min(kListRowsMaxHeight, std::max(window->height() - kListFrame, kListFrame));
  const bool scrolls = rows_size.height() > room;
  area->setFixedHeight(std::min(rows_size.height(), room));
  // When the rows scroll, the bar's width is added so that it does not take room from the labels.
  area->setMinimumWidth(rows_size.width() + (scrolls ? area->verticalScrollBar()->sizeHint().width() : 0));
  list->add(area);
  st->area = area;
  list->set_on_key([weak](const QKeyEvent& e) {
    auto s = weak.lock();
    return s ? on_list_key(s, e) : EventFlow::Continue;
  });
  list->setFocusPolicy(Qt::StrongFocus);
  toolkit::OverlaySpec spec;
  spec.z = 2000;  // above the page, with the tooltips
  spec.on_key = [weak](const QKeyEvent& e) {
    auto s = weak.lock();
    return s ? on_list_key(s, e) : EventFlow::Continue;
  };
  // The press is let through after closing the list, so it still reaches what lies under it, which
  // may be the trigger itself.
  spec.on_outside_press = [weak] {
    if (auto s = weak.lock()) {
      close_list(s);
      s->closed_by_press = true;
      // The flag is dropped on a later pass of the event loop; otherwise a press elsewhere would
      // leave it set and the next click on the trigger would be ignored.
      QTimer::singleShot(0, [weak] {
        if (auto later = weak.lock()) later->closed_by_press = false;
      });
    }
    return EventFlow::Continue;
  };
  st->open = toolkit::OverlayHost::of(window)->add(list, std::move(spec));
  // Placement below reads the list's width and height, so it has to have its final size first.
  list->adjustSize();
  // Below the trigger, or above it where the window ends first, kept inside the window.
  const QPoint at = st->trigger->mapTo(window, QPoint(0, 0));
  const logic::PopoverAnchor anchor{static_cast<double>(at.x()), static_cast<double>(at.y()),
                                    static_cast<double>(st->trigger->width()),
                                    static_cast<double>(st->trigger->height())};
  const auto placed = logic::place_popover(
      anchor, {}, {static_cast<double>(list->width()), static_cast<double>(list->height())},
      {static_cast<double>(window->width()), static_cast<double>(window->height())});
  // With no placement to use, the list goes straight below the trigger: one at (40, 100) and 32
  // high puts it at (40, 132).
  list->move(placed ? QPoint(static_cast<int>(placed->x), static_cast<int>(placed->y))
                    : QPoint(at.x(), at.y() + st->trigger->height()));
  list->setFocus();
}

}  // namespace

// Above the row's own style layers.
constexpr int kWalkedLayer = 8;

// Sets the layer on all live rows, not just the walked one, which is what takes the mark off the
// row left behind. An empty `walked` equals no index, so it clears them all.
void show_walked_row(std::span<const QPointer<toolkit::TextLabel>> rows, std::optional<size_t> walked) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]) rows[i]->set_layer(kWalkedLayer, app::theme::walked_row_layer(walked == i));
}

toolkit::View* select(SelectSpec spec) {
  auto* trigger = new toolkit::View(toolkit::Axis::Row);
  auto st = std::make_shared<SelectState>();
  st->spec = std::move(spec);
  st->trigger = trigger;
  const double min_width = st->spec.min_width;
  const bool full = st->spec.full_width;
  toolkit::bind(trigger, [min_width, full] { return logic::select_trigger_style(min_width, full); });
  auto* text = new toolkit::TextLabel;
  // The text and the caret let the mouse through, so a press on either lands on the trigger, which
  // has the click handler.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  trigger->scope().run([&] { toolkit::bind_text(text, st->spec.trigger_text); });
  toolkit::bind(text, [] { return logic::select_trigger_text_style(); });
  trigger->add(text);
  auto* caret = new toolkit::TextLabel(QStringLiteral("▾"));
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(caret, [] { return logic::select_caret_style(); });
  trigger->add(caret);
  trigger->set_on_click([st] {
    // This click belongs to the press that has just closed the list: it uses up the flag and
    // leaves the list closed. Testing `open` alone would find it empty and open the list again.
    if (st->closed_by_press) {
      st->closed_by_press = false;
    } else if (st->open) {
      close_list(st);
    } else {
      open_list(st);
    }
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(trigger);
  // The list goes with its select.
  trigger->scope().run([&] { reactive::on_cleanup([st] { close_list(st); }); });
  return trigger;
}

}  // namespace vek::app::ui::components
