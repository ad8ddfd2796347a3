/*
 * Builds the Sync section of the settings from the signals and actions in the settings context.
 * sync_section puts the parts in order and leaves out the brokerage parts when no credentials are
 * configured. The parts that come and go sit in lasting hosts whose child is rebuilt when their
 * own signal changes, so the page around them stays. Switch positions and value sources come from
 * configuration copies taken at build time, and the switches are then bound to the draft and the
 * configuration signal. Actions may be null, which greys their button.
 */
#include "app/ui/pages/settings/sync_view.h"

#include <QPointer>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using logic::SectionAction;

// A wrapped text that follows `text`.
frame::WrappedLabel* wrapped_following(std::function<std::string()> text,
                                       std::function<app::theme::StyleRecord()> style) {
  // The label starts empty and gets its first text from the effect below. The effect is made
  // inside the label's scope so that it ends with the label, and it holds a QPointer so that a
  // late run can't write to a deleted widget.
  frame::WrappedLabel* l = wrapped("", std::move(style));
  QPointer<frame::WrappedLabel> guard(l);
  l->scope().run([&] {
    reactive::create_effect([guard, text = std::move(text)] {
      // The text is computed before the guard is checked, so the signals it reads are read on
      // every run.
      const std::string t = text();
      if (guard) guard->set_text(QString::fromStdString(t));
    });
  });
  return l;
}

// `run` is a pointer-like action that may be null. The button is then disabled, and the handler
// checks again before calling it. The disabled state is fixed here, so a new action needs a new
// button.
toolkit::View* action_button(std::string_view label, const SectionAction& run, const char* name) {
  toolkit::View* b = labelled_button(label, components::ButtonVariant::Secondary, action([run] {
                                       if (run) (*run)();
                                     }),
                                     run == nullptr);
  b->setObjectName(QString::fromUtf8(name));
  return b;
}

// Two configurations meet in this row: `on` comes from the caller's live one, while `disk` only
// decides which source is shown beside the value. `default_text` is display text and does not set
// the switch.
toolkit::View* switch_row(const logic::SettingsContext& ctx, const core::config::LayeredConfig& disk,
                          std::string_view key, std::string_view label, bool on,
                          std::string_view default_text) {
  auto value = reactive::create_signal(on);
  // Bound before the control is made, so the switch is created on a signal that is already tied to
  // the draft and the configuration under `key`.
  logic::bind_live_switch(ctx.draft, ctx.config, value, on, key);
  auto* control = components::toggle_switch(value);
  control->setObjectName(QStringLiteral("settings-switch-") + toolkit::text_of(key));
  return setting_row(label, control, default_text, logic::value_source(disk, key));
}

toolkit::View* how_sync_works() {
  auto* block = toolkit::box(toolkit::Axis::Column, logic::how_sync_style);
  block->add(group_heading(logic::kHowSyncHeading));
  for (std::string_view text : {logic::kHowSyncFirst, logic::kHowSyncSecond, logic::kHowSyncThird})
    block->add(wrapped(text, logic::help_paragraph_style));
  return block;
}

// Greyed while a refresh runs, as the command bar's button is.
toolkit::View* refresh_prices_button(const logic::SyncInputs& in) {
  const SectionAction& run = in.refresh_prices;
  auto greyed = std::make_shared<const std::function<bool()>>(
      [refreshing = in.prices_refreshing, has = run != nullptr] {
        // Tracking comes before the return, so the closure depends on the signal whichever way the
        // test below goes. The is_alive check keeps it from subscribing to a signal that has
        // already been disposed of.
        if (refreshing.is_alive()) refreshing.track();
        return !has || !::vek::app::window::refresh_prices_available(refreshing);
      });
  toolkit::View* b =
      labelled_button(logic::kRefreshPricesButton, components::ButtonVariant::Secondary, action([run] {
                        if (run) (*run)();
                      }),
                      std::move(greyed));
  b->setObjectName(QStringLiteral("settings-refresh-prices"));
  return b;
}

