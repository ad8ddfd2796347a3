/*
 * Builds the controls that choose what the allocation charts show: index selectors that are
 * segmented when there is room and a dropdown when there is not, and the accounts button with its
 * multi-select list. The selectors keep no choice of their own; they read and write the caller's
 * index signals, so a choice survives the switch between the two forms. The accounts control works
 * the same way on the caller's selection signal, and adds the id of its open list so that the list
 * can be closed along with it.
 */
#include "app/ui/pages/allocation/selectors_view.h"

#include <QPointer>
#include <utility>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/overlay_host.h"
#include "app/ui/kit/toolkit/tab_focus.h"

namespace vek::app::ui::allocation {

namespace {
// The select works with string keys while the caller holds an index, so option_key turns each
// index into a key and parse_option_key turns the chosen key back.
toolkit::View* dropdown(const std::vector<std::string>& labels, reactive::Signal<size_t> index,
                        double min_list_width) {
  components::SelectSpec spec;
  for (size_t i = 0; i < labels.size(); ++i) spec.options.push_back({lc::option_key(i), labels[i]});
  // Made in the rebuild's own scope, so it goes with this form.
  spec.value = reactive::create_signal(lc::option_key(index.get_untracked()));
  spec.trigger_text = [labels, index] {
    const size_t i = index.get();
    // An index past the last label shows empty text instead of reading out of range.
    return i < labels.size() ? labels[i] : std::string();
  };
  spec.on_change = [index](const std::string& key) {
    // A key that does not parse leaves the index as it was.
    if (const std::optional<size_t> chosen = lc::parse_option_key(key)) index.set(*chosen);
  };
  spec.min_width = min_list_width;
  return components::select(std::move(spec));
}
}  // namespace

toolkit::View* option_selector(std::vector<std::string> labels, reactive::Signal<size_t> index,
                               reactive::Signal<double> width, double min_list_width) {
  auto* host = new toolkit::View(toolkit::Axis::Row);
  host->setObjectName(QStringLiteral("allocation-option-selector"));
  // Reduces the width to a yes or no, so that resizing rebuilds the control only when the answer
  // flips. Going from 900 to 901 with the same answer leaves the control in place.
  auto compact = host->scope().run(
      [&] { return reactive::create_memo<bool>([width] { return lc::compact_selector(width.get()); }); });
  toolkit::dyn_child(host, [labels = std::move(labels), index, compact, min_list_width]() -> QWidget* {
    const bool narrow = compact.get();
    // Keeps signals read during the build, such as the index, from becoming triggers; otherwise a
    // choice could rebuild the very control it was made in.
    return reactive::untrack([&]() -> QWidget* {
      if (narrow) return dropdown(labels, index, min_list_width);
      return components::segmented_control(labels, index);
    });
  });
  return host;
}

toolkit::View* chart_options(reactive::Signal<size_t> kind, std::array<reactive::Signal<size_t>, 3> details,
                             reactive::Signal<double> width, size_t current_kind) {
  auto* row = toolkit::box(toolkit::Axis::Row, lc::options_row_style);
  row->setObjectName(QStringLiteral("allocation-chart-options"));
  row->add(option_selector({"Donut", "Bar", "Treemap"}, kind, width, 110));
  // The detail selector belongs to the current kind: kind 2, Treemap, gets details[2]. A kind of 3
  // or more has no entry and gets no second selector.
  if (current_kind < details.size())
    row->add(option_selector({"Summary", "Detailed"}, details[current_kind], width, 120));
  return row;
}

// The accounts are a copy taken at build time, used for both the summary text and the options, so
// a changed account list needs a new control. The selection is live: the summary follows it.
toolkit::View* accounts_filter(reactive::Signal<std::vector<std::string>> selection,
                               std::vector<lc::AccountChoice> accounts) {
  auto* row = toolkit::box(toolkit::Axis::Row, lc::accounts_row_style);
  row->setObjectName(QStringLiteral("allocation-accounts-filter"));
  row->add(components::muted_label("Accounts"));

  auto* button = toolkit::box(toolkit::Axis::Row, [] { return app::theme::outline_button_style(200); });
  button->setObjectName(QStringLiteral("allocation-accounts-button"));
  auto* summary = toolkit::label("", lc::accounts_button_text_style);
  summary->setObjectName(QStringLiteral("allocation-accounts-summary"));
  // Lets clicks on the text, and likewise on the caret below, fall through to the button that
  // handles them.
  summary->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->scope().run([&] {
    toolkit::bind_text(summary,
                       [selection, accounts] { return lc::accounts_summary(selection.get(), accounts); });
  });
  button->add(summary);
  auto* caret = toolkit::label("\u25BE", lc::accounts_caret_style);
  caret->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->add(caret);

  // The id of the open list, or empty while none is open. It is passed to open_multi_select and
  // read back by the cleanup.
  auto open = row->scope().run([] { return reactive::create_signal<std::optional<uint64_t>>(std::nullopt); });
  // An open list goes with the control (a page left while it is open).
  QPointer<QWidget> anchor(button);
  row->scope().run([&] {
    reactive::on_cleanup([open, anchor] {
      // The signal may already be gone during cleanup, so try_get is used, and a missing signal is
      // treated like a closed list. The QPointer turns null if the button was destroyed first, and
      // then there is no window to search.
      const std::optional<uint64_t> id = open.try_get().value_or(std::nullopt);
      if (!id || !anchor) return;
      if (toolkit::OverlayHost* host = toolkit::OverlayHost::find(anchor->window())) host->remove(*id);
    });
  });
  const std::vector<app::components::SelectOption> options = lc::account_options(accounts);
  button->set_on_click([button, open, selection, options] {
    components::MultiSelectSpec spec;
    // Copied on each click, so the captured options remain for the next opening.
    spec.options = options;
    spec.option_count = options.size();
    spec.selection = selection;
    components::open_multi_select(button, open, std::move(spec), lc::kAccountsListMinWidth);
    return toolkit::EventFlow::Stop;
  });
  toolkit::take_tab_focus(button);
  row->add(button);
  row->add(toolkit::grow_spacer());
  return row;
}

}  // namespace vek::app::ui::allocation
