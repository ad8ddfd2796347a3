#include "app/ui/window/frame/page_host_view.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/support/perf/perf.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/window/frame/wrapped_label.h"
#include "reactive/hold.h"
#include "reactive/reactive.h"

namespace vek::app::ui::frame {

namespace {
using app::theme::StyleRecord;
using toolkit::label;
using toolkit::text_of;

toolkit::View* panel() {
  auto* p = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(p, window::page_panel_style);
  return p;
}

toolkit::View* loading_panel() {
  auto* p = panel();
  p->setObjectName(QStringLiteral("page-loading"));
  p->add(label(window::kLoadingTitle, window::page_panel_title_style));
  p->add(label(window::kLoadingDetail, window::page_panel_detail_style));
  return p;
}

// Above the figures while they are worked out in a new base: the old base's figures stay,
// each written in its own currency, until the new ones land in place.
toolkit::View* recomputing_strip(state::Signal<std::optional<core::Currency>> recomputing_in) {
  auto* p = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(p, window::page_recomputing_strip_style);
  p->setObjectName(QStringLiteral("page-recomputing"));
  auto* title = label("", window::page_recomputing_title_style);
  toolkit::bind_text(title, [recomputing_in] {
    const std::optional<core::Currency> base = recomputing_in.get();
    return base ? window::recomputing_title(*base) : std::string();
  });
  p->add(title);
  p->add(label(window::kRecomputingDetail, window::page_recomputing_detail_style));
  return p;
}

toolkit::View* failure_panel(const std::string& message, const state::Slot<void()>& retry) {
  auto* p = panel();
  p->setObjectName(QStringLiteral("page-failed"));
  p->add(label(window::kFailureTitle, window::page_panel_title_style));
  auto* detail = new WrappedLabel(text_of(message));
  toolkit::bind(detail, window::page_panel_message_style);
  detail->set_alignment(Qt::AlignHCenter | Qt::AlignVCenter);
  p->add(detail);
  if (retry && *retry) {
    components::ButtonSpec spec;
    spec.label = std::string(window::kRetryLabel);
    spec.on_click =
        std::make_shared<const std::function<void()>>([retry] { window::retry_portfolio_load(retry); });
    auto* b = components::button(std::move(spec));
    b->setObjectName(QStringLiteral("page-retry"));
    p->add(b);
  }
  return p;
}

// Waits for the window's paint: a repaint is one update request to the top-level widget,
// and the turn of the event loop after it runs once the paint is flushed.
class FirstPaintLine final : public QObject {
 public:
  FirstPaintLine(QWidget* host, state::View page, window::PerfLog log)
      : QObject(host), window_(host->window()), page_(page), log_(std::move(log)) {
    window_->installEventFilter(this);
  }
  ~FirstPaintLine() override {
    if (window_) window_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, this, [this] {
        const auto switched = perf::page_switch_instant();
        if (log_.on && log_.write && switched) {
          log_.write(window::perf_ms_line("nav -> " + std::string(state::view_label(page_)),
                                          window::precise_ms(*switched, std::chrono::steady_clock::now())));
        }
        deleteLater();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  state::View page_;
  window::PerfLog log_;
  bool painted_ = false;
};

// The start-up creates the hosts in this order; the area stacks them in the next one.
constexpr std::array<state::View, state::kViewCount> kCreationOrder = {
    state::View::Overview,     state::View::Holdings,   state::View::Accounts, state::View::ImportReview,
    state::View::Performance,  state::View::Allocation, state::View::Chart,    state::View::Settings,
    state::View::Transactions, state::View::Security,   state::View::Tag,      state::View::Tags,
    state::View::Notes};
constexpr std::array<state::View, state::kViewCount> kAreaOrder = {
    state::View::Overview,    state::View::Holdings, state::View::Accounts, state::View::Performance,
    state::View::Allocation,  state::View::Chart,    state::View::Settings, state::View::Transactions,
    state::View::Security,    state::View::Tag,      state::View::Tags,     state::View::Notes,
    state::View::ImportReview};
}  // namespace

PageBuilder PageBuilders::get(state::View page) const {
  if (auto it = builders_.find(page); it != builders_.end() && it->second) return it->second;
  return [page] { return placeholder_page(page); };
}

PageShow PageBuilders::show(state::View page) const {
  const auto it = shows_.find(page);
  return it == shows_.end() ? PageShow::AtOnce : it->second;
}

QObject* log_first_paint(QWidget* host, state::View page, window::PerfLog log) {
  return new FirstPaintLine(host, page, std::move(log));
}

QWidget* placeholder_page(state::View page) {
  auto* p = panel();
  p->setObjectName(QStringLiteral("page-placeholder"));
  p->add(label(state::view_label(page), app::theme::page_title_text_style));
  p->add(label("Nothing to show here yet.", app::theme::body_secondary_style));
  return p;
}

toolkit::View* page_host(const window::PageHostInputs& in, state::View page, PageBuilder builder,
                         PageShow show) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QString::fromUtf8("page-") + text_of(state::view_name(page)));
  // Up to date, the host shows the page its content was last brought up to date for: a switch
  // to it first runs the changes that waited while it was hidden, then shows it once.
  const bool up_to_date = show == PageShow::UpToDate;
  const state::Signal<state::View> shown =
      up_to_date ? host->scope().run([&] { return reactive::create_signal(in.current_view.get_untracked()); })
                 : in.current_view;
  toolkit::bind(host, [shown, page] { return window::page_style(shown, page); });
  // Shown at the round's end: after every effect a switch releases, those of parts built
  // after the page (a module body built at rest) too, so none of the old content is shown
  // only to be taken down.
  const auto follow_current = [shown, current = in.current_view, up_to_date] {
    if (!up_to_date) return;
    reactive::create_effect([shown, current] {
      const state::View now = current.get();
      reactive::at_round_end([shown, now] {
        if (shown.is_alive() && shown.get_untracked() != now) shown.set(now);
      });
    });
  };

