/*
 * Joins a tab strip to a body that shows one tab at a time. A click writes the shared summary_tab
 * signal, a memo combines that tab with the width mode into a key, and a changed key replaces the
 * body. Inside a tab, finer changes go through the tab's own bindings, because the body is built
 * untracked. The raw file tab splits the staged text once, keeps the result alive through the
 * closure that draws its rows, and follows focused_line for both highlight and scrolling.
 */
#include "app/ui/pages/import_review/decisions_panel_view.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/components/table/body.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/table/virtual_rows.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/import_review/review_body_view.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "app/ui/pages/import_review/rows_table_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
namespace t = app::components::table;
using logic::RawLine;
using logic::SummaryTab;

using toolkit::text_of;

// The label follows the plan: its counts arrive with a plan derived after the page was
// built, and change with a re-read.
toolkit::View* tab_button(const logic::TabEntry& entry, state::Signal<SummaryTab> selected,
                          std::function<std::string()> text) {
  auto* button = new toolkit::View(toolkit::Axis::Row);
  button->setObjectName(QStringLiteral("summary-tab"));
  // Each button compares the shared selection with its own tab, so a single set() on the signal
  // clears the old button's look and gives the new one its own.
  toolkit::bind(button,
                [selected, tab = entry.tab] { return logic::tab_button_style(selected.get() == tab); });
  auto* label = new toolkit::TextLabel(QString::fromStdString(entry.label));
  label->set_max_lines(1);
  // The constructor's text is the label as it stood at build time; from here the binding supplies
  // the current one.
  toolkit::bind_text(label, std::move(text));
  button->add(label);
  button->set_on_click([selected, tab = entry.tab] {
    selected.set(tab);
    // Stop keeps the click from travelling on to the views around the button.
    return app::components::EventFlow::Stop;
  });
  return button;
}

toolkit::View* tab_strip(const logic::ImportReviewState& s, bool with_decisions) {
  // A column that aligns its child left, so the group is as wide as its tabs.
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  holder->setObjectName(QStringLiteral("summary-tabs"));
  toolkit::bind(holder, logic::tab_strip_holder_style);
  auto* group = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(group, logic::tab_group_style);
  // Read untracked because the set of buttons is fixed when the strip is built. Later plans reach
  // the strip through each button's text closure, which looks its tab up again.
  const logic::SharedPlan plan = s.plan.get_untracked();
  for (const logic::TabEntry& entry : logic::summary_tabs(plan.get(), with_decisions)) {
    group->add(tab_button(entry, s.summary_tab, [plan = s.plan, tab = entry.tab, with_decisions] {
      for (const logic::TabEntry& now : logic::summary_tabs(plan.get().get(), with_decisions))
        if (now.tab == tab) return now.label;
      // A tab that the current plan no longer lists keeps its button but shows no text.
      return std::string();
    }));
  }
  holder->add(group);
  return holder;
}

QWidget* raw_line_row(const RawLine& line, state::Signal<std::optional<uint64_t>> focused) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  row->setObjectName(QStringLiteral("raw-line"));
  // An empty optional equals no number, so without a focused line no row is highlighted; with 12
  // focused, the row whose number is 12 is.
  toolkit::bind(row, [focused, n = line.number] { return logic::raw_line_style(focused.get() == n); });
  auto* number = new toolkit::TextLabel(QString::number(line.number));
  number->set_max_lines(1);
  number->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  toolkit::bind(number, logic::line_number_style);
  row->add(number);
  auto* text = new toolkit::TextLabel(text_of(line.text));
  text->set_max_lines(1);
  toolkit::bind(text, logic::line_text_style);
  row->add(text);
  return row;
}

QWidget* raw_notice(std::string_view notice) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  box->setObjectName(QStringLiteral("raw-file-notice"));
  toolkit::bind(box, logic::raw_notice_box_style);
  auto* label = new toolkit::TextLabel(text_of(notice));
  toolkit::bind(label, app::theme::caption_secondary_style);
  box->add(label);
  return box;
}
}  // namespace

