#include "app/ui/pages/import_review/review_dialogs_view.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/modal_card.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/choices.h"
#include "app/logic/pages/import_review/review_dialogs.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/modal_frames_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

components::Action action(std::function<void()> f) {
  return std::make_shared<const std::function<void()>>(std::move(f));
}

toolkit::View* dialog_button(std::string_view text, components::ButtonVariant variant,
                             std::function<void()> f) {
  components::ButtonSpec spec;
  spec.label = std::string(text);
  spec.variant = variant;
  spec.on_click = action(std::move(f));
  return components::button(std::move(spec));
}

// The list in a scroll box at most 420 high.
QWidget* list_area(QWidget* content) {
  auto* frame = box(toolkit::Axis::Column, logic::dialog_list_style);
  frame->add(toolkit::fitting_scroll_area(content));
  return frame;
}

toolkit::View* button_row(QWidget* first, QWidget* cancel) {
  auto* row = box(toolkit::Axis::Row, logic::dialog_buttons_style);
  row->add(first);
  row->add(toolkit::grow_spacer());
  row->add(cancel);
  return row;
}

QWidget* stored_security_results(const std::vector<logic::StoredSecurityCandidate>& matches,
                                 const std::string& symbol, logic::Decisions decisions,
                                 const std::function<void()>& close) {
  if (matches.empty()) {
    auto* none = label(logic::kNoStoredSecurityMatch, logic::no_match_style);
    none->setObjectName(QStringLiteral("no-stored-security"));
    return none;
  }
  auto* column = box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  for (const logic::StoredSecurityCandidate& c : matches) {
    auto* row = box(toolkit::Axis::Row, logic::dialog_row_style);
    row->setObjectName(QStringLiteral("stored-security-row"));
    auto* ticker = label(c.ticker, logic::result_ticker_style);
    ticker->set_max_lines(1);
    row->add(ticker);
    auto* name = label(c.name, logic::result_name_style);
    name->set_max_lines(1);
    row->add(name);
    row->set_on_click([decisions, symbol, id = c.id, close] {
      logic::pick_stored_security(decisions, symbol, id, close);
      return toolkit::EventFlow::Stop;
    });
    column->add(row);
  }
  return column;
}

toolkit::View* account_row(const core::import::KnownAccount& account, const std::string& reference,
                           logic::Decisions decisions, const std::function<void()>& close) {
  auto* row = box(toolkit::Axis::Row, logic::dialog_row_style);
  row->setObjectName(QStringLiteral("assignment-row"));
  auto* dot = new toolkit::View;
  dot->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(dot, [account] {
    StyleRecord s = app::components::color_dot_style(logic::assignment_dot_color(account), 8);
    s.flex_shrink = 0;
    return s;
  });
  row->add(dot);
  auto* name = label(account.label, logic::assignment_name_style);
  name->set_max_lines(1);
  row->add(name);
  row->add(label(logic::tracking_badge(account), app::theme::caption_secondary_style));
  row->set_on_click([picker = logic::AccountPicker{reference, account.id, decisions, close}] {
    return logic::assign_account(picker);
  });
  return row;
}
}  // namespace

