/*
 * Builds popovers that hang from a trigger: a multi-select list, a searchable single-select and
 * small cards tied to an anchor. The two select lists share one path: the place is measured from
 * the trigger, a popover already held by the caller's cell is closed, and a backdrop and a card
 * are laid over the window. The cell carries the overlay's id, and closing, reopening and clean-up
 * work through it. Choices are written to the caller's signals first and reported through
 * callbacks after, and the signals a caller hands in are checked for being alive before use.
 */
#include "app/ui/kit/components/option_popovers.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <memory>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::components {

namespace {

namespace logic = app::components;
using logic::EventFlow;
using logic::SelectOption;

QString option_text(const std::string& s) { return QString::fromStdString(s); }

// The root of an option popover: nothing beneath it scrolls while it is open.
class WheelStop final : public QObject {
 public:
  explicit WheelStop(QWidget* root) : QObject(root) { root->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Wheel events that the list inside leaves unhandled climb the parents to the root and are
    // taken here, before they get to the page.
    if (event->type() == QEvent::Wheel) return true;
    return QObject::eventFilter(watched, event);
  }
};

// An absolutely placed card keeps the size its content asks for.
class FitCard final : public QObject {
 public:
  explicit FitCard(QWidget* card) : QObject(card), card_(card) { card->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A layout request arrives when the content changes, as when a search narrows the rows; the
    // card is resized here because no layout around it does so. The event still goes on to the
    // card afterwards.
    if (watched == card_ && event->type() == QEvent::LayoutRequest) card_->adjustSize();
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* card_;
};

// The rows' scrolling lets Up and Down go on to the window's key routing, which walks the
// focus row by row and scrolls to it: taken here they would scroll the list a line and leave
// the focus where it was, out of sight.
class ArrowsPassOn final : public QObject {
 public:
  explicit ArrowsPassOn(QWidget* area) : QObject(area) { area->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return QObject::eventFilter(watched, event);
    // Both halves are needed: returning true keeps the area from scrolling, and ignoring the event
    // makes Qt offer it to the parent widgets. Without the ignore the key would end here.
    event->ignore();
    return true;
  }
};

// The host is held by a guarded pointer because the returned action is kept by click and key
// handlers, which may run after the host has gone; the removal then does nothing.
logic::RemoveOverlay remover(QWidget* window) {
  QPointer<toolkit::OverlayHost> host(toolkit::OverlayHost::of(window));
  return [host](uint64_t id) {
    if (host) host->remove(id);
  };
}

struct Placement {
  double x = 0, y = 0, width = 0;
};

// Window coordinates of the trigger's bottom left corner plus a gap of 4 px: a trigger 30 px high
// at y 100 puts the card at y 134. They are measured once, at opening, so the card does not follow
// a trigger that moves later.
Placement below(QWidget* trigger, double min_width) {
  const QPoint at = trigger->mapTo(trigger->window(), QPoint(0, trigger->height() + 4));
  return {static_cast<double>(at.x()), static_cast<double>(at.y()),
          logic::select_popover_width(trigger->width(), min_width)};
}

// Root (over the window), backdrop (closes on a click) and the card at its place; Escape
// closes. The card's content is built by `fill` with the close action.
void open_layer(QWidget* trigger, logic::OverlayCell open, Placement at,
                const std::function<void(toolkit::View* card, std::function<void()> close)>& fill) {
  QWidget* window = trigger->window();
  const logic::RemoveOverlay remove = remover(window);
  // A trigger clicked while its popover is open replaces it.
  logic::close_overlay(open, remove);
  // Copied into the backdrop, the Escape handler and the card's content, so all of them end the
  // overlay through the same cell.
  auto close = [open, remove] { logic::close_overlay(open, remove); };

  auto* root = new toolkit::View(toolkit::Axis::Row);
  auto* backdrop = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(backdrop, [] { return logic::list_backdrop_style(); });
  backdrop->set_on_click([close] {
    close();
    return EventFlow::Stop;
  });
  root->add(backdrop);
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [at] { return logic::popup_card_style(at.x, at.y, at.width); });
  // A click on the card that no row took stops here and leaves the popover open.
  card->set_on_click([] { return EventFlow::Stop; });
  // `fill` runs once and before this function returns, so callers may pass a lambda that captures
  // their locals by reference.
  fill(card, close);
  root->add(card);
  new FitCard(card);
  new WheelStop(root);

