/*
 * Puts a search-and-command palette over a window and drives it from reactive signals.
 * install_palette makes one shared PaletteHost, installs the effects that publish into it, then
 * builds the search row, breadcrumb, results and footer, which read from it. Keys and clicks go to
 * the logic functions, and the results these publish in the session come back as a list whose rows
 * are kept by key. Just a leading part of that list is built, so a row has to be revealed, built
 * and registered in row_widgets before it can be scrolled into view. find_palette gets the same
 * host back from a window later.
 */
#include "app/ui/pages/palette/view_view.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/presence.h"
#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/palette/effects.h"
#include "app/logic/pages/palette/row.h"
#include "app/logic/pages/palette/symbols.h"
#include "app/logic/pages/palette/view.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/pointer_motion.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/customize/helpers_view.h"
#include "app/ui/window/frame/layer.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::ui::palette {

namespace logic = app::palette;

// Everything the palette's views and handlers share; lives with the window's scope.
struct PaletteHost {
  state::AppState app;
  logic::PaletteSession session;
  logic::PaletteEffects fx;
  logic::SymbolSearchModel symbols;
  std::shared_ptr<app::animation::Scheduler> scheduler;
  std::optional<std::filesystem::path> config_folder;
  std::shared_ptr<const data::Clock> clock;
  std::shared_ptr<app::platform::Clipboard> clipboard;
  state::Signal<double> height;    // the window's, from its start value
  state::Signal<double> progress;  // the panel's appearance, 0 to 1
  state::Signal<bool> settled;     // the panel has reached its look
  state::Signal<bool> present;     // open, or closed with its closing motion running
  // Made with the host because presence_effect and presence_value have to work on the same state
  // object.
  std::shared_ptr<app::animation::PresenceState> presence = std::make_shared<app::animation::PresenceState>();
  // How many leading rows of which list to build, once more than the first are wanted.
  struct Reveal {
    // Weak, so a remembered row count does not keep an old result list alive. The count holds for
    // this list alone: built_rows ignores it once other results are current.
    std::weak_ptr<const app::palette::PaletteResults> results;
    size_t rows = 0;
  };
  // Set by reveal_rows and read by the memo in body_view, so setting it is what makes the list
  // build more rows.
  state::Signal<Reveal> reveal;
  // The built rows by key, for scrolling one into view.
  std::unordered_map<std::string, QPointer<QWidget>> row_widgets;
  // Filled by search_row; FieldFocus looks it up at the moment of use, so the effects can be
  // installed before the field exists.
  QPointer<QLineEdit> editor;
  // Null until the panel has settled and results_view has built the scroll area, and null again
  // once that area is destroyed. Test it before use.
  QPointer<QScrollArea> area;

  // Bundles the shared state anew for each call. The clipboard goes in as a raw pointer that this
  // host owns, so a bundle must not be used after the host is gone.
  logic::PaletteRuntime rt() const {
    return {app, session, scheduler, config_folder, clock, clipboard.get()};
  }
};

// Null when the handle has no host, as after find_palette found nothing. The pointer is valid as
// long as the host lives.
const logic::PaletteSession* PaletteWindow::session() const { return host ? &host->session : nullptr; }
state::Signal<double> PaletteWindow::progress() const {
  return host ? host->progress : state::Signal<double>();
}
state::Signal<bool> PaletteWindow::settled() const { return host ? host->settled : state::Signal<bool>(); }

namespace {
using app::components::EventFlow;
using app::theme::StyleRecord;
using Host = std::shared_ptr<PaletteHost>;
using toolkit::label;

// Hands one kind of event on a widget to a callback; the event goes on.
class Watch final : public QObject {
 public:
  // The watched widget becomes the parent, so callers create a Watch without keeping it and it is
  // deleted together with the widget.
  Watch(QWidget* watched, std::function<bool(QEvent*)> act) : QObject(watched), act_(std::move(act)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // True from the callback ends the event here, before the widget sees it; false lets it go on
    // as usual.
    if (act_(event)) return true;
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QEvent*)> act_;
};

// Moves and scales the panel's picture while it appears; the widgets stay where they are.
class PanelTransform final : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void set(std::optional<logic::PanelTransform> t) {
    // An unchanged transform asks for no repaint. Both sides must be empty, or both set with equal
    // values; the presence test comes first because now_ is read through the pointer only when t
    // has a value.
    if (t.has_value() == now_.has_value() &&
        (!t || (t->translate_y == now_->translate_y && t->scale == now_->scale)))
      return;
    now_ = t;
    update();
  }

 protected:
  void draw(QPainter* painter) override {
    if (!now_) {
      drawSource(painter);
      return;
    }
    QPoint offset;
    // The panel and its children come as one picture, and offset receives where its top left
    // corner belongs.
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF bounds = boundingRectFor(sourceBoundingRect());
    painter->save();
    // The painter applies these to a point in reverse order: centre to the origin, scale, then
    // back with the shift added. With the centre at (300, 200), scale 0.5 and a shift of 10, the
    // point (300, 100) lands on (300, 160). The shift stands outside the scale and is therefore
    // not shrunk by it.
    painter->translate(bounds.center() + QPointF(0, now_->translate_y));
    painter->scale(now_->scale, now_->scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, picture);
    painter->restore();
  }

 private:
  std::optional<logic::PanelTransform> now_;
};

// Stands in where a dyn_child builder must return a widget but has nothing to show; display None
// takes it out of the layout.
toolkit::View* hidden_box() {
  auto* v = new toolkit::View;
  StyleRecord s;
  s.display = app::theme::Display::None;
  v->set_layer(0, s);
  return v;
}