// The label and the greyed state both follow `resyncing`, so they change together when a run
// starts or ends. The click handler keeps its own copy of the inputs, since `in` is a reference.
toolkit::View* resync_button(const logic::SyncInputs& in) {
  components::ButtonSpec spec;
  spec.variant = components::ButtonVariant::Secondary;
  spec.size = components::ButtonSize::Medium;
  spec.label = std::make_shared<const std::function<std::string()>>(
      [busy = in.resyncing] { return std::string(logic::resync_button_label(busy.get())); });
  spec.disabled = std::make_shared<const std::function<bool()>>(
      [busy = in.resyncing, configured = in.configured, has = in.resync != nullptr] {
        // Only `busy` is reactive here. Whether the brokerage is configured and whether an action
        // exists are captured at build time.
        return logic::resync_disabled(busy.get(), configured, has);
      });
  spec.on_click = action([in] { logic::resync_click(in); });
  toolkit::View* b = components::button(std::move(spec));
  b->setObjectName(QStringLiteral("settings-resync"));
  return b;
}

toolkit::View* auto_sync_card(const logic::SettingsContext& ctx, const core::config::LayeredConfig& live,
                              const core::config::LayeredConfig& disk) {
  auto* card = toolkit::box(toolkit::Axis::Column, logic::sync_card_style);
  card->add(group_heading(logic::kAutoSyncHeading));
  // The position is read from `live` and the source from `disk`; swapping the two would show a
  // saved value as the one in effect.
  card->add(
      switch_row(ctx, disk, logic::kAutoSyncKey, logic::kAutoSyncLabel, logic::auto_sync_on(live), "On"));
  card->add(wrapped(logic::kAutoSyncHelp, logic::section_note_style));
  card->add(attempt_sentence(ctx.sync.attempt));
  return card;
}

toolkit::View* imports_card(const logic::SettingsContext& ctx, const core::config::LayeredConfig& live,
                            const core::config::LayeredConfig& disk) {
  auto* card = toolkit::box(toolkit::Axis::Column, logic::sync_card_style);
  card->add(group_heading(logic::kImportsHeading));
  card->add(switch_row(ctx, disk, logic::kSkipReviewKey, logic::kSkipReviewLabel, logic::skip_review_on(live),
                       "Off"));
  card->add(wrapped(logic::kSkipReviewHelp, logic::section_note_style));
  card->add(wrapped(logic::kColumnMapsNote, logic::section_note_style));
  auto* forget_box = toolkit::box(toolkit::Axis::Column, logic::forget_box_style);
  components::ButtonSpec spec;
  spec.label = std::string(logic::kForgetColumnMapsButton);
  spec.variant = components::ButtonVariant::Secondary;
  spec.size = components::ButtonSize::Medium;
  spec.full_width = true;
  // The action is copied out of `ctx`, which may be gone by the time of a click. A null action
  // also sets `disabled` below.
  spec.on_click = action([run = ctx.sync.forget_column_maps] {
    if (run) (*run)();
  });
  spec.disabled = ctx.sync.forget_column_maps == nullptr;
  toolkit::View* forget = components::button(std::move(spec));
  forget->setObjectName(QStringLiteral("settings-forget-column-maps"));
  forget_box->add(forget);
  card->add(forget_box);
  return card;
}
}  // namespace

// The row is built once and its text follows `stamp`. An empty stamp is passed on too, so the
// wording for "no sync yet" belongs to last_sync_label.
toolkit::View* last_sync_row(std::string_view label, reactive::Signal<std::optional<std::string>> stamp) {
  namespace logic = app::settings;
  auto* row = toolkit::box(toolkit::Axis::Row, logic::divided_row_style);
  row->add(toolkit::label(label, logic::status_value_style));
  auto* value =
      toolkit::label("", [] { return logic::sync_line_style(core::theme::ThemeToken::TextPrimary); });
  toolkit::bind_text(value, [stamp] { return logic::last_sync_label(stamp.get()); });
  row->add(value);
  // The spacer takes the remaining width, which keeps the label and its value together at the
  // start of the row.
  row->add(toolkit::grow_spacer());
  return row;
}

