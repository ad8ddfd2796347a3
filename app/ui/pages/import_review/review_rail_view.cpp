#include "app/ui/pages/import_review/review_rail_view.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/review_rail.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/import_review/account_card_view.h"
#include "app/ui/pages/import_review/file_section_view.h"
#include "app/ui/pages/import_review/securities_section_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using toolkit::box;
using toolkit::label;

// What the rail is built from: the statement read (a re-read brings another) and its
// accounts; a plan derived again for new decisions keeps both.
struct RailShape {
  const core::ParsedStatement* statement = nullptr;
  std::vector<std::string> keys;
  friend bool operator==(const RailShape&, const RailShape&) = default;
};

std::optional<RailShape> rail_shape(const logic::SharedPlan& plan) {
  if (!plan) return std::nullopt;
  RailShape shape{plan->statement.get(), {}};
  shape.keys.reserve(plan->accounts.size());
  for (const core::import::PlannedAccount& a : plan->accounts) shape.keys.push_back(a.key);
  return shape;
}

// Set on the column of account cards while cards are still to be built.
constexpr const char* kCardsPending = "review-cards-pending";

// The clock the cards' budget is spent against; a test sets its own.
std::function<CardClock::time_point()>& card_clock() {
  static std::function<CardClock::time_point()> clock = [] { return CardClock::now(); };
  return clock;
}

// The cards from the `built`th on that fit this frame's budget, into the column; the rest
// at the next turn of the event loop (after this frame is laid out and painted), against
// the plan the first cards were built with.
void add_account_cards(const logic::ImportReviewState& s, const logic::SharedPlan& plan, toolkit::View* rows,
                       size_t built) {
  const size_t total = plan->accounts.size();
  // A rail being replaced has its scope gone before its widgets.
  if (!rows->scope().is_alive()) {
    rows->setProperty(kCardsPending, false);
    return;
  }
  // A card reads its choice from the newest plan: decisions may have moved since the first.
  const logic::SharedPlan newest = built == 0 ? nullptr : s.plan.get_untracked();
  const core::import::ImportPlan* reading = newest ? newest.get() : plan.get();
  size_t end = built;
  const CardClock::time_point start = card_clock()();
  rows->scope().run([&] {
    while (end < total) {
      rows->add(account_card(s, reading, plan->accounts[end]));
      ++end;
      if (card_clock()() - start >= logic::kAccountCardsBudget) break;
    }
  });
  rows->setProperty(kCardsPending, end < total);
  if (end < total)
    toolkit::on_later_turn(rows, [s, plan, rows, end] { add_account_cards(s, plan, rows, end); });
}

// Takes the height a pane taller than the rail leaves (a tall window, a closed new-account
// form), so the sections stay together at the top, each as tall as its content; without it
// the free height spreads into every section.
toolkit::View* free_height() {
  auto* rest = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord st;
  st.height = app::theme::Length::percent(100);
  st.min_height = app::theme::Length::px(0);
  rest->set_layer(0, st);
  return rest;
}

QWidget* build_rail(const logic::ImportReviewState& s, const logic::SharedPlan& plan, bool read_only) {
  auto* rail = box(toolkit::Axis::Column, logic::rail_style);
  rail->setObjectName(QStringLiteral("review-rail"));
  rail->add(file_section(s, plan, read_only));
  rail->add(accounts_section(s, plan, read_only));
  rail->add(securities_section(s, *plan, read_only));
  rail->add(skipped_section(s, *plan, read_only));
  rail->add(free_height());
  return rail;
}
}  // namespace

toolkit::View* rail_section(std::string_view title, std::string count, QWidget* body) {
  auto* section = box(toolkit::Axis::Column, logic::rail_section_style);
  section->setObjectName(QStringLiteral("rail-section"));
  auto* header = box(toolkit::Axis::Row, logic::rail_header_style);
  header->add(label(title, app::theme::caption_strong_secondary_style));
  if (!count.empty()) header->add(label(count, app::theme::caption_secondary_style));
  section->add(header);
  section->add(body);
  return section;
}

toolkit::View* rail_section(std::string_view title, std::function<std::string()> count, QWidget* body) {
  auto* section = box(toolkit::Axis::Column, logic::rail_section_style);
  section->setObjectName(QStringLiteral("rail-section"));
  auto* header = box(toolkit::Axis::Row, logic::rail_header_style);
  header->add(label(title, app::theme::caption_strong_secondary_style));
  auto* counted = new toolkit::TextLabel;
  toolkit::bind(counted, app::theme::caption_secondary_style);
  toolkit::bind_text(counted, std::move(count));
  header->add(counted);
  section->add(header);
  section->add(body);
  return section;
}

toolkit::View* text_lines(const std::vector<std::string>& lines) {
  auto* column = box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  for (const std::string& line : lines) column->add(label(line, logic::text_line_style));
  return column;
}

QWidget* accounts_section(const logic::ImportReviewState& s, const logic::SharedPlan& plan, bool read_only) {
  QWidget* body = nullptr;
  if (plan->accounts.empty()) {
    body = label(logic::kNoAccountsText, logic::text_line_style);
  } else if (read_only) {
    body = text_lines(logic::read_only_account_lines(*plan));
  } else {
    auto* rows = box(toolkit::Axis::Column, logic::rail_rows_style);
    rows->setObjectName(QStringLiteral("account-cards"));
    add_account_cards(s, plan, rows, 0);
    body = rows;
  }
  toolkit::View* section = rail_section(logic::kAccountsSection, logic::accounts_count_text(*plan), body);
  section->setObjectName(QStringLiteral("accounts-section"));
  return section;
}

void set_account_card_clock(std::function<CardClock::time_point()> clock) {
  card_clock() = clock ? std::move(clock) : [] { return CardClock::now(); };
}

bool account_cards_pending(const QWidget* root) {
  if (!root) return false;
  for (const QWidget* w : root->findChildren<const QWidget*>(QStringLiteral("account-cards")))
    if (w->property(kCardsPending).toBool()) return true;
  return false;
}

toolkit::View* review_rail(const logic::ImportReviewState& s, bool read_only) {
  auto* host = box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  host->setObjectName(QStringLiteral("review-rail-host"));
  const auto shape = host->scope().run([&] {
    return reactive::create_memo<std::optional<RailShape>>(
        [plan = s.plan] { return plan.with([](const logic::SharedPlan& p) { return rail_shape(p); }); });
  });
  toolkit::dyn_child(host, [s, read_only, shape]() -> QWidget* {
    if (!shape.get()) return new toolkit::View;
    return reactive::untrack([&]() -> QWidget* {
      const logic::SharedPlan plan = s.plan.get_untracked();
      if (!plan) return new toolkit::View;
      return build_rail(s, plan, read_only);
    });
  });
  return host;
}

}  // namespace vek::app::ui::import_review
