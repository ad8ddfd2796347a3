/*
 * Builds the notes pane: a header, search and filter controls above a list that has widgets only
 * for the lines in view. Notes, query and link filters feed one model, whose rows become lines
 * with a key, a fingerprint and a height; list_row makes the widget for a line. Clicks and keys
 * write to shared signals and the widgets follow them, so handlers don't update the list
 * themselves. The selected note's signal both highlights its row and scrolls it into view. The
 * model, the effects and the keyboard registration are made in the pane's scope and end with it.
 */
#include "app/ui/pages/notes/list/note_list_view.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <string>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/notes/link_styles.h"
#include "app/logic/pages/notes/list/note_list_model.h"
#include "app/logic/pages/notes/list/note_list_styles.h"
#include "app/logic/pages/notes/list/note_row_texts.h"
#include "app/logic/window/notes/name_table.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/notes/link_chips_view.h"

namespace vek::app::ui::notes {

namespace logic = app::notes;
using toolkit::EventFlow;

namespace {
// A press of the secondary button on the row hands its window position over and stops.
class SecondaryPress final : public QObject {
 public:
  // The row owns the filter. Only the row is watched, so a press on a label inside it is seen once
  // Qt passes it up to the row.
  SecondaryPress(QWidget* row, std::function<void(state::WindowPoint)> on_press)
      : QObject(row), on_press_(std::move(on_press)) {
    row->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) return QObject::eventFilter(watched, event);
    // The filter is installed on the row alone, so the watched object is that widget and the cast
    // holds.
    auto* row = static_cast<QWidget*>(watched);
    // Turns the row's own coordinates into the window's: a press at (10, 5) in a row that starts
    // at (200, 300) gives (210, 305).
    const QPoint at = row->mapTo(row->window(), press->position().toPoint());
    on_press_({static_cast<double>(at.x()), static_cast<double>(at.y())});
    // Ends the event here, so the row's own handling never sees this press.
    return true;
  }

 private:
  std::function<void(state::WindowPoint)> on_press_;
};

// A row's chip line: the link chips that fit on one line, "+n" for those left out and the
// attachment count, folded again whenever its width or a chip's size changes, so the row's
// fixed height holds every part of it.
class ChipLine final : public QWidget {
 public:
  // `more` counts links that come without a chip, so "+n" can be needed even when every chip fits.
  ChipLine(const std::vector<std::string>& chips, size_t more, const std::optional<std::string>& attached)
      : more_(more) {
    setObjectName(QStringLiteral("note-row-chips"));
    for (const std::string& text : chips) chips_.push_back(own(row_chip(text)));
    // Made even when `more` is 0, since a narrow line may fold chips later. The count of at least
    // 1 gives it a real text, from which fold and line_height can measure.
    folded_ = own(row_chip(logic::folded_chip_text(std::max<size_t>(more, 1))));
    folded_->setObjectName(QStringLiteral("note-row-more"));
    if (attached) {
      attached_ = own(toolkit::label(*attached, logic::note_row_attached_style));
      attached_->setObjectName(QStringLiteral("note-row-attached"));
    }
  }

