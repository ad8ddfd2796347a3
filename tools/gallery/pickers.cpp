// The security and tag pickers, the sidebar's Tags group and the delete-tag dialog over the
// window frame, each state a picture of its own from a window state set up for it: the
// tags of a sample portfolio whose securities are named as the seeded ones are.

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/logic/pages/tags/sidebar_tags.h"
#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/pages.h"
#include "app/ui/pages/tags/delete_tag_dialog_view.h"
#include "app/ui/pages/tags/member_picker_view.h"
#include "app/ui/pages/tags/sidebar_tags_view.h"
#include "app/ui/pages/tags/tag_picker_view.h"
#include "app/ui/startup/frame_pages.h"
#include "app/ui/window/frame/window_frame.h"
#include "core/unicode.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace picker_shots {

namespace edit = app::state::tag_edit;
constexpr int kHeight = 820;

// Discards each callback without running it, whatever the delay. The sidebar context needs a
// scheduler, but with this one nothing it schedules can fire later and change a picture or touch a
// state that is gone. Behaviour that waits for a timer will therefore not show up in these shots.
class DropScheduler final : public app::animation::Scheduler {
 public:
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// Goes through the same edit service as the other tag changes here, one edit at a time. Create
// comes first because the pin and the members refer to the tag by its id. Members are added by a
// toggle, so list each one once. The default instant keeps the clock out of the sample.
void add_tag(const app::state::AppState& s, const std::string& id, const std::string& name,
             std::optional<core::TagColor> color, bool pinned, const std::vector<std::string>& members) {
  const core::Instant now{};
  services::apply_tag_edit_to_window(s.subject, edit::Create{name, color, core::TagId(id)}, now);
  if (pinned) services::apply_tag_edit_to_window(s.subject, edit::SetPinned{core::TagId(id), true}, now);
  for (const std::string& m : members)
    services::apply_tag_edit_to_window(s.subject, edit::ToggleMember{core::TagId(id), m, m}, now);
}

// Without tags the state stops at a ready portfolio on the Tags page with the sidebar open. With
// them it has six: three pinned, two without a colour and one without members. XAAA is in both
// Semiconductors and Big Tech, so a picker opened on it has more than one tag to mark.
app::state::AppState base_state(bool with_tags) {
  app::state::AppState s = app::state::AppState::create_empty();
  s.portfolio.portfolio_not_ready.set(false);
  s.nav.sidebar_visible.set(true);
  s.nav.current_view.set(app::state::View::Tags);
  if (!with_tags) return s;
  add_tag(s, "semis", "Semiconductors", core::TagColor::Teal, true, {"XAAA", "XAAB", "XAAC"});
  add_tag(s, "cloud", "Cloud software", core::TagColor::Blue, true, {"XAAD", "XAAE"});
  add_tag(s, "div", "Dividend payers", std::nullopt, true, {"XAAF"});
  add_tag(s, "watch", "Watchlist", core::TagColor::Orange, false, {"XAAG", "XAAH"});
  add_tag(s, "tech", "Big Tech", std::nullopt, false, {"XAAA", "XAAD"});
  add_tag(s, "energy", "Energy", core::TagColor::Yellow, false, {});
  return s;
}

core::SearchHit hit(const std::string& ticker, const std::string& name) {
  core::SearchHit h;
  h.target = core::SecurityId(ticker);
  h.ticker = ticker;
  h.name = name;
  return h;
}

// The local index of the sample: securities whose ticker or name holds the query.
std::vector<core::SearchHit> sample_index(std::string_view query, size_t limit) {
  static const std::vector<core::SearchHit> all{
      hit("XAAA", "Xenon Analog Devices"), hit("XAAB", "Xavier Aerospace Holdings"),
      hit("XAAC", "Xcel Advanced Circuits"), hit("XAAD", "Xandr Cloud Systems Incorporated International"),
      hit("XAAE", "Xylem Data Services")};
  std::vector<core::SearchHit> out;
  // Query, ticker and name are all lowered, so case does not matter, and a match may start
  // anywhere. "xa" finds all five by ticker, "cloud" finds XAAD by name and "zzzz" finds none.
  // Hits keep the order of the list and stop at `limit`; an empty query matches each row.
  const std::string q = core::unicode::to_lower(query);
  for (const core::SearchHit& h : all)
    if (out.size() < limit && (core::unicode::to_lower(h.ticker).find(q) != std::string::npos ||
                               core::unicode::to_lower(h.name).find(q) != std::string::npos))
      out.push_back(h);
  return out;
}

// What a shot may change in the frame itself. The builder returns a new widget for the sidebar's
// body.
struct Frame {
  std::function<QWidget*()> sidebar;  // none: the pages list
};

// One state: the window frame `width` wide with the pickers and the dialog over it, set up
// by `setup` once it is shown, grabbed when it stands still.
QImage picture(const app::state::AppState& s, int width, const std::function<void(QWidget& window)>& setup,
               Frame extra = {}) {
  QImage image;
  // Signals and effects made for this picture belong to a scope of its own, so disposing of it
  // leaves nothing reacting when the next picture is built.
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    auto* page = new toolkit::View(toolkit::Axis::Column);
    // Lets Qt lay out and paint the page as a shown widget without a window appearing on the
    // screen.
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->setFixedSize(width, kHeight);
    frame::FrameInputs in;
    in.parts = ::vek::app::ui::startup::frame_pages();
    in.pages = views::page_builders(s);
    in.sidebar_body = extra.sidebar;
    frame::Frame f = frame::build_window_frame(page, s, std::move(in));
    app::theme::StyleRecord fixed;
    fixed.width = app::theme::Length::px(width);
    fixed.height = app::theme::Length::px(kHeight);
    f.root->set_layer(1, fixed);
    page->add(f.root);
    // Runs on the built frame just before this function shows it. A state that needs the window
    // shown first, such as one that types into a field, has to show it itself.
    setup(*page);
    page->show();
    settle_geometry(*page);
    // The image holds its own pixels, so it outlives the page. The page is deleted inside the
    // scope, before the signals its views read are disposed of.
    image = page->grab().toImage();
    delete page;
  });
  scope.dispose();
  QApplication::processEvents();
  return image;
}

