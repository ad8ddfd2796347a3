/*
 * Builds the chart controls as thin widgets over the page's signals. The hosts read their signals
 * in a tracked builder, then make the widget untracked from the plain values they read; a click
 * goes to the logic functions, which write the signals and so bring about the next rebuild. The
 * account picker works differently: it keeps the id of its open list in a cell that the click
 * handler, the row's cleanup and the move watcher share, and they all close through one helper.
 * That helper does nothing when no list is open, so the three may fire in any order.
 */
#include "app/ui/pages/performance/controls_view.h"

#include <QEvent>
#include <QPointer>

#include "app/logic/kit/charts/toggle_chips.h"
#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/styles.h"
#include "app/logic/kit/components/tabs.h"
#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/performance/chart_card.h"
#include "app/logic/pages/performance/selection.h"
#include "app/ui/kit/charts/toggle_chip_view.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::performance {

namespace {
using app::components::OverlayCell;

// Callers need not check whether a list is open: a cell whose scope has ended or that holds no id
// ends the call at once. The read is untracked, so calling this from an effect adds no dependency.
// A null anchor leaves no host to remove the overlay from.
void close_open(OverlayCell open, QWidget* anchor) {
  const std::optional<uint64_t> id = open.is_alive() ? open.get_untracked() : std::nullopt;
  if (!id) return;
  // Held as a QPointer because the closing callback below keeps it and tests it before use, in
  // case the host has been destroyed by then.
  QPointer<toolkit::OverlayHost> host = anchor ? toolkit::OverlayHost::find(anchor->window()) : nullptr;
  app::components::close_overlay(open, [host](uint64_t overlay) {
    if (host) host->remove(overlay);
  });
}

// Closes the open list when the button moves in the window: a move of the button itself
// or, for a scrolled or re-laid page, of any of its ancestors, that changes where the
// button sits.
class MoveWatch final : public QObject {
 public:
  // The button is the QObject parent, so the watcher is deleted along with it.
  MoveWatch(QWidget* button, OverlayCell open) : QObject(button), button_(button), open_(open) {}
  // Called when the list opens, with the button where it is now.
  void watch() {
    if (!button_) return;
    // Taken in window coordinates and refreshed at each opening. With the button at (10, 200)
    // here, a scroll of 30 puts it at (10, 170), the points differ and the list closes.
    at_ = button_->mapTo(button_->window(), QPoint(0, 0));
    // The filters go on at the first opening only; later calls just refresh at_. The button must
    // therefore keep the same ancestors from then on.
    if (watching_) return;
    watching_ = true;
    // Stops below the window: moving the whole window leaves the button's place inside it
    // unchanged.
    for (QWidget* w = button_; w && !w->isWindow(); w = w->parentWidget()) w->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends Move after the geometry has changed, so mapTo already gives the new place. Moves
    // that leave the button where it was are ignored, and the event always goes on to its
    // receiver.
    if (event->type() == QEvent::Move && button_ && button_->mapTo(button_->window(), QPoint(0, 0)) != at_)
      close_open(open_, button_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> button_;
  OverlayCell open_;
  QPoint at_;
  bool watching_ = false;
};

}  // namespace

// The options are fixed when the picker is built, so a change in the accounts needs a new picker;
// only the summary text follows the selection live.
toolkit::View* account_scope_picker(const logic::AccountLists& lists,
                                    reactive::Signal<std::vector<std::string>> selection) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::picker_row_style);
  row->setObjectName(QStringLiteral("performance-account-picker"));
  row->add(components::muted_label(std::string(logic::kAccountsCaption)));

  auto* button = toolkit::box(toolkit::Axis::Row, [] { return app::theme::outline_button_style(0); });
  button->setObjectName(QStringLiteral("performance-account-button"));
  auto* summary = toolkit::label("", logic::picker_summary_style);
  summary->setObjectName(QStringLiteral("performance-account-summary"));
  // The summary, like the caret below, lets clicks through, so a press anywhere on the button
  // reaches the button's own handler.
  summary->setAttribute(Qt::WA_TransparentForMouseEvents);
  const std::vector<app::components::SelectOption> options = logic::account_options(lists);
  button->scope().run([&] {
    toolkit::bind_text(
        summary, [selection, options] { return logic::account_scope_summary(options, selection.get()); });
  });
  button->add(summary);
  auto* caret = toolkit::label("\u25BE", logic::picker_caret_style);
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->add(caret);

  const OverlayCell open =
      row->scope().run([] { return reactive::create_signal<std::optional<uint64_t>>(std::nullopt); });
  // An open list goes with the button (the picker rebuilt, the page left).
  QPointer<QWidget> anchor(button);
  // The anchor is a QPointer because the button may already be destroyed when the row's cleanup
  // runs.
  row->scope().run([&] { reactive::on_cleanup([open, anchor] { close_open(open, anchor); }); });
  QPointer<MoveWatch> watch(new MoveWatch(button, open));
  button->set_on_click([button, open, selection, options, watch] {
    // A second click closes the list instead of opening another over it. Nothing here stores the
    // id, so this branch relies on open_multi_select filling the cell it is given.
    if (open.get_untracked()) {
      close_open(open, button);
      return toolkit::EventFlow::Stop;
    }
    components::MultiSelectSpec spec;
    spec.options = options;
    spec.option_count = options.size();
    spec.selection = selection;
    components::open_multi_select(button, open, std::move(spec), logic::kPickerMinWidth);
    // Comes with every opening, since a position remembered from an earlier one would make the
    // next move event close the list wrongly.
    if (watch) watch->watch();
    return toolkit::EventFlow::Stop;
  });
  row->add(button);
  row->add(toolkit::grow_spacer());
  return row;
}

