#include "app/ui/window/frame/status_area.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <memory>

#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/display/update_status.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/tab_focus.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"

namespace vek::app::ui::notices {

namespace {

using app::components::EventFlow;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

void open_settings_at(const reactive::Signal<state::View>& view,
                      const reactive::Signal<std::optional<std::string>>& section, const char* name) {
  if (section.is_alive()) section.set(std::string(name));
  if (view.is_alive()) view.set(state::View::Settings);
}

// Shown after the pointer rests on the notice for the tooltip delay.
void with_tooltip(toolkit::View* anchor, std::string text) {
  new toolkit::TooltipController(
      anchor, [text = std::move(text)]() -> QWidget* { return components::plain_tooltip_label(text); });
}

toolkit::TextLabel* toggle(const char* glyph, bool expand, reactive::Signal<bool> open) {
  auto* t = label(glyph, expand ? status::expand_toggle_style : status::collapse_toggle_style);
  // One name for both, so the focus stays on the toggle when it switches the area.
  t->setObjectName(QStringLiteral("status-log-toggle"));
  t->set_on_click([open, expand] {
    if (open.is_alive()) open.set(expand);
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(t);
  return t;
}

// The notices in row order, the update banner and the offline line first.
void add_notices(toolkit::View* row, const StatusAreaInputs& in) {
  row->add(update_banner(in.release, in.update, in.update_action));
  row->add(offline_line(in.offline));
  row->add(fx_notice(in.fx, in.today, in.current_view, in.settings_section));
  row->add(demo_data_notice(in.demo, in.current_view, in.settings_section));
  row->add(saving_indicator(in.current_view, in.save_status));
}

toolkit::View* spacer() { return box(toolkit::Axis::Row, status::spacer_style); }
toolkit::View* divider() { return box(toolkit::Axis::Row, status::default_divider_style); }

toolkit::View* glyph_and_message(const activity::ActivityEntry& e, reactive::Signal<uint32_t> tick,
                                 double glyph_width, toolkit::View* row, bool in_log) {
  const auto frame = [tick] { return tick.is_alive() ? tick.get() : uint32_t{0}; };
  const status::Glyph g = status::entry_glyph(e, reactive::untrack(frame));
  const core::theme::ThemeToken colour = g.color;
  toolkit::TextLabel* glyph =
      label(g.text, [colour, glyph_width] { return status::entry_glyph_style(colour, glyph_width); });
  // Only a running entry's glyph turns; the others never read the tick.
  if (status::entry_spins(e))
    toolkit::bind_text(glyph, [e, frame] { return std::string(status::entry_glyph(e, frame()).text); });
  row->add(glyph);
  const bool failed = status::entry_failed(e);
  auto* message = label(e.message, [failed, in_log] {
    return in_log ? status::entry_log_message_style(failed) : status::entry_message_style(failed);
  });
  message->setObjectName(QStringLiteral("status-entry-message"));
  if (!in_log) with_tooltip(message, e.message);
  row->add(message);
  return row;
}

// After the message of the last committed import's entry: the way back to its review.
// The status bar's summary of that entry carries one too, under its own name.
void add_review_link(const activity::ActivityEntry& e, const StatusAreaInputs& in, toolkit::View* row,
                     const QString& name) {
  if (in.review_entry == 0 || e.sequence != in.review_entry || !in.open_review) return;
  auto* link =
      label(std::string(toast::action_label(toast::ToastAction::OpenReview)), status::entry_link_style);
  link->setObjectName(name);
  link->set_on_click([open = in.open_review] {
    open();
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(link);
  row->add(link);
}

QWidget* entry_list(const StatusAreaInputs& in, const std::vector<activity::ActivityEntry>& entries) {
  if (entries.empty()) return label(status::kNoActivity, status::activity_note_style);
  auto* rows = box(toolkit::Axis::Column, status::entry_rows_style);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    auto* row = box(toolkit::Axis::Row, status::entry_row_style);
    row->add(label(it->time, status::entry_time_style));
    glyph_and_message(*it, in.tick, 14, row, true);
    add_review_link(*it, in, row, QStringLiteral("status-entry-review"));
    // Labels keep their natural width; the free width stays at the end of the row.
    row->add(spacer());
    rows->add(row);
  }
  return rows;
}

// The log's list scrolls once its rows are taller than 150.
QWidget* scrolled(QWidget* content) {
  QScrollArea* area = toolkit::transparent_scroll_area(content);
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  const StyleRecord look = status::entry_list_style();
  const int max_h = static_cast<int>(look.max_height.value_or(app::theme::Length::px(150)).value);
  QPointer<QScrollArea> guard(area);
  toolkit::scope_of(area).run([&] {
    reactive::create_effect([guard, max_h] {
      app::theme::track();  // the content's height follows its font
      if (!guard) return;
      guard->setFixedHeight(std::min(max_h, guard->widget() ? guard->widget()->sizeHint().height() : max_h));
    });
  });
  return area;
}

// The area is rebuilt on every change of its inputs. A control of the old build that has
// the keyboard focus hands it to the host before the old build is hidden (hiding would pass
// it on to some control of the page), and the new build's control of the same name takes it
// once shown: the person tabbing through the row stays where they were. `pending` keeps the
// name while the host holds the focus, for a second rebuild before the new control took it.
QString take_focus_from_build(QWidget* host, QString& pending) {
  QWidget* focused = QApplication::focusWidget();
  if (!host || !focused) return {};
  if (focused == host) return pending;
  if (!host->isAncestorOf(focused) || focused->objectName().isEmpty()) return {};
  host->setFocus(Qt::OtherFocusReason);
  return focused->objectName();
}

void give_focus_to_build(QWidget* host, QWidget* built, const QString& name,
                         std::shared_ptr<QString> pending) {
  *pending = name;
  if (name.isEmpty()) return;
  QPointer<QWidget> from(host);
  QPointer<QWidget> target(built->findChild<QWidget*>(name));
  if (!target) return;
  QTimer::singleShot(0, target, [from, target, pending, name] {
    // Moved on meanwhile (a click, a page's own focus request): left where it went.
    if (!from || QApplication::focusWidget() != from || *pending != name) return;
    if (!target->isVisible()) return;  // a build retired by a newer one
    pending->clear();
    target->setFocus(Qt::TabFocusReason);
  });
}

}  // namespace

toolkit::View* fx_notice(const status::FxStatus& fx, std::chrono::year_month_day today,
                         reactive::Signal<state::View> current_view,
                         reactive::Signal<std::optional<std::string>> settings_section) {
  const status::FxNotice notice = status::fx_notice(fx, today);
  auto* l = label(notice.text, [warning = notice.warning, shown = notice.shown] {
    return status::fx_notice_style(warning, shown);
  });
  l->setObjectName(QStringLiteral("fx-notice"));
  with_tooltip(l, notice.tooltip);
  l->set_on_click([current_view, settings_section] {
    open_settings_at(current_view, settings_section, "Accounts");
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(l);
  return l;
}

toolkit::View* demo_data_notice(bool demo, reactive::Signal<state::View> current_view,
                                reactive::Signal<std::optional<std::string>> settings_section) {
  auto* l = label(status::kDemoDataText, [demo] { return status::demo_data_notice_style(demo); });
  l->setObjectName(QStringLiteral("demo-data-notice"));
  with_tooltip(l, std::string(status::kDemoDataTooltip));
  l->set_on_click([current_view, settings_section] {
    open_settings_at(current_view, settings_section, "Privacy");
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(l);
  return l;
}

toolkit::View* saving_indicator(reactive::Signal<state::View> current_view,
                                reactive::Signal<status::SaveStatus> save_status) {
  auto* l = new toolkit::TextLabel;
  toolkit::bind_text(l, [save_status] {
    return save_status.is_alive() ? status::saving_label(save_status.get()) : std::string();
  });
  toolkit::bind(l, [current_view, save_status] {
    const bool shown = current_view.is_alive() && save_status.is_alive() &&
                       status::saving_indicator_shown(current_view.get(), save_status.get());
    return status::saving_indicator_style(shown);
  });
  return l;
}

toolkit::View* update_banner(const std::optional<state::ReleaseDetails>& release,
                             const state::UpdateProgress& update, std::function<void()> action) {
  const window::UpdateBanner banner = window::update_banner(release, update);
  auto* l = label(banner.text, [banner] { return window::update_banner_style(banner); });
  l->setObjectName(QStringLiteral("update-banner"));
  with_tooltip(l, banner.hint);
  l->set_on_click([action = std::move(action)] {
    if (action) action();
    return EventFlow::Stop;
  });
  toolkit::take_tab_focus(l);
  return l;
}

toolkit::View* offline_line(bool offline) {
  auto* l = label(window::kOfflineLine, [offline] { return window::offline_line_style(offline); });
  l->setObjectName(QStringLiteral("offline-line"));
  return l;
}

namespace {

// The newest entry's glyph and message, or "No activity".
QWidget* summary_of(const StatusAreaInputs& in, const activity::ActivityEntry* newest) {
  if (!newest) return label(status::kNoActivity, status::status_text_style);
  toolkit::View* summary =
      glyph_and_message(*newest, in.tick, 12, box(toolkit::Axis::Row, status::summary_row_style), false);
  add_review_link(*newest, in, summary, QStringLiteral("status-summary-review"));
  return summary;
}

// The summary follows the newest entry in place: a burst of entries (a sweep posts one a
// ticker) relabels its glyph and message and builds nothing.
QWidget* live_summary(const StatusAreaInputs& in, const EntriesSource& entries) {
  using Newest = std::optional<activity::ActivityEntry>;
  auto* slot = box(toolkit::Axis::Row, status::summary_row_style);
  const auto newest = reactive::create_memo<Newest>([entries] {
    std::vector<activity::ActivityEntry> list = entries();
    return list.empty() ? std::nullopt : std::optional(std::move(list.back()));
  });
  const auto has_entry = [newest] { return newest.get().has_value(); };

  // Each is placed before it is shown or hidden: a widget without a parent would show as a
  // window of its own.
  auto* none = label(status::kNoActivity, status::status_text_style);
  slot->add(none);
  toolkit::show_when(none, [newest] { return !newest.get().has_value(); });

  auto* summary = box(toolkit::Axis::Row, status::summary_row_style);
  slot->add(summary);
  toolkit::show_when(summary, has_entry);
  const auto frame = [tick = in.tick] { return tick.is_alive() ? tick.get() : uint32_t{0}; };
  // Only a running entry's glyph reads the tick, so a turn of the spinner relabels it alone.
  const auto glyph_now = [newest, frame] {
    const Newest e = newest.get();
    if (!e) return status::Glyph{};
    return status::entry_glyph(*e, status::entry_spins(*e) ? frame() : uint32_t{0});
  };
  auto* glyph = new toolkit::TextLabel;
  toolkit::bind_text(glyph, [glyph_now] { return std::string(glyph_now().text); });
  toolkit::bind(glyph, [newest] {
    const Newest e = newest.get();
    return status::entry_glyph_style(e ? status::entry_glyph(*e, 0).color : status::Glyph{}.color, 12);
  });
  summary->add(glyph);
  auto* message = new toolkit::TextLabel;
  message->setObjectName(QStringLiteral("status-entry-message"));
  toolkit::bind_text(message, [newest] {
    const Newest e = newest.get();
    return e ? e->message : std::string();
  });
  toolkit::bind(message, [newest] {
    const Newest e = newest.get();
    return status::entry_message_style(e && status::entry_failed(*e));
  });
  new toolkit::TooltipController(message, [newest]() -> QWidget* {
    const Newest e = newest.get_untracked();
    return components::plain_tooltip_label(e ? e->message : std::string());
  });
  summary->add(message);
  if (in.review_entry != 0 && in.open_review) {
    auto* link =
        label(std::string(toast::action_label(toast::ToastAction::OpenReview)), status::entry_link_style);
    link->setObjectName(QStringLiteral("status-summary-review"));
    link->set_on_click([open = in.open_review] {
      open();
      return EventFlow::Stop;
    });
    toolkit::take_tab_focus(link);
    summary->add(link);
    toolkit::show_when(link, [newest, review = in.review_entry] {
      const Newest e = newest.get();
      return e && e->sequence == review;
    });
  }
  return slot;
}

}  // namespace

toolkit::View* activity_panel(const StatusAreaInputs& in, const EntriesSource& entries) {
  auto* area = box(toolkit::Axis::Column, status::status_area_style);
  area->add(divider());
  auto* row = box(toolkit::Axis::Row, status::status_row_style);
  row->add(label(in.sync_text, status::status_text_style));
  if (in.connect_label) {
    auto* link = label(in.connect_label->text,
                       [error = in.connect_label->error] { return status::connect_label_style(error); });
    link->setObjectName(QStringLiteral("status-connect-label"));
    row->add(link);
  }
  add_notices(row, in);
  row->add(spacer());
  if (entries)
    row->add(live_summary(in, entries));
  else
    row->add(summary_of(in, in.entries.empty() ? nullptr : &in.entries.back()));
  row->add(toggle("▲", true, in.log_open));
  area->add(row);
  return area;
}

toolkit::View* activity_panel_expanded(const StatusAreaInputs& in) {
  auto* area = box(toolkit::Axis::Column, status::status_area_style);
  area->add(divider());
  auto* header = box(toolkit::Axis::Row, status::activity_header_style);
  header->add(label("Activity Log", status::activity_heading_style));
  add_notices(header, in);
  header->add(spacer());
  header->add(toggle("▼", false, in.log_open));
  area->add(header);
  area->add(divider());
  area->add(scrolled(entry_list(in, in.entries)));
  area->add(divider());
  area->add(label(in.sync_text, status::activity_note_style));
  return area;
}

toolkit::View* status_bar(std::function<StatusAreaInputs()> inputs, EntriesSource entries) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = app::theme::Length::percent(100);
  host->set_layer(0, s);
  QPointer<toolkit::View> guard(host);
  auto pending = std::make_shared<QString>();
  toolkit::dyn_child(
      host, [guard, pending, inputs = std::move(inputs), entries = std::move(entries)]() -> QWidget* {
        StatusAreaInputs in = inputs();
        const bool open = in.log_open.is_alive() && in.log_open.get();
        // The log lists every entry; the row reads them apart, through its summary.
        if (open && entries) in.entries = entries();
        return reactive::untrack([&] {
          const QString focused = take_focus_from_build(guard, *pending);
          QWidget* built = open ? activity_panel_expanded(in) : activity_panel(in, entries);
          give_focus_to_build(guard, built, focused, pending);
          return built;
        });
      });
  return host;
}

}  // namespace vek::app::ui::notices
