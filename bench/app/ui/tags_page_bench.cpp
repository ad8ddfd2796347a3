// The tags page offscreen on the seeded M (large:0, 15 tags) and L (large:1, 100 tags, 500
// securities, every position of its 20 accounts) portfolios: building the page up to its
// laid-out first frame, its first showing after it was built ahead (to the cards near the
// view computed and built) and the member overviews arriving after it, and the list's
// rebuild after one toggle of a member, each timed on the UI thread. And the tag page of a 50-member tag on
// L: built and laid out, its body built again after a new portfolio snapshot, and opened
// through what arrives after it.

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/tags/tag_list.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/pages/tags/tags_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/support/portfolio.h"
#include "core/money.h"
#include "core/theme/theme.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;

void tags_ensure_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-tags-page");
  vek::app::ui::test_support::install_default_theme();
}

vek::bench::Size size_of_arg(int64_t arg) { return arg == 0 ? vek::bench::Size::M : vek::bench::Size::L; }

// The seeded portfolio's tags, memberships, positions and quotes in a fresh window state,
// with the tags page current (a hidden list follows no change).
void fill_tags_state(const state::AppState& s, vek::bench::Size size) {
  s.nav.current_view.set(state::View::Tags);
  const vek::bench::Portfolio p = vek::bench::generate(size);
  const core::Instant now{};
  for (const core::Tag& t : p.tags) {
    vek::app::services::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{t.name, t.color, t.id},
                                                 now);
    if (t.pinned)
      vek::app::services::apply_tag_edit_to_window(s.subject, state::tag_edit::SetPinned{t.id, true}, now);
  }
  for (const auto& m : p.tag_members) {
    vek::app::services::apply_tag_edit_to_window(
        s.subject, state::tag_edit::ToggleMember{m.tag, m.security.str(), m.security.str()}, now);
  }
  state::PortfolioSnapshot snap;
  for (const core::Holding& h : p.holdings) {
    state::PositionRow r;
    r.security_id = r.symbol = h.security_id.str();
    r.name = h.security_id.str() + " Corp";
    r.quantity_text = h.quantity.to_string();
    r.value_text = core::Money{h.cost_basis.amount, core::Currency::USD}.fmt();
    r.value = h.cost_basis.amount;
    r.weight_text = "0.4%";
    r.day_change_text = "+$12.34";
    r.day_change = core::dec("12.34");
    r.price_text = "$101.25";
    r.day_change_non_negative = true;
    r.day_change_pct = core::dec("0.52");
    snap.positions.push_back(std::move(r));
  }
  for (const auto& sec : p.securities) {
    snap.quote_rows.emplace(
        sec.id.str(),
        state::QuoteRow{sec.id.str(), sec.id.str(), sec.name, "$10.00", "+$0.10", "+1.00%", true, {}});
  }
  s.portfolio.portfolio_snapshot.set(std::move(snap));
}

void tags_lay_out(QWidget* window) {
  window->show();
  QCoreApplication::processEvents();
}

size_t tags_cards_built(QWidget* window) {
  return static_cast<size_t>(window->findChildren<QWidget*>(QStringLiteral("tag-card")).size());
}

void BM_TagsPageBuild(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fill_tags_state(s, size_of_arg(state.range(0)));
  size_t first_frame_cards = 0;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    QWidget* built = page.run([&] { return vek::app::ui::tags::tags_page(s); });
    built->setParent(window);
    built->resize(1280, 820);
    tags_lay_out(window);
    state.PauseTiming();
    first_frame_cards = tags_cards_built(window);
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cards_first_frame"] = static_cast<double>(first_frame_cards);
  state.counters["tags"] = static_cast<double>(s.subject.tags.get_untracked().size());
  state.counters["positions"] =
      static_cast<double>(s.portfolio.portfolio_snapshot.get_untracked().positions.size());
  scope.dispose();
}
BENCHMARK(BM_TagsPageBuild)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Turns of the event loop until one finds nothing to do; how many did work.
int tags_run_to_idle() {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  int turns = 0;
  while (turns < 1000 && dispatcher->processEvents(QEventLoop::AllEvents)) ++turns;
  return turns;
}

