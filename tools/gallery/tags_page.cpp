// The tags page in the window frame, from window states set up for the picture (no tags,
// tags before the first snapshot, the dialog new and editing, a card's menu, 700 and 500 px
// windows, amounts hidden, a tag the database refused) and from the real window on the
// seeded M portfolio; and the tag bits: chips plain and hovered, and a modal card.

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/performance/derivation_runs.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/tags/tag_chips_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/in_view.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/tags/modal_card_view.h"
#include "app/ui/window/main_window.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "data/clock.h"
#include "data/repo/repository.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace tags_page_shots {

namespace edit = app::state::tag_edit;

app::state::AppState tags_state() {
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  s.nav.current_view.set(app::state::View::Tags);
  return s;
}

app::state::PositionRow position(const std::string& ticker, const std::string& qty, const std::string& value,
                                 const std::string& weight, const std::string& change, const char* pct) {
  app::state::PositionRow r;
  r.security_id = r.symbol = ticker;
  r.name = ticker + " Inc.";
  r.quantity_text = qty;
  r.value_text = value;
  r.value = core::money_fmt::parse_number_text(value);
  r.weight_text = weight;
  r.weight_pct = core::money_fmt::parse_number_text(weight);
  r.day_change_text = change;
  if (!change.empty()) r.day_change = core::money_fmt::parse_number_text(change);
  r.price_text = "$100.00";
  r.day_change_pct = core::dec(pct);
  r.day_change_non_negative = r.day_change_pct->is_zero() || !r.day_change_pct->is_negative();
  return r;
}

void add_tag(const app::state::AppState& s, const std::string& id, const std::string& name,
             std::optional<core::TagColor> color, bool pinned, const std::vector<std::string>& members) {
  const core::Instant now{};
  services::apply_tag_edit_to_window(s.subject, edit::Create{name, color, core::TagId(id)}, now);
  if (pinned) services::apply_tag_edit_to_window(s.subject, edit::SetPinned{core::TagId(id), true}, now);
  for (const std::string& m : members)
    services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId(id), m, m}, now);
}

// Seven tags, three pinned; with `snapshot` the held members' positions and the quotes of the
// watched ones, with P/E ratios and a coming earnings date. "Steady" moved by five cents on
// $12,000: its percent reads zero, bare and neutral beside the gain.
app::state::AppState sample_state(bool snapshot) {
  app::state::AppState s = tags_state();
  add_tag(s, "semis", "Semiconductors", core::TagColor::Teal, true, {"NVDA", "AMD", "TSM", "INTC"});
  add_tag(s, "cloud", "Cloud software", core::TagColor::Blue, true, {"MSFT", "SNOW", "DDOG"});
  add_tag(s, "div", "Dividend payers", std::nullopt, false, {"KO", "PG", "JNJ"});
  add_tag(s, "watch", "Watchlist", core::TagColor::Orange, false, {"SHOP", "PLTR"});
  add_tag(s, "long", "A tag with a rather long name that does not fit the card", std::nullopt, false, {"KO"});
  add_tag(s, "new", "Fresh ideas", core::TagColor::Pink, false, {});
  add_tag(s, "steady", "Steady", core::TagColor::Green, true, {"VZ"});
  if (!snapshot) return s;
  app::state::PortfolioSnapshot snap;
  snap.positions = {position("NVDA", "40", "$5,210.40", "6.1%", "+$212.30", "4.25"),
                    position("AMD", "55", "$8,030.00", "9.4%", "-$101.20", "-1.24"),
                    position("TSM", "30", "$4,410.90", "5.2%", "+$30.10", "0.69"),
                    position("MSFT", "25", "$10,352.50", "12.1%", "-$540.80", "-4.96"),
                    position("KO", "120", "$7,380.00", "8.6%", "+$12.00", "0.16"),
                    position("PG", "20", "$3,260.00", "3.8%", "-$5.40", "-0.17"),
                    position("VZ", "300", "$12,000.00", "14.0%", "+$0.05", "0.0004")};
  for (const char* watched : {"INTC", "SNOW", "DDOG", "JNJ", "SHOP", "PLTR"}) {
    snap.quote_rows.emplace(
        watched,
        app::state::QuoteRow{
            watched, watched, std::string(watched) + " Corp.", "$42.00", "+$0.42", "+1.01%", true, {}});
  }
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  auto overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
  const std::pair<const char*, const char*> pe[] = {{"NVDA", "54.2"}, {"AMD", "41.9"},  {"TSM", "23.45"},
                                                    {"INTC", "18.0"}, {"MSFT", "34.1"}, {"KO", "23.35"},
                                                    {"PG", "24.9"},   {"JNJ", "15.2"}};
  for (const auto& [ticker, ratio] : pe) (*overviews)[ticker].pe_ratio = core::dec(ratio);
  // Twelve days from the day of the rendering, so the chip reads the same every day.
  const std::chrono::sys_days today{data::local_today()};
  (*overviews)["MSFT"].earnings.emplace().next_earnings_date = core::Date{today + std::chrono::days{12}};
  s.loaded.overviews.set(std::move(overviews));
  return s;
}