// A column as wide as the panel, for a part rebuilt inside it.
toolkit::View* full_width_slot() {
  return toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
}

toolkit::View* icon(std::string_view svg, std::function<StyleRecord()> style) {
  // This QByteArray constructor copies the bytes, so the view passed in has to stay valid only
  // during the call.
  auto* v = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(v, std::move(style));
  return v;
}

// Makes the leading mark of a row. The tag id matters for TagIcon alone, where it goes to
// tag_swatch with the glyph's text as the name.
QWidget* glyph_view(const PaletteHost& h, const logic::Glyph& g, std::optional<core::TagId> tag) {
  using K = logic::Glyph::Kind;
  switch (g.kind) {
    case K::Icon: return icon(g.svg, [tone = g.tone] { return logic::icon_style(tone); });
    case K::TagIcon:
      return icon(g.svg, [tags = h.app.subject.tags, tag, name = g.text] {
        StyleRecord s = logic::icon_style(0);
        // The colour is looked up inside the style function, from the tag list as it is then. When
        // tag_swatch finds none, the colour of icon_style(0) stays.
        const auto colour =
            tags.with([&](const std::vector<core::Tag>& list) { return logic::tag_swatch(tag, name, list); });
        if (colour) s.color = app::theme::tag_color(*colour);
        return s;
      });
    case K::TagDot:
      return toolkit::box(toolkit::Axis::Row, [c = g.color] { return logic::tag_dot_style(c); });
    case K::NameDot:
      return toolkit::box(toolkit::Axis::Row, [text = g.text] { return logic::name_dot_style(text); });
  }
  // Reached only by a kind the switch does not name; an empty view lets the caller add the result
  // without a null test.
  return new toolkit::View;
}

// The list as the window builds it: the results, each row's key, and how many leading rows
// are built.
struct ShownRows {
  // Not null in what body_view publishes: an empty list takes the place of missing results.
  logic::SharedResults results;
  std::vector<std::string> keys;
  // Covers all rows of the results, including those not built. If a key came twice, emplace would
  // keep the first index.
  std::unordered_map<std::string, size_t> at;  // key: index of the row
  size_t built = 0;
};
using SharedShown = std::shared_ptr<const ShownRows>;
using Shown = reactive::Memo<SharedShown>;
using Live = reactive::Memo<logic::RowLive>;

// One built row for the keyed list.
struct ShownRow {
  std::string key;
  size_t index = 0;
  // The list that index refers to. Holding it keeps the index valid even after newer results are
  // published.
  logic::SharedResults results;
};

// Says how many leading rows should exist now. A reveal made for other results counts for nothing,
// so a new list starts again at kRowsAhead. A reveal of 60 rows over a list of 50 gives 50, and
// null results give 0.
size_t built_rows(const PaletteHost::Reveal& reveal, const logic::SharedResults& results) {
  const size_t wanted =
      reveal.results.lock() == results ? std::max(reveal.rows, logic::kRowsAhead) : logic::kRowsAhead;
  return std::min(wanted, results ? results->rows.size() : 0);
}

// Builds at least `rows` leading rows of these results.
void reveal_rows(const PaletteHost& h, const logic::SharedResults& results, size_t rows) {
  // The count for one list only grows here: a request for 20 rows while 40 are built changes
  // nothing. The untracked read keeps a calling effect from depending on the signal it may set.
  if (built_rows(h.reveal.get_untracked(), results) < rows) h.reveal.set({results, rows});
}

// What a kept row shows of the current list; a row whose key left is about to go.
Live live_row(const Shown& shown, std::string key) {
  // The keyed list keeps a row's widget while its key stays, though its place, match positions or
  // count may differ in the next results. Whatever can change that way must be read through this
  // memo and not from the row captured at build time.
  return reactive::create_memo<logic::RowLive>([shown, key = std::move(key)] {
    const SharedShown s = shown.get();
    const auto it = s->at.find(key);
    return it == s->at.end() ? logic::RowLive{} : logic::row_live(s->results->rows[it->second]);
  });
}

// A tracked read, for styles and effects that must follow the row when it moves. The event
// handlers use get_untracked instead. A row without an ordinal reads as 0.
size_t live_ordinal(const Live& live) { return live.get().ordinal.value_or(0); }

// The frame every selectable row sits in: highlighted with the highlight, highlighting
// itself when the pointer moves onto it, acting on a click and registered for scrolling.
toolkit::View* selectable_row(const Host& h, const Live& live, const std::string& key) {
  auto* frame = new toolkit::View(toolkit::Axis::Row);
  frame->setObjectName(QStringLiteral("palette-row"));
  QPointer<QWidget> guard(frame);
  reactive::create_effect([guard, live] {
    const size_t ordinal = live_ordinal(live);
    // Cast to qulonglong because QVariant takes that type on all platforms, which is not so for
    // size_t.
    if (guard) guard->setProperty("ordinal", static_cast<qulonglong>(ordinal));
  });
  // The highlight is compared inside the style, so moving it restyles rows and rebuilds none.
  toolkit::bind(
      frame, [hl = h->session.highlight, live] { return logic::row_style(hl.get() == live_ordinal(live)); });
  // The ordinal is read when the pointer arrives, not when the row is built: a row built as
  // ordinal 5 that has since moved to 2 selects 2. The click below does the same.
  toolkit::on_pointer_arrival(
      frame, [h, live] { logic::select_on_hover(h->session, live.get_untracked().ordinal.value_or(0)); });
  frame->set_on_click([h, live] {
    logic::activate_row(h->rt(), live.get_untracked().ordinal.value_or(0));
    return EventFlow::Stop;
  });
  // Lets the scroll effect in install_palette find the widget by key. Headers, messages and the
  // "more" row do not pass through here, so they cannot be found that way.
  h->row_widgets[key] = frame;
  // Holds the host weakly, so a waiting cleanup does not keep it alive, and does nothing if the
  // host went first.
  reactive::on_cleanup([weak = std::weak_ptr<PaletteHost>(h), key, guard] {
    const auto host = weak.lock();
    if (!host) return;
    // Erases the entry only if it still belongs to this frame. A new row may already have
    // registered under the same key, and removing that one would make it unreachable for
    // scrolling. If this frame is already deleted, both pointers are null and still match.
    if (const auto it = host->row_widgets.find(key); it != host->row_widgets.end() && it->second == guard)
      host->row_widgets.erase(it);
  });
  return frame;
}

