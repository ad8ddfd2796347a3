// The tag page in the window frame from fixture states: moving to another tag (the loading
// bars), a tag without members, a tag of twelve members, the same with amounts hidden, a
// 900 px window, the delete confirmation and a failed export's toast.

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/pages.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/window/frame/window_frame.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace tag_detail_sheet_parts {

namespace edit = app::state::tag_edit;
// Shared by the host, the frame's root and the host's initial resize, so the pictures on this
// sheet differ in width alone, never in height.
constexpr int kHeight = 820;

// Holds every timer: the page stays between two tags.
class HeldScheduler final : public app::animation::Scheduler {
 public:
  // The callback is dropped, not queued, so nothing handed to this scheduler can run later. A page
  // that waits for such a callback to leave its loading state stays in it, however many event
  // passes settle() makes.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// The texts are the source and the numbers are parsed back from them, so "$5,210.40" and its
// numeric value cannot drift apart. `pct` is in percentage points, "4.25" for 4.25%, unlike the
// fraction that quote() takes.
app::state::PositionRow position(const std::string& ticker, const std::string& qty, const std::string& value,
                                 const std::string& weight, const std::string& change, const char* pct) {
  app::state::PositionRow r;
  // Id and symbol are both the bare ticker. add_tag() passes the ticker twice for a member in the
  // same way, which is what lets a position be matched to a tag's member.
  r.security_id = r.symbol = ticker;
  r.name = ticker + " Holdings";
  r.quantity = core::money_fmt::parse_number_text(qty);
  r.quantity_text = qty;
  r.value_text = value;
  r.value = core::money_fmt::parse_number_text(value);
  r.weight_text = weight;
  r.weight_pct = core::money_fmt::parse_number_text(weight);
  r.day_change_text = change;
  // An empty change text is not parsed, and the number keeps its default.
  if (!change.empty()) r.day_change = core::money_fmt::parse_number_text(change);
  r.price_text = "$100.00";
  r.day_change_pct = core::dec(pct);
  r.day_change_non_negative = !r.day_change_pct->is_negative();
  return r;
}

// The day's move comes as a fraction, so 4.25% is "0.0425" here and "4.25" in position(). Mixing
// the two up would put the move out by a factor of a hundred.
app::state::QuoteRow quote(const std::string& ticker, const char* fraction) {
  app::state::QuoteRow q;
  q.security_id = q.symbol = ticker;
  q.name = ticker + " Holdings";
  q.price_text = "$42.00";
  q.day_change_fraction = core::dec(fraction);
  q.change_non_negative = !q.day_change_fraction->is_negative();
  return q;
}

// The sign that opens `amount` sets the direction: "+$24.30" gives 1 and "-$4,120.00" gives -1.
// Text without a leading plus, even an empty one, also gives -1, and the pointer must not be null.
app::state::TransactionRow txn(const std::string& id, const std::string& ticker, int day,
                               core::TransactionKind kind, const char* amount) {
  app::state::TransactionRow r;
  r.id = id;
  r.account_label = "Brokerage";
  r.symbol = r.security_id = ticker;
  r.trade_date = std::chrono::year{2026} / 11 / day;
  r.date_text = core::calendar_date_text(r.trade_date);
  r.kind = kind;
  // Every kind other than Buy and Sell is labelled as a dividend, so a row of a further kind needs
  // its own case here.
  r.kind_label = kind == core::TransactionKind::Buy    ? "Buy"
                 : kind == core::TransactionKind::Sell ? "Sell"
                                                       : "Div";
  // Quantity and price are the same in every row and are not tied to the amount: ten at $100.00
  // stands beside -$4,120.00 in the first row.
  r.quantity_text = "10";
  r.quantity = core::Decimal(10);
  r.price_text = "$100.00";
  r.amount_text = amount;
  r.direction = amount[0] == '+' ? 1 : -1;
  return r;
}

// The tag is built by the same edits the window applies, with Create first because the later edits
// find the tag by its id. The state is taken as const, since the edits write through its signals
// and not to the struct itself.
void add_tag(const app::state::AppState& s, const std::string& id, const std::string& name,
             std::optional<core::TagColor> color, bool pinned, const std::vector<std::string>& members,
             std::optional<std::string> description = {}) {
  // A default instant in place of the clock keeps the edit times the same in every run.
  const core::Instant now{};
  services::apply_tag_edit_to_window(s.subject, edit::Create{name, color, core::TagId(id)}, now);
  if (pinned) services::apply_tag_edit_to_window(s.subject, edit::SetPinned{core::TagId(id), true}, now);
  for (const std::string& m : members)
    services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId(id), m, m}, now);
  // The Create edit above carries only name, colour and id, so the description is written straight
  // into the tag list, on the tag with the matching id.
  if (description)
    s.subject.tags.update([&](std::vector<core::Tag>& tags) {
      for (core::Tag& t : tags)
        if (t.id == core::TagId(id)) t.description = description;
    });
}