// The list builds its cards over frames: true once the last is there.
// Shown cards only: a card the list replaced stays a child, hidden, until its deletion runs.
// Every tag has its card and no other card is left (a gone tag's card holds its place until
// it is deleted), each card in view has its body, and no computation of the cards' figures
// is still out on a worker.
bool every_card_built(QWidget& root, const app::state::AppState& s) {
  if (app::performance::derivations_in_flight() != 0) return false;
  const auto cards = root.findChildren<toolkit::View*>("tag-card");
  const size_t tags = s.subject.tags.get_untracked().size();
  if (static_cast<size_t>(cards.size()) != tags ||
      static_cast<size_t>(std::count_if(cards.begin(), cards.end(),
                                        [](const toolkit::View* c) { return c->isVisible(); })) != tags)
    return false;
  const auto waiting = root.findChildren<QWidget*>("tag-card-placeholder");
  return std::none_of(waiting.begin(), waiting.end(),
                      [](const QWidget* w) { return w->isVisible() && toolkit::in_view(w); });
}

// The cards' member overviews (the median P/E) come in one batch after the cards.
bool members_researched(const app::state::AppState& s) {
  const auto overviews = s.loaded.overviews.get_untracked();
  return overviews && !overviews->empty();
}

// The page of `s` in the frame, laid out with every card; `then` acts on the shown frame.
void shot(toolkit::View& page, const app::state::AppState& s, int width,
          const std::function<void(toolkit::View&)>& then = {}) {
  frame_with_pages(page, s, width);
  page.show();
  for (int i = 0; i < 64 && !every_card_built(page, s); ++i) QCoreApplication::processEvents();
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  if (!then) return;
  then(page);
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

QWidget* named(QWidget& root, const char* name) { return root.findChild<QWidget*>(QString::fromUtf8(name)); }

void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
  if (!w) return;
  QTest::mouseClick(w, button, {}, w->rect().center());
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

toolkit::View* card_named(QWidget& root, const std::string& id) {
  for (auto* v : root.findChildren<toolkit::View*>("tag-card"))
    if (v->property("tag_id").toString().toStdString() == id) return v;
  return nullptr;
}

// The first pinned card as the page shows it (top row first, then from the left); the
// cards' order among the page's children is the order they were built in, not this.
toolkit::View* first_pinned_card(QWidget& root) {
  toolkit::View* out = nullptr;
  QPoint best;
  for (auto* v : root.findChildren<toolkit::View*>("tag-card")) {
    if (!v->isVisible() || !v->findChild<QWidget*>("tag-card-pin")) continue;
    const QPoint at = v->mapTo(&root, QPoint(0, 0));
    if (!out || at.y() < best.y() || (at.y() == best.y() && at.x() < best.x())) {
      out = v;
      best = at;
    }
  }
  return out;
}

// The database refuses every new tag, as a full disk would, while the window runs; and
// takes them again, so the next sheet of the start finds it as it was.
void refuse_new_tags(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn.ok()) return;
  (void)(*conn)->execute_batch(
      "CREATE TRIGGER refuse_new_tags BEFORE INSERT ON tags BEGIN SELECT RAISE(ABORT, 'disk full'); "
      "END;");
}
void take_new_tags(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn.ok()) return;
  (void)(*conn)->execute_batch("DROP TRIGGER IF EXISTS refuse_new_tags;");
}

}  // namespace tags_page_shots
}  // namespace

void tags_page_empty_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, tags_state(), 1280);
}

void tags_page_loading_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(false), 1280);
}

void tags_page_dialog_new_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(true), 1280, [](toolkit::View& root) {
    click(named(root, "tags-new-tag"));
    if (auto* field = named(root, "tag-dialog-name")) {
      if (auto* edit = field->findChild<QLineEdit*>()) QTest::keyClicks(edit, "Semis");
    }
    click(named(root, "tag-swatch-teal"));
  });
}

void tags_page_dialog_edit_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  const app::state::AppState s = sample_state(true);
  shot(page, s, 1280, [s](toolkit::View& root) {
    click(named(root, "tag-card-name"), Qt::RightButton);
    const auto items = s.overlays.context_menu_items.get_untracked();
    s.overlays.context_menu_position.set(std::nullopt);
    if (!items.empty() && items[0].action) (*items[0].action)();
  });
}

void tags_page_menu_open_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(true), 1280, [](toolkit::View& root) {
    if (toolkit::View* card = card_named(root, "cloud"))
      click(card->findChild<QWidget*>("tag-card-count"), Qt::RightButton);
  });
}

void tags_page_loaded_fixture_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(true), 1280, [](toolkit::View& root) {
    if (toolkit::View* card = card_named(root, "semis")) click(card->findChild<QWidget*>("tag-card-toggle"));
  });
}

