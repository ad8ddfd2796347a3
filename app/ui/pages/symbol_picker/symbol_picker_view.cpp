/*
 * Builds the symbol search popup: a search field, an indexing banner, the grouped result list and
 * a footer of key hints, all inside the picker frame's card. The last overlay function assembles
 * them around one PickerState, whose signals the field, the rows and the effects share. A change
 * in the search inputs makes the list effect build new rows, and a second effect then scrolls to
 * the highlighted one. Clicks and key presses leave through the same PickRoutes, which
 * window_routes ties to the chart and workspace actions. The pieces talk to each other only
 * through those signals and the row registry that the two effects share.
 */
#include "app/ui/pages/symbol_picker/symbol_picker_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/chart_shell/control_styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/symbol_picker/result_list.h"
#include "app/logic/window/charts/chart_adds.h"
#include "app/logic/window/frame/context_menu.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/pointer_motion.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/tags/picker_frame_view.h"

namespace vek::app::ui::symbol_picker {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;
using T = core::theme::ThemeToken;

// The glyphs share a 24 by 24 view box and paint in currentColor, so none fixes a colour of its
// own.
constexpr const char* kSearchSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><circle cx="11" cy="11" r="7"/>)"
    R"(<path d="M21 21l-4.3-4.3"/></svg>)";
constexpr const char* kRisingSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M3 17l6-6 4 4 8-8"/>)"
    R"(<path d="M15 7h6v6"/></svg>)";
constexpr const char* kStarSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<path d="M12 2.5l2.9 6 6.6.9-4.8 4.6 1.2 6.5L12 17.4l-5.9 3.1 1.2-6.5L2.5 9.4l6.6-.9z"/></svg>)";
constexpr const char* kPieSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<path d="M11 3a9 9 0 1 0 10 10H11z"/><path d="M13 1.5V11h9.5A9.5 9.5 0 0 0 13 1.5z"/></svg>)";
constexpr const char* kTagSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linejoin="round"><path d="M3 3h8l10 10-8 8L3 11z"/>)"
    R"(<circle cx="7.5" cy="7.5" r="1.5"/></svg>)";
constexpr const char* kAxesSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
    R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round"><path d="M3 3v18h18"/>)"
    R"(<path d="M7 15l4-4 3 3 5-6"/></svg>)";
constexpr const char* kBriefcaseSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
    R"(<path d="M9 3h6a2 2 0 0 1 2 2v1h3a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h3V5)"
    R"(a2 2 0 0 1 2-2zm0 2v1h6V5z"/></svg>)";

// The switch has no default label, so a compiler with switch warnings on can point at a newly
// added group. The return below it covers a value outside the enumerators.
const char* group_svg(app::symbol_picker::ResultGroup g) {
  switch (g) {
    case app::symbol_picker::ResultGroup::Favorites: return kStarSvg;
    case app::symbol_picker::ResultGroup::Held: return kRisingSvg;
    case app::symbol_picker::ResultGroup::Portfolio: return kPieSvg;
    case app::symbol_picker::ResultGroup::Tags: return kTagSvg;
    case app::symbol_picker::ResultGroup::PreviouslyCharted: return kAxesSvg;
    case app::symbol_picker::ResultGroup::Accounts: return kBriefcaseSvg;
    case app::symbol_picker::ResultGroup::SearchResults: return kSearchSvg;
  }
  return kSearchSvg;
}

// The icon is created without a parent, so the caller has to add it to a box that takes it over.
toolkit::SvgIcon* icon(const char* svg, std::function<app::theme::StyleRecord()> style) {
  auto* view = new toolkit::SvgIcon(QByteArray(svg));
  toolkit::bind(view, std::move(style));
  return view;
}