  toolkit::OverlaySpec spec;
  spec.z = 2000;
  spec.fill_window = true;
  spec.on_key = [close](const QKeyEvent& e) {
    if (e.key() != Qt::Key_Escape) return EventFlow::Continue;
    close();
    return EventFlow::Stop;
  };
  const toolkit::OverlayId id = toolkit::OverlayHost::of(window)->add(root, std::move(spec));
  // The first size, taken once the content is in the window; FitCard covers later changes. Raising
  // keeps the card above the backdrop, its sibling under the same root, so that clicks reach the
  // rows.
  card->adjustSize();
  card->raise();
  // The id exists only from here on; once stored, the next click on the trigger or a clean-up can
  // find the overlay. A cell whose scope has ended is left alone.
  if (open.is_alive()) open.set(id);
}

// A column that scrolls past `max_height`.
QWidget* scrolled_list(QWidget* content, double max_height) {
  QScrollArea* area = toolkit::transparent_scroll_area(content);  // the card paints behind the rows
  // The height is the smaller of content and limit: with a limit of 240, rows of 90 px give a list
  // of 90 px, and rows of 500 px give 240 px that scroll. The hint is read just once, so the rows
  // must already be in `content`.
  const int hint = content->sizeHint().height();
  area->setFixedHeight(std::min(hint, static_cast<int>(max_height)));
  area->setFixedWidth(content->sizeHint().width());
  return area;
}

// The searchable list's rows as built and the one the arrow keys reached.
struct KeyWalk {
  // Index i here is index i of the filtered options the rows were built from. A pointer turns null
  // when its row widget is destroyed.
  std::vector<QPointer<toolkit::TextLabel>> rows;
  std::optional<size_t> row;
  QPointer<QScrollArea> area;
};

void show_walk(const KeyWalk& walk) {
  components::show_walked_row(walk.rows, walk.row);
  // The walked row may lie outside the visible part of the list. Nothing is scrolled when no row
  // has been walked to, or when the row or the list is gone.
  if (walk.row && *walk.row < walk.rows.size() && walk.rows[*walk.row] && walk.area)
    walk.area->ensureWidgetVisible(walk.rows[*walk.row], 0, 0);
}

// The signal is set before the callback, so a callback that reads it sees the new choice. Closing
// comes last, after both have finished.
void choose(const SearchSelectSpec& spec, const std::string& chosen, const std::function<void()>& close) {
  if (spec.value.is_alive()) spec.value.set(chosen);
  if (spec.on_change) spec.on_change(chosen);
  close();
}

}  // namespace