// The first visit as the window makes it: the page built ahead while another shows, then
// shown, to the turn after which nothing is left to do (the cards near the view computed and
// built). Then the cards' member overviews arrive, as the visit's request brings them. The UI
// thread's processor time of each (a loaded machine stretches wall time), with the cards
// computed and the turns that did work.
void BM_TagsPageFirstShow(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fill_tags_state(s, size_of_arg(state.range(0)));
  const auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  for (const auto& [id, members] : *s.subject.tag_members.get_untracked())
    for (const core::SecurityId& member : *members) {
      core::CompanyOverview o;
      o.symbol = vek::core::unicode::ascii_upper(member.str());
      o.pe_ratio = core::dec("18.5");
      (*overviews)[o.symbol] = std::move(o);
    }
  double shown = 0, arrival = 0;
  uint64_t computed = 0;
  int turns = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.nav.current_view.set(state::View::Overview);
    s.loaded.overviews.set(nullptr);
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    QWidget* built = page.run([&] {
      QWidget* w = vek::app::ui::tags::tags_page(s);
      vek::app::ui::toolkit::show_when(w, [s] { return s.nav.current_view.get() == state::View::Tags; });
      return w;
    });
    built->setParent(window);
    built->resize(1280, 820);
    tags_lay_out(window);
    tags_run_to_idle();
    state.ResumeTiming();
    const uint64_t before = vek::app::tags::tag_cards_computed();
    double start = thread_ms();
    s.nav.current_view.set(state::View::Tags);
    turns += tags_run_to_idle();
    double end = thread_ms();
    shown += end - start;
    computed += vek::app::tags::tag_cards_computed() - before;
    start = end;
    s.loaded.overviews.set(overviews);
    tags_run_to_idle();
    arrival += thread_ms() - start;
    ++runs;
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double n = std::max(runs, 1);
  state.counters["shown_ms"] = shown / n;
  state.counters["overviews_ms"] = arrival / n;
  state.counters["cards_computed"] = static_cast<double>(computed) / n;
  state.counters["busy_turns"] = turns / n;
  state.counters["tags"] = static_cast<double>(s.subject.tags.get_untracked().size());
  scope.dispose();
}
BENCHMARK(BM_TagsPageFirstShow)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One toggle in and out of a tag: each applies the edit in memory and rebuilds the list.
void BM_TagsListRebuildAfterToggle(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fill_tags_state(s, size_of_arg(state.range(0)));
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  QWidget* built = scope.run([&] { return vek::app::ui::tags::tags_page(s); });
  built->setParent(&window);
  built->resize(1280, 820);
  tags_lay_out(&window);
  QCoreApplication::processEvents();
  const core::TagId tag = s.subject.tags.get_untracked()[s.subject.tags.get_untracked().size() / 2].id;
  for (auto _ : state) {
    vek::app::services::apply_tag_edit_to_window(
        s.subject, state::tag_edit::ToggleMember{tag, "XAAA", "XAAA"}, core::Instant{});
    QCoreApplication::processEvents();
  }
  scope.dispose();
}
BENCHMARK(BM_TagsListRebuildAfterToggle)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A tag of 50 members on L (every tenth security), selected, in a fresh window state.
core::TagId fifty_member_tag(const state::AppState& s) {
  fill_tags_state(s, vek::bench::Size::L);
  const vek::bench::Portfolio p = vek::bench::generate(vek::bench::Size::L);
  const core::TagId id("bench-fifty");
  vek::app::services::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{"Fifty", std::nullopt, id},
                                               core::Instant{});
  for (size_t i = 0, n = 0; i < p.securities.size() && n < 50; i += 10, ++n)
    vek::app::services::apply_tag_edit_to_window(
        s.subject, state::tag_edit::ToggleMember{id, p.securities[i].id.str(), p.securities[i].id.str()},
        core::Instant{});
  s.subject.selected_tag.set(id);
  return id;
}

void BM_TagDetailBuild(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fifty_member_tag(s);
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    QWidget* built = page.run([&] { return vek::app::ui::tags::tag_detail_frame(s, nullptr); });
    built->setParent(window);
    built->resize(1280, 820);
    tags_lay_out(window);
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  scope.dispose();
}
BENCHMARK(BM_TagDetailBuild)->Unit(benchmark::kMillisecond);

