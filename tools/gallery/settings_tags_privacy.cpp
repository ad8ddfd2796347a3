// The Tags settings section (empty with and without the tag picker's key, the M portfolio's
// tags, a rename in progress, an open palette, the merge dialog, a 720 px window's column)
// and the Privacy section (each encryption status, the reset dialog typed into and while
// its reset runs).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/components/modal_card.h"
#include "app/logic/pages/settings/privacy.h"
#include "app/logic/pages/settings/tags.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/privacy_view.h"
#include "app/ui/pages/settings/tags_view.h"
#include "bench/support/portfolio.h"
#include "core/keymap/keymap.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace settings_tags_privacy_parts {

namespace logic = app::settings;
using app::theme::Length;
using app::theme::StyleRecord;

// The width goes in as layer 0's style and binds the column, not the child, so the same section
// can be pictured at 640 or 460 without knowing of it. The column has no parent yet; callers hand
// it on to `captioned`.
toolkit::View* fixed_column(double width, QWidget* child) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  col->set_layer(0, s);
  col->add(child);
  return col;
}

// Unbound is an empty keymap; bound holds exactly one binding, so the two empty states differ in
// nothing but the picker's key.
std::shared_ptr<const core::keymap::Keymap> picker_bound(bool bound) {
  if (!bound) return std::make_shared<const core::keymap::Keymap>();
  auto parsed =
      core::keymap::parse_toml("[[bind]]\nkey = \"t\"\ncontext = \"InList\"\naction = \"OpenTagPicker\"\n");
  // Text the parser refuses gives an empty keymap, so a mistake in the literal above shows up as
  // the unbound picture and not as a failed run.
  return std::make_shared<const core::keymap::Keymap>(parsed ? std::move(parsed).value()
                                                             : core::keymap::Keymap{});
}

// Each call makes signals of its own, so a click that changes one state's section can't reach
// another's. `loaded` and `bound` vary independently; without `loaded` the signals still exist and
// hold no tags and no members.
logic::TagsInputs tags_inputs(bool loaded, bool bound) {
  logic::TagsInputs in;
  std::vector<core::Tag> tags;
  using Members = std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>>;
  // Filled through this pointer before it is wrapped for the signal below; the lists inside are
  // const once stored.
  auto members = std::make_shared<Members>();
  if (loaded) {
    const bench::Portfolio m = bench::generate(bench::Size::M);
    tags = window::sorted_tags(m.tags);
    // The portfolio keeps membership as flat pairs, so they are grouped here in plain vectors
    // first: the final map's lists are const and can't be appended to. Pairs (a, 1), (b, 2), (a,
    // 3) become a: 1, 3 and b: 2. A tag without members gets no entry at all.
    std::unordered_map<core::TagId, std::vector<core::SecurityId>> lists;
    for (const auto& member : m.tag_members) lists[member.tag].push_back(member.security);
    // Bound by non-const reference so that each list is moved out; `lists` isn't read again.
    for (auto& [id, list] : lists)
      (*members)[id] = std::make_shared<const std::vector<core::SecurityId>>(std::move(list));
  }
  in.tags = reactive::create_signal(std::move(tags));
  in.members = reactive::create_signal(state::TagMemberMap(members));
  in.pending_delete = reactive::create_signal(std::optional<state::DeleteTagConfirmation>());
  in.keymap = reactive::create_signal(picker_bound(bound));
  // Edits go nowhere: a rename or recolour confirmed in the section would leave `in.tags` as it
  // was.
  in.edit = std::make_shared<const std::function<void(const state::TagMutation&)>>(
      [](const state::TagMutation&) {});
  return in;
}

// The section, then the clicks that bring it into a state.
toolkit::View* tags_state(const logic::TagsInputs& in, double width, const char* click_row_button) {
  // Built before the search, since the row buttons exist only once the section does. A null
  // `click_row_button` pictures it as built.
  toolkit::View* section = ui::settings::tags_section(in);
  if (click_row_button) {
    // The name is a Qt object name that every row's button is expected to share, so the search
    // returns one match a row.
    const auto buttons = section->findChildren<toolkit::View*>(QString::fromUtf8(click_row_button));
    // Index 1 is the second match, the second tag's button. With fewer than two matches nothing is
    // clicked and the section is pictured in its plain state, so a changed object name gives a
    // wrong picture without an error.
    if (buttons.size() > 1) buttons[1]->dispatch_click();
  }
  return fixed_column(width, section);
}