void tags_page_narrow_700_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(true), 700);
}

void tags_page_narrow_500_shot(toolkit::View& page) {
  using namespace tags_page_shots;
  shot(page, sample_state(true), 500);
}

QImage tags_page_amounts_hidden_shot(QSize size, const std::string& theme) {
  using namespace tags_page_shots;
  return real_window(testing::Seed::M, app::state::View::Tags, size, theme, [](testing::Running& app) {
    app.wait_until([&] { return app.find_text("PINNED") != nullptr; });
    app.wait_until([&] { return members_researched(app.state()); });
    app.wait_until([&] { return every_card_built(app.window(), app.state()); });
    app.state().prefs.hide_amounts.set(true);
    QTest::mouseMove(&app.window(), QPoint(900, 60));
    app.wait_until([] {
      const auto clock = app::ui_context::frame_clock();
      return !clock || clock->active == 0;
    });
  });
}

// A tag the database refuses to make, asked for the way the tag picker asks (made and given
// a security at once): the window shows it at once, the job's failure comes back as its
// toast and the stored tags take its place again.
QImage tags_page_error_shot(QSize size, const std::string& theme) {
  using namespace tags_page_shots;
  return real_window(testing::Seed::M, app::state::View::Tags, size, theme, [](testing::Running& app) {
    app.wait_until([&] { return app.find_text("PINNED") != nullptr; });
    app.wait_until([&] { return members_researched(app.state()); });
    app.wait_until([&] { return every_card_built(app.window(), app.state()); });
    const auto& launch = app.state().shared->callbacks.jobs.tags.tag_mutation;
    if (!launch) return;
    refuse_new_tags(app.repository());
    (*launch)(edit::CreateAndTag{"Semis", "XAAA", "XAAA", {}});
    app.wait_until([&] { return app.find_text("Couldn't create tag") != nullptr; });
    // A card's name shows only once its body is built, so the tag itself is looked for.
    app.wait_until([&] {
      return app.state().subject.tags.with_untracked([](const std::vector<core::Tag>& tags) {
        return std::none_of(tags.begin(), tags.end(), [](const core::Tag& t) { return t.name == "Semis"; });
      });
    });
    take_new_tags(app.repository());
    QTest::mouseMove(&app.window(), QPoint(900, 60));
    // The cards come again once the refused one has gone, and those after it move up.
    app.wait_until([&] { return every_card_built(app.window(), app.state()); });
    settle_geometry(app.window());
    app.wait_until([] {
      const auto clock = app::ui_context::frame_clock();
      return !clock || clock->active == 0;
    });
  });
}

QImage tags_page_loaded_shot(QSize size, const std::string& theme) {
  using namespace tags_page_shots;
  return real_window(testing::Seed::M, app::state::View::Tags, size, theme, [](testing::Running& app) {
    app.wait_until([&] { return app.find_text("PINNED") != nullptr; });
    app.wait_until([&] { return members_researched(app.state()); });
    app.wait_until([&] { return every_card_built(app.window(), app.state()); });
    // The first pinned card shows its members.
    if (toolkit::View* card = first_pinned_card(app.window()))
      click(card->findChild<QWidget*>("tag-card-toggle"));
    QTest::mouseMove(&app.window(), QPoint(900, 60));
    app.wait_until([] {
      const auto clock = app::ui_context::frame_clock();
      return !clock || clock->active == 0;
    });
  });
}

void tag_bits_sheet(toolkit::View& page) {
  auto* chips = section("Tag chips");
  auto* row = flow(24, 12, app::theme::AlignItems::Center);
  const std::vector<app::tags::TagChip> list = {{core::TagId("a"), "AI", core::TagColor::Blue},
                                                {core::TagId("b"), "Semis", core::TagColor::Teal},
                                                {core::TagId("c"), "Dividend payers", core::TagColor::Orange},
                                                {core::TagId("d"), "Watchlist", core::TagColor::Pink}};
  row->add(captioned("plain", tags::tag_chips(list, nullptr)));
  toolkit::View* hovered = tags::tag_chips(list, nullptr);
  for (auto* chip : hovered->findChildren<toolkit::View*>("tag-chip"))
    chip->pin_states(toolkit::ViewStates{.hovered = true});
  row->add(captioned("hovered", hovered));
  chips->add(row);
  page.add(chips);

  auto* cards = section("Modal card");
  auto* content = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord gap;
  gap.row_gap = 8;
  content->set_layer(0, gap);
  auto* title = new toolkit::TextLabel("A dialog's title");
  toolkit::bind(title, app::theme::subtitle_strong_text_style);
  content->add(title);
  auto* body = new toolkit::TextLabel("Its content sits 24 px inside the card's border.");
  toolkit::bind(body, app::theme::body_secondary_style);
  content->add(body);
  cards->add(captioned("420 px", tags::modal_card(content, 420)));
  page.add(cards);
}

}  // namespace vek::app::ui::gallery