// "Semiconductors": twelve members, eight held; "Fresh ideas": none.
app::state::AppState sample_state(const char* selected) {
  // `selected` should be one of the ids added below: "semis", "new" or "cloud". Each call returns
  // a state of its own, so a window on the sheet can change its selection or open a dialog without
  // touching the others.
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  s.nav.current_view.set(app::state::View::Tag);
  s.nav.previous_view.set(app::state::View::Tags);
  add_tag(s, "semis", "Semiconductors", core::TagColor::Teal, true,
          {"NVDA", "AMD", "TSM", "AVGO", "QCOM", "TXN", "MU", "ASML", "INTC", "ARM", "LRCX", "AMAT"},
          "Chip designers, foundries and equipment makers.");
  add_tag(s, "new", "Fresh ideas", core::TagColor::Pink, false, {});
  add_tag(s, "cloud", "Cloud software", core::TagColor::Blue, false, {"MSFT", "SNOW"});
  app::state::PortfolioSnapshot snap;
  // Eight of the twelve semis tickers get a position. INTC, ARM, LRCX and AMAT appear only among
  // the quotes below, which makes them members that are not held.
  snap.positions = {position("NVDA", "40", "$5,210.40", "+6.10%", "+$212.30", "4.25"),
                    position("AMD", "55", "$8,030.00", "+9.40%", "-$101.20", "-1.24"),
                    position("TSM", "30", "$4,410.90", "+5.20%", "+$30.10", "0.69"),
                    position("AVGO", "12", "$3,120.00", "+3.70%", "+$8.40", "0.27"),
                    position("QCOM", "25", "$4,050.00", "+4.80%", "-$60.75", "-1.48"),
                    position("TXN", "18", "$3,240.00", "+3.80%", "-$3.24", "-0.10"),
                    position("MU", "50", "$4,600.00", "+5.40%", "+$144.90", "3.25"),
                    position("ASML", "4", "$2,960.00", "+3.50%", "-$88.80", "-2.91")};
  // For held tickers these repeat the percentages above divided by a hundred, for example -1.24
  // and -0.0124 for AMD. AVGO differs: 0.27 as a position, exactly zero as a quote. LRCX's 0.00004
  // is 0.004%, which reads 0.00 at two decimals, so both cases around zero are on the page.
  for (const auto& [ticker, fraction] : std::vector<std::pair<std::string, const char*>>{{"NVDA", "0.0425"},
                                                                                         {"AMD", "-0.0124"},
                                                                                         {"TSM", "0.0069"},
                                                                                         {"AVGO", "0"},
                                                                                         {"QCOM", "-0.0148"},
                                                                                         {"TXN", "-0.001"},
                                                                                         {"MU", "0.0325"},
                                                                                         {"ASML", "-0.0291"},
                                                                                         {"INTC", "0.0101"},
                                                                                         {"ARM", "-0.0212"},
                                                                                         {"LRCX", "0.00004"},
                                                                                         {"AMAT", "0.0155"}})
    snap.quote_rows.emplace(ticker, quote(ticker, fraction));
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  s.portfolio.transaction_rows.set({txn("t1", "NVDA", 18, core::TransactionKind::Buy, "-$4,120.00"),
                                    txn("t2", "AMD", 14, core::TransactionKind::Sell, "+$1,480.00"),
                                    txn("t3", "TXN", 9, core::TransactionKind::Dividend, "+$24.30"),
                                    txn("t4", "MU", 3, core::TransactionKind::Buy, "-$2,210.00")});
  // Indexing the map creates the entry, so NVDA and MU get overviews that hold nothing but an
  // earnings date, and the other members get none.
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  // The earnings dates count from the day of rendering, so they stay nine and twenty-three days
  // ahead whenever the sheet is made. The transactions above keep fixed dates in November 2026.
  const std::chrono::sys_days today{data::local_today()};
  (*overviews)["NVDA"].earnings.emplace().next_earnings_date = core::Date{today + std::chrono::days{9}};
  (*overviews)["MU"].earnings.emplace().next_earnings_date = core::Date{today + std::chrono::days{23}};
  s.loaded.overviews.set(std::move(overviews));
  s.subject.selected_tag.set(core::TagId(selected));
  return s;
}