// A new snapshot (one member's position value changed) builds the page's body again; the
// UI thread's processor time of that frame.
void BM_TagDetailRebuildAfterSnapshot(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fifty_member_tag(s);
  s.nav.current_view.set(state::View::Tag);  // a hidden tag page builds nothing
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  QWidget* built = scope.run([&] { return vek::app::ui::tags::tag_detail_frame(s, nullptr); });
  built->setParent(&window);
  built->resize(1280, 820);
  tags_lay_out(&window);
  QCoreApplication::processEvents();
  // A held member's position, so the page has a figure to show anew.
  const auto members = s.subject.tag_members.get_untracked()->at(core::TagId("bench-fifty"));
  const auto positions = s.portfolio.portfolio_snapshot.get_untracked().positions;
  const auto held = std::find_if(positions.begin(), positions.end(), [&](const state::PositionRow& p) {
    return std::find(members->begin(), members->end(), core::SecurityId(p.security_id)) != members->end();
  });
  const bool member = held != positions.end();
  const auto index = static_cast<size_t>(held - positions.begin());
  const auto member_value = [index](state::PortfolioSnapshot& p) -> state::PositionRow& {
    return p.positions[index];
  };
  double total = 0;
  int frames = 0;
  for (auto _ : state) {
    state::PortfolioSnapshot next = s.portfolio.portfolio_snapshot.get_untracked();
    if (member) {
      state::PositionRow& row = member_value(next);
      row.value = row.value + core::dec("1");
      row.value_text = "$" + std::to_string(frames) + ".00";
    }
    const double start = thread_ms();
    s.portfolio.portfolio_snapshot.set(std::move(next));
    QCoreApplication::processEvents();
    total += thread_ms() - start;
    ++frames;
  }
  state.counters["frame_ms"] = total / std::max(frames, 1);
  scope.dispose();
}
BENCHMARK(BM_TagDetailRebuildAfterSnapshot)->Unit(benchmark::kMillisecond);

// What reaches a tag page of 50 members on L after it opens, in the mailbox's order: the
// members' overviews, their price series, the same overviews again from the fundamentals
// read, and a snapshot that changes nothing. The UI thread's processor time from the open to
// idle (`open_ms`), of the arrivals alone (`arrivals_ms`), and how many times the body and
// the members table were built over the arrivals.
void BM_TagDetailOpenThroughArrivals(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fifty_member_tag(s);
  s.nav.current_view.set(state::View::Tag);
  std::map<std::string, core::CompanyOverview> overviews;
  state::TagInsights insights;
  for (const auto& [id, members] : *s.subject.tag_members.get_untracked()) {
    if (id != core::TagId("bench-fifty") || !members) continue;
    for (const core::SecurityId& id_of_member : *members) {
      const std::string member = id_of_member.str();
      core::CompanyOverview o;
      o.symbol = core::unicode::ascii_upper(member);
      o.name = member + " Corp";
      o.pe_ratio = core::dec("18.5");
      o.market_cap = core::dec("12000000000");
      o.week52_low = core::dec("8");
      o.week52_high = core::dec("12");
      overviews.emplace(o.symbol, std::move(o));
      auto points = std::make_shared<std::vector<state::SeriesPoint>>();
      for (int day = 0; day < 260; ++day) points->emplace_back(1'700'000'000 + day * 86'400, 10.0 + day % 7);
      insights.members.emplace_back(member, std::move(points));
    }
  }
  // Counts the bodies and tables not seen before; each arrival is let run before the next.
  size_t body_builds = 0, table_builds = 0;
  QWidget* window = nullptr;
  const auto count_new = [&](const char* name, size_t& count) {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromUtf8(name))) {
      if (w->property("bench_seen").toBool()) continue;
      w->setProperty("bench_seen", true);
      ++count;
    }
  };
  const auto settle = [&] {
    QCoreApplication::processEvents();
    count_new("tag-detail-body", body_builds);
    count_new("tag-members-table", table_builds);
  };
  const auto deliver = [&] {
    s.loaded.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(overviews));
    settle();
    s.loaded.tag_insights.set(insights);
    settle();
    s.loaded.overviews.set(std::make_shared<const std::map<std::string, core::CompanyOverview>>(overviews));
    settle();
    s.portfolio.portfolio_snapshot.update([](state::PortfolioSnapshot&) {});
    settle();
  };
  double open_total = 0, arrivals_total = 0;
  size_t bodies = 0, tables = 0;
  int runs = 0;
  for (auto _ : state) {
    s.loaded.overviews.set(nullptr);
    s.loaded.tag_insights.set(std::nullopt);
    window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    const double start = thread_ms();
    QWidget* built = page.run([&] { return vek::app::ui::tags::tag_detail_frame(s, nullptr); });
    built->setParent(window);
    built->resize(1280, 820);
    tags_lay_out(window);
    settle();
    const double opened = thread_ms();
    body_builds = table_builds = 0;
    deliver();
    const double idle = thread_ms();
    open_total += idle - start;
    arrivals_total += idle - opened;
    bodies = body_builds;
    tables = table_builds;
    ++runs;
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["open_ms"] = open_total / std::max(runs, 1);
  state.counters["arrivals_ms"] = arrivals_total / std::max(runs, 1);
  state.counters["body_builds"] = static_cast<double>(bodies);
  state.counters["table_builds"] = static_cast<double>(tables);
  scope.dispose();
}
BENCHMARK(BM_TagDetailOpenThroughArrivals)->Unit(benchmark::kMillisecond);

}  // namespace