// The spec is moved into one shared constant block because the handlers outlive this call. The
// marks and the button's label read the selection signal, so a toggle updates them without
// building the rows again; the options are fixed when the list is built.
toolkit::View* multi_select_list(MultiSelectSpec spec) {
  auto shared = std::make_shared<const MultiSelectSpec>(std::move(spec));
  auto* list = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  list->set_layer(0, full);

  auto* button = new toolkit::TextLabel;
  toolkit::bind_text(button, [shared] {
    const size_t n = shared->selection.is_alive() ? shared->selection.get().size() : 0;
    return std::string(logic::select_all_label(n, shared->option_count));
  });
  toolkit::bind(button, [] { return logic::select_all_style(); });
  button->set_on_click([shared] {
    // Clearing runs in order: the signal, the change callback with an empty list, then
    // `on_cleared`, which the popover uses to close itself.
    if (shared->selection.is_alive()) shared->selection.set({});
    if (shared->on_change) shared->on_change({});
    if (shared->on_cleared) shared->on_cleared();
    return EventFlow::Stop;
  });
  list->add(button);
  auto* rule = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(rule, [] { return app::theme::divider_style(); });
  list->add(rule);

  auto* rows = new toolkit::View(toolkit::Axis::Column);
  rows->set_layer(0, full);
  for (const SelectOption& option : shared->options) {
    auto* row = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(row, [] { return logic::option_row_style(); });
    const std::string value = option.value;
    // Run inside the mark's bindings, this subscribes the mark to the selection; a dead selection
    // reads as not chosen.
    auto chosen = [shared, value] {
      if (!shared->selection.is_alive()) return false;
      return shared->selection.with(
          [&](const std::vector<std::string>& s) { return std::find(s.begin(), s.end(), value) != s.end(); });
    };
    auto* mark = new toolkit::TextLabel;
    toolkit::bind_text(mark, [chosen] { return std::string(logic::option_mark(chosen())); });
    toolkit::bind(mark, [chosen] { return logic::option_mark_style(chosen()); });
    row->add(mark);
    auto* label = new toolkit::TextLabel(option_text(option.label));
    toolkit::bind(label, [] { return app::theme::body_text_grow_style(); });
    row->add(label);
    row->set_on_click([shared, value] {
      if (!shared->selection.is_alive()) return EventFlow::Stop;
      shared->selection.update([&](std::vector<std::string>& s) { logic::toggle_selected(s, value); });
      // The callback gets the whole selection as it stands after the update, not just the clicked
      // value. Nothing closes here, so several options can be picked in one opening.
      if (shared->on_change) shared->on_change(shared->selection.get_untracked());
      return EventFlow::Stop;
    });
    rows->add(row);
  }
  auto* rows_box = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(rows_box, [] { return logic::option_list_box_style(); });
  QScrollArea* area = toolkit::fitting_scroll_area(rows);
  new ArrowsPassOn(area);
  rows_box->add(area);
  list->add(rows_box);
  return list;
}

// `query` drives a memo of the matching options, and the memo drives the row widgets; the key
// handler and the rows meet in `walk`. The memo lives in the card's scope. `width` is the card's
// width, from which the width of a row is derived.
void fill_search_select(toolkit::View* card, std::shared_ptr<const SearchSelectSpec> spec,
                        reactive::Signal<std::string> query, double width, std::function<void()> close) {
  const reactive::Scope scope = card->scope();
  auto filtered = scope.run([&] {
    return reactive::create_memo<std::vector<SelectOption>>([spec, query] {
      // The memo depends on the options as well as on the typed text, so a change of either
      // filters again. Once the options' owner has gone, the list is empty.
      if (!spec->options.is_alive()) return std::vector<SelectOption>();
      return spec->options.with(
          [&](const std::vector<SelectOption>& all) { return logic::filter_options(all, query.get()); });
    });
  });

  // Up and Down walk the shown rows while the typing stays in the field; Enter takes the
  // row walked to, else the first. A narrowed list starts the walk again.
  auto walk = std::make_shared<KeyWalk>();
  TextInput* field = text_input(query);
  field->set_placeholder(option_text(spec->placeholder));
  toolkit::bind(
      field, [] { return logic::search_field_style(); }, 1);
  field->set_on_key([spec, filtered, close, walk](const QKeyEvent& e) {
    if (e.key() == Qt::Key_Escape) {
      close();
      return EventFlow::Stop;
    }
    if (e.key() == Qt::Key_Down || e.key() == Qt::Key_Up) {
      const auto key = e.key() == Qt::Key_Down ? logic::ListKey::Down : logic::ListKey::Up;
      // Only the mark moves: the value stays as it is until Enter or a click.
      walk->row = logic::select_list_key(walk->row, walk->rows.size(), key).selected;
      show_walk(*walk);
      return EventFlow::Stop;
    }
    if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) return EventFlow::Continue;
    // Row index and option index agree because both come from the same filtered list: with three
    // rows shown and row 2 walked to, the third option is taken. With no walk,
    // `search_enter_choice` decides, and if it finds nothing, Enter is swallowed and the popover
    // stays open.
    const std::vector<SelectOption> shown = filtered.get_untracked();
    if (walk->row && *walk->row < shown.size())
      choose(*spec, shown[*walk->row].value, close);
    else if (const auto first = logic::search_enter_choice(shown))
      choose(*spec, first->value, close);
    return EventFlow::Stop;
  });
  card->add(field);
  toolkit::request_focus(field->editor());

  auto* list_host = new toolkit::View(toolkit::Axis::Column);
  const double row_width = logic::option_row_width(width);
  toolkit::dyn_child(list_host, [spec, filtered, close, row_width, walk]() -> QWidget* {
    const std::vector<SelectOption> list = filtered.get();
    // The filter result is the one tracked read, so only a new result rebuilds the rows. The
    // chosen value is read in each row's own style binding, where a change restyles the row and
    // leaves the list standing.
    return reactive::untrack([&] {
      // Emptied before the new rows are added, since the walk must list just the rows now shown,
      // in their order.
      walk->rows.clear();
      walk->row.reset();
      auto* rows = new toolkit::View(toolkit::Axis::Column);
      toolkit::bind(rows, [row_width] { return logic::option_rows_style(row_width); });
      for (const SelectOption& option : list) {
        auto* row = new toolkit::TextLabel(option_text(option.label));
        const std::string value = option.value;
        toolkit::bind(row, [spec, value, row_width] {
          app::theme::StyleRecord s =
              logic::select_row_style(spec->value.is_alive() && spec->value.get() == value);
          s.width = app::theme::Length::px(row_width);
          return s;
        });
        row->set_on_click([spec, value, close] {
          choose(*spec, value, close);
          return EventFlow::Stop;
        });
        rows->add(row);
        walk->rows.emplace_back(row);
      }
      QWidget* area = scrolled_list(rows, spec->max_list_height);
      walk->area = qobject_cast<QScrollArea*>(area);
      return area;
    });
  });
  card->add(list_host);
}