toolkit::View* account_picker_host(const logic::PerformancePageState& page,
                                   reactive::Signal<std::vector<core::Account>> accounts) {
  auto* host = toolkit::box(toolkit::Axis::Row, logic::picker_holder_style);
  // Tracks the snapshot and the accounts, but not the selection. Ticking an account thus changes
  // only the summary; a rebuild would run the old row's cleanup and close the list under the
  // pointer.
  toolkit::dyn_child(host, [page, accounts]() -> QWidget* {
    logic::AccountLists lists;
    lists.accounts =
        page.snapshot.with([](const state::PortfolioSnapshot& s) { return logic::scope_accounts(s); });
    lists.snapshot_accounts =
        accounts.with([](const std::vector<core::Account>& all) { return logic::snapshot_accounts(all); });
    return reactive::untrack([&] { return account_scope_picker(lists, page.selected_accounts); });
  });
  return host;
}

toolkit::View* benchmark_chip_host(const logic::PerformancePageState& page, const logic::PageLayout& layout) {
  auto* slot = ui::charts::toggle_chip_slot();
  // Both flags are read before the untrack so that either one rebuilds the chip. The style and
  // click closures can then hold plain booleans, which stay right because a change replaces the
  // whole chip.
  toolkit::dyn_child(slot, [page, available = layout.benchmark_available]() -> QWidget* {
    const bool on = page.benchmark_shown.get();
    const bool enabled = available.get();
    return reactive::untrack([&] {
      auto* c = ui::charts::toggle_chip(
          "Benchmark", [enabled, on] { return app::charts::toggle_chip_style(enabled, on); },
          [page, enabled] { logic::toggle_benchmark(enabled, page.benchmark_shown, page.chart_mode); });
      c->setObjectName(QStringLiteral("performance-benchmark-chip"));
      return components::hint_tooltip(c, logic::benchmark_chip_hint(enabled));
    });
  });
  return slot;
}

toolkit::View* compare_chip_host(const logic::PerformancePageState& page, const logic::PageLayout& layout) {
  auto* slot = ui::charts::toggle_chip_slot();
  toolkit::dyn_child(slot, [page, available = layout.compare_available]() -> QWidget* {
    const bool on = page.compare.get();
    const bool enabled = available.get();
    return reactive::untrack([&] {
      auto* c = ui::charts::toggle_chip(
          "Compare", [enabled, on] { return app::charts::toggle_chip_style(enabled, on); },
          [page, enabled] {
            // Read at the click and untracked, so the toggle works on the accounts of the current
            // snapshot, and a new snapshot alone does not rebuild the chip.
            const auto accounts = page.snapshot.with_untracked(
                [](const state::PortfolioSnapshot& s) { return logic::scope_accounts(s); });
            logic::toggle_compare(enabled, page.compare, page.selected_accounts, accounts);
          });
      c->setObjectName(QStringLiteral("performance-compare-chip"));
      return components::hint_tooltip(c, logic::compare_chip_hint(enabled));
    });
  });
  return slot;
}

toolkit::View* events_chip_host(const logic::PerformancePageState& page) {
  return ui::charts::events_toggle_chip(page.events_shown, QStringLiteral("performance-events-chip"));
}

// The loop index is the mode's value: 0 is "Value" and 1 is "Return". Each option has a slot of
// its own, so the two are rebuilt separately.
toolkit::View* chart_mode_switch(reactive::Signal<size_t> mode, reactive::Signal<bool> benchmark_shown) {
  auto* group = toolkit::box(toolkit::Axis::Row, [] { return app::theme::segmented_group_style(); });
  group->setObjectName(QStringLiteral("performance-mode-switch"));
  const char* labels[] = {"Value", "Return"};
  for (size_t i = 0; i < 2; ++i) {
    auto* slot = new toolkit::View(toolkit::Axis::Row);
    group->add(slot);
    toolkit::dyn_child(slot, [=, text = std::string(labels[i])]() -> QWidget* {
      // Every input that can select or refuse an option is read here, in the tracked part; the
      // option built below sees only the result.
      const logic::ModeOptionState st =
          logic::chart_mode_option_state(mode.get(), i, benchmark_shown.get(), visibility::amounts_hidden());
      return reactive::untrack([&] {
        auto* option = new toolkit::TextLabel(toolkit::text_of(text));
        option->set_alignment(Qt::AlignCenter);
        option->setObjectName(QString::fromStdString("performance-mode-" + text));
        toolkit::bind(option,
                      [st] { return app::components::segmented_option_style(st.disabled, st.selected); });
        // A click on "Return" calls mode.set(1), and both slots then work out their state again.
        // For a disabled option the setter is passed along but the choice is refused.
        option->set_on_click([mode, i, disabled = st.disabled] {
          return app::components::select_unless_disabled(disabled, i, [mode](size_t k) { mode.set(k); });
        });
        return option;
      });
    });
  }
  return group;
}

toolkit::View* line_style_switch(reactive::Signal<size_t> style) {
  auto* control = components::segmented_control({"Line", "Area"}, style);
  control->setObjectName(QStringLiteral("performance-line-switch"));
  return control;
}

}  // namespace vek::app::ui::performance