QWidget* title_view(const Host& h, const logic::PaletteEntry& entry, const Live& live) {
  auto* title = new toolkit::View(toolkit::Axis::Row);
  title->set_layer(0, [] {
    // Zero minimum width with shrinking lets a long title give way to the other parts of the row.
    StyleRecord s;
    s.min_width = app::theme::Length::px(0);
    s.flex_shrink = 1;
    s.align_items = app::theme::AlignItems::Center;
    return s;
  }());
  // Rebuilds the title when the hidden-amounts setting, the selected security or the match
  // positions change. These are read before the untrack call; reads inside it, made while the
  // labels are built, add no dependency.
  toolkit::dyn_child(title, [h, entry, live]() -> QWidget* {
    const std::string text =
        logic::entry_title(entry, h->app.prefs.hide_amounts.get(), h->app.subject.selected_security.get());
    const std::optional<state::View> opens = logic::opened_view(entry);
    // Accents an entry that opens the view already showing. The current view is read only when the
    // entry opens one, so other titles are not rebuilt on navigation.
    const bool accent = opens && h->app.nav.current_view.get() == *opens;
    const std::vector<size_t> positions = live.get().positions;
    return reactive::untrack([&] {
      auto* runs = new toolkit::View(toolkit::Axis::Row);
      StyleRecord s;
      s.min_width = app::theme::Length::px(0);
      // No gap, because the runs are pieces of one title: a word split by a match must still read
      // as one word.
      s.column_gap = 0;
      runs->set_layer(0, s);
      // Highlights belong to the title they were matched in.
      const std::vector<size_t> none;
      // The positions index into entry.title. If entry_title returned another text, the same
      // positions would mark unrelated letters, so the whole title is then drawn without a
      // highlight.
      for (const logic::TitleRun& r : logic::title_runs(text, text == entry.title ? positions : none)) {
        auto* part = label(r.text, [accent, matched = r.matched] {
          return matched ? logic::matched_title_style(accent) : logic::item_title_style(accent);
        });
        part->set_max_lines(1);
        runs->add(part);
      }
      return static_cast<QWidget*>(runs);
    });
  });
  return title;
}

QWidget* item_row(const Host& h, const logic::row::Item& item, const Live& live, const std::string& key) {
  const logic::PaletteEntry& entry = item.scored.entry;
  auto* frame = selectable_row(h, live, key);
  std::optional<core::TagId> tag;
  // Gives glyph_view the tag's id when the entry opens a tag; for other commands it stays empty.
  if (const auto* open = std::get_if<logic::command::OpenTag>(&entry.command)) tag = open->id;
  frame->add(glyph_view(*h, logic::entry_glyph(entry), tag));
  frame->add(title_view(h, entry, live));
  if (entry.subtitle) {
    auto* sub = label(*entry.subtitle, [hl = h->session.highlight, live] {
      return logic::secondary_text_style(hl.get() == live_ordinal(live));
    });
    sub->set_max_lines(1);
    frame->add(sub);
  }
  // Takes the free width, which pushes the shortcut and the star to the right edge.
  frame->add(toolkit::grow_spacer());
  auto* hint = label("", logic::shortcut_chip_style);
  hint->setObjectName(QStringLiteral("palette-shortcut"));
  // The key as it works on the page under the palette.
  const auto view = h->app.nav.current_view;
  // Both the text and the visibility of the chip are computed from the keymap and the current
  // view, so the hint follows a page change under a row that is kept. Without a keymap the text is
  // empty.
  toolkit::bind_text(hint, [entry, view] {
    const auto map = app::components::current_keymap();
    return map ? logic::shortcut_hint(entry, map->bindings, view.get()) : std::string();
  });
  frame->add(hint);
  // After adding, which shows the child.
  toolkit::show_when(hint, [entry, view] {
    // Without this, an entry that has no shortcut would show an empty chip.
    const auto map = app::components::current_keymap();
    return map && !logic::shortcut_hint(entry, map->bindings, view.get()).empty();
  });
  auto* star = icon(logic::star_svg(), logic::star_style);
  star->setObjectName(QStringLiteral("palette-star"));
  frame->add(star);
  // The favourites are read in the condition, so the star appears or goes without the row being
  // rebuilt. As with the hint, this must come after the star is added.
  toolkit::show_when(star, [fav = h->app.prefs.palette_favorites, id = entry.id] {
    const auto list = fav.get();
    return std::find(list.begin(), list.end(), id) != list.end();
  });
  // Opens the context menu on a right press. Other events and buttons return false and go on to
  // the row's own handlers; a right press is used up only if row_context_menu returns true.
  new Watch(frame, [h, entry, guard = QPointer<QWidget>(frame)](QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress || !guard) return false;
    const auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::RightButton) return false;
    const QPoint origin = guard->mapTo(guard->window(), QPoint(0, 0));
    logic::RowPointer p;
    p.down = true;
    p.secondary = true;
    // The origin is in window coordinates and the position is relative to the row. A row at (40,
    // 120) pressed 10 right and 5 down passes (40, 120) and (10, 5), a point at (50, 125) in the
    // window.
    p.row_origin = {double(origin.x()), double(origin.y())};
    p.position = {m->position().x(), m->position().y()};
    return logic::row_context_menu(h->app, entry, p, h->config_folder);
  });
  return frame;
}