// A row's pointer: arriving by motion highlights it, a secondary press opens its menu.
class RowPointer final : public QObject {
 public:
  // The row becomes the QObject parent and so deletes this filter with itself, which is why
  // row_view can create one and drop the pointer. An empty menu is allowed.
  RowPointer(QWidget* row, std::function<void()> entered, std::function<void(double, double)> menu)
      : QObject(row), menu_(std::move(menu)) {
    toolkit::on_pointer_arrival(row, std::move(entered));
    row->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::RightButton) {
        auto* row = static_cast<QWidget*>(watched);
        // The press position is relative to the row, while the menu is placed in window
        // coordinates. With the row at (12, 200) in its window, a press at (30, 8) gives (42,
        // 208).
        const QPoint at = row->mapTo(row->window(), press->position().toPoint());
        if (menu_) menu_(at.x(), at.y());
        // The secondary press is consumed even when the row has no menu, so it never reaches the
        // row's own press handling.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(double, double)> menu_;
};

// Passed by reference while building but copied into the effect and the row handlers, since those
// run after the building functions have returned.
struct ListContext {
  app::symbol_picker::PickerState picker;
  app::symbol_picker::PickRoutes routes;
  state::OverlayState overlays;
};

QWidget* header_view(const app::symbol_picker::ListLine& line) {
  auto* header = toolkit::box(toolkit::Axis::Row, app::symbol_picker::section_header_style);
  header->setObjectName(QStringLiteral("symbol-picker-header"));
  const app::symbol_picker::ResultGroup g = line.group;
  header->add(icon(group_svg(g), [g] {
    // Starts from the style the row icons use and overrides only the size, so a header glyph keeps
    // its group's colour at 12 by 12 pixels.
    app::theme::StyleRecord s = app::symbol_picker::row_icon_style(app::symbol_picker::group_colour(g));
    s.width = app::theme::Length::px(12);
    s.height = app::theme::Length::px(12);
    return s;
  }));
  header->add(toolkit::label(app::symbol_picker::group_title(g), app::symbol_picker::header_title_style));
  header->add(toolkit::grow_spacer());
  header->add(toolkit::label(std::to_string(line.count), app::symbol_picker::header_count_style));
  return header;
}

const char* target_svg(app::symbol_picker::PickKind kind) {
  switch (kind) {
    case app::symbol_picker::PickKind::Symbol: return kRisingSvg;
    case app::symbol_picker::PickKind::Account: return kBriefcaseSvg;
    case app::symbol_picker::PickKind::Portfolio: return kPieSvg;
    case app::symbol_picker::PickKind::Tag: return kTagSvg;
  }
  return kRisingSvg;
}

// The source matters for symbols alone: a Remote symbol is secondary and one from another source
// positive, while accounts, portfolios and tags are accented wherever they came from.
T target_colour(const app::symbol_picker::SearchEntry& e) {
  if (e.target.kind != app::symbol_picker::PickKind::Symbol) return T::TextAccent;
  return e.source == app::symbol_picker::EntrySource::Remote ? T::TextSecondary : T::TextPositive;
}

// Builds one row from copied values. The highlight is a plain bool fixed here, so a row can't
// change its own look: moving the highlight takes a new row from the list effect.
QWidget* row_view(const ListContext& c, const app::symbol_picker::ListLine& line,
                  const app::symbol_picker::SearchEntry& entry) {
  const bool selected = line.selected;
  auto* row = toolkit::box(toolkit::Axis::Row, [selected] {
    app::theme::StyleRecord s = app::theme::selectable_row_style(selected);
    s.column_gap = 8;
    s.align_items = app::theme::AlignItems::Center;
    s.cursor = app::theme::Cursor::Pointer;
    return s;
  });
  row->setObjectName(QStringLiteral("symbol-picker-row"));
  // Holds the entry's title whatever its kind, so account, portfolio and tag rows carry the
  // property too.
  row->setProperty("ticker", QString::fromStdString(entry.title));
  const T colour = target_colour(entry);
  row->add(
      icon(target_svg(entry.target.kind), [colour] { return app::symbol_picker::row_icon_style(colour); }));
  auto* title = toolkit::label(entry.title, app::chart_shell::symbol_row_text_style);
  title->set_max_lines(1);
  row->add(title);
  auto* subtitle = toolkit::label(app::symbol_picker::shown_subtitle(entry).value_or(""),
                                  app::symbol_picker::row_subtitle_style);
  subtitle->set_max_lines(1);
  row->add(subtitle);
  // The badge box is added only when it will have content, so an entry with neither value leaves
  // no empty box taking up a column gap.
  if (entry.kind || entry.exchange) {
    auto* badges = toolkit::box(toolkit::Axis::Row, app::symbol_picker::badge_row_style);
    if (entry.kind) badges->add(toolkit::label(*entry.kind, app::chart_shell::chip_style));
    if (entry.exchange) badges->add(toolkit::label(*entry.exchange, app::chart_shell::chip_style));
    row->add(badges);
  }
  row->add(toolkit::label("\u2605",
                          [fav = line.favorite] { return app::symbol_picker::favorite_star_style(fav); }));

  const app::symbol_picker::PickerState p = c.picker;
  // The target is copied because entry refers into a vector local to results_body, which is gone
  // by the time a click arrives.
  row->set_on_click([routes = c.routes, p, pick = entry.target] {
    app::symbol_picker::pick_row(routes, p, pick);
    return EventFlow::Stop;
  });
  const size_t index = line.index;
  std::function<void(double, double)> menu;
  // Only symbols get the favorite menu. For other kinds the function stays empty, and RowPointer
  // tests for that before calling it.
  if (entry.target.kind == app::symbol_picker::PickKind::Symbol)
    menu = [overlays = c.overlays, favorites = p.favorites, entry](double x, double y) {
      shell::open_context_menu(overlays, app::symbol_picker::favorite_menu(entry, favorites), {x, y});
    };
  new RowPointer(
      row,
      [selected = p.selected, index] {
        // The liveness test must come first, as a late pointer event could find the signal already
        // disposed of. Comparing untracked then avoids a write when the row is already
        // highlighted, for instance index 3 while selected is 3.
        if (selected.is_alive() && selected.get_untracked() != index) selected.set(index);
      },
      std::move(menu));
  return row;
}

QWidget* empty_view(const app::symbol_picker::PickerInputs& in) {
  const app::symbol_picker::EmptyText text = app::symbol_picker::empty_text(in);
  auto* box = toolkit::box(toolkit::Axis::Column, app::symbol_picker::empty_state_style);
  box->setObjectName(QStringLiteral("symbol-picker-empty"));
  box->add(toolkit::label(text.title, app::theme::body_emphasis_primary_style));
  if (!text.line.empty()) box->add(toolkit::label(text.line, app::theme::caption_secondary_style));
  return box;
}

// The rows, with the registry of (row index, row view) the scroll follow reads.
QWidget* results_body(const ListContext& c, const app::symbol_picker::PickerInputs& in,
                      std::vector<std::pair<size_t, QPointer<QWidget>>>& registry) {
  const std::vector<app::symbol_picker::SearchEntry> entries = app::symbol_picker::build_entries(in);
  // Publishes the number of entries, not of list lines, and writes only when it differs from the
  // last one.
  if (c.picker.result_count.get_untracked() != entries.size()) c.picker.result_count.set(entries.size());
  // Cleared before the empty case returns, so an empty result leaves no rows of the previous list
  // for the scroll follow to find.
  registry.clear();
  auto* column = toolkit::box(toolkit::Axis::Column, app::symbol_picker::list_column_style);
  column->setObjectName(QStringLiteral("symbol-picker-results"));
  if (entries.empty()) {
    column->add(empty_view(in));
    return column;
  }
  for (const app::symbol_picker::ListLine& line :
       app::symbol_picker::list_lines(entries, in.favorites, in.selected)) {
    // Headers take no index and stay out of the registry. A row's index points into entries and
    // isn't its position in the column: the first row below the first header is the column's
    // second child.
    if (line.header) {
      column->add(header_view(line));
      continue;
    }
    QWidget* row = row_view(c, line, entries[line.index]);
    registry.emplace_back(line.index, row);
    column->add(row);
  }
  // Reached only when there are entries. An empty list has returned above, with its explanation
  // left to empty_text.
  if (auto note = app::symbol_picker::offline_note(in)) {
    auto* line = toolkit::label(*note, app::theme::caption_secondary_style);
    line->setObjectName(QStringLiteral("symbol-picker-offline-note"));
    column->add(line);
  }
  return column;
}

// The scrolled list: its content rebuilt whole on every change, its scroll position kept,
// the highlighted row brought into view once laid out.
QWidget* result_area(const ListContext& c) {
  auto* holder = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  // Gives the scroll area a widget to hold until the list effect installs the first real body.
  auto* placeholder = new QWidget;
  QScrollArea* area = toolkit::transparent_scroll_area(placeholder);
  area->setObjectName(QStringLiteral("symbol-picker-scroll"));
  holder->add(area);
  // Shared ownership keeps the registry alive for both effects and the delayed scroll callback.
  // Its row pointers are QPointers because the rows die with their body.
  auto registry = std::make_shared<std::vector<std::pair<size_t, QPointer<QWidget>>>>();
  QPointer<QScrollArea> guard(area);
  // The effects are created within the holder's scope. They capture copies, not references,
  // because they run again long after this function has returned.
  holder->scope().run([&] {
    reactive::create_effect([c, guard, registry] {
      // The inputs are read outside untrack, so these reads decide when the list is rebuilt.
      // Building the rows happens inside it, so a signal read along the way doesn't become another
      // trigger.
      const app::symbol_picker::PickerInputs in = app::symbol_picker::top_bar_search_inputs(c.picker);
      if (!guard) return;
      reactive::untrack([&] {
        // Read before the swap, since replacing the content can move the scroll bar.
        const int kept = guard->verticalScrollBar()->value();
        QWidget* body = results_body(c, in, *registry);
        // QScrollArea::setWidget deletes the widget it replaces at once, so the old body is taken
        // out first and deleted later. The rebuild may have been started by a click or pointer
        // handler of a row in that body, which must survive until its event is finished.
        QWidget* old = guard->takeWidget();
        guard->setWidget(body);
        if (old) old->deleteLater();
        // The area is as tall as its content up to the cap. Were the cap 300, content of 120 would
        // give 120 and content of 900 would give 300.
        const int height =
            std::min(body->sizeHint().height(), static_cast<int>(app::tags::kPickerListMaxHeight));
        guard->setFixedHeight(height);
        // QScrollBar clamps the value to its range, so a list that became shorter needs no special
        // case: a kept 400 with a maximum of 150 ends at 150.
        guard->verticalScrollBar()->setValue(kept);
      });
    });
    // The highlighted row kept in view (the first row registered under its index).
    reactive::create_effect([selected = c.picker.selected, guard, registry] {
      // This is the effect's only tracked read, so the list follows a change of highlight and a
      // rebuild alone doesn't scroll it.
      const size_t at = selected.get();
      // The zero timer waits for the event loop, by which time the list effect has replaced the
      // rows, whichever effect ran first. With the area as context object, Qt drops the call if
      // the area is destroyed.
      QTimer::singleShot(0, guard, [guard, registry, at] {
        if (!guard) return;
        for (const auto& [index, row] : *registry) {
          if (index != at) continue;
          if (!row) return;
          // Fresh rows have no final geometry until their pending layout requests are handled.
          // Without this flush, ensureWidgetVisible would work from stale positions. The null
          // receiver delivers those requests for all objects, including nested boxes.
          QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
          guard->ensureWidgetVisible(row, 0, 0);
          return;
        }
      });
    });
  });
  return holder;
}

// Lays out each hint as a key badge followed by its text. The spacer pushes the favorite hint to
// the far end.
QWidget* footer_view() {
  auto* footer = toolkit::box(toolkit::Axis::Row, app::theme::footer_bar_style);
  footer->setObjectName(QStringLiteral("symbol-picker-footer"));
  for (const auto& [key, text] : app::symbol_picker::footer_hints()) {
    auto* hint = toolkit::box(toolkit::Axis::Row, [] {
      app::theme::StyleRecord s;
      s.column_gap = 4;
      s.align_items = app::theme::AlignItems::Center;
      s.flex_shrink = 0;
      return s;
    });
    hint->add(toolkit::label(key, app::theme::badge_style));
    hint->add(toolkit::label(text, app::theme::caption_secondary_style));
    footer->add(hint);
  }
  footer->add(toolkit::grow_spacer());
  footer->add(toolkit::label(app::symbol_picker::kFavoriteHint, app::theme::caption_secondary_style));
  return footer;
}
}  // namespace