// The dialog is placed in a plain box with the modal card's style at 420, not opened over a
// window, so it can stand in the row beside the other states. The request is set on the page state
// before the dialog is built from it.
toolkit::View* merge_card(const logic::TagsInputs& in) {
  const logic::TagsPageState page = logic::create_tags_page_state();
  page.merge.set(logic::MergeRequest{core::TagId("a"), "Artificial intelligence", core::TagId("b"), "AI"});
  auto* card = toolkit::box(toolkit::Axis::Column, [] { return app::components::modal_card_style(420); });
  card->add(ui::settings::merge_tags_dialog(in, page));
  return card;
}

// The saved switch is passed apart from the status because the two may disagree, as in the
// session-override state. Without `with_toggle` the handler stays a null pointer, which stands for
// a switch that can't be offered.
logic::PrivacyInputs privacy_inputs(state::EncryptionStatus status, bool saved, bool with_toggle) {
  logic::PrivacyInputs in;
  in.status = reactive::create_signal(std::move(status));
  in.saved_switch = reactive::create_signal(saved);
  if (with_toggle) in.toggle = std::make_shared<const std::function<void(bool)>>([](bool) {});
  // The section's own reset state is closed and untyped; `reset_card` pictures the dialog by
  // itself.
  in.reset.confirm_text = reactive::create_signal(std::string());
  in.reset.open = reactive::create_signal(false);
  in.reset.in_progress = reactive::create_signal(false);
  in.reset.reset_action = std::make_shared<const std::function<void()>>([] {});
  return in;
}

// `word` is the text already typed and `running` marks a reset under way, so each moment is set
// directly without typing or clicking. The action does nothing, so no data is touched.
toolkit::View* reset_card(const std::string& word, bool running) {
  logic::ResetAllDataState reset;
  reset.confirm_text = reactive::create_signal(word);
  reset.open = reactive::create_signal(true);
  reset.in_progress = reactive::create_signal(running);
  reset.reset_action = std::make_shared<const std::function<void()>>([] {});
  auto* card = toolkit::box(toolkit::Axis::Column, [] { return app::components::modal_card_style(420); });
  card->add(ui::settings::reset_all_data_dialog(reset));
  return card;
}

}  // namespace settings_tags_privacy_parts
}  // namespace

// Five of the seven states are loaded, and each generates the M portfolio again through
// `tags_inputs`; that is the price of keeping their signals apart.
void settings_tags_sheet(toolkit::View& page) {
  using namespace settings_tags_privacy_parts;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("empty-bound"), tags_state(tags_inputs(false, true), 640, nullptr)));
  row->add(captioned(QStringLiteral("empty-unbound"), tags_state(tags_inputs(false, false), 640, nullptr)));
  row->add(captioned(QStringLiteral("loaded-M: 15 tags"), tags_state(tags_inputs(true, true), 640, nullptr)));
  row->add(captioned(QStringLiteral("renaming: the second tag"),
                     tags_state(tags_inputs(true, true), 640, "settings-tag-rename")));
  row->add(captioned(QStringLiteral("palette-open: the second tag"),
                     tags_state(tags_inputs(true, true), 640, "settings-tag-recolor")));
  row->add(captioned(QStringLiteral("merge-dialog"), merge_card(tags_inputs(true, true))));
  // No window is drawn here: 460 is the width of the page column alone, 260 less than the window
  // the caption names.
  row->add(captioned(QStringLiteral("narrow-720: the page column of a 720 px window"),
                     tags_state(tags_inputs(true, true), 460, nullptr)));
  page.add(row);
}

void settings_privacy_sheet(toolkit::View& page) {
  using namespace settings_tags_privacy_parts;
  using Kind = state::EncryptionStatus::Kind;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("on"), fixed_column(640, ui::settings::privacy_section(privacy_inputs(
                                                                 {Kind::On, ""}, true, true)))));
  // `saved` stays true while the status is off, the one state here where the saved switch and this
  // run differ in that way.
  row->add(captioned(QStringLiteral("session-override: saved on, this run unencrypted"),
                     fixed_column(640, ui::settings::privacy_section(
                                           privacy_inputs({Kind::OffByOverride, ""}, true, true)))));
  // The one state with a reason text and the one built without a toggle handler.
  row->add(captioned(
      QStringLiteral("unavailable: no handler, so no switch"),
      fixed_column(640, ui::settings::privacy_section(privacy_inputs(
                            {Kind::Unavailable, "the Secret Service is not running"}, true, false)))));
  row->add(captioned(QStringLiteral("reset-typing: RESE"), reset_card("RESE", false)));
  row->add(captioned(QStringLiteral("reset-typing: RESET"), reset_card("RESET", false)));
  // The whole word stays in the field while the reset runs, as it would after being typed.
  row->add(captioned(QStringLiteral("reset-deleting"), reset_card("RESET", true)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