// The lines are worked out once from `record` and `today`, so the row does not follow later
// changes. transaction_history builds new rows instead.
toolkit::View* sync_status_rows(const app::settings::TransactionSyncRow& record, core::Date today) {
  namespace logic = app::settings;
  const logic::TransactionSyncLines lines = logic::transaction_sync_lines(record, today);
  auto* row = toolkit::box(toolkit::Axis::Row, logic::sync_status_row_style);
  row->setObjectName(QStringLiteral("settings-transaction-sync-row"));
  // The label narrows with a narrow row (the row's width decides it, never the other way).
  const auto width = reactive::create_signal(0.0);
  row->add(wrapped(record.label, [width] { return logic::sync_status_label_style(width.get()); }));
  QPointer<QWidget> guard(row);
  toolkit::watch_width(row, [width, guard](double w) {
    // Changes of half a pixel or less are dropped: from 400.0 a report of 400.4 does nothing,
    // while 401.0 restyles the label. This stops tiny layout shifts from setting off another round
    // of layout. The callback can outlive the signal, hence the is_alive check first.
    if (!width.is_alive() || std::abs(width.get_untracked() - w) <= 0.5) return;
    width.set(w);
    // The lines' wrapped height changes with the label: the boxes around ask again.
    toolkit::sizes_changed(guard);
  });
  auto* column = toolkit::box(toolkit::Axis::Column, logic::sync_status_lines_style);
  // The token is copied into the closure because `lines` ends with this function, while the style
  // may be asked for again later.
  column->add(wrapped(lines.sync_text, [token = lines.sync_token] { return logic::sync_line_style(token); }));
  if (lines.activity) column->add(wrapped(*lines.activity, logic::sync_status_muted_style));
  if (lines.missing) column->add(wrapped(*lines.missing, logic::sync_warning_text_style));
  row->add(column);
  return row;
}

// The host stays in the page even with no notice, so the warning can appear later in its right
// place above the other parts.
toolkit::View* relink_warning(const app::settings::SyncInputs& in) {
  namespace logic = app::settings;
  auto* host = toolkit::box(toolkit::Axis::Column, section_column_style);
  toolkit::dyn_child(host, [in]() -> QWidget* {
    // The one tracked read. The box is built under untrack, so signals read while making it, for
    // instance when the reconnect action is chosen, don't become reasons to rebuild it.
    const std::optional<std::string> notice = in.relink_notice.get();
    if (!notice) return nullptr;
    return reactive::untrack([&]() -> QWidget* {
      auto* box = toolkit::box(toolkit::Axis::Row, logic::relink_box_style);
      box->setObjectName(QStringLiteral("settings-relink-warning"));
      box->add(wrapped(*notice, logic::relink_text_style));
      // The action is chosen when the box is built and stays until the notice changes. If it is
      // null, action_button shows the button greyed.
      box->add(action_button(logic::kReconnectButton, logic::reconnect_or_connect(in), "settings-reconnect"));
      return box;
    });
  });
  return host;
}

// Works like the relink warning, with the error text as its signal. Only a missing value hides the
// line: a present but empty string still builds one.
toolkit::View* error_line(const app::settings::SyncInputs& in) {
  namespace logic = app::settings;
  auto* host = toolkit::box(toolkit::Axis::Column, section_column_style);
  toolkit::dyn_child(host, [error = in.brokerage_error]() -> QWidget* {
    const std::optional<std::string> text = error.get();
    if (!text) return nullptr;
    return reactive::untrack([&]() -> QWidget* {
      auto* line = wrapped(*text, logic::sync_error_style);
      line->setObjectName(QStringLiteral("settings-brokerage-error"));
      return line;
    });
  });
  return host;
}