// Finds the container by object name, then the first line edit inside it. Real key clicks run the
// field's own input handling, which setting the text would not. If either is not found, nothing is
// typed and no error is raised.
void type(QWidget& window, const char* field, const char* text) {
  if (auto* box = window.findChild<QWidget*>(QString::fromUtf8(field)))
    if (auto* edit = box->findChild<QLineEdit*>()) QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Supplies the local search alone. The remote side's rows, progress and failure are written
// straight into the picker's signals by the states below.
member_picker::Overlay security_picker_on(QWidget& window, const app::state::AppState& s) {
  window::SymbolSearchServices services;
  services.local = sample_index;
  return member_picker::overlay(&window, s, services);
}

}  // namespace picker_shots
}  // namespace

QImage security_picker_shot(QSize size, const std::string& theme) {
  using namespace picker_shots;
  using state::SecurityPickerTarget;
  const SecurityPickerTarget semis{SecurityPickerTarget::ForTag{"semis", "Semiconductors"}};
  std::vector<Shot> shots;
  // Each state starts from a fresh window state, so a query or flag set in one cannot carry over
  // into the next. `act` has finished by the time this returns, which is why the callers' lambdas
  // may capture by reference.
  auto state_shot = [&](const char* caption, int width,
                        std::function<void(const member_picker::Overlay&)> act) {
    const app::state::AppState s = base_state(true);
    shots.push_back({QString::fromUtf8(caption), picture(s, width, [&](QWidget& window) {
                       const member_picker::Overlay o = security_picker_on(window, s);
                       act(o);
                     })});
  };
  state_shot("choose-tag: opened on the tags page, typing filters the tags", 1280,
             [](const member_picker::Overlay& o) { o.picker.target.set(SecurityPickerTarget{}); });
  state_shot("empty-prompt: a tag chosen, nothing typed", 1280,
             [&](const member_picker::Overlay& o) { o.picker.target.set(semis); });
  // This state, "unavailable" and "no-match" share a query that no local row matches. They differ
  // by flag alone: searching set, failed set, or neither.
  state_shot("searching: 'zzzz' while the remote search runs", 1280, [&](const member_picker::Overlay& o) {
    o.picker.target.set(semis);
    o.picker.query.set("zzzz");
    o.picker.searching.set(true);
  });
  state_shot("loaded: local rows, then remote ones; XAAA to XAAC already in the tag", 1280,
             [&](const member_picker::Overlay& o) {
               o.picker.target.set(semis);
               o.picker.query.set("xa");
               // The query matches all five local rows. The second remote row is XAAA again in
               // lower case, so the list meets one security from both sources under different
               // spellings.
               o.picker.remote.set({{"XABZ", "Xenith Biotech (remote)", "NMS", "EQUITY"},
                                    {"xaaa", "Xenon Analog Devices", "NMS", "EQUITY"},
                                    {"XACQ.TO", "Xact Quarry Corp.", "TOR", "EQUITY"}});
               o.picker.selected.set(1);
             });
  state_shot("unavailable: the remote search failed and nothing local matched", 1280,
             [&](const member_picker::Overlay& o) {
               o.picker.target.set(semis);
               o.picker.query.set("zzzz");
               o.picker.failed.set(true);
             });
  state_shot("no-match: the remote search answered with nothing", 1280, [&](const member_picker::Overlay& o) {
    o.picker.target.set(semis);
    o.picker.query.set("zzzz");
  });
  state_shot("narrow-600: the loaded list in a 600 px window", 600, [&](const member_picker::Overlay& o) {
    o.picker.target.set(semis);
    o.picker.query.set("xa");
  });
  return shot_grid(shots, size, theme == "Light Vek");
}

