/*
 * Assembles the accounts page and connects its signals to the widgets. `accounts_page` creates the
 * page signals first, derives the list context from them, and then builds the parts that read
 * them. Width goes from `CardWidth` into `page_width`, which `narrow_layout_effect` takes together
 * with `narrow`, and the headings and rows restyle from `narrow`. Account data arrives through
 * `flows.account_list_rows` in `list_host`, which swaps the list body, while a change of
 * `selected_row` scrolls the matching row into view. Effects are created inside a view's scope,
 * which ties them to that view.
 */
#include "app/ui/pages/accounts/accounts_page_view.h"

#include <QEvent>
#include <QPointer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/accounts/accounts_page.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/accounts/account_list_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::accounts {

namespace {
namespace toolkit = ui::toolkit;
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

// Takes the room the items before it leave along the box's axis, so they keep their own
// sizes.
toolkit::View* filler(toolkit::Axis along) {
  auto* v = new toolkit::View;
  StyleRecord st;
  if (along == toolkit::Axis::Column)
    st.height = app::theme::Length::percent(100);
  else
    st.flex_grow = 1;
  v->set_layer(0, st);
  return v;
}

// Reports the card's width on every resize; it lives as long as the card.
class CardWidth final : public QObject {
 public:
  CardWidth(QWidget* card, state::Signal<double> width) : QObject(card), width_(std::move(width)) {
    card->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A resize can still arrive while the page is being torn down, so the signal is checked before
    // it is written.
    if (event->type() == QEvent::Resize && width_.is_alive()) {
      // The filter is installed on the card alone, so `watched` is that widget and the cast holds.
      // Qt sends the resize event after changing the geometry, so `width()` is already the new
      // width.
      const auto* w = static_cast<QWidget*>(watched);
      app::accounts::record_page_width(width_, static_cast<double>(w->width()));
    }
    // False passes the event on, so the card still handles its own resize.
    return false;
  }

 private:
  state::Signal<double> width_;
};

toolkit::View* action_row(const state::FlowState& flows, const state::SharedHandles& shared) {
  auto* row = box(toolkit::Axis::Row, app::accounts::action_row_style);
  // Read once while building. `accounts_page` tests the same flag the other way round, so the page
  // shows either this button or the linking notice.
  if (shared.brokerage_linking_configured) {
    auto* connect = new toolkit::TextLabel;
    connect->setObjectName(QStringLiteral("accounts-connect"));
    toolkit::bind(connect,
                  [running = flows.linking] { return app::accounts::connect_button_style(running.get()); });
    toolkit::bind_text(connect, [running = flows.linking] {
      return std::string(app::accounts::connect_button_label(running.get()));
    });
    connect->set_on_click([running = flows.linking, action = shared.callbacks.brokerage.connect_account] {
      app::accounts::connect_click(running, action);
      return toolkit::EventFlow::Stop;
    });
    row->add(connect);
  }
  auto* add = label(app::accounts::kAddManuallyLabel, app::accounts::add_manually_button_style);
  add->setObjectName(QStringLiteral("accounts-add-manually"));
  add->set_on_click([request = flows.account_form_request] {
    app::accounts::open_manual_account_form(request);
    return toolkit::EventFlow::Stop;
  });
  row->add(add);

  // The host view stays in the row for good and its child comes and goes, so the status keeps its
  // place ahead of the error whichever text appears first.
  auto* status = new toolkit::View;
  toolkit::dyn_child(status, [running = flows.linking, text = flows.link_status]() -> QWidget* {
    const std::optional<std::string> shown = app::accounts::link_status_text(running.get(), text.get());
    if (!shown) return nullptr;
    // Both signals are read before this point and are what rebuilds the child. Building the label
    // untracked keeps signals read during its construction from becoming further reasons to
    // rebuild it.
    return reactive::untrack([&] { return label(*shown, app::theme::caption_secondary_top8_style); });
  });
  row->add(status);

  auto* error = new toolkit::View;
  toolkit::dyn_child(error, [failure = flows.link_error]() -> QWidget* {
    const std::optional<std::string> text = failure.get();
    if (!text) return nullptr;
    return reactive::untrack([&] { return label(*text, app::theme::caption_negative_note_style); });
  });
  row->add(error);
  row->add(filler(toolkit::Axis::Row));
  return row;
}

toolkit::View* heading_row(state::Signal<bool> narrow) {
  auto* row = box(toolkit::Axis::Row, app::accounts::header_row_style);
  row->setObjectName(QStringLiteral("accounts-headings"));
  // The order must match the cells that `account_row` adds: accent, type, name, tracking,
  // subtitle, actions. The accent and actions columns have no heading but still need an empty
  // cell, or the later headings would shift against the rows.
  const std::pair<app::accounts::Heading, std::string_view> cells[] = {
      {app::accounts::Heading::Accent, ""},
      {app::accounts::Heading::Type, app::accounts::kTypeHeading},
      {app::accounts::Heading::Name, app::accounts::kNameHeading},
      {app::accounts::Heading::Tracking, app::accounts::kTrackingHeading},
      {app::accounts::Heading::LastSynced, app::accounts::kLastSyncedHeading},
      {app::accounts::Heading::Actions, ""}};
  for (const auto& [heading, text] : cells) {
    row->add(label(text, [heading = heading, narrow] {
      return app::accounts::heading_cell_style(heading, narrow.get());
    }));
  }
  return row;
}

// The list under the headings, rebuilt whole from every new list of accounts.
toolkit::View* list_host(const state::FlowState& flows, const app::accounts::ListContext& ctx) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  // Shared so that successive runs of the callback see the same slot. The `QPointer` inside turns
  // null if the body is destroyed some other way, and the swap then skips the removal.
  auto current = std::make_shared<QPointer<QWidget>>();
  QPointer<toolkit::View> guard(host);
  host->scope().run([&] {
    // `panel_body_effect` is given signals, so the fixed flag is wrapped in one; nothing here sets
    // it afterwards.
    const state::Signal<bool> configured = reactive::create_signal(ctx.linking_configured);
    app::accounts::panel_body_effect(
        flows.account_list_rows, configured,
        [guard, current, ctx](std::vector<state::AccountListRow> rows, bool linking_configured) {
          if (!guard) return;
          // The captured context is const inside the callback, so the flag is set on a copy.
          app::accounts::ListContext with = ctx;
          with.linking_configured = linking_configured;
          QWidget* body = account_list_body(rows, with);
          // The old body leaves the layout and is hidden at once, but it is deleted later from the
          // event loop: a rebuild may start inside a click on one of its rows, whose handler is
          // then still running.
          if (QWidget* old = *current) {
            if (QLayout* l = guard->layout()) l->removeWidget(old);
            old->hide();
            old->deleteLater();
          }
          *current = body;
          guard->add(body);
        });
  });
  return host;
}
}  // namespace