// The symbol's texts are fixed when the row is built. The live memo serves just the frame, for
// highlight, hover and click.
QWidget* symbol_row(const Host& h, const logic::row::Symbol& sym, const Live& live, const std::string& key) {
  auto* frame = selectable_row(h, live, key);
  frame->add(icon(logic::symbol_icon_svg(), [] { return logic::icon_style(3); }));
  frame->add(label(sym.symbol.symbol, logic::symbol_label_style));
  auto* name = label(sym.symbol.name, [] {
    StyleRecord s = app::theme::caption_secondary_style();
    s.text_overflow = app::theme::TextOverflow::Ellipsis;
    // The name is the part that shrinks, ending in an ellipsis, so a long one leaves room for the
    // chips at the right.
    s.min_width = app::theme::Length::px(0);
    return s;
  });
  name->set_max_lines(1);
  frame->add(name);
  frame->add(toolkit::grow_spacer());
  if (sym.symbol.detail) frame->add(label(*sym.symbol.detail, logic::symbol_chip_style));
  if (sym.symbol.second_label) frame->add(label(*sym.symbol.second_label, logic::symbol_second_chip_style));
  return frame;
}

QWidget* choice_row(const Host& h, const logic::row::Choice& choice, const Live& live,
                    const std::string& key) {
  auto* frame = selectable_row(h, live, key);
  std::optional<core::TagId> tag;
  // An answer that is a tag passes its id on, so its glyph can take the tag's colour.
  if (const auto* t = std::get_if<logic::StepValue::Tag>(&choice.value.v)) tag = t->id;
  frame->add(glyph_view(*h, logic::choice_glyph(choice), tag));
  auto* text = label(choice.label, logic::answer_label_style);
  text->set_max_lines(1);
  frame->add(text);
  frame->add(toolkit::grow_spacer());
  return frame;
}

// Built without selectable_row, so a header takes no highlight or click and is not registered for
// scrolling.
QWidget* header_row(const logic::row::Header& header, const Live& live) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::header_row_style);
  row->setObjectName(QStringLiteral("palette-header"));
  row->add(icon(logic::section_icon_svg(header.group),
                [g = header.group] { return logic::header_icon_style(g); }));
  auto* title =
      label(logic::header_text(header), [g = header.group] { return logic::header_title_style(g); });
  title->set_max_lines(1);
  row->add(title);
  row->add(toolkit::grow_spacer());
  auto* count = label("", logic::count_chip_style);
  // Bound to the live memo because the header is kept while its section grows or shrinks.
  toolkit::bind_text(count, [live] { return logic::count_text(live.get()); });
  row->add(count);
  return row;
}

// One row of the list, built once for its key; what changes under the key comes from its
// live memo.
QWidget* list_row(const Host& h, const Shown& shown, const ShownRow& shown_row) {
  const Live live = live_row(shown, shown_row.key);
  return std::visit(
      [&](const auto& row) -> QWidget* {
        using R = std::decay_t<decltype(row)>;
        if constexpr (std::is_same_v<R, logic::row::Header>) {
          return header_row(row, live);
        } else if constexpr (std::is_same_v<R, logic::row::Item>) {
          return item_row(h, row, live, shown_row.key);
        } else if constexpr (std::is_same_v<R, logic::row::Symbol>) {
          return symbol_row(h, row, live, shown_row.key);
        } else if constexpr (std::is_same_v<R, logic::row::Choice>) {
          return choice_row(h, row, live, shown_row.key);
        } else if constexpr (std::is_same_v<R, logic::row::More>) {
          auto* more = label("", logic::more_row_style);
          toolkit::bind_text(more,
                             [live] { return logic::more_text(live.get().count, live.get().at_least); });
          return more;
        } else {
          // Takes whatever row type the branches above leave over and expects a text member. A new
          // row type without one fails to compile here, so it needs a branch of its own.
          auto* text = label(row.text, logic::message_row_style);
          text->setObjectName(QStringLiteral("palette-message"));
          return text;
        }
      },
      shown_row.results->rows[shown_row.index]);
}

// The published list, its rows kept by key from one result to the next; only the leading
// rows the area can show are built, more as scrolling nears them.
QWidget* body_view(const Host& h) {
  auto* list = toolkit::box(toolkit::Axis::Column, logic::list_style);
  list->setObjectName(QStringLiteral("palette-list"));
  // Created in the list's scope, so the memo ends with the list when results_view replaces it.
  const Shown shown = list->scope().run([&] {
    return reactive::create_memo<SharedShown>([h] {
      auto out = std::make_shared<ShownRows>();
      out->results = h->session.results.get();
      // Readers of the memo can use results without a null test because of this.
      if (!out->results) out->results = std::make_shared<const logic::PaletteResults>();
      out->keys = logic::row_keys(*out->results);
      out->at.reserve(out->keys.size());
      // Indexes the unbuilt rows too, so a kept row finds its entry wherever it has moved.
      for (size_t i = 0; i < out->keys.size(); ++i) out->at.emplace(out->keys[i], i);
      // Reads the reveal signal as well as the results, so a change of either recomputes the list.
      out->built = built_rows(h->reveal.get(), out->results);
      return SharedShown(std::move(out));
    });
  });
  toolkit::keyed_list<ShownRow, std::string>(
      list,
      [shown] {
        const SharedShown s = shown.get();
        std::vector<ShownRow> rows;
        rows.reserve(s->built);
        // Stops at the built count, which built_rows holds within the number of rows. Raising it
        // appends rows and leaves the earlier keys, and so their widgets, as they were.
        for (size_t i = 0; i < s->built; ++i) rows.push_back({s->keys[i], i, s->results});
        return rows;
      },
      [](const ShownRow& r) { return r.key; },
      [h, shown](const ShownRow& r) { return list_row(h, shown, r); });
  return list;
}

