// Whole-window pictures of the frame: the page area in its states, the layers over it and a
// narrow window, each from a window state set up for the picture.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/services/jobs/startup_reads.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/pages/pages.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/startup/root_view.h"
#include "app/ui/window/frame/window_frame.h"
#include "data/themes/load.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace window_shots_parts {

using app::state::View;

std::vector<app::state::HoldingRow> sample_rows() {
  return {{"sec-aapl", "acct-1", "Brokerage", "AAPL", std::string("Apple Inc.")},
          {"sec-msft", "acct-1", "Brokerage", "MSFT", std::string("Microsoft Corp.")},
          {"sec-vti", "acct-2", "Retirement", "VTI", std::string("Vanguard Total Stock Market ETF")}};
}

// A window state with data: two accounts, three positions, the portfolio read.
app::state::AppState with_portfolio() {
  app::state::AppState s = app::state::AppState::create_empty();
  core::Account brokerage;
  brokerage.institution = "Brokerage";
  core::Account retirement;
  retirement.institution = "Retirement";
  s.portfolio.accounts.set({brokerage, retirement});
  s.portfolio.snapshot_row_count.set(3);
  s.portfolio.holding_rows.set(sample_rows());
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  return s;
}

// The frame filling the sheet's page, which stands for a window of that size.
void frame_in(toolkit::View& page, const app::state::AppState& s, int width = 1280) {
  constexpr int kHeight = 820;
  app::theme::StyleRecord bare;
  bare.padding = app::theme::Edges{0, 0, 0, 0};
  bare.row_gap = 0;
  bare.align_items = app::theme::AlignItems::Stretch;
  page.set_layer(1, bare);
  // Sized first: the frame reads the window's width as it is built.
  page.resize(width, kHeight);
  frame::FrameInputs in;
  in.parts = ::vek::app::ui::startup::frame_pages();
  in.pages = views::page_builders(s);
  frame::Frame f = frame::build_window_frame(&page, s, std::move(in));
  app::theme::StyleRecord fixed;
  fixed.width = app::theme::Length::px(width);
  fixed.height = app::theme::Length::px(kHeight);
  f.root->set_layer(1, fixed);
  page.add(f.root);
}

// The composed root (frame, layers and theme picker) filling a 1280 × 820 page. The picker
// gets no timer, so it highlights without previewing and the page keeps the sheet's theme.
startup::Root root_in(toolkit::View& page, const app::state::AppState& s) {
  constexpr int kWidth = 1280;
  constexpr int kHeight = 820;
  app::theme::StyleRecord bare;
  bare.padding = app::theme::Edges{0, 0, 0, 0};
  bare.row_gap = 0;
  bare.align_items = app::theme::AlignItems::Stretch;
  page.set_layer(1, bare);
  page.resize(kWidth, kHeight);
  startup::RootInputs in;
  in.frame.parts = ::vek::app::ui::startup::frame_pages();
  in.themes = data::themes::load_all(std::nullopt);
  startup::Root r = startup::build_root(&page, s, std::move(in));
  app::theme::StyleRecord fixed;
  fixed.width = app::theme::Length::px(kWidth);
  fixed.height = app::theme::Length::px(kHeight);
  r.frame.root->set_layer(1, fixed);
  page.add(r.frame.root);
  return r;
}

app::state::Slot<void()> slot() {
  return std::make_shared<const std::function<void()>>([] {});
}

}  // namespace window_shots_parts
}  // namespace

void overview_loading_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  // A start over a stored portfolio before its first snapshot: the window built from the
  // start-up data (no totals yet) and told what the database holds, as a real start does.
  app::state::AppState s = app::state::AppState::create(app::state::StartupData{});
  s.nav.sidebar_visible.set(true);
  app::jobs::StartupState stored;
  stored.holds_portfolio = true;
  app::startup::apply_startup_state(s, stored, false);
  frame_in(page, s);
}

void portfolio_loading_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  s.portfolio.portfolio_not_ready.set(true);
  // Before the first snapshot the window holds no totals yet.
  s.portfolio.total_value_text.set("");
  s.portfolio.change_text.set("");
  s.nav.current_view.set(View::Holdings);
  frame_in(page, s);
}