// The window frame at `width` with the tag layers, the given toasts, the tag page built
// on `scheduler` (none: the window's).
toolkit::View* window(const app::state::AppState& s, int width,
                      std::shared_ptr<app::animation::Scheduler> scheduler = nullptr,
                      std::optional<app::toast::EntryList> toasts = std::nullopt) {
  // The host is created without a parent and returned as a raw pointer; the sheet passes it on to
  // captioned(), which places it in the grid.
  auto* host = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord fixed;
  fixed.width = app::theme::Length::px(width);
  fixed.height = app::theme::Length::px(kHeight);
  fixed.align_items = app::theme::AlignItems::Stretch;
  host->set_layer(0, fixed);
  // The size is set on the widget as well as in the style, so the host already has it while the
  // frame is being built, before any layout has run.
  host->resize(width, kHeight);
  frame::FrameInputs in;
  in.parts = ::vek::app::ui::startup::frame_pages();
  // The full set of builders comes first and the tag page's own is replaced after it; in the other
  // order the replacement would be lost. The replacement captures the state and the scheduler by
  // value, so it can still be called after this function has returned.
  in.pages = views::page_builders(s);
  if (scheduler)
    in.pages.set(app::state::View::Tag, [s, scheduler] { return tags::tag_detail_frame(s, scheduler); });
  in.modals.tag_layers = views::tag_layers(s);
  if (toasts) in.toasts = *toasts;
  frame::Frame f = frame::build_window_frame(host, s, std::move(in));
  f.root->set_layer(1, fixed);
  host->add(f.root);
  return host;
}