// Builds more rows once the area is scrolled near the end of the built ones.
void reveal_on_scroll(const Host& h, QScrollArea* area) {
  QScrollBar* bar = area->verticalScrollBar();
  const auto near_end = [weak = std::weak_ptr<PaletteHost>(h), bar = QPointer<QScrollBar>(bar)] {
    // Later: the range changes while the list lays out its new rows.
    QTimer::singleShot(0, bar, [weak, bar] {
      const auto host = weak.lock();
      // The difference is the distance left to scroll: a maximum of 1000 with the value at 900
      // leaves 100. The test runs inside the timer, on the values as they are after layout.
      // Content shorter than the area has maximum 0 and counts as near the end.
      if (!host || !bar || bar->maximum() - bar->value() > logic::kRevealMargin) return;
      const logic::SharedResults results = host->session.results.get_untracked();
      const size_t built = built_rows(host->reveal.get_untracked(), results);
      // The request may pass the end of the list, since built_rows cuts it to the real size. New
      // rows change the range, which brings control back here, so steps of kRowsAhead repeat until
      // enough lies below or the whole list is built.
      if (results && built < results->rows.size()) reveal_rows(*host, results, built + logic::kRowsAhead);
    });
  };
  QObject::connect(bar, &QScrollBar::valueChanged, area, near_end);
  // Needed besides valueChanged: a list too short to scroll never changes its value and would
  // otherwise stay at its first rows.
  QObject::connect(bar, &QScrollBar::rangeChanged, area, near_end);
}

// The rows when the panel has settled, a loading bar before.
QWidget* results_view(const Host& h) {
  auto* region = toolkit::box(toolkit::Axis::Column, logic::results_style);
  region->setObjectName(QStringLiteral("palette-results"));
  toolkit::dyn_child(region, [h]() -> QWidget* {
    // The only signal that swaps the content here. Settled turns false again as the panel closes,
    // which drops the rows and the scroll area and puts the loading bar back.
    const bool settled = h->settled.get();
    return reactive::untrack([&]() -> QWidget* {
      if (!settled) {
        auto* loading = toolkit::box(toolkit::Axis::Column, logic::loading_style);
        loading->setObjectName(QStringLiteral("palette-loading"));
        loading->add(customize::skeleton_bar(logic::kLoadingBarHeight));
        return loading;
      }
      auto* content = full_width_slot();
      content->add(body_view(h));
      QScrollArea* area = toolkit::fitting_scroll_area(content);
      area->setObjectName(QStringLiteral("palette-scroll"));
      // The area fits its content up to this height and scrolls beyond it.
      area->setMaximumHeight(static_cast<int>(logic::kResultsMaxHeight));
      reveal_on_scroll(h, area);
      // Recorded for the scroll effect, which ignores requests while this is null.
      h->area = area;
      return area;
    });
  });
  return region;
}

QWidget* hint_chip(const logic::KeyHint& hint) {
  auto* group = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.align_items = app::theme::AlignItems::Center;
    return s;
  });
  group->add(label(hint.key, logic::hint_chip_style));
  group->add(label(hint.label, logic::hint_label_style));
  return group;
}

QWidget* footer_view(const Host& h) {
  auto* slot = full_width_slot();
  toolkit::dyn_child(slot, [h]() -> QWidget* {
    // The hints depend on whether a step is active, so the footer is rebuilt when a step begins or
    // the last one ends.
    const logic::FooterHints hints = logic::footer_hints(h->fx.step_active.get());
    return reactive::untrack([&] {
      auto* footer = toolkit::box(toolkit::Axis::Row, logic::footer_style);
      footer->setObjectName(QStringLiteral("palette-footer"));
      auto* keys = toolkit::box(toolkit::Axis::Row, logic::footer_group_style);
      for (const logic::KeyHint& k : hints.keys) keys->add(hint_chip(k));
      footer->add(keys);
      footer->add(toolkit::grow_spacer());
      if (!hints.prefixes.empty()) {
        auto* prefixes = toolkit::box(toolkit::Axis::Row, logic::footer_group_style);
        for (const logic::KeyHint& k : hints.prefixes) prefixes->add(hint_chip(k));
        footer->add(prefixes);
      }
      return static_cast<QWidget*>(footer);
    });
  });
  return slot;
}