QWidget* stored_security_dialog(const state::PortfolioState& portfolio, const state::FlowState& flows,
                                const std::string& symbol) {
  auto* dialog = box(toolkit::Axis::Column, logic::review_dialog_style);
  dialog->setObjectName(QStringLiteral("stored-security-dialog"));
  const std::function<void()> close = [target = flows.map_target] { target.set(std::nullopt); };
  const auto candidates = std::make_shared<const std::vector<logic::StoredSecurityCandidate>>(
      logic::stored_security_candidates(portfolio.holding_rows.get_untracked()));
  const auto query = dialog->scope().run([] { return reactive::create_signal(std::string()); });

  dialog->add(label(logic::stored_security_title(symbol), app::theme::large_strong_primary_style));
  dialog->add(label(logic::kStoredSecurityNote, app::theme::caption_secondary_style));
  auto* search = components::text_input(query);
  search->setObjectName(QStringLiteral("stored-security-search"));
  search->set_placeholder(text_of(logic::kStoredSecurityPlaceholder));
  StyleRecord full;
  full.width = app::theme::Length::percent(100);
  search->set_layer(1, full);
  // Escape in the field closes as Cancel does; Enter picks nothing.
  search->set_on_key([close](const QKeyEvent& e) {
    if (e.key() == Qt::Key_Escape) {
      close();
      return toolkit::EventFlow::Stop;
    }
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return toolkit::EventFlow::Stop;
    return toolkit::EventFlow::Continue;
  });
  dialog->add(search);
  toolkit::request_focus(search->editor());

  auto* results = box(toolkit::Axis::Column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  results->setObjectName(QStringLiteral("stored-security-results"));
  const auto normalized = dialog->scope().run([&] {
    return reactive::create_memo<std::string>([query] { return logic::normalize_search_query(query.get()); });
  });
  toolkit::dyn_child(results,
                     [normalized, candidates, symbol, decisions = flows.decisions, close]() -> QWidget* {
                       const std::string q = normalized.get();
                       return reactive::untrack([&] {
                         return stored_security_results(logic::stored_security_matches(*candidates, q),
                                                        symbol, decisions, close);
                       });
                     });
  dialog->add(list_area(results));
  dialog->add(button_row(dialog_button(logic::kSkipSymbolLabel, components::ButtonVariant::Secondary,
                                       [decisions = flows.decisions, symbol, close] {
                                         logic::skip_symbol(decisions, symbol, close);
                                       }),
                         dialog_button(logic::kDialogCancelLabel, components::ButtonVariant::Ghost, close)));
  return dialog;
}

QWidget* account_assignment_dialog(const state::FlowState& flows, const std::string& reference) {
  const std::shared_ptr<const core::import::ImportPlan> plan = flows.review_plan.get_untracked();
  if (!plan) return new toolkit::View;
  auto* dialog = box(toolkit::Axis::Column, logic::review_dialog_style);
  dialog->setObjectName(QStringLiteral("account-assignment-dialog"));
  const std::function<void()> close = [target = flows.assign_target] { target.set(std::nullopt); };
  dialog->add(label(logic::account_assignment_title(reference), app::theme::large_strong_primary_style));
  dialog->add(label(logic::kAssignmentNote, app::theme::caption_secondary_style));
  auto* rows = box(toolkit::Axis::Column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  for (const core::import::KnownAccount& k : plan->known_accounts)
    rows->add(account_row(k, reference, flows.decisions, close));
  dialog->add(list_area(rows));
  dialog->add(
      button_row(dialog_button(logic::kNewAccountFromReferenceLabel, components::ButtonVariant::Secondary,
                               [decisions = flows.decisions, reference, currency = plan->currency, close] {
                                 logic::new_account_from_reference(decisions, reference, currency, close);
                               }),
                 dialog_button(logic::kDialogCancelLabel, components::ButtonVariant::Ghost, close)));
  return dialog;
}

void install_review_dialogs(QWidget* window, const state::PortfolioState& portfolio,
                            const state::FlowState& flows) {
  // Without a plan there is no card: only the backdrop, which a click or Escape clears.
  toolkit::View* assignment = frame::modal_frame<std::string>(
      window, flows.assign_target,
      [plan = flows.review_plan] {
        app::theme::StyleRecord card = app::components::modal_card_style(logic::kReviewDialogWidth);
        if (!plan.get()) card.display = app::theme::Display::None;
        return card;
      },
      [flows](const std::string& reference) { return account_assignment_dialog(flows, reference); });
  assignment->setObjectName(QStringLiteral("account-assignment-backdrop"));
  toolkit::View* search = frame::modal_frame<std::string>(
      window, flows.map_target, [] { return app::components::modal_card_style(logic::kReviewDialogWidth); },
      [portfolio, flows](const std::string& symbol) {
        return stored_security_dialog(portfolio, flows, symbol);
      });
  search->setObjectName(QStringLiteral("stored-security-backdrop"));
}

}  // namespace vek::app::ui::import_review