void open_search_select(QWidget* trigger, logic::OverlayCell open, SearchSelectSpec spec) {
  // Measured first, because the next line moves `spec` away and `min_width` with it.
  const Placement at = below(trigger, spec.min_width);
  auto shared = std::make_shared<const SearchSelectSpec>(std::move(spec));
  open_layer(trigger, open, at, [&](toolkit::View* card, std::function<void()> close) {
    // Made in the card's scope, so each opening starts with an empty search.
    auto query = card->scope().run([] { return reactive::create_signal(std::string()); });
    fill_search_select(card, shared, query, at.width, std::move(close));
  });
}

toolkit::View* search_select_trigger(SearchTriggerSpec spec) {
  auto* trigger = toolkit::box(toolkit::Axis::Row, std::move(spec.style));
  auto* text = new toolkit::TextLabel;
  // The text and the caret let mouse events through, so a click on either lands on the trigger,
  // which holds the handler.
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (spec.one_line) text->set_max_lines(1);
  trigger->scope().run([&] { toolkit::bind_text(text, std::move(spec.text)); });
  toolkit::bind(text, [grows = spec.text_grows] {
    app::theme::StyleRecord s = logic::select_trigger_text_style();
    if (grows) s.flex_grow = 1;
    // Shrinking together with a minimum width of zero lets a long text give way to the caret and
    // end in an ellipsis.
    s.flex_shrink = 1;
    s.min_width = app::theme::Length::px(0);
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    return s;
  });
  trigger->add(text);
  auto* caret = new toolkit::TextLabel(QStringLiteral("\u25be"));
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(caret, [] { return logic::select_caret_style(); });
  trigger->add(caret);

  const auto open = trigger->scope().run([] { return reactive::create_signal(std::optional<uint64_t>()); });
  auto select = std::make_shared<SearchSelectSpec>(std::move(spec.select));
  // The plain options become a signal in the trigger's scope, so they last from one opening to the
  // next; this replaces whatever `select.options` held.
  select->options = trigger->scope().run([&] { return reactive::create_signal(std::move(spec.options)); });
  QPointer<toolkit::View> guard(trigger);
  trigger->set_on_click([guard, open, select] {
    if (!guard) return EventFlow::Stop;
    // Each click hands over a copy of the spec, as `open_search_select` moves from what it gets;
    // the shared one stays whole for the next opening.
    guard->scope().run([&] { open_search_select(guard, open, *select); });
    return EventFlow::Stop;
  });
  // The scope's clean-ups still read its signals: the cell holds the list while it is open.
  trigger->scope().run([&] {
    reactive::on_cleanup([guard, open] {
      // A dead cell and an empty one both mean there is nothing to remove, so they are folded into
      // one empty id. With an id present the overlay is taken down along with its trigger, which
      // would otherwise leave it standing over the window.
      const std::optional<uint64_t> id = open.try_get().value_or(std::nullopt);
      if (!id || !guard) return;
      if (auto* host = toolkit::OverlayHost::find(guard->window())) host->remove(*id);
    });
  });
  return trigger;
}

