// The notes page at 1280 × 820 on the seeded M notes: no notes, a note in the editor saved
// 12 s ago, the reading view of an agent's note, a new note, the 900 px page showing the
// list and then the note, the list collapsed to its rail in a wide page, and a failed save.
#include <sqlite3.h>
#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/toast/card_styles.h"
#include "app/logic/kit/toast/stack.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toast/toast_stack.h"
#include "app/ui/pages/notes/page/notes_page_view.h"
#include "bench/support/portfolio.h"
#include "data/stored/error.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace notes_page_sheet_parts {

using app::theme::Length;
using app::theme::StyleRecord;

const bench::Portfolio& m_portfolio() {
  static const bench::Portfolio p = bench::generate(bench::Size::M);
  return p;
}

// The window's state with the seeded notes (none for `empty`).
app::state::AppState notes_state(bool empty) {
  app::state::AppState s = app::state::AppState::create_empty();
  s.nav.current_view.set(app::state::View::Notes);
  if (empty) return s;
  const bench::Portfolio& m = m_portfolio();
  s.subject.notes.set(m.notes);
  s.subject.tags.set(m.tags);
  s.portfolio.accounts.set(m.accounts);
  return s;
}

std::optional<core::UserEventId> newest(const app::state::AppState& s) {
  const auto notes = s.subject.notes.get_untracked();
  if (notes.empty()) return std::nullopt;
  return std::max_element(
             notes.begin(), notes.end(),
             [](const core::UserEvent& a, const core::UserEvent& b) { return a.updated_at < b.updated_at; })
      ->id;
}

// A fixed "now" for the save's age, so the picture never moves.
core::Instant sheet_now() {
  return std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{15};
}

app::status::SaveStatus saved_ago(std::chrono::seconds age) {
  return {app::status::SaveStatus::Phase::Saved, "", sheet_now() - age};
}

// Why the save below did not reach the database, as the save job words a locked store.
const std::string& save_failure() {
  static const std::string text =
      data::stored::Error(data::sql::Error{SQLITE_BUSY, "database is locked"}).fmt();
  return text;
}

// What the editor shows once the save job answers with that failure.
app::status::SaveStatus not_saved() { return {app::status::SaveStatus::Phase::NotSaved, save_failure(), {}}; }

// The command bar's toast slot after that save: the save job's title and its reason, at the
// bar's right end, the card grown down below the bar for its lines.
QWidget* failed_save_toast() {
  const reactive::Scope scope = reactive::Scope::current().child();
  app::toast::Toast t{"Note save failed", save_failure(), 1, app::toast::ToastAction::None,
                      app::toast::ToastKind::Error};
  app::toast::ToastEntry entry{std::move(t), std::make_shared<std::chrono::steady_clock::time_point>(),
                               std::make_shared<bool>(false),
                               scope.run([] { return reactive::create_signal(true); }), scope};
  auto* bar = new toolkit::View(toolkit::Axis::Row);
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::px(48);
  s.align_items = app::theme::AlignItems::Center;
  s.justify_content = app::theme::JustifyContent::End;
  s.padding.right = 12;
  s.background = app::theme::color(core::theme::ThemeToken::BgSidebar);
  bar->set_layer(0, s);
  auto* box = new toolkit::View(toolkit::Axis::Row);
  StyleRecord size;
  size.width = Length::px(360);
  size.min_height = Length::px(app::toast::kSlotCardHeight);
  box->set_layer(0, size);
  box->add(notices::slot_card(reactive::create_signal(std::vector<app::toast::ToastEntry>{entry}), entry,
                              nullptr));
  bar->add(box);
  return bar;
}

toolkit::View* framed(QWidget* view, double width, double height, QWidget* above = nullptr) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  s.height = Length::px(height);
  s.min_height = Length::px(height);
  s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
  s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
  holder->set_layer(0, s);
  if (above) holder->add(above);
  holder->add(view);
  return holder;
}

// One state: the page built over `s`, then `after` (what the user did) applied.
toolkit::View* state(toolkit::View* into, const QString& caption, const app::state::AppState& s, double width,
                     const std::function<void(const app::state::AppState&)>& before,
                     const std::function<void(const app::state::AppState&)>& after,
                     std::optional<app::status::SaveStatus> save_status = std::nullopt,
                     QWidget* above = nullptr) {
  if (before) before(s);
  // A picture never writes the user's settings.
  QWidget* view =
      notes::notes_page(s, [](std::string_view, bool) -> std::optional<std::string> { return std::nullopt; },
                        {save_status, sheet_now});
  if (after) after(s);
  toolkit::View* frame = framed(view, width, 820, above);
  into->add(captioned(caption, frame));
  return frame;
}

}  // namespace notes_page_sheet_parts
}  // namespace

void notes_page_sheet(toolkit::View& page) {
  using namespace notes_page_sheet_parts;
  using S = app::state::AppState;
  page.scope().run([&] {
    auto* sheet = section(QStringLiteral("Notes page (1280 \u00d7 820)"));
    auto* states = flow(24, 24, app::theme::AlignItems::Start);
    state(states, QStringLiteral("empty"), notes_state(true), 1280, {}, {});
    state(
        states, QStringLiteral("loaded (saved 12 s ago)"), notes_state(false), 1280,
        [](const S& s) { s.notes.selected_note.set(newest(s)); }, {}, saved_ago(std::chrono::seconds{12}));
    state(
        states, QStringLiteral("reading (an agent's note)"), notes_state(false), 1280,
        [](const S& s) {
          const auto id = newest(s);
          s.notes.selected_note.set(id);
          if (id) s.subject.note_provenance.set({{id->str(), {"Research agent", sheet_now()}}});
        },
        [](const S& s) { s.notes.reading_view.set(true); });
    state(states, QStringLiteral("new-note"), notes_state(false), 1280,
          [](const S& s) { s.notes.new_note.set(true); }, {});
    state(states, QStringLiteral("narrow-900-list"), notes_state(false), 900, {}, {});
    // Selected before the page knows its width: the list then gives way as it would.
    state(states, QStringLiteral("narrow-900-note"), notes_state(false), 900, {}, [](const S& s) {
      s.notes.selected_note.set(newest(s));
      s.notes.list_visible.set(false);
    });
    state(
        states, QStringLiteral("collapsed-wide (rail)"), notes_state(false), 1280,
        [](const S& s) { s.notes.selected_note.set(newest(s)); },
        [](const S& s) { s.notes.list_visible.set(false); });
    // The save job answers with the toast and the editor's "Not saved" together.
    state(
        states, QStringLiteral("error (the save failed)"), notes_state(false), 1280,
        [](const S& s) { s.notes.selected_note.set(newest(s)); }, {}, not_saved(), failed_save_toast());
    sheet->add(states);
    page.add(sheet);
  });
}

}  // namespace vek::app::ui::gallery
