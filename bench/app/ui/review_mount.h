#pragma once
// What the import review's offscreen benchmarks share: an empty window state with the review
// page's state over it, a view shown offscreen at a size, and a staged statement of many
// rows.

#include <QApplication>
#include <QSize>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/tests/offscreen_app.h"
#include "reactive/reactive.h"

namespace vek::app::ui::bench_support {

// The window thread's processor time in milliseconds: a loaded machine stretches wall time.
inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct ReviewMount {
  reactive::Scope scope = reactive::Scope::root().child();
  state::AppState app;
  app::import_review::ImportReviewState review;
  QWidget* page = nullptr;

  ReviewMount() {
    test_support::ensure_offscreen_application("vek-bench-review");
    test_support::install_default_theme();
    app = scope.run([] { return state::AppState::create_empty(); });
    review = scope.run([&] {
      return app::import_review::review_state(app,
                                              app::import_review::make_page_host_signals(app.flows, 1440));
    });
  }
  void mount(QWidget* view, QSize size) {
    page = view;
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(size);
    page->show();
    QApplication::processEvents();
  }
  ~ReviewMount() {
    delete page;
    scope.dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Buys and every third a sell of five symbols in one stored account, four of the symbols
// stored; `tag` goes into every reference, so two statements of one size differ.
inline std::shared_ptr<const core::import::ImportPlan> review_statement_plan(size_t rows,
                                                                             const std::string& tag = {}) {
  using core::import::ImportPlan;
  auto st = std::make_shared<core::ParsedStatement>();
  st->format = "csv";
  const char* symbols[] = {"AAPL", "MSFT", "VTI", "BND", "NEWCO"};
  for (size_t i = 0; i < rows; ++i) {
    core::StatementRow r;
    r.reference = tag + std::to_string(i);
    r.account = "X1";
    r.symbol = symbols[i % 5];
    r.kind = i % 3 == 0 ? core::TransactionKind::Sell : core::TransactionKind::Buy;
    r.quantity = core::dec("12.5");
    r.price = core::dec("41.20");
    r.amount = core::dec("515.00");
    r.trade_date =
        std::chrono::year(2024) / static_cast<unsigned>(1 + i % 12) / static_cast<unsigned>(1 + i % 28);
    st->rows.push_back(r);
  }
  ImportPlan plan;
  plan.statement = st;
  plan.known_accounts = {{core::AccountId("acc-1"), "Brokerage", "Vek", "brokerage", "teal", 0, false}};
  plan.accounts = {
      {"X1", core::import::AccountChoice::existing(core::AccountId("acc-1")), std::nullopt, 0, 0}};
  for (const char* s : {"AAPL", "MSFT", "VTI", "BND"}) {
    plan.securities.push_back({s, std::string(s) + " Inc.", std::nullopt,
                               core::import::SecurityChoice::existing(core::SecurityId(s)), 0});
  }
  plan.decisions.lookup_online = false;
  return std::make_shared<const ImportPlan>(ImportPlan::build(plan, plan.decisions));
}

}  // namespace vek::app::ui::bench_support