QWidget* raw_file_view(const logic::ImportReviewState& s, bool read_only) {
  std::shared_ptr<const std::string> text = logic::review_raw_text(s, read_only);
  // The test is on the pointer, not on the content: a missing text gives the notice, while a text
  // that is present but empty still gets the frame.
  if (!text) return raw_notice(logic::missing_raw_text_notice(read_only));

  auto* frame = new toolkit::View(toolkit::Axis::Column);
  frame->setObjectName(QStringLiteral("raw-file"));
  toolkit::bind(frame, logic::raw_frame_style);
  // Running in the frame's scope ties the signals and effects created below to the frame, so they
  // end with it rather than with whoever called.
  frame->scope().run([&] {
    // The text is moved away here, so `text` must not be read below. The split file is shared
    // because the row builder needs it long after this function has returned.
    auto file = std::make_shared<const logic::RawFile>(logic::split_raw_text(std::move(text)));
    auto* strip = new toolkit::View(toolkit::Axis::Row);
    strip->setObjectName(QStringLiteral("raw-file-header"));
    toolkit::bind(strip, logic::raw_strip_style);
    auto* hash = new toolkit::TextLabel(QStringLiteral("#"));
    hash->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
    // The same style as the row numbers, so the mark stands over their column.
    toolkit::bind(hash, logic::line_number_style);
    strip->add(hash);
    auto* header = new toolkit::TextLabel(text_of(file->header));
    header->set_max_lines(1);
    toolkit::bind(header, logic::strip_text_style);
    strip->add(header);
    frame->add(strip);

    // The lines as the table body's display list: only those in view get a row.
    std::vector<t::DisplayRow<RawLine>> lines;
    lines.reserve(file->lines.size());
    for (const RawLine& line : file->lines) lines.emplace_back(t::Data<RawLine>{line});
    const auto list = reactive::create_signal(t::share_list(std::move(lines)));
    const t::ViewportSignals viewport = t::make_viewport(0);
    auto* body = components::table::viewport_rows(logic::kRawLineHeight, viewport);
    body->setObjectName(QStringLiteral("raw-file-lines"));
    frame->add(body);
    QPointer<components::table::VirtualRows> guard(body);
    const auto focused = s.focused_line;
    t::LineKeying<RawLine> keying;
    // Keyed by number, since the text of a line may well occur more than once in a file.
    keying.row_key = [](const RawLine& line) { return std::to_string(line.number); };
    t::body_effect<RawLine>(
        list, viewport, logic::kRawLineHeight, keying,
        [guard, focused, file](const t::SharedList<t::DisplayRow<RawLine>>& shown, const t::BodyUpdate& u) {
          // The rows' texts are views into the file the list keeps.
          if (!guard || !file) return;
          // Called for the rows that the update asks for, with `at` an index into the display list
          // and not a line number. The std::get cannot throw, because the list above is filled
          // with Data rows alone.
          guard->apply(u, [&](size_t at) {
            return raw_line_row(std::get<t::Data<RawLine>>((*shown)[at]).row(), focused);
          });
        });
    reactive::create_effect([guard, focused] {
      // The signal is read before the guard is tested, so the effect stays subscribed to the
      // focus. Clearing the focus leaves the scroll position where it is.
      const std::optional<uint64_t> line = focused.get();
      if (line && guard) guard->scroll_to(logic::raw_scroll_offset(*line));
    });
  });
  return frame;
}

QWidget* tab_body(const logic::ImportReviewState& s, const logic::BodyKey& key, bool with_decisions,
                  bool read_only) {
  // The panel's key has already been through shown_tab, but this function is also open to other
  // callers, whose key may name a tab that is not on offer. Transactions breaks out to the last
  // return, which also serves as the fallback.
  switch (logic::shown_tab(key.tab, with_decisions)) {
    // The second argument chooses the table: true for holdings here, false for transactions at the
    // end.
    case logic::SummaryTab::Holdings: return rows_table(s, true, key.mode, read_only);
    case logic::SummaryTab::RawText: return raw_file_view(s, read_only);
    case logic::SummaryTab::Decisions: {
      auto* area = toolkit::transparent_scroll_area(review_rail(s, read_only));
      area->setObjectName(QStringLiteral("decisions-sections"));
      return area;
    }
    case logic::SummaryTab::Transactions: break;
  }
  return rows_table(s, false, key.mode, read_only);
}

toolkit::View* decisions_panel(const logic::ImportReviewState& s, bool with_decisions, bool read_only) {
  auto* panel = new toolkit::View(toolkit::Axis::Column);
  panel->setObjectName(QStringLiteral("decisions-panel"));
  toolkit::bind(panel, [with_decisions] { return logic::decisions_panel_style(with_decisions); });
  panel->scope().run([&] {
    panel->add(tab_strip(s, with_decisions));
    auto* body = new toolkit::View(toolkit::Axis::Column);
    body->setObjectName(QStringLiteral("decisions-body"));
    toolkit::bind(body, logic::panel_body_style);
    // Stands in until the first measured width arrives, so that the memo has a mode to work with
    // from the start.
    const auto width = reactive::create_signal(logic::kInitialPanelWidth);
    // The memo shields the body from resizing: widths that fall in the same mode give an equal
    // key, so dragging the window edge rebuilds the tab only when the mode changes.
    const auto key = reactive::create_memo<logic::BodyKey>([tab = s.summary_tab, width, with_decisions] {
      return logic::BodyKey{logic::shown_tab(tab.get(), with_decisions),
                            logic::panel_width_mode(width.get())};
    });
    toolkit::dyn_child(body, [s, key, with_decisions, read_only]() -> QWidget* {
      const logic::BodyKey now = key.get();
      // The key is the one dependency of this child. Without untrack, any signal read while the
      // tab is built, such as the plan, would become another, and its change would throw away the
      // body with its scroll position.
      return reactive::untrack([&] { return tab_body(s, now, with_decisions, read_only); });
    });
    // Closes the loop: the measured width feeds the key that picks the body. The first body is
    // built for the initial width and is replaced if the measured one falls in another mode.
    toolkit::watch_width(body, [width](double next) { logic::record_width(width, next); });
    panel->add(body);
  });
  return panel;
}

}  // namespace vek::app::ui::import_review
