// The tags page offscreen on the seeded M (large:0, 15 tags) and L (large:1, 100 tags, 500
// securities, every position of its 20 accounts) portfolios: building the page up to its
// laid-out first frame, building it on to its last card, and the list's rebuild after one
// toggle of a member, each timed on the UI thread. And the tag page of a 50-member tag on
// L: built and laid out, and its body built again after a new portfolio snapshot.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/pages/tags/tags_page_view.h"
#include "app/ui/tests/offscreen_app.h"
#include "bench/portfolio.h"
#include "core/money.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace {

namespace core = vek::core;
namespace state = vek::app::state;

void tags_ensure_application() {
  vek::app::ui::test_support::ensure_offscreen_application("vek-bench-tags-page");
  vek::app::ui::test_support::install_default_theme();
}

vek::bench::Size size_of_arg(int64_t arg) { return arg == 0 ? vek::bench::Size::M : vek::bench::Size::L; }

// The seeded portfolio's tags, memberships, positions and quotes in a fresh window state.
void fill_tags_state(const state::AppState& s, vek::bench::Size size) {
  const vek::bench::Portfolio p = vek::bench::generate(size);
  const core::Instant now{};
  for (const core::Tag& t : p.tags) {
    vek::app::main::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{t.name, t.color, t.id}, now);
    if (t.pinned)
      vek::app::main::apply_tag_edit_to_window(s.subject, state::tag_edit::SetPinned{t.id, true}, now);
  }
  for (const auto& m : p.tag_members) {
    vek::app::main::apply_tag_edit_to_window(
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
    QWidget* built = page.run([&] { return vek::app::tags::tags_page(s); });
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

// The page built to its last card: the first frame, then one turn of the event loop a
// frame until every card is there. The UI thread's processor time (a loaded machine
// stretches wall time), averaged over the runs: the first frame, the later ones, and each
// run's longest.
double thread_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_TagsPageEveryCard(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fill_tags_state(s, size_of_arg(state.range(0)));
  const size_t tags = s.subject.tags.get_untracked().size();
  double first = 0, later = 0, longest = 0;
  int runs = 0, later_frames = 0, frames = 0;
  for (auto _ : state) {
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 820);
    const vek::reactive::Scope page = scope.child();
    double start = thread_ms();
    QWidget* built = page.run([&] { return vek::app::tags::tags_page(s); });
    built->setParent(window);
    built->resize(1280, 820);
    tags_lay_out(window);
    double end = thread_ms();
    first += (end - start);
    double run_longest = (end - start);
    frames = 1;
    while (tags_cards_built(window) < tags && frames < 1000) {
      start = end;
      QCoreApplication::processEvents();
      end = thread_ms();
      later += (end - start);
      run_longest = std::max(run_longest, (end - start));
      ++later_frames;
      ++frames;
    }
    longest += run_longest;
    ++runs;
    state.PauseTiming();
    delete window;
    page.dispose();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
  state.counters["first_frame_ms"] = first / std::max(runs, 1);
  state.counters["later_frame_ms"] = later / std::max(later_frames, 1);
  state.counters["longest_frame_ms"] = longest / std::max(runs, 1);
  state.counters["tags"] = static_cast<double>(tags);
  scope.dispose();
}
BENCHMARK(BM_TagsPageEveryCard)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One toggle in and out of a tag: each applies the edit in memory and rebuilds the list.
void BM_TagsListRebuildAfterToggle(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fill_tags_state(s, size_of_arg(state.range(0)));
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  QWidget* built = scope.run([&] { return vek::app::tags::tags_page(s); });
  built->setParent(&window);
  built->resize(1280, 820);
  tags_lay_out(&window);
  QCoreApplication::processEvents();
  const core::TagId tag = s.subject.tags.get_untracked()[s.subject.tags.get_untracked().size() / 2].id;
  for (auto _ : state) {
    vek::app::main::apply_tag_edit_to_window(s.subject, state::tag_edit::ToggleMember{tag, "XAAA", "XAAA"},
                                             core::Instant{});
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
  vek::app::main::apply_tag_edit_to_window(s.subject, state::tag_edit::Create{"Fifty", std::nullopt, id},
                                           core::Instant{});
  for (size_t i = 0, n = 0; i < p.securities.size() && n < 50; i += 10, ++n)
    vek::app::main::apply_tag_edit_to_window(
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
    QWidget* built = page.run([&] { return vek::app::tags::tag_detail_frame(s, nullptr); });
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

// A new snapshot (one position's value changed) builds the page's body again; the UI
// thread's processor time of that frame.
void BM_TagDetailRebuildAfterSnapshot(benchmark::State& state) {
  tags_ensure_application();
  const vek::reactive::Scope scope = vek::reactive::Scope::root().child();
  const auto s = scope.run([] { return state::AppState::create_empty(); });
  fifty_member_tag(s);
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(1280, 820);
  QWidget* built = scope.run([&] { return vek::app::tags::tag_detail_frame(s, nullptr); });
  built->setParent(&window);
  built->resize(1280, 820);
  tags_lay_out(&window);
  QCoreApplication::processEvents();
  double total = 0;
  int frames = 0;
  for (auto _ : state) {
    state::PortfolioSnapshot next = s.portfolio.portfolio_snapshot.get_untracked();
    if (!next.positions.empty()) next.positions.front().value_text = "$" + std::to_string(frames) + ".00";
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

}  // namespace