// The routes are filled by position: the first adds the pick to the chart, the second opens it in
// a new workspace. Both hold their own copy of the window state, so they may outlive the caller's
// reference.
app::symbol_picker::PickRoutes window_routes(const state::AppState& s) {
  auto subject = [](const app::symbol_picker::SymbolPick& pick) {
    using Kind = core::PaneSubject::Kind;
    switch (pick.kind) {
      case app::symbol_picker::PickKind::Symbol: return core::PaneSubject{Kind::Ticker, pick.key};
      case app::symbol_picker::PickKind::Account: return core::PaneSubject{Kind::Account, pick.key};
      case app::symbol_picker::PickKind::Tag: return core::PaneSubject{Kind::Tag, pick.key};
      // A portfolio pick leaves the switch for the shared return and drops its key: the subject is
      // the portfolio kind with an empty key. A kind outside the enumerators ends there too.
      case app::symbol_picker::PickKind::Portfolio: break;
    }
    return core::PaneSubject{Kind::Portfolio, {}};
  };
  return app::symbol_picker::PickRoutes{[s, subject](const app::symbol_picker::SymbolPick& pick) {
                                          app::chart::add_to_chart(s, subject(pick));
                                        },
                                        [s, subject](const app::symbol_picker::SymbolPick& pick) {
                                          app::chart::open_in_new_workspace(s, subject(pick));
                                        }};
}