QWidget* breadcrumb_view(const Host& h) {
  auto* slot = full_width_slot();
  toolkit::dyn_child(slot, [h]() -> QWidget* {
    const logic::Breadcrumb crumbs = h->fx.breadcrumb.get();
    const bool active = h->fx.step_active.get();
    return reactive::untrack([&]() -> QWidget* {
      // The slot stays in the panel while no step is active and holds a box that takes no room.
      if (!active) return hidden_box();
      auto* bar = toolkit::box(toolkit::Axis::Row, logic::breadcrumb_style);
      bar->setObjectName(QStringLiteral("palette-breadcrumb"));
      std::vector<std::string> labels = crumbs.crumbs;
      // The hint goes behind the crumbs as one more label. It is then the last one, which turns
      // the current step's crumb into a chip.
      if (crumbs.hint && !crumbs.hint->empty()) labels.push_back(*crumbs.hint);
      for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) bar->add(label("\u203a", logic::crumb_separator_style));
        // The last label names where the user is and gets no click handler.
        if (i + 1 == labels.size()) {
          auto* last = label(labels[i], logic::crumb_last_style);
          last->set_max_lines(1);
          bar->add(last);
          continue;
        }
        auto* chip = label(labels[i], logic::crumb_chip_style);
        chip->set_max_lines(1);
        // Back to the step this crumb names: the ones above it are left.
        const size_t above = crumbs.crumbs.size() - 1 - std::min(i, crumbs.crumbs.size() - 1);
        // With crumbs A, B, C and a hint, A leaves 3 - 1 - 0 = 2 steps, B leaves 1 and C leaves 0,
        // so a click on C does nothing. The subtraction cannot wrap: without crumbs there is at
        // most the hint, and the last label never gets here.
        chip->set_on_click([h, above] {
          if (above > 0) logic::finish_pop(h->rt(), logic::pop_steps(h->session, above));
          return EventFlow::Stop;
        });
        bar->add(chip);
      }
      bar->add(toolkit::grow_spacer());
      return bar;
    });
  });
  return slot;
}

QWidget* search_row(const Host& h) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::field_row_style);
  row->setObjectName(QStringLiteral("palette-search-row"));
  auto* field = components::text_input(h->app.nav.palette_query);
  field->setObjectName(QStringLiteral("palette-field"));
  field->editor()->setObjectName(QStringLiteral("palette-editor"));
  toolkit::bind(field, logic::input_style, 1);
  // The palette's keys are tried first; a key that on_key does not use goes on to the editor as
  // typing.
  field->set_on_key([h](const QKeyEvent& e) {
    return logic::on_key(h->rt(), toolkit::to_key_press(e)) ? EventFlow::Stop : EventFlow::Continue;
  });
  // FieldFocus reaches the editor through the host, while the handlers below hold their own
  // guarded pointer.
  h->editor = field->editor();
  QPointer<QLineEdit> editor(field->editor());
  field->scope().run([&] {
    reactive::create_effect([editor, placeholder = h->fx.placeholder] {
      const std::string text = placeholder.get();
      if (editor) editor->setPlaceholderText(toolkit::text_of(text));
    });
  });
  row->add(field);
  // A click anywhere in the row puts the caret in the field.
  row->set_on_click([editor] {
    if (editor) editor->setFocus(Qt::MouseFocusReason);
    return EventFlow::Stop;
  });

  const auto filled = row->scope().run([&] { return reactive::create_signal(false); });
  // Spaces alone count as empty: a query of two spaces gives false, " ab " gives true.
  toolkit::derive<bool>(row, filled,
                        [q = h->app.nav.palette_query] { return !core::unicode::trim(q.get()).empty(); });
  components::IconButtonSpec clear;
  clear.shown = filled;
  clear.icon = components::SvgSource{std::string(logic::clear_svg())};
  clear.icon_size = 12;
  clear.tooltip = std::string(logic::kClearTooltip);
  // Clicking the button may take the focus from the field, so it is put back for typing to go on.
  clear.on_click = std::make_shared<const std::function<void()>>([q = h->app.nav.palette_query, editor] {
    q.set("");
    if (editor) editor->setFocus(Qt::OtherFocusReason);
  });
  auto* button = components::icon_button(std::move(clear));
  button->setObjectName(QStringLiteral("palette-clear"));
  toolkit::bind(
      button, [q = h->app.nav.palette_query] { return app::theme::hide_when_blank_style(q.get()); }, 2);
  row->add(button);
  return row;
}

// Keeps the host with its backdrop, so the window can be asked for its palette.
class HostHolder final : public QObject {
 public:
  HostHolder(QObject* parent, std::shared_ptr<PaletteHost> host) : QObject(parent), host(std::move(host)) {
    // find_palette searches for this name and takes the parent as the backdrop, so both must stay
    // as they are.
    setObjectName(QStringLiteral("palette-host"));
  }
  std::shared_ptr<PaletteHost> host;
};

// Focus for the effects: put in the field once it shows, taken away on closing.
class FieldFocus final : public logic::FieldFocus {
 public:
  explicit FieldFocus(std::shared_ptr<PaletteHost> host) : host_(std::move(host)) {}
  void focus() override {
    const auto host = host_.lock();
    if (!host || !host->editor) return;
    // Waits one turn of the event loop, so the field can be shown before it is asked to take the
    // focus. The editor is the timer's context: if it is deleted first, the call is dropped.
    QTimer::singleShot(0, host->editor, [editor = host->editor] {
      if (editor) editor->setFocus(Qt::OtherFocusReason);
    });
  }
  void release() override {
    const auto host = host_.lock();
    // Focus that has already moved to another widget is left alone.
    if (host && host->editor && host->editor->hasFocus()) host->editor->clearFocus();
  }

 private:
  // Weak, so whoever holds this object does not keep the host alive through it.
  std::weak_ptr<PaletteHost> host_;
};
}  // namespace