  // The width with nothing folded. Each part brings a gap and the last one is taken off: parts of
  // 40 and 30 give 44 + 34 - 4 = 74. With no parts the -4 is raised to 0.
  QSize sizeHint() const override {
    int width = 0;
    for (const QWidget* w : parts()) width += w->sizeHint().width() + kGap;
    return {std::max(0, width - kGap), line_height()};
  }
  // The zero width lets a layout make the line narrower than its chips; otherwise there would be
  // nothing to fold.
  QSize minimumSizeHint() const override { return {0, line_height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fold();
  }
  bool event(QEvent* event) override {
    // With no layout on this widget, Qt posts this request here when a visible child's size hint
    // changes. The parts are placed again, and updateGeometry passes the new hint on to the row's
    // layout.
    if (event->type() == QEvent::LayoutRequest) {
      fold();
      updateGeometry();
    }
    return QWidget::event(event);
  }

 private:
  static constexpr int kGap = 4;

  // Makes the line the label's parent, which places it in the line's coordinates and deletes it
  // with the line.
  toolkit::TextLabel* own(toolkit::TextLabel* label) {
    label->setParent(this);
    return label;
  }
  // The parts of the unfolded line, in the order they are placed. "+n" counts only when links came
  // without a chip, not when narrowness folds some.
  std::vector<QWidget*> parts() const {
    std::vector<QWidget*> out(chips_.begin(), chips_.end());
    if (more_ > 0) out.push_back(folded_);
    if (attached_) out.push_back(attached_);
    return out;
  }
  // Takes in the hidden parts too, "+n" among them, so the height stays the same whichever chips
  // are folded.
  int line_height() const {
    int h = 0;
    for (const QWidget* w : chips_) h = std::max(h, w->sizeHint().height());
    h = std::max(h, folded_->sizeHint().height());
    if (attached_) h = std::max(h, attached_->sizeHint().height());
    return h;
  }
  // Measures the parts, lets fit_row_chips choose how many to show, then places those from left to
  // right and hides the rest. The line has no layout, so this is the only place that sets their
  // geometry.
  void fold() {
    std::vector<double> widths;
    widths.reserve(chips_.size());
    for (const QWidget* chip : chips_) widths.push_back(chip->sizeHint().width());
    // "+n" is as wide as its text and the room its pill keeps around any text.
    const QFontMetrics metrics(folded_->font());
    const int pill = folded_->sizeHint().width() - metrics.horizontalAdvance(folded_->text());
    // Works out the width for a count without setting the text, because the count depends on how
    // many chips fit. If the label is 26 wide around a text of 14, the pill takes 12, and a text
    // of 20 needs 32.
    const auto overflow = [&](size_t n) {
      return double(pill + metrics.horizontalAdvance(QString::fromStdString(logic::folded_chip_text(n))));
    };
    const double trailing = attached_ ? attached_->sizeHint().width() : 0;
    const logic::RowChipFit fit = logic::fit_row_chips(widths, more_, trailing, width(), kGap, overflow);
    // The text has to be set before the label is placed, since `place` takes the width from its
    // size hint.
    if (fit.folded > 0) folded_->set_text(QString::fromStdString(logic::folded_chip_text(fit.folded)));
    const int line = height();
    int x = 0;
    const auto place = [&](QWidget* w) {
      const QSize hint = w->sizeHint();
      // Centred in the height: a part 18 high in a line of 24 starts at 3. A part taller than the
      // line starts at 0, not above the edge.
      w->setGeometry(x, std::max(0, (line - hint.height()) / 2), hint.width(), hint.height());
      w->show();
      x += hint.width() + kGap;
    };
    for (size_t i = 0; i < chips_.size(); ++i) {
      // The chips shown are always the first ones, so the order of the links is kept and the end
      // is folded.
      if (i < fit.shown)
        place(chips_[i]);
      else
        chips_[i]->hide();
    }
    if (fit.folded > 0)
      place(folded_);
    else
      folded_->hide();
    if (attached_) place(attached_);
  }

  // The labels are children of this widget, which deletes them; these are plain pointers to them.
  std::vector<toolkit::TextLabel*> chips_;
  toolkit::TextLabel* folded_ = nullptr;
  // Null when the note has no attachment text.
  toolkit::TextLabel* attached_ = nullptr;
  size_t more_ = 0;
};

// With nothing selected no row matches. The read is tracked, so a style that calls this runs again
// when the selection changes.
bool is_selected(const reactive::Signal<std::optional<core::UserEventId>>& selected, const std::string& id) {
  return selected.with([&](const std::optional<core::UserEventId>& s) { return s && s->str() == id; });
}

// The texts are worked out once, here; afterwards only the highlight follows a signal. A changed
// note is shown by building its row again, which the fingerprint in note_rows brings about.
QWidget* note_row(const core::UserEvent& note, const NoteListContext& ctx) {
  const std::vector<core::Tag> tags = ctx.tags.try_get().value_or(std::vector<core::Tag>());
  std::optional<data::repo::AgentNoteOrigin> origin;
  if (ctx.provenance.is_alive())
    ctx.provenance.with_untracked([&](const data::repo::AgentNoteProvenance& by_id) {
      // The origin is copied out, as the map may only be used inside the callback. The read is
      // untracked: note_rows follows the provenance for all rows.
      if (auto it = by_id.find(note.id.str()); it != by_id.end()) origin = it->second;
    });
  const logic::NoteRowTexts t = logic::note_row_texts(note, tags, logic::name_table(ctx.accounts), origin);
  const std::string id = note.id.str();
  const auto selected = ctx.signals.selected_note;

  auto* row = toolkit::box(toolkit::Axis::Column,
                           [selected, id] { return logic::note_row_style(is_selected(selected, id)); });
  row->setObjectName(QStringLiteral("note-row"));
  row->setProperty("note_id", QString::fromStdString(id));
  auto* head = toolkit::box(toolkit::Axis::Row, logic::note_row_head_style);
  head->add(toolkit::box(toolkit::Axis::Row, [dot = t.dot] { return logic::note_row_dot_style(dot); }));
  head->add(toolkit::label(t.title, logic::note_row_title_style));
  head->add(toolkit::label(t.date, logic::note_row_date_style));
  row->add(head);
  // The label is added with an empty text when there is no preview. A row's planned height depends
  // only on the byline, so a missing preview must not be counted on to change it.
  row->add(toolkit::label(t.preview.value_or(std::string()),
                          [shown = t.preview.has_value()] { return logic::note_row_preview_style(shown); }));
  row->add(new ChipLine(t.chips, t.more, t.attached));
  // The row's height is planned from has_byline, which looks in the same map; the two must agree
  // on whether this line is there.
  if (t.provenance) {
    auto* byline = toolkit::label(*t.provenance, logic::note_row_provenance_style);
    byline->setObjectName(QStringLiteral("note-row-provenance"));
    row->add(byline);
  }

  const core::UserEventId note_id = note.id;
  row->set_on_click([s = ctx.signals, note_id] {
    logic::open_from_list(s, note_id, false);
    return EventFlow::Stop;
  });
  // The handler keeps the id and the title the row was built with, not the note. The items are set
  // before the position, so whatever reacts to the position finds this note's menu.
  new SecondaryPress(row, [items = ctx.menu_items, position = ctx.menu_position, s = ctx.signals,
                           deleter = ctx.deleter, note_id, title = note.title](state::WindowPoint at) {
    items.set(logic::note_row_menu(s, note_id, title, deleter, items));
    position.set(at);
  });
  return row;
}

// Whether the note's row carries the "Generated by" line (an agent wrote it).
bool has_byline(const NoteListContext& ctx, const logic::NoteListItem& item) {
  // Headings have no byline, and neither has a note while the provenance can't be read. The read
  // is untracked, so a caller that must react to the provenance has to follow it itself.
  const auto* note = std::get_if<core::UserEvent>(&item);
  if (!note || !ctx.provenance.is_alive()) return false;
  return ctx.provenance.with_untracked(
      [&](const data::repo::AgentNoteProvenance& by_id) { return by_id.contains(note->id.str()); });
}

// The rows under their headings: only the lines in view have views. A note that becomes
// selected (a click, the keys, another page) is scrolled into view once.
QWidget* note_rows(const logic::NoteListModel& model, const NoteListContext& ctx) {
  namespace t = app::components::table;
  using Line = t::DisplayRow<logic::NoteListItem>;
  const auto lines = reactive::create_signal(t::SharedList<Line>());
  // Runs again when the model's rows or the provenance change. It publishes a new shared list
  // instead of editing the old one, so a reader still holding the former has a whole list.
  reactive::create_effect([model, lines, provenance = ctx.provenance] {
    // Who wrote which note sets the rows' heights: its arrival lays the list out again.
    if (provenance.is_alive()) provenance.with([](const data::repo::AgentNoteProvenance&) {});
    std::vector<Line> all;
    model.rows.with([&](const std::vector<logic::NoteListItem>& rows) {
      all.reserve(rows.size());
      for (const auto& item : rows) all.emplace_back(t::Data<logic::NoteListItem>{item});
    });
    lines.set(t::share_list(std::move(all)));
  });
  const t::ViewportSignals viewport = t::make_viewport(0);
  auto* body = components::table::viewport_rows(logic::kNoteRowLineHeight, viewport);
  body->setObjectName(QStringLiteral("note-list-rows"));
  // The effects below reach the body through this pointer and do nothing once the widget is gone.
  QPointer<components::table::VirtualRows> guard(body);

  const auto query = ctx.query;
  const logic::LinkFilters filters = ctx.link_filters;
  auto* empty = toolkit::label("", [model] {
    return logic::note_list_empty_style(model.visible.with([](const auto& v) { return v.empty(); }));
  });
  empty->setObjectName(QStringLiteral("note-list-empty"));
  // The text follows the query and the number of filters as well as the count, so the reason given
  // for an empty list stays current while the user types.
  toolkit::bind_text(empty, [model, query, filters] {
    const size_t count = model.visible.with([](const auto& v) { return v.size(); });
    const size_t filter_count = filters.with([](const auto& f) { return f.size(); });
    return std::string(logic::empty_state_text(count, query.get(), filter_count));
  });
  // As the footer, the text is no line of the list and takes no part in the keys, the heights or
  // the tops.
  body->set_footer(empty);

  // The tops of the list last applied, for bringing a selected row into view.
  auto shown_tops = std::make_shared<t::LineTops>();
  t::LineKeying<logic::NoteListItem> keying;
  keying.row_key = [](const logic::NoteListItem& item) { return logic::list_row_key(item); };
  // Every save stamps the note anew: its row is built again with the new title, preview and
  // links instead of keeping the texts of its first save; a note that gains or loses its
  // "Generated by" line is built again at its new height.
  keying.fingerprint = [ctx](const logic::NoteListItem& item) -> uint64_t {
    const auto* note = std::get_if<core::UserEvent>(&item);
    // A heading always gives 0, so its key alone tells it from another.
    if (!note) return 0;
    // The shift frees the lowest bit for the byline: a stamp of 5 gives 10 without the line and 11
    // with it, while a stamp of 6 gives 12 or 13. Neither change can pass for the other.
    return (static_cast<uint64_t>(note->updated_at.time_since_epoch().count()) << 1) |
           (has_byline(ctx, item) ? 1 : 0);
  };
  t::sized_body_effect<logic::NoteListItem>(
      lines, viewport,
      [ctx](const Line& line) {
        // The effect above puts only data rows in the list; with any other kind std::get would
        // throw.
        const auto& item = std::get<t::Data<logic::NoteListItem>>(line).row();
        return std::holds_alternative<logic::NoteListHeader>(item)
                   ? logic::kNoteHeadingLineHeight
                   : logic::note_row_line_height(has_byline(ctx, item));
      },
      keying,
      [guard, ctx, shown_tops](const t::SharedList<Line>& shown, const t::LineTops& tops,
                               const t::BodyUpdate& u) {
        // The tops are stored before the rows are applied, so the selection effect below works
        // from the newest layout.
        if (!guard) return;
        *shown_tops = tops;
        guard->apply(
            u,
            [&](size_t at) -> QWidget* {
              const auto& item = std::get<t::Data<logic::NoteListItem>>((*shown)[at]).row();
              // A heading is the line itself. A note's row goes in a box styled as the line, while
              // the click and the highlight stay on the row inside.
              if (std::holds_alternative<logic::NoteListHeader>(item)) return list_row(item, ctx);
              auto* line = toolkit::box(toolkit::Axis::Column, logic::note_list_line_style);
              line->add(list_row(item, ctx));
              return line;
            },
            tops);
      });

  const auto selected = ctx.signals.selected_note;
  // Starts empty, so a note already selected when the list is built counts as a change.
  auto last = std::make_shared<std::optional<core::UserEventId>>();
  // Follows only the selection. The lines are read untracked, so a changed list doesn't pull the
  // user's scrolling back to the selected note. `last` is stored before the checks, so each change
  // is tried once, even when no row is found for it.
  reactive::create_effect([selected, lines, guard, shown_tops, last] {
    const std::optional<core::UserEventId> now = selected.get();
    const bool changed = now != *last;
    *last = now;
    if (!changed || !now || !guard || !*shown_tops) return;
    const t::SharedList<Line> list = lines.get_untracked();
    if (!list) return;
    // Must have the form list_row_key gives a note, or no line matches and nothing is scrolled.
    const std::string key = "n:" + now->str();
    for (size_t i = 0; i < list->size() && i + 1 < (*shown_tops)->size(); ++i) {
      if (logic::list_row_key(std::get<t::Data<logic::NoteListItem>>((*list)[i]).row()) != key) continue;
      guard->reveal((**shown_tops)[i], (**shown_tops)[i + 1]);
      return;
    }
  });
  return body;
}

// The chips are built straight on the filter list, so "×" on one removes that filter.
QWidget* filter_chips(const NoteListContext& ctx) {
  return link_chips(ctx.link_filters, ctx.tags, ctx.accounts, logic::LinkChipLook::Accent);
}
}  // namespace

toolkit::TextLabel* row_chip(std::string_view text) { return toolkit::label(text, logic::row_chip_style); }

// Whatever is not a heading is taken for a note; a third kind of item would make the std::get
// below throw.
QWidget* list_row(const app::notes::NoteListItem& item, const NoteListContext& ctx) {
  if (const auto* h = std::get_if<logic::NoteListHeader>(&item))
    return toolkit::label(h->label, theme::note_group_header_style);
  return note_row(std::get<core::UserEvent>(item), ctx);
}

// The choices are gathered once, when the bar is built, and from all the notes instead of the
// filtered ones, so picking one filter doesn't take the others away. The check marks and the clear
// control follow the filters while the bar is up.
QWidget* link_filter_bar(const NoteListContext& ctx) {
  const std::vector<core::Tag> tags = ctx.tags.try_get().value_or(std::vector<core::Tag>());
  const auto all = ctx.notes.try_get().value_or(std::vector<core::UserEvent>());
  const std::vector<logic::LinkFilterChoice> choices =
      logic::filter_choices(all, tags, logic::name_table(ctx.accounts));
  // Without choices the bar is this one line, with no clear control.
  if (choices.empty()) return toolkit::label("No links to filter by yet.", logic::filter_bar_empty_style);
  auto* column = toolkit::box(toolkit::Axis::Column, logic::filter_bar_column_style);
  column->setObjectName(QStringLiteral("link-filter-bar"));
  const logic::LinkFilters filters = ctx.link_filters;
  auto* clear = toolkit::label("Clear filters", [filters] {
    return logic::filter_bar_clear_style(filters.with([](const auto& f) { return !f.empty(); }));
  });
  clear->set_on_click([filters] {
    logic::clear_link_filters(filters);
    return EventFlow::Stop;
  });
  column->add(clear);
  auto* rows = toolkit::box(toolkit::Axis::Column, logic::filter_bar_column_style);
  for (const logic::LinkFilterChoice& c : choices) {
    auto* row = toolkit::box(toolkit::Axis::Row, logic::filter_bar_row_style);
    row->setObjectName(QStringLiteral("link-filter-choice"));
    auto* check = toolkit::label("", logic::filter_bar_check_style);
    // The row is never rebuilt for a click: the mark reads the filters and changes by itself when
    // they do.
    toolkit::bind_text(check, [filters, target = c.target] {
      return std::string(filters.with([&](const auto& f) { return logic::filter_check_text(target, f); }));
    });
    row->add(check);
    row->add(toolkit::label(c.label, logic::filter_bar_label_style));
    row->add(toolkit::label(c.kind_word, logic::filter_bar_kind_style));
    row->set_on_click([filters, target = c.target] {
      logic::toggle_link_filter(filters, target);
      return EventFlow::Stop;
    });
    rows->add(row);
  }
  // Only the choices scroll; the clear control is outside the area and stays in reach above a long
  // list.
  auto* area = toolkit::box(toolkit::Axis::Column, logic::filter_bar_scroll_style);
  area->add(toolkit::fitting_scroll_area(rows));
  column->add(area);
  return column;
}

toolkit::View* note_list(NoteListContext ctx) {
  const logic::NoteListSignals s = ctx.signals;
  // Hiding and narrowing change only the style. The pane is not rebuilt, so its rows and its
  // filter popover's signal last through it.
  auto* pane = toolkit::box(toolkit::Axis::Column, [s] {
    return logic::note_list_pane_style(!s.list_visible.get(), s.narrow.get());
  });
  pane->setObjectName(QStringLiteral("note-list"));
  pane->scope().run([&] {
    // One model serves both the rows and the keyboard steps, so the keys move through the notes
    // the list shows.
    const logic::NoteListModel model =
        logic::note_list_model(ctx.notes, ctx.query, ctx.link_filters, ctx.today);

    auto* top = toolkit::box(toolkit::Axis::Column, logic::note_list_top_style);
    auto* header = toolkit::box(toolkit::Axis::Row, logic::note_list_header_style);
    header->add(toolkit::label("Notes", logic::note_list_title_style));
    auto* add = toolkit::label("+ New", logic::note_list_new_button_style);
    add->setObjectName(QStringLiteral("note-list-new"));
    add->set_on_click([s] {
      logic::start_new_note(s);
      return EventFlow::Stop;
    });
    header->add(add);
    auto* close = toolkit::label("\u2715", logic::note_list_close_button_style);
    close->setObjectName(QStringLiteral("note-list-close"));
    close->set_on_click([s] {
      s.list_visible.set(false);
      return EventFlow::Stop;
    });
    header->add(close);
    top->add(header);

    auto* search_row = toolkit::box(toolkit::Axis::Row, logic::note_list_search_row_style);
    // The field edits the query signal directly, and the model follows it; there is no separate
    // step to start a search.
    auto* field = components::text_input(ctx.query);
    field->setObjectName(QStringLiteral("note-list-search"));
    field->set_placeholder(QStringLiteral("Search notes"));
    field->clear_on_escape();
    toolkit::bind(field, logic::note_list_search_style, 1);
    search_row->add(field);
    top->add(search_row);

    auto* filter_row = toolkit::box(toolkit::Axis::Flow, logic::note_list_filter_row_style);
    filter_row->add(filter_chips(ctx));
    const logic::LinkFilters filters = ctx.link_filters;
    auto* filter = toolkit::label("", [filters] {
      return logic::note_list_filter_button_style(filters.with([](const auto& f) { return !f.empty(); }));
    });
    filter->setObjectName(QStringLiteral("note-list-filter"));
    toolkit::bind_text(filter, [filters] {
      return logic::filter_button_label(filters.with([](const auto& f) { return f.size(); }));
    });
    // Lives in the pane's scope, between clicks, so a second click on the filter button finds the
    // open popover and closes it.
    auto open = reactive::create_signal(std::optional<toolkit::OverlayId>());
    QPointer<QWidget> anchor(filter);
    filter->set_on_click([anchor, open, ctx] {
      if (!anchor) return EventFlow::Stop;
      components::AnchoredPopoverSpec spec;
      spec.width = 240;
      // The close callback is left unused, so picking a filter keeps the popover up for the next
      // one. The bar is built anew at each opening, with the choices of that moment.
      spec.content = [ctx](std::function<void()>) { return link_filter_bar(ctx); };
      components::toggle_anchored_popover(anchor, open, std::move(spec));
      return EventFlow::Stop;
    });
    filter_row->add(filter);
    top->add(filter_row);
    pane->add(top);

    auto* scroll = toolkit::box(toolkit::Axis::Column, logic::note_list_scroll_style);
    scroll->add(note_rows(model, ctx));
    pane->add(scroll);

    // Keyboard steps are optional: without a slot the pane works by pointer alone.
    if (ctx.nav_slot) {
      QPointer<QLineEdit> editor(field->editor());
      // The notes are read when the keys ask for them, untracked, so each step uses the current
      // list. The editor is held weakly, as the handler sits in a slot that belongs to the caller.
      auto handle = logic::note_list_nav([model] { return model.visible.get_untracked(); }, s,
                                         app::components::table::share_handler<void()>([editor] {
                                           if (editor) editor->setFocus(Qt::ShortcutFocusReason);
                                         }));
      const auto registration = app::components::table::keyboard_nav(*ctx.nav_slot, std::move(handle),
                                                                     ctx.current_view, state::View::Notes);
      // The slot is not the pane's own, so the registration has to be given back when the scope
      // ends; otherwise it would keep handlers whose signals are gone.
      reactive::on_cleanup([registration] { app::components::table::release_nav(registration); });
    }
  });
  return pane;
}

}  // namespace vek::app::ui::notes