// Replaced bodies leave through deferred deletes, which a bare event pass does not run.
void settle() {
  // At least eight passes run even when nothing is pending, because events can post further
  // events. After that the loop goes on only while later turns wait, and stops at 1024 passes so
  // that a turn which keeps queueing another cannot hang the sheet.
  for (int i = 0; i < 8 || (i < 1024 && toolkit::later_turns_pending() > 0); ++i) {
    QCoreApplication::processEvents();
    // A null receiver means the pending deletes of every object are carried out, not those of one
    // widget.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace tag_detail_sheet_parts
}  // namespace

void tag_detail_sheet(toolkit::View& page) {
  using namespace tag_detail_sheet_parts;
  // Declared outside the lambda because the scrolling at the end needs this window after it has
  // been shown and laid out.
  toolkit::View* lower = nullptr;
  page.scope().run([&] {
    auto* grid = flow(32, 28, app::theme::AlignItems::Start);

    {  // Moving from one tag to another: the loading bars until the new tag's page.
      const app::state::AppState s = sample_state("semis");
      toolkit::View* w = window(s, 1280, std::make_shared<HeldScheduler>());
      // The selection changes after the window was built on "semis", which makes this a move
      // between tags and not a first load. With the held scheduler the page then stays at its
      // loading bars.
      s.subject.selected_tag.set(core::TagId("cloud"));
      grid->add(captioned(QStringLiteral("loading: moving to another tag"), w));
    }
    grid->add(captioned(QStringLiteral("no-members: \"Fresh ideas\""), window(sample_state("new"), 1280)));
    grid->add(
        captioned(QStringLiteral("loaded: twelve members, eight held"), window(sample_state("semis"), 1280)));
    {
      // current() may return null, in which case a default context stands in. The copy is taken
      // before masking, so that the context in force can be put back afterwards.
      const app::ui_context::UiContext* installed = app::ui_context::current();
      const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
      app::ui_context::UiContext masked = saved;
      // The copy gets a new signal. Setting the existing one to true would also hide the amounts
      // in windows already built with it.
      masked.hide_amounts = reactive::create_signal(true);
      // The masked context has to be installed while the window is built and replaced right after
      // it, or the entries that follow would be built with hidden amounts too. The state's own
      // preference is set as well, before building, so the two agree.
      app::ui_context::install(masked);
      app::state::AppState s = sample_state("semis");
      s.prefs.hide_amounts.set(true);
      grid->add(captioned(QStringLiteral("amounts-hidden"), window(s, 1280)));
      app::ui_context::install(saved);
    }
    grid->add(captioned(QStringLiteral("narrow-900"), window(sample_state("semis"), 900)));
    {
      const app::state::AppState s = sample_state("semis");
      toolkit::View* w = window(s, 1280);
      // Set after the window is built, so the dialog opens through the frame's reaction to the
      // signal. The name and the count of 12 are typed by hand and must follow the "semis" tag in
      // sample_state().
      s.nav.delete_tag_confirmation.set(
          app::state::DeleteTagConfirmation{core::TagId("semis"), "Semiconductors", 12});
      grid->add(captioned(QStringLiteral("delete-dialog"), w));
    }
    {
      const app::state::AppState s = sample_state("semis");
      app::toast::ToastEntry entry;
      entry.toast.title = "Export failed";
      entry.toast.body = "Couldn't write the file: permission denied";
      entry.toast.kind = app::toast::ToastKind::Error;
      entry.toast.id = 1;
      // The toast is visible from the start, so the picture does not depend on an entry step. Its
      // scope hangs under the root scope and not under the page's.
      entry.visible = reactive::create_signal(true);
      entry.scope = reactive::Scope::root().child();
      const app::toast::EntryList toasts =
          reactive::create_signal(std::vector<app::toast::ToastEntry>{entry});
      grid->add(captioned(QStringLiteral("error: a failed export"), window(s, 1280, nullptr, toasts)));
    }
    // The lower modules of the loaded page: the exposure bar and the transactions.
    lower = window(sample_state("semis"), 1280);
    grid->add(captioned(QStringLiteral("loaded, scrolled to the lower modules"), lower));
    page.add(grid);
  });
  page.show();
  settle();
  settle_geometry(page);
  // The search starts from `lower`, since the other windows on the sheet hold tag pages as well
  // and a search from `page` could find one of those.
  if (QWidget* body = lower ? lower->findChild<QWidget*>(QStringLiteral("tag-detail-page")) : nullptr)
    if (auto* area = body->findChild<QScrollArea*>()) {
      // The bar's maximum is known only once the content has been laid out, which is why this
      // follows the settling above. Earlier it could still be zero and the page would stay at the
      // top.
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      // Scrolling can queue new work for the modules it brings into view, so the events are run
      // once more before the picture.
      settle();
    }
}

}  // namespace vek::app::ui::gallery