// Builds a closed palette. The order counts: the host's signals must exist before a view or effect
// reads them, and the effects must be in the host before the panel's parts are built.
PaletteWindow install_palette(QWidget* window, const state::AppState& s, PaletteInputs in) {
  auto h = std::make_shared<PaletteHost>();
  h->app = s;
  h->scheduler = std::move(in.scheduler);
  h->config_folder = std::move(in.config_folder);
  h->clock = in.clock;
  // A clock passed in wins, then the one of the current UI context, then the system clock, so the
  // host always has one.
  if (!h->clock)
    if (const ui_context::UiContext* ui = ui_context::current(); ui && ui->clock) h->clock = ui->clock;
  if (!h->clock) h->clock = data::SystemClock::shared();
  h->clipboard = in.clipboard ? std::move(in.clipboard) : std::make_shared<platform::SystemClipboard>();
  h->session = logic::make_palette_session();
  h->height = reactive::create_signal(logic::kStartHeight);
  h->progress = reactive::create_signal(0.0);
  h->settled = reactive::create_signal(false);
  h->present = reactive::create_signal(false);
  h->reveal = reactive::create_signal(PaletteHost::Reveal{});
  h->symbols = logic::make_symbol_search(s.status, s.nav.palette_query, logic::symbol_search_services(s),
                                         s.portfolio.securities);

  toolkit::OverlaySpec spec;
  spec.z = 100;
  spec.fill_window = true;
  const state::Signal<bool> open = s.nav.palette_open;
  toolkit::View* backdrop = frame::add_layer(
      window, toolkit::Axis::Column,
      [present = h->present, progress = h->progress] {
        // Shown while present: open, or closed with its closing motion running.
        return app::animation::presence_style({progress.get(), present.get()});
      },
      std::move(spec));
  backdrop->setObjectName(QStringLiteral("palette-backdrop"));
  // Receives clicks outside the panel and closes the palette. Clicks inside do not come this far
  // because the panel stops them.
  backdrop->set_on_click([h] {
    logic::close_palette(h->rt());
    return EventFlow::Stop;
  });
  // While the panel closes the pointer reaches the window below.
  backdrop->scope().run([&] {
    // Follows open and not present: during the closing motion open is false and present still
    // true, and the backdrop is visible but takes no clicks.
    reactive::create_effect([open, guard = QPointer<QWidget>(backdrop)] {
      const bool is_open = open.get();
      if (guard) guard->setAttribute(Qt::WA_TransparentForMouseEvents, !is_open);
    });
  });
  QPointer<QWidget> win(window);
  // Belongs to the window, so it and the host it captures last until the window is deleted. It
  // returns false so that the window still handles its resize.
  new Watch(window, [h, win](QEvent* e) {
    if (e->type() == QEvent::Resize && win) h->height.set(static_cast<double>(win->height()));
    return false;
  });
  // The window may have its size already, in which case no resize event need follow. A height of 0
  // leaves the start value in place.
  if (window->height() > 0) h->height.set(static_cast<double>(window->height()));

  // The panel and its backdrop come and go in the short quint motion of the floating
  // panels, which the transitions switch stops.
  backdrop->scope().run([&] {
    // Advances the shared presence state that the effect below turns into the host's signals.
    app::animation::presence_effect(open, app::animation::MotionKind::Quint120,
                                    app::animation::Follow::Transitions, h->presence);
    reactive::create_effect([h, open] {
      const app::animation::PresenceSample sample =
          app::animation::presence_value(open, app::animation::Follow::Transitions, *h->presence);
      const double p = sample.value;
      reactive::untrack([&] {
        // Each signal is set only when its value differs, so an equal sample wakes no reader. The
        // untracked reads keep this effect from depending on signals it sets itself.
        if (h->progress.get_untracked() != p) h->progress.set(p);
        if (h->present.get_untracked() != sample.present) h->present.set(sample.present);
        // Holds from the threshold on, slightly ahead of the motion's end if that lies below 1. On
        // closing it turns false once the progress falls under it.
        const bool settled = p >= logic::kPanelSettled;
        if (h->settled.get_untracked() != settled) h->settled.set(settled);
      });
    });
  });

  auto* panel = new toolkit::View(toolkit::Axis::Column);
  panel->setObjectName(QStringLiteral("palette-panel"));
  auto* transform = new PanelTransform(panel);
  // The panel takes ownership of the effect, hence the guarded pointer used from here on.
  panel->setGraphicsEffect(transform);
  QPointer<PanelTransform> effect(transform);
  QPointer<toolkit::View> panel_guard(panel);
  panel->scope().run([&] {
    reactive::create_effect([h, effect, panel_guard] {
      // Both signals are read before the early return, so the style follows the window's height
      // and the progress.
      StyleRecord st = logic::panel_style(h->height.get(), h->progress.get());
      if (!panel_guard) return;
      if (effect) {
        std::optional<logic::PanelTransform> t;
        // One of the two is enough: a missing shift counts as 0 and a missing scale as 1.
        if (st.translate_y || st.scale)
          t = logic::PanelTransform{st.translate_y.value_or(0), st.scale.value_or(1)};
        effect->set(t);
        // A disabled effect lets the panel paint directly, without going through a picture of
        // itself once it is at rest.
        effect->setEnabled(t.has_value());
      }
      // The effect has taken these over; left in the style they could be applied a second time.
      st.translate_y.reset();
      st.scale.reset();
      panel_guard->set_layer(0, std::move(st));
    });
  });
  // Keeps a click on the panel from reaching the backdrop, which would close the palette.
  panel->set_on_click([] { return EventFlow::Stop; });
  // The search field's square corners stay inside the panel's round ones.
  new Watch(panel, [panel_guard](QEvent* e) {
    // The mask depends on the panel's size, so it is made anew on each resize, with the radius the
    // style has then. A style without a radius gives a plain rectangle. False lets the resize go
    // on to the panel.
    if (e->type() != QEvent::Resize || !panel_guard) return false;
    QPainterPath shape;
    const double radius = panel_guard->base_style().radius.value_or(0);
    shape.addRoundedRect(QRectF(panel_guard->rect()), radius, radius);
    panel_guard->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    return false;
  });

  // The effects come after the views that read what they publish.
  backdrop->scope().run([&] {
    // Must run before the parts below are built: search_row copies fx.placeholder, and the
    // breadcrumb and footer read fx.step_active while building. The editor does not exist yet,
    // which FieldFocus allows for.
    h->fx = logic::install_palette_effects(
        h->rt(), {std::make_shared<FieldFocus>(h), h->symbols.merged, h->symbols.status, h->symbols.cut});
  });
  panel->add(search_row(h));
  panel->add(breadcrumb_view(h));
  panel->add(results_view(h));
  panel->add(footer_view(h));
  backdrop->add(panel);
  // The stretch takes the height left under the panel, so the panel is not pulled down to fill the
  // backdrop.
  if (auto* column = qobject_cast<QBoxLayout*>(backdrop->layout())) column->addStretch(1);

  // Keeps the requested row in view (built first if it is not yet), once the list has laid
  // it out.
  backdrop->scope().run([&] {
    reactive::create_effect([h] {
      const std::optional<size_t> request = h->session.scroll_request.get();
      if (!request) return;
      reactive::untrack([&] {
        const logic::SharedResults results = h->session.results.get_untracked();
        // The number of leading rows that must exist for the requested one to be among them; 0
        // means there is nothing to scroll to.
        const size_t through = results ? logic::rows_through(*results, *request) : 0;
        // Before the panel has settled there is no area, and the request is passed over.
        if (through == 0 || !h->area) return;
        // Comes before the timer, since a row that is not built has no entry in row_widgets to
        // scroll to.
        reveal_rows(*h, results, through);
        // Carries the key and not an index or widget, as the results may change before the timer
        // fires. With 8 rows needed the target is the key at index 7. If that row has gone by
        // then, the lookup finds nothing and the scroll is skipped.
        QTimer::singleShot(
            0, h->area, [weak = std::weak_ptr<PaletteHost>(h), key = logic::row_keys(*results)[through - 1]] {
              const auto host = weak.lock();
              if (!host || !host->area) return;
              const auto it = host->row_widgets.find(key);
              if (it == host->row_widgets.end() || !it->second) return;
              // A row just built has its place once the pending layouts ran.
              QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
              host->area->ensureWidgetVisible(it->second, 0, 0);
            });
      });
    });
  });

  // A child of the backdrop, so the host lives at least as long as the widgets that use it.
  new HostHolder(backdrop, h);
  PaletteWindow out;
  out.backdrop = backdrop;
  out.host = h;
  return out;
}