QImage tag_picker_shot(QSize size, const std::string& theme) {
  using namespace picker_shots;
  std::vector<Shot> shots;
  const state::SecurityTarget xaaa{"XAAA", "XAAA", "Xenon Analog Devices"};
  auto state_shot = [&](const char* caption, int width, bool with_tags, const char* typed) {
    const app::state::AppState s = base_state(with_tags);
    // Replaces the Tags page that `base_state` selects.
    s.nav.current_view.set(state::View::Holdings);
    shots.push_back({QString::fromUtf8(caption), picture(s, width, [&](QWidget& window) {
                       tags::tag_picker(&window, s);
                       s.nav.tag_picker_target.set(xaaa);
                       if (typed) {
                         // The field must exist before it can be typed into, so the window is
                         // shown and its events are run first; otherwise `type` could find no
                         // field and leave the picture untyped without a word.
                         window.show();
                         QApplication::processEvents();
                         type(window, "tag-picker-field", typed);
                       }
                     })});
  };
  state_shot("no-tags: nothing to list yet", 1280, false, nullptr);
  state_shot("loaded: 'e' typed, a create row, members marked", 1280, true, "e");
  state_shot("no-match: a lone '#' names no tag and matches none", 1280, true, "#");
  state_shot("narrow-600: every tag in a 600 px window", 600, true, nullptr);
  return shot_grid(shots, size, theme == "Light Vek");
}