void load_failed_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  s.portfolio.portfolio_not_ready.set(true);
  // A start that failed holds no totals, as one still loading.
  s.portfolio.total_value_text.set("");
  s.portfolio.change_text.set("");
  s.portfolio.portfolio_load_error.set(std::string(
      "The database could not be opened: it is locked by another process (vek.db). Close the other "
      "copy of the application and try again."));
  s.shared->callbacks.startup_tasks.retry_portfolio_load = slot();
  s.nav.current_view.set(View::Performance);
  frame_in(page, s);
}

void context_menu_bottom_right_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  frame_in(page, s);
  auto action = std::make_shared<const std::function<void()>>([] {});
  s.overlays.context_menu_items.set({
      {"Open as chart", std::string("↗"), action, false, false},
      {"Copy weight", std::nullopt, action, false, false},
      {"", std::nullopt, action, false, true},
      {"Pin to sidebar", std::string("★"), action, true, false},
      {"Duplicate", std::nullopt, action, false, false},
  });
  s.overlays.context_menu_position.set(app::state::WindowPoint{1262, 802});
}

void holdings_drawer_open_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  s.nav.current_view.set(View::Holdings);
  s.overlays.holdings_drawer_target.set(std::pair<std::string, std::string>("acct-1", "sec-aapl"));
  frame_in(page, s);
}

void modal_note_placeholder_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  core::UserEvent note;
  note.id = core::UserEventId("ue-gallery-1");
  note.title = "Q3 earnings: services margin";
  note.body = "Services grew faster than hardware again; watch the margin guidance for next quarter.";
  s.subject.notes.set({note});
  s.overlays.note_editor_request.set(app::state::NoteEditorRequest{note.id, {}});
  frame_in(page, s);
}

void hotkey_dialog_recording_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  frame_in(page, s);
  app::state::HotkeyRequest request;
  request.label = "Open Holdings";
  app::shell::open_hotkey_dialog(s.keys, std::move(request));
  app::state::HotkeyCapture capture;
  capture.chords = {core::keymap::KeyChord{core::keymap::Key::character(U'g')},
                    core::keymap::KeyChord{core::keymap::Key::character(U'h')}};
  capture.recording = true;
  s.keys.hotkey_capture.set(capture);
}

// Ctrl+K recorded for Sync Now: the dialog names the palette as its owner and Save waits.
void hotkey_dialog_conflict_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  frame_in(page, s);
  app::state::HotkeyRequest request;
  request.label = "Sync Now";
  request.check = std::make_shared<
      const std::function<std::optional<std::string>(const std::vector<core::keymap::KeyChord>&)>>(
      [](const std::vector<core::keymap::KeyChord>&) -> std::optional<std::string> {
        return std::string("Command Palette");
      });
  app::shell::open_hotkey_dialog(s.keys, std::move(request));
  app::state::HotkeyCapture capture;
  capture.chords = {core::keymap::KeyChord{core::keymap::Key::character(U'k'), false, false, false, true}};
  s.keys.hotkey_capture.set(capture);
}

void version_banner_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  s.status.release_status.set(app::state::ReleaseStatus{2});
  frame_in(page, s);
}

void welcome_panel_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  s.shared->brokerage_linking_configured = true;
  s.shared->callbacks.brokerage.connect_account = slot();
  s.shared->callbacks.statement_file.import_statement = slot();
  s.shared->callbacks.demo.load_demo = slot();
  frame_in(page, s);
}

void main_window_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  root_in(page, with_portfolio());
}

void theme_picker_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  for (const auto& t : data::themes::load_all(std::nullopt)) {
    if (t.name == "Solarized Dark") s.prefs.theme.set(t);
  }
  startup::Root r = root_in(page, s);
  s.prefs.theme_picker_open.set(true);
  r.picker.filter_text.set("sd");
  // The first light theme left, as if the arrow had just moved onto it.
  r.picker.raw_highlight.set(1);
}

void narrow_880_shot(toolkit::View& page) {
  using namespace window_shots_parts;
  auto s = with_portfolio();
  s.nav.current_view.set(View::Holdings);
  frame_in(page, s, 880);
}

}  // namespace vek::app::ui::gallery