// A null window or one without a palette gives an empty handle, whose session() is null and whose
// signals are default ones.
PaletteWindow find_palette(QWidget* window) {
  PaletteWindow out;
  if (!window) return out;
  for (QObject* o : window->findChildren<QObject*>(QStringLiteral("palette-host"))) {
    // HostHolder has no Q_OBJECT macro, so qobject_cast cannot be used; the cast also passes over
    // another object of the same name.
    if (auto* holder = dynamic_cast<HostHolder*>(o)) {
      out.backdrop = dynamic_cast<toolkit::View*>(holder->parent());
      out.host = holder->host;
      break;
    }
  }
  return out;
}

toolkit::View* search_trigger(const state::AppState& s) {
  auto* trigger = toolkit::box(toolkit::Axis::Row, logic::trigger_style);
  trigger->setObjectName(QStringLiteral("palette-trigger"));
  trigger->add(icon(logic::magnifier_svg(), logic::trigger_icon_style));
  auto* text = label(logic::kTriggerLabel, logic::trigger_label_style);
  text->set_max_lines(1);
  trigger->add(text);
  auto* keys = label("", logic::shortcut_chip_style);
  keys->setObjectName(QStringLiteral("palette-trigger-keys"));
  toolkit::bind_text(keys, [] {
    const auto map = app::components::current_keymap();
    // Without a keymap trigger_shortcut gets an empty list of bindings, so the label still has a
    // text to show.
    return logic::trigger_shortcut(map ? std::span<const core::keymap::KeyBinding>(map->bindings)
                                       : std::span<const core::keymap::KeyBinding>());
  });
  trigger->add(keys);
  trigger->set_on_click([open = s.nav.palette_open] {
    // Opening is just this signal: the presence effect and the backdrop's mouse handling follow
    // from it.
    open.set(true);
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(trigger);
  // Both the pointer and the function it holds may be empty, so both are tested.
  if (const auto& anchor = s.shared->callbacks.pages.register_tour_anchor; anchor && *anchor) {
    (*anchor)(logic::kTriggerTourAnchor, [guard = QPointer<QWidget>(trigger)]() -> app::Rect {
      // The callback may be called after the trigger is gone and then answers with an empty
      // rectangle.
      if (!guard) return {};
      const QPoint o = guard->mapTo(guard->window(), QPoint(0, 0));
      // Left, top, right and bottom in window coordinates, measured at each call so that it
      // follows layout changes. A trigger at (20, 8) sized 200 by 30 gives 20, 8, 220, 38.
      return {double(o.x()), double(o.y()), double(o.x() + guard->width()), double(o.y() + guard->height())};
    });
  }
  return trigger;
}

}  // namespace vek::app::ui::palette