QWidget* accounts_page(const state::NavigationState& nav, const state::FlowState& flows,
                       const state::SharedHandles& shared) {
  auto* root = box(toolkit::Axis::Column, app::accounts::page_scroll_style);
  root->setObjectName(QStringLiteral("accounts-page"));
  // Running in the root's scope makes it the owner of the signals, the effect and the key
  // navigation. When that scope is disposed, the cleanup releases the registration, so the keys no
  // longer reach a page that is gone.
  const app::accounts::PageSignals page = root->scope().run([&] {
    app::accounts::PageSignals signals = app::accounts::make_page_signals();
    app::accounts::narrow_layout_effect(signals.page_width, signals.narrow);
    const app::components::table::NavRegistration registration =
        app::accounts::install_accounts_nav(nav, flows, signals.selected_row);
    reactive::on_cleanup([registration] { app::components::table::release_nav(registration); });
    return signals;
  });
  // Must follow the block above, since the context takes the page's signals from it.
  const app::accounts::ListContext ctx = app::accounts::list_context(flows, shared, page);

  auto* column = box(toolkit::Axis::Column, app::accounts::page_column_style);
  column->add(label(app::accounts::kPageTitle, app::accounts::page_title_style));
  column->add(action_row(flows, shared));
  if (!shared.brokerage_linking_configured) {
    // Wraps, so the sentence never holds the page wider than its window.
    auto* notice = label(app::accounts::kLinkingNotice, [] {
      StyleRecord st = app::theme::section_hint_style();
      st.text_overflow = app::theme::TextOverflow::Wrap;
      st.min_width = app::theme::Length::px(0);
      return st;
    });
    notice->setObjectName(QStringLiteral("accounts-linking-notice"));
    column->add(notice);
  }
  auto* card = box(toolkit::Axis::Column, app::accounts::accounts_card_style);
  card->setObjectName(QStringLiteral("accounts-card"));
  // The pointer is not kept because the card, as `QObject` parent, owns the filter. It is
  // installed before the card joins the column, so the resizes that layout causes are recorded.
  new CardWidth(card, page.page_width);
  card->add(heading_row(page.narrow));
  card->add(list_host(flows, ctx));
  column->add(card);
  column->add(filler(toolkit::Axis::Column));

  root->add(toolkit::transparent_scroll_area(column));
  // The row the keys walk to is brought into view, as the other lists the keys walk do.
  root->scope().run([&] {
    // Follows the selection rather than the list, so rebuilding the rows does not by itself scroll
    // the page. The card is held through a `QPointer` because the effect can run after the card
    // has been destroyed.
    reactive::create_effect([selected = page.selected_row, card = QPointer<QWidget>(card)] {
      const app::components::table::Selection at = selected.get();
      if (!at || !card) return;
      for (QWidget* row : card->findChildren<QWidget*>(QStringLiteral("account-row")))
        if (row->isVisibleTo(card) && row->property(kRowIndex).toULongLong() == *at) {
          toolkit::scroll_into_view(row, 0, 8);
          return;
        }
    });
  });
  return root;
}

}  // namespace vek::app::ui::accounts
