/*
 * Drives the onboarding tour: finds the control a step points at, publishes its rectangle, and
 * works out the dimming, card position and wording for that step. Views put anchors in a
 * per-thread registry; when the tour opens or changes page, the effect issues a new token and
 * starts a chain of polls that look the anchor up and write to the Spotlight signals. Each poll
 * queues the next with its own PollRecord, until the token is replaced, its signal dies or the
 * scheduler goes away. From enter_step down no polling state is involved: enter_step writes to the
 * window's signals, and the rest compute from their arguments.
 */
#include "app/logic/pages/onboarding/tour.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>

#include "core/unicode.h"

namespace vek::app::onboarding {

namespace {
// Built on a thread's first call and kept as long as the thread. An anchor registered on one
// thread can't be found from another, so registering and polling have to happen on the same
// thread.
std::map<uint8_t, TourAnchor>& registry() {
  thread_local std::map<uint8_t, TourAnchor> anchors;
  return anchors;
}

// One edge off by more than half a pixel is enough. poll_anchor compares with the rectangle last
// published, not last measured, so jitter is ignored but slow drift still counts: at 0.2 px a
// poll, two polls pass unnoticed and the third, at 0.6 px, is published.
bool moved(const Rect& a, const Rect& b) {
  return std::abs(a.x0 - b.x0) > 0.5 || std::abs(a.y0 - b.y0) > 0.5 || std::abs(a.x1 - b.x1) > 0.5 ||
         std::abs(a.y1 - b.y1) > 0.5;
}

// A missing entry, an empty callback, a view without a rectangle and one at most 1 px wide or high
// all come out as nullopt, so poll_anchor has a single case for "nothing to ring".
std::optional<Rect> measure(uint8_t key) {
  const TourAnchor* a = tour_anchor(key);
  if (!a || !a->measure) return std::nullopt;
  auto r = a->measure();
  if (!r || r->width() <= 1 || r->height() <= 1) return std::nullopt;
  return r;
}

// "BRK.B" passes with five characters; "BTC-USD" fails on its length, and "usd" fails because the
// comparison is made in upper case.
bool research_ticker(std::string_view ticker) {
  if (ticker.empty() || ticker.size() > 6) return false;
  // Read as unsigned char because std::isalpha is undefined for negative values, which the bytes
  // of non-ASCII text can be where char is signed.
  for (unsigned char c : ticker)
    if (!std::isalpha(c) && c != '.') return false;
  const std::string upper = core::unicode::ascii_upper(ticker);
  return upper != "USD" && upper != "CASH";
}
}  // namespace

void register_tour_anchor(uint8_t key, TourAnchor anchor) { registry()[key] = std::move(anchor); }

// The pointer leads into the map's own node: registering other keys leaves it valid, registering
// the same key changes the anchor it points to, and clear_tour_anchors ends its life. Use it at
// once, as measure does, rather than keep it.
const TourAnchor* tour_anchor(uint8_t key) {
  auto& r = registry();
  auto it = r.find(key);
  return it == r.end() ? nullptr : &it->second;
}

void clear_tour_anchors() { registry().clear(); }

// Starts ready, without a rectangle and with token 0. The effect's first run raises the token to
// 1.
Spotlight make_spotlight() {
  return {reactive::create_signal(std::optional<Rect>()), reactive::create_signal(uint64_t{0}),
          reactive::create_signal(true)};
}

// Queues a single poll; poll_anchor calls back here to keep the chain going. A null scheduler
// queues nothing.
void schedule_anchor_poll(PollRecord record, std::shared_ptr<animation::Scheduler> scheduler) {
  if (!scheduler) return;
  // Held weakly: the scheduler holds the pending poll.
  std::weak_ptr<animation::Scheduler> weak = scheduler;
  // The callback holds its own copy of the record, so attempts and scrolled survive from poll to
  // poll just because poll_anchor passes its changed record on.
  scheduler->schedule_once(kPollPeriod, [record, weak] {
    if (auto s = weak.lock()) poll_anchor(record, std::move(s));
  });
}

void poll_anchor(PollRecord record, std::shared_ptr<animation::Scheduler> scheduler) {
  const Spotlight& s = record.spotlight;
  // A changed token means the effect has run again since this chain began, so the chain ends
  // without touching signals that now belong to another step. is_alive comes first so that a dead
  // signal isn't read.
  if (!s.token.is_alive() || s.token.get_untracked() != record.token) return;
  // Scrolling waits until the anchor can be measured and is asked for once per chain; repeating it
  // at each poll would fight a user who scrolls away.
  if (!record.scrolled && measure(record.key)) {
    if (const TourAnchor* a = tour_anchor(record.key); a && a->scroll_into_view) a->scroll_into_view();
    record.scrolled = true;
  }
  // Measured afresh, since the scroll above may have moved the view.
  const std::optional<Rect> found = measure(record.key);
  const std::optional<Rect> shown = s.anchor_rect.get_untracked();
  // moved is reached only when both rectangles exist, which makes the two dereferences valid.
  // Unchanged positions are not set again, so observers aren't woken at every poll.
  if (found.has_value() != shown.has_value() || (found && moved(*found, *shown))) s.anchor_rect.set(found);
  // Stops at the maximum instead of wrapping to 0, which would drop the count back under the limit
  // below.
  if (record.attempts < std::numeric_limits<uint32_t>::max()) ++record.attempts;
  // The count was raised just above, so without an anchor this first holds on the eighth poll,
  // about 8 x 60 = 480 ms after the step began. If the anchor vanishes later, its rectangle is
  // cleared but ready stays true.
  if (!s.ready.get_untracked() && (record.attempts > 7 || found)) s.ready.set(true);
  // Polling goes on after ready so that the ring follows layout changes. This has to be the last
  // statement: s refers into the record being moved.
  schedule_anchor_poll(std::move(record), std::move(scheduler));
}

void install_spotlight_effect(const OnboardingContext& c, const Spotlight& spot,
                              std::shared_ptr<animation::Scheduler> scheduler) {
  reactive::create_effect([c, spot, scheduler] {
    // Both signals are read up front, outside untrack, so the effect reruns when either changes.
    // Reading page behind a test of open would lose that subscription while the tour is closed.
    const bool open = c.open.get();
    const OnboardingPage page = c.page.get();
    // The token is read and written in here; a tracked read would make the effect depend on a
    // signal it sets itself.
    reactive::untrack([&] {
      const uint64_t token = spot.token.get_untracked() + 1;
      // Batched so that observers don't see the new token beside the previous step's rectangle or
      // ready value.
      reactive::batch([&] {
        spot.token.set(token);
        spot.anchor_rect.set(std::nullopt);
        spot.ready.set(!(open && is_tour_step(page)));
      });
      // Scheduled after the token is set, or the poll would carry a number that doesn't match and
      // stop. The key is the page's numeric value, so a view must register its anchor under that
      // same number.
      if (open && is_tour_step(page))
        schedule_anchor_poll({spot, token, 0, static_cast<uint8_t>(page), false}, scheduler);
    });
  });
}

// The ticker keeps the case it has in the holding, and stands in for a missing name. Holdings are
// tried in the order given: with CASH, then MSFT, the pick is MSFT.
state::RecentSecurity research_pick(const std::vector<state::HoldingRow>& holdings) {
  for (const state::HoldingRow& h : holdings)
    if (research_ticker(h.ticker)) return {h.ticker, h.name.value_or(h.ticker), std::nullopt};
  return {"AAPL", "Apple Inc.", std::nullopt};
}

void enter_step(const OnboardingContext& c, OnboardingPage step) {
  using state::View;
  switch (step) {
    case OnboardingPage::Research:
      // A security already chosen is left alone, along with its companion list. The reads are
      // untracked, so a caller inside an effect doesn't come to depend on them.
      if (!c.selected_security.get_untracked()) {
        c.selected_security.set(research_pick(c.holdings.get_untracked()));
        c.security_companion_list.set({});
      }
      // The view changes after the selection is in place, so the security page has something to
      // show when it opens. The Charts and Tags flags are likewise set before their views.
      c.current_view.set(View::Security);
      break;
    case OnboardingPage::Charts:
      c.tour_chart_flag.set(true);
      c.current_view.set(View::Chart);
      break;
    case OnboardingPage::Tags:
      c.tour_tags_flag.set(true);
      c.current_view.set(View::Tags);
      break;
    case OnboardingPage::Performance: c.current_view.set(View::Performance); break;
    case OnboardingPage::Holdings: c.current_view.set(View::Holdings); break;
    // Navigation, CommandPalette, Overview and Privacy end up here, as does a page that is no tour
    // step.
    default: c.current_view.set(View::Overview); break;
  }
}

double step_padding(OnboardingPage step) {
  switch (step) {
    case OnboardingPage::Navigation:
    case OnboardingPage::Research:
    case OnboardingPage::Performance:
    case OnboardingPage::Holdings: return 4;
    case OnboardingPage::Privacy: return 8;
    default: return 6;
  }
}

// For an anchor from (100, 50) to (300, 90), p = 4 and a 1000 x 600 window: top covers y 0 to 46,
// bottom 94 to 600, left x 0 to 96 and right x 304 to 1000, both between y 46 and 94, and the ring
// runs from (96, 46) to (304, 94).
SpotlightGeometry spotlight_geometry(std::optional<Rect> anchor, double p, Size window) {
  SpotlightGeometry g;
  const double W = window.width, H = window.height;
  // One panel dims the whole window; the other three and the ring stay unset and so hidden.
  if (!anchor) {
    g.top = Rect{0, 0, W, H};
    return g;
  }
  const Rect& a = *anchor;
  const double top = std::max(a.y0 - p, 0.0);
  const double band = std::max((a.y1 + p) - (a.y0 - p), 0.0);
  g.top = Rect{0, 0, W, std::max(a.y0 - p, 0.0)};
  g.bottom = Rect{0, std::max(a.y1 + p, 0.0), W, H};
  g.left = Rect{0, top, std::max(a.x0 - p, 0.0), top + band};
  g.right = Rect{std::max(a.x1 + p, 0.0), top, W, top + band};
  // Unlike the panels, the ring isn't held at 0, so near an edge it can reach outside the window.
  g.ring = Rect{a.x0 - p, a.y0 - p, a.x1 + p, a.y1 + p};
  return g;
}

Point place_card(std::optional<Rect> anchor, Size overlay, Size card) {
  if (!anchor) return centred_card(overlay, card);
  const Rect& a = *anchor;
  const double W = overlay.width, H = overlay.height, w = card.width, h = card.height;
  // Negative offsets are normal: a 200 px card beside a 40 px anchor starts 80 px above it.
  const double centre_y = a.y0 + ((a.y1 - a.y0) - h) / 2;
  const double centre_x = a.x0 + ((a.x1 - a.x0) - w) / 2;
  Point p;
  // 16 px separates card and anchor, 12 px is the margin to the overlay's edge. With a 1000 px
  // overlay, a 320 px card and an anchor ending at x = 300, 300 + 16 + 320 + 12 = 648 fits, so the
  // card goes to x = 316. Above is the last resort and isn't tested for room.
  if (a.x1 + 16 + w + 12 <= W)
    p = {a.x1 + 16, centre_y};
  else if (a.x0 - 16 - w >= 12)
    p = {a.x0 - 16 - w, centre_y};
  else if (a.y1 + 16 + h + 12 <= H)
    p = {centre_x, a.y1 + 16};
  else
    p = {centre_x, a.y0 - 16 - h};
  // The lower bound is applied last, so a card larger than the overlay keeps its left and top
  // edges at 12 px and overflows on the far side. std::clamp would be undefined there, with its
  // bounds crossed.
  p.x = std::max(std::min(p.x, W - w - 12), 12.0);
  p.y = std::max(std::min(p.y, H - h - 12), 12.0);
  return p;
}

bool shows_empty_hint(OnboardingPage step, bool holdings_empty) {
  return holdings_empty && (step == OnboardingPage::Research || step == OnboardingPage::Performance ||
                            step == OnboardingPage::Holdings);
}

// The keymap matters to Navigation and CommandPalette alone, and price_history to Performance.
// Navigation, Holdings and Performance without prices carry no hint; a page that is no tour step
// gets empty texts.
StepTexts step_texts(OnboardingPage step, const core::keymap::Keymap* keymap, bool price_history) {
  switch (step) {
    case OnboardingPage::Navigation:
      return {"TOUR \u00B7 NAVIGATION", "Your views live here", tour_sidebar_text(keymap), std::nullopt};
    case OnboardingPage::CommandPalette:
      return {
          "TOUR \u00B7 COMMAND PALETTE", tour_palette_title(keymap),
          "One box for everything. Type a ticker or company name to look up any security, held or not, and "
          "press Enter to open its research page. Type a verb to run an action: \"Add Security to Chart\", "
          "\"Create Tag\", \"Hide Amounts\", \"Refresh Prices\". Prefixes narrow the list: > commands, @ "
          "tickers, "
          "# "
          "tags, / notes.",
          "Try it: open the palette and type MSFT."};
    case OnboardingPage::Research:
      return {
          "TOUR \u00B7 RESEARCH", "Every security gets a research page",
          "Look up a symbol and you land here: price chart, Key Statistics, Financial Performance, Growth & "
          "Margins, Valuation, Peer Comparison, Estimates & Analysts, Ownership & Short Interest, SEC "
          "Filings, "
          "your Notes, and your own Transaction History. The highlighted controls set the range and "
          "frequency "
          "every fundamentals module uses.",
          "Right-click any module to hide, resize, or reorder it."};
    case OnboardingPage::Charts:
      return {"TOUR \u00B7 CHARTS", "Workspaces for deeper analysis",
              "A workspace holds one or more chart panes. Add symbols to a pane and overlay them (absolute, "
              "percent, "
              "or indexed), stack indicators like SMA, RSI, MACD, and Bollinger Bands, draw trendlines and "
              "levels, "
              "and pin notes to dates. Workspaces save automatically and show up in the sidebar.",
              "After the tour: press + next to Charts in the sidebar, then A to add a symbol."};
    case OnboardingPage::Tags:
      return {
          "TOUR \u00B7 TAGS", "Group securities into themes",
          "Tags collect any securities, held or on your watch, into a theme like \"AI Infrastructure\", "
          "\"Watching\", or \"Dividend Growth\". Each tag gets its own page with performance, exposure, "
          "upcoming "
          "earnings, peer comparison, and notes, and the Overview tracks every tag in one widget.",
          "After the tour: run \"Create Tag\" from the palette, then add members from any security page."};
    case OnboardingPage::Overview:
      return {
          "TOUR \u00B7 OVERVIEW", "A dashboard you can rearrange",
          "Three presets to start: Default, Focus, and Research. Every metric in the hero strip and every "
          "widget "
          "on the grid can be swapped, resized, or removed. Right-click a metric to choose from cost basis, "
          "realized and unrealized gains, time-weighted and money-weighted return, income, and more.",
          "Switch presets here, or right-click any widget to customize it."};
    case OnboardingPage::Performance:
      if (!price_history)
        return {"TOUR \u00B7 PERFORMANCE", "Your returns, once prices are in",
                "This page reads \u201CNo price history yet\u201D until Vek has prices for your holdings; "
                "they come in with a sync while Vek is online. Then it charts your portfolio\u2019s value "
                "over time, with a strip of return and risk metrics you choose and widgets for Top Movers, "
                "Money Flow, Trades, and Dividends.",
                std::nullopt};
      return {"TOUR \u00B7 PERFORMANCE", "Pick the numbers that matter to you",
              "The KPI strip shows the metrics you choose for the selected window: time-weighted and "
              "money-weighted "
              "return, annualized return, max drawdown, volatility, Sharpe, Sortino, Calmar, beta and alpha "
              "against "
              "SPY, information ratio, and 1-day VaR / CVaR. Widgets below break the period down: Top "
              "Movers, Money "
              "Flow, Trades, and Dividends.",
              "Right-click the strip to add or remove metrics, or collapse it to a chip bar."};
    case OnboardingPage::Holdings:
      return {"TOUR \u00B7 HOLDINGS", "Click a holding for detail",
              "Click any row to open a drawer with its lots, transactions, cost basis, and a price chart. "
              "Filter by "
              "account, sort any column, and save a filter set as a view you can recall from the palette.",
              std::nullopt};
    case OnboardingPage::Privacy:
      return {
          "TOUR \u00B7 PRIVACY", "Hide your balances",
          "The eye toggle next to TOTAL VALUE masks every dollar amount across the app (percentages stay "
          "visible), handy when you are sharing your screen. The same switch lives in the palette as \"Hide "
          "Amounts\".",
          "Click the highlighted eye to try it."};
    default: return {};
  }
}

}  // namespace vek::app::onboarding