QImage sidebar_tags_shot(QSize size, const std::string& theme) {
  using namespace picker_shots;
  std::vector<Shot> shots;
  auto state_shot = [&](const char* caption, bool pinned,
                        const std::function<void(const app::tags::SidebarTagsContext&, QWidget&)>& act) {
    const app::state::AppState s = base_state(true);
    // The sample always comes with three pinned tags, so the state with none takes the pins off
    // again, tag by tag.
    if (!pinned)
      for (const core::Tag& t : s.subject.tags.get_untracked())
        services::apply_tag_edit_to_window(s.subject, edit::SetPinned{t.id, false}, core::Instant{});
    s.nav.current_view.set(state::View::Tag);
    s.subject.selected_tag.set(core::TagId("cloud"));
    // Filled by the sidebar builder and read by the setup callback, which runs after the frame is
    // built. The builder is copied into a function object, so both hold a shared pointer to one
    // slot. While the slot is empty, `act` is skipped.
    auto context = std::make_shared<std::optional<app::tags::SidebarTagsContext>>();
    Frame extra;
    extra.sidebar = [s, context]() -> QWidget* {
      *context = app::tags::make_sidebar_tags_context(s, std::make_shared<DropScheduler>());
      auto* column = new toolkit::View(toolkit::Axis::Column);
      ui::components::SidebarRowSpec header;
      header.title = "Tags";
      header.kind = app::components::SidebarRowKind::SectionHeader;
      column->add(ui::components::sidebar_section(std::move(header)));
      column->add(tags::sidebar_tag_list(**context));
      // The group keeps its natural height at the top of the sidebar.
      if (auto* box = qobject_cast<QBoxLayout*>(column->layout())) box->addStretch(1);
      return column;
    };
    shots.push_back({QString::fromUtf8(caption), picture(
                                                     s, 1280,
                                                     [&](QWidget& window) {
                                                       if (*context) act(**context, window);
                                                     },
                                                     extra)});
  };
  state_shot("none-pinned", false, [](const app::tags::SidebarTagsContext&, QWidget&) {});
  state_shot("three-pinned: Cloud software's page is open", true,
             [](const app::tags::SidebarTagsContext&, QWidget&) {});
  state_shot("renaming: Dividend payers in its editor", true,
             [](const app::tags::SidebarTagsContext& c, QWidget&) {
               for (const core::Tag& t : c.app.subject.tags.get_untracked())
                 if (t.id == core::TagId("div")) app::tags::begin_rename(c, t);
             });
  state_shot(
      "menu-open: the menu of Semiconductors", true, [](const app::tags::SidebarTagsContext& c, QWidget&) {
        // The first pinned tag is Semiconductors, the first one added. `front` needs a list that
        // is not empty, so this state must keep its pins.
        const std::vector<core::Tag> pinned = app::tags::pinned_tags(c.app.subject.tags.get_untracked());
        std::vector<core::TagId> shown;
        for (const core::Tag& t : pinned) shown.push_back(t.id);
        // The rows go in before the position, so the menu has its content by the time it has a
        // place to open.
        c.app.overlays.context_menu_items.set(app::tags::pinned_tag_menu(c, pinned.front(), shown));
        c.app.overlays.context_menu_position.set(state::WindowPoint{60, 92});
      });
  return shot_grid(shots, size, theme == "Light Vek");
}

QImage delete_tag_shot(QSize size, const std::string& theme) {
  using namespace picker_shots;
  std::vector<Shot> shots;
  // Caption, tag name and count for the dialog. The count is handed over, not worked out from the
  // tags: Semiconductors has three members in the sample, yet the dialog is told twelve. The id
  // "x" belongs to no sample tag either, so these pictures rest on the confirmation's own values.
  for (const auto& one : std::vector<std::tuple<const char*, const char*, size_t>>{
           {"one security", "Dividend payers", 1}, {"twelve securities", "Semiconductors", 12}}) {
    const char* caption = std::get<0>(one);
    const std::string name = std::get<1>(one);
    const size_t count = std::get<2>(one);
    const app::state::AppState s = base_state(true);
    shots.push_back(
        {QString::fromUtf8(caption), picture(s, 1280, [&](QWidget& window) {
           tags::install_delete_tag_dialog(&window, s);
           s.nav.delete_tag_confirmation.set(state::DeleteTagConfirmation{core::TagId("x"), name, count});
         })});
  }
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