void open_multi_select(QWidget* trigger, logic::OverlayCell open, MultiSelectSpec spec, double min_width) {
  const Placement at = below(trigger, min_width);
  open_layer(trigger, open, at, [&](toolkit::View* card, std::function<void()> close) {
    // The captured spec can be moved from because the content is built once per opening.
    // `on_cleared` becomes the close action, replacing one the caller set.
    MultiSelectSpec body = std::move(spec);
    body.on_cleared = close;
    card->add(multi_select_list(std::move(body)));
  });
}

// `current` is compared while the rows are built, so the marks do not follow a later change; the
// menu has to be built anew for that. Without a current value no row gets the selected style.
toolkit::View* check_menu_rows(const std::vector<SelectOption>& options, std::optional<std::string> current,
                               std::function<void(const std::string&)> choose_value,
                               std::function<void()> close) {
  auto* rows = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  rows->set_layer(0, full);
  for (const SelectOption& option : options) {
    const bool selected = current && *current == option.value;
    auto* row = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(row, [selected] { return logic::list_row_style(selected); });
    auto* check = new toolkit::TextLabel(option_text(std::string(logic::check_mark(current, option.value))));
    toolkit::bind(check, [] { return logic::check_mark_style(); });
    row->add(check);
    auto* label = new toolkit::TextLabel(option_text(option.label));
    toolkit::bind(label, [] { return app::theme::body_primary_style(); });
    row->add(label);
    row->set_on_click([choose_value, close, value = option.value] {
      // The choice is reported before the menu closes; either callback may be empty.
      if (choose_value) choose_value(value);
      if (close) close();
      return EventFlow::Stop;
    });
    rows->add(row);
  }
  return rows;
}

toolkit::View* term_card(const std::string& term, const std::string& explanation) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [] { return logic::term_card_style(); });
  auto* title = new toolkit::TextLabel(option_text(term));
  toolkit::bind(title, [] { return logic::label13_style(); });
  card->add(title);
  auto* text = new toolkit::TextLabel(option_text(explanation));
  toolkit::bind(text, [] { return logic::term_explanation_style(); });
  card->add(text);
  return card;
}

toolkit::View* glossary_term(const std::string& term, const std::string& explanation) {
  auto* label = new toolkit::TextLabel(option_text(term));
  toolkit::bind(label, [] { return logic::glossary_term_style(); });
  AnchoredPopoverSpec spec;
  spec.width = 160;
  // Both strings are copied in, since the card is built after this function has returned. The
  // close action is ignored: the card has nothing to click.
  spec.content = [term, explanation](std::function<void()>) -> QWidget* {
    return term_card(term, explanation);
  };
  attach_popover_toggle(label, std::move(spec));
  return label;
}

void attach_popover_toggle(toolkit::View* anchor, AnchoredPopoverSpec spec) {
  // These signals live in the anchor's scope and are shared by the watch and the toggle, so both
  // see the same open id.
  const logic::AnchorTrack track = anchor->scope().run([] {
    return logic::AnchorTrack{reactive::create_signal(logic::PopoverPoint{}),
                              reactive::create_signal(logic::PopoverSize{}),
                              reactive::create_signal(std::optional<uint64_t>())};
  });
  auto shared = std::make_shared<const AnchoredPopoverSpec>(std::move(spec));
  QPointer<toolkit::View> guard(anchor);
  QPointer<AnchorWatch> watch(new AnchorWatch(anchor, track));
  anchor->set_on_click([guard, track, shared, watch] {
    if (!guard) return EventFlow::Stop;
    // The order matters: the watch follows first, then the popover is toggled, and `opened` runs
    // only if the cell holds an id afterwards, so a click that closed the popover skips it.
    if (watch) watch->follow();
    toggle_anchored_popover(guard, track.open, *shared);
    if (watch && track.open.get_untracked()) watch->opened();
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(anchor);
}

}  // namespace vek::app::ui::components