// Supplies the window's own state, services and routes. The other overload takes them from the
// caller.
Overlay overlay(QWidget* window, const state::AppState& s) {
  app::symbol_picker::PickerState picker = app::symbol_picker::make_picker_state(s);
  return overlay(window, s, std::move(picker), window::symbol_search_services(s), window_routes(s));
}

Overlay overlay(QWidget* window, const state::AppState& s, app::symbol_picker::PickerState picker,
                window::SymbolSearchServices services, app::symbol_picker::PickRoutes routes) {
  Overlay o;
  o.picker = std::move(picker);
  // This copy is captured by the handlers below while o.picker goes back to the caller. That works
  // because copies of the state reach the same signals.
  const app::symbol_picker::PickerState p = o.picker;
  app::symbol_picker::install_search_effects(p, std::move(services));
  const tags::PickerFrame frame = tags::picker_frame(
      window, [open = p.open] { return open.get(); }, p.overlay_height,
      [p] {
        // Closing also empties the query, so the next opening starts blank. The untracked test
        // skips the write when there is nothing to clear.
        p.open.set(false);
        if (!p.query.get_untracked().empty()) p.query.set(std::string());
      });
  o.backdrop = frame.backdrop;
  o.backdrop->setObjectName(QStringLiteral("symbol-picker"));
  frame.card->setObjectName(QStringLiteral("symbol-picker-card"));

  auto* header = toolkit::box(toolkit::Axis::Row, app::theme::header_row_style);
  header->add(icon(kSearchSvg, app::symbol_picker::search_icon_style));
  auto* field = tags::picker_field(
      p.query, "Search symbols, tags, or accounts",
      [routes, p](const keymap::KeyPress& press) {
        // Keys get the same routes and state as row clicks, so a pick from the keyboard ends in
        // the same actions.
        return app::symbol_picker::search_keys(routes, p, press);
      },
      [open = p.open] { return open.get(); });
  field->setObjectName(QStringLiteral("symbol-picker-field"));
  toolkit::bind(field, app::symbol_picker::search_field_style, 2);
  auto* field_box = toolkit::box(toolkit::Axis::Row, app::symbol_picker::field_row_style);
  field_box->add(field);
  header->add(field_box);
  // The box stays in the header and its style follows the query, so the clear button shows only
  // while there is text to clear.
  auto* clear_box = toolkit::box(
      toolkit::Axis::Row, [query = p.query] { return app::theme::hide_when_blank_style(query.get()); });
  QPointer<QLineEdit> editor(field->editor());
  ui::components::IconButtonSpec clear;
  clear.icon = ui::components::GlyphSource{"\u00d7"};
  clear.icon_size = 14;
  clear.button_size = 20;
  clear.tooltip = "Clear";
  clear.on_click = std::make_shared<const std::function<void()>>([query = p.query, editor] {
    query.set(std::string());
    // Pressing the button can take focus away from the field, so it is handed back and typing can
    // go on. The QPointer covers an editor that has been destroyed.
    if (editor) toolkit::request_focus(editor);
  });
  auto* clear_button = ui::components::icon_button(std::move(clear));
  clear_button->setObjectName(QStringLiteral("symbol-picker-clear"));
  clear_box->add(clear_button);
  clear_box->setObjectName(QStringLiteral("symbol-picker-clear-box"));
  header->add(clear_box);
  frame.card->add(header);

  auto* banner = toolkit::label("Indexing symbols\u2026", [status = p.index_status] {
    // Two levels are told apart: without a status signal the style gets (false, false), with a
    // signal holding no value (true, false), and with a value (true, true). The first test also
    // guards the dereference.
    const bool building = status && status->get().has_value();
    return app::theme::accent_banner_row_style(status.has_value(), building);
  });
  banner->setObjectName(QStringLiteral("symbol-picker-banner"));
  frame.card->add(banner);

  frame.card->add(result_area(ListContext{p, routes, s.overlays}));
  frame.card->add(footer_view());
  return o;
}

}  // namespace vek::app::ui::symbol_picker