  // Built and pending as one key: the content is rebuilt only when the pair changes.
  const auto key = host->scope().run([&] {
    const state::Signal<bool> ahead = window::prebuild_flag(in, page);
    const state::Signal<bool> built = reactive::create_signal(
        window::page_built(false, in.current_view.get_untracked(), page, ahead.get_untracked()));
    window::install_built_flag_effect(built, in.current_view, page, ahead);
    return reactive::create_memo<std::pair<bool, bool>>([built, not_ready = in.portfolio_not_ready, page] {
      return std::pair{built.get(), window::page_pending(page, not_ready.get())};
    });
  });
  if (in.log.on) {
    // Each switch to the page watches for its first paint; leaving it drops the watch.
    auto watch = std::make_shared<QPointer<QObject>>();
    host->scope().run([&] {
      reactive::create_effect(
          [current = in.current_view, page, log = in.log, guard = QPointer<QWidget>(host), watch] {
            const bool shown = current.get() == page;
            delete watch->data();
            *watch = nullptr;
            if (shown && guard) *watch = log_first_paint(guard, page, log);
          });
    });
  }
  // The page scrolls inside its host when the window is shorter than it can go: its least
  // height never reaches the window's.
  auto* body = host->scope().run([] { return new toolkit::View(toolkit::Axis::Column); });
  body->setObjectName(QStringLiteral("page-body"));
  if (window::page_shows_base_figures(page)) {
    // The page stays shown and is rebound in place when the figures land: showing a hidden
    // page again lays all of it out anew in the same turn.
    auto* recomputing = host->scope().run([&] { return recomputing_strip(in.recomputing_in); });
    host->add(recomputing);
    host->scope().run([&] {
      toolkit::show_when(recomputing,
                         [r = in.recomputing_in, page] { return window::page_recomputing(page, r.get()); });
    });
  }
  host->add(toolkit::page_scroll_area(body));
  toolkit::dyn_child(
      body, [key, in, page, log = in.log, follow_current, builder = std::move(builder)]() -> QWidget* {
        const auto [built, pending] = key.get();
        const window::PageContent content = window::page_content(built, pending, false);
        return reactive::untrack([&]() -> QWidget* {
          if (content == window::PageContent::Empty) {
            follow_current();
            return new toolkit::View;
          }
          if (content == window::PageContent::Page) {
            // A page built ahead or left behind does no work for changes while hidden: its
            // effects wait and catch up once when it shows again.
            const reactive::Scope body = reactive::Scope::current().child();
            QWidget* built = body.run([&] { return window::timed_page_build(page, log, builder); });
            reactive::create_effect(
                [current = in.current_view, page, body] { reactive::hold(body, current.get() != page); });
            follow_current();
            return built;
          }
          // Waiting for the portfolio: the panel follows the load error.
          auto* waiting = new toolkit::View(toolkit::Axis::Column);
          toolkit::bind(waiting, window::fill_style);
          toolkit::dyn_child(waiting, [error = in.portfolio_load_error, retry = in.retry]() -> QWidget* {
            const std::optional<std::string> message = error.get();
            return message ? failure_panel(*message, retry) : loading_panel();
          });
          follow_current();
          return waiting;
        });
      });
  return host;
}

toolkit::View* page_area(const window::PageHostInputs& in, const PageBuilders& builders) {
  std::map<state::View, toolkit::View*> hosts;
  for (state::View v : kCreationOrder) hosts[v] = page_host(in, v, builders.get(v), builders.show(v));
  auto* area = new toolkit::View(toolkit::Axis::Column);
  area->setObjectName(QStringLiteral("page-area"));
  toolkit::bind(area, window::fill_style);
  for (state::View v : kAreaOrder) area->add(hosts.at(v));
  return area;
}

}  // namespace vek::app::ui::frame