toolkit::View* transaction_history(const app::settings::SyncInputs& in) {
  namespace logic = app::settings;
  auto* host = toolkit::box(toolkit::Axis::Column, section_column_style);
  toolkit::dyn_child(host, [in]() -> QWidget* {
    const std::vector<logic::TransactionSyncRow> rows = in.transaction_rows.get();
    // No rows means no block at all, so the heading and the note never stand above an empty list.
    if (rows.empty()) return nullptr;
    return reactive::untrack([&]() -> QWidget* {
      auto* block = toolkit::box(toolkit::Axis::Column, logic::transaction_history_style);
      block->setObjectName(QStringLiteral("settings-transaction-history"));
      block->add(group_heading(logic::kTransactionHistoryHeading));
      block->add(wrapped(logic::kTransactionHistoryNote, logic::history_note_style));
      // One date is taken for the whole block, so all rows are worded against the same day. It is
      // read again when the rows change, not when the day does. The inputs' clock goes first,
      // which lets a caller fix the date; without one the system clock is used.
      const core::Date today =
          in.clock ? logic::local_today(*in.clock) : logic::local_today(*data::SystemClock::shared());
      for (const logic::TransactionSyncRow& row : rows) block->add(sync_status_rows(row, today));
      return block;
    });
  });
  return host;
}

// Text and colour are two separate closures over the same signal. Each reads it for itself, so a
// new attempt updates both and the label is kept.
QWidget* attempt_sentence(reactive::Signal<std::optional<app::settings::BrokerageSyncAttempt>> attempt) {
  namespace logic = app::settings;
  auto* sentence = wrapped_following(
      [attempt] { return logic::sync_status_sentence(attempt.get()); },
      [attempt] { return logic::sync_status_sentence_style(logic::sync_status_token(attempt.get())); });
  sentence->setObjectName(QStringLiteral("settings-sync-status"));
  return sentence;
}

toolkit::View* sync_section(const app::settings::SettingsContext& ctx) {
  namespace logic = app::settings;
  const logic::SyncInputs& in = ctx.sync;
  // Read untracked, so a caller that builds the section inside a tracking closure does not rebuild
  // it on every configuration change. This copy gives the switches their starting positions.
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  // Without a disk_layers function the live configuration stands in, and the value sources are
  // then worked out from it.
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;

  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-sync"));
  // Without the brokerage keys nothing of the brokerage's sync can work: the prices and the
  // imports stay, and one line says why the rest is not offered.
  if (in.configured) {
    page->add(relink_warning(in));
    page->add(how_sync_works());
  }
  // Price sync does not depend on the brokerage, so this row is added in both cases, unlike the
  // brokerage row after it.
  page->add(last_sync_row(logic::kPriceSyncLabel, in.last_price_sync));
  if (in.configured) page->add(last_sync_row(logic::kBrokerageSyncLabel, in.last_brokerage_sync));

  auto* buttons = toolkit::box(toolkit::Axis::Row, logic::sync_buttons_style);
  buttons->add(refresh_prices_button(in));
  if (in.configured) buttons->add(resync_button(in));
  page->add(leading(buttons));
  if (!in.configured) {
    auto* note = wrapped(logic::kMissingCredentialsNote, logic::section_note_style);
    note->setObjectName(QStringLiteral("settings-credentials-note"));
    page->add(note);
  }
  // Added whether or not the brokerage is configured; it takes up a line only while there is an
  // error to show.
  page->add(error_line(in));
  if (in.configured) {
    page->add(transaction_history(in));
    page->add(auto_sync_card(ctx, live, disk));
  }
  page->add(imports_card(ctx, live, disk));
  return page;
}

}  // namespace vek::app::ui::settings
