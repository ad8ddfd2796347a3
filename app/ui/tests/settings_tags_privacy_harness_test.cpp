// The AI Agents, Tags and Privacy settings sections as a new user meets them in the real
// window on the seeded S portfolio, in one start: agent access and app control switched on, one tool called
// through vek-mcp by the official client and listed after Refresh, the skills exported into
// a folder (eight SKILL.md files); a tag created as "AI", another tag renamed to "ai" and
// merged into it (one stored tag then holds both tags' members); and Reset All Data with
// "RESET" typed: the reset job empties the data and the dialog closes with "All data reset".
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/tests/official_client.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"
#include "data/repo/tags.h"

namespace vek::app::testing {
namespace {

// Uses isVisible, so a widget counts once it and all its parents are shown. Returning null for one
// not there yet makes this usable as a wait_until condition.
QWidget* tp_shown(QWidget& window, const QString& name) {
  for (QWidget* w : window.findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

// Returns straight after the press without waiting for its effects, so callers follow it with
// wait_until or a direct check of state set by the click itself.
void tp_click(QWidget* w) {
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Gives the line edit inside the text input, which is what the key events must go to. Null means
// the input is not shown or the name belongs to another kind of widget.
QLineEdit* tp_editor(QWidget& window, const QString& name) {
  auto* input = dynamic_cast<ui::components::TextInput*>(tp_shown(window, name));
  return input ? input->editor() : nullptr;
}

// Collects security ids into a set, so two tags compare equal whatever the row order. A failed
// read looks like a tag without members, which is why the caller insists on a non-empty set before
// relying on it.
std::set<std::string> tp_members_of(data::SqliteRepository& repo, const core::TagId& tag) {
  std::set<std::string> out;
  auto rows = data::repo::list_security_tag_memberships(repo);
  if (!rows) return out;
  for (const auto& m : *rows)
    if (m.tag_id == tag) out.insert(m.security_id.str());
  return out;
}

// Answers the folder panel at once with a fixed path, so the export runs without a native dialog
// blocking the test. Saving a file is answered as a cancel.
class TpSkillsFolder final : public platform::FileChooser {
 public:
  explicit TpSkillsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::filesystem::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<std::filesystem::path> folder_panel(const platform::FilePanel&) override { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Counts at any depth. The error code overloads keep a folder that does not exist yet from
// throwing: it counts as 0, so the caller can poll while the export is still writing.
size_t tp_skill_files(const std::filesystem::path& folder) {
  size_t n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->path().filename() == "SKILL.md") ++n;
  return n;
}

// Looks for a visible label with exactly the tool's name inside the activity rows, so the same
// text elsewhere in the window does not count.
bool tp_row_lists(QWidget& window, const QString& tool) {
  for (QWidget* row : window.findChildren<QWidget*>(QStringLiteral("settings-agents-activity-row")))
    for (auto* label : row->findChildren<ui::toolkit::TextLabel*>())
      if (label->isVisible() && label->text() == tool) return true;
  return false;
}

// Runs the steps in one session because they build on each other: the tags need the seeded data,
// and the reset at the end wipes it.
TEST(SettingsTagsPrivacyEndToEnd, AgentsTagsAndResetAsANewUserMeetsThem) {
  HarnessOptions options;
  options.seed = Seed::S;
  // The folder lies beside the sandbox's data directory, which is known after the harness exists,
  // while the platform hook must be given before. The shared path bridges the two and is filled in
  // before run.
  auto skills_dir = std::make_shared<std::filesystem::path>();
  options.platform = [skills_dir](startup::Platform& p) {
    p.file_chooser = std::make_shared<TpSkillsFolder>(*skills_dir);
  };
  Harness harness(options);
  *skills_dir = harness.sandbox().data_dir().parent_path() / "Skills export";
  // A fatal assertion inside this lambda leaves the lambda alone, so the check on how the app
  // ended still runs afterwards.
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);

    // Chosen before the page opens, so Settings comes up directly on this section.
    s.nav.settings_section.set(std::string("AI Agents"));
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] { return tp_shown(window, "settings-agents-access-switch") != nullptr; }));
    tp_click(tp_shown(window, "settings-agents-access-switch"));
    ASSERT_TRUE(app.wait_until([&] {
      return s.agent.enabled.get_untracked() && s.agent.cap_read_portfolio.get_untracked();
    })) << "the first enabling switches what reads on";
    EXPECT_FALSE(s.agent.cap_app.get_untracked()) << "app control waits for its own switch";
    tp_click(tp_shown(window, "settings-agents-cap-agent.cap.app"));
    ASSERT_TRUE(app.wait_until([&] { return s.agent.cap_app.get_untracked(); }));
    // The client needs the agent's socket, and switching access on does not guarantee that the
    // file exists yet.
    const std::filesystem::path socket = harness.sandbox().data_dir() / "agent" / "agent.sock";
    ASSERT_TRUE(app.wait_until([&] { return std::filesystem::exists(socket); })) << "no agent socket";
    // Where the client is not available, the tool call and its listing are skipped and the
    // remaining steps still run.
    if (official_client_available()) {
      OfficialClient agent;
      ASSERT_TRUE(agent.start(app, harness.sandbox().data_dir())) << agent.failure;
      (void)served(agent.call(app, "get_app_state", nlohmann::json::object()));
      agent.finish(app);
      // The call was made outside the page, so the list is refreshed before looking for the row.
      tp_click(tp_shown(window, "settings-agents-refresh"));
      ASSERT_TRUE(app.wait_until([&] { return tp_row_lists(window, QStringLiteral("get_app_state")); }));
    }
    tp_click(tp_shown(window, "settings-agents-export"));
    ASSERT_TRUE(app.wait_until([&] { return tp_skill_files(*skills_dir) == 8; }));
    EXPECT_TRUE(app.wait_until([&] { return app.find_text("Skills exported") != nullptr; }));

    auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
    ASSERT_NE(root, nullptr);
    settings::select_section(root->inputs().frame, settings::SettingsSection::Tags);
    // Copied before "AI" is created, so the tag picked for merging is certain to be a different
    // one.
    const std::vector<core::Tag> seeded = s.subject.tags.get_untracked();
    ASSERT_FALSE(seeded.empty());
    const core::Tag source = seeded.front();
    // Recorded now because the merge removes this tag. Were the set empty, the comparison after
    // the merge would prove nothing about members being moved.
    const std::set<std::string> source_members = tp_members_of(app.repository(), source.id);
    ASSERT_FALSE(source_members.empty());

    ASSERT_TRUE(app.wait_until([&] { return tp_editor(window, "settings-new-tag") != nullptr; }));
    QLineEdit* field = tp_editor(window, "settings-new-tag");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("AI"));
    QTest::keyClick(field, Qt::Key_Return);
    std::optional<core::TagId> created;
    // Waits for both the stored tag and its row on screen, and keeps the new id for the check
    // after the merge.
    ASSERT_TRUE(app.wait_until([&] {
      auto tags = data::repo::list_tags(app.repository());
      if (tags)
        for (const core::Tag& t : *tags)
          if (t.name == "AI") created = t.id;
      return created.has_value() &&
             window.findChild<QWidget*>(QStringLiteral("settings-tag-row-") +
                                        QString::fromStdString(created->str())) != nullptr;
    }));

    QWidget* row = window.findChild<QWidget*>(QStringLiteral("settings-tag-row-") +
                                              QString::fromStdString(source.id.str()));
    ASSERT_NE(row, nullptr);
    // The button is looked up inside the source tag's own row, so the rename cannot land on
    // another tag.
    tp_click(row->findChild<QWidget*>(QStringLiteral("settings-tag-rename")));
    ASSERT_TRUE(app.wait_until([&] { return tp_editor(window, "settings-tag-rename-field") != nullptr; }));
    QLineEdit* rename = tp_editor(window, "settings-tag-rename-field");
    rename->setFocus();
    // Without the selection the typed letters would be added to the old name instead of replacing
    // it.
    rename->selectAll();
    QTest::keyClicks(rename, QStringLiteral("ai"));
    QTest::keyClick(rename, Qt::Key_Return);
    // "ai" differs from the stored "AI" in case alone, yet it counts as the same name and brings
    // up the merge confirmation.
    ASSERT_TRUE(app.wait_until([&] { return tp_shown(window, "settings-merge-confirm") != nullptr; }));
    tp_click(tp_shown(window, "settings-merge-confirm"));
    // Done when the source id is gone and the created tag holds exactly the recorded members. The
    // new tag had none of its own, so both tags' members together equal the source's set.
    ASSERT_TRUE(app.wait_until([&] {
      auto tags = data::repo::list_tags(app.repository());
      if (!tags) return false;
      for (const core::Tag& t : *tags)
        if (t.id == source.id) return false;
      return tp_members_of(app.repository(), *created) == source_members;
    })) << "the stored AI tag holds the merged tag's members";

    settings::select_section(root->inputs().frame, settings::SettingsSection::Privacy);
    ASSERT_TRUE(app.wait_until([&] { return tp_shown(window, "settings-reset-all-data") != nullptr; }));
    tp_click(tp_shown(window, "settings-reset-all-data"));
    ASSERT_TRUE(app.wait_until([&] { return tp_editor(window, "settings-reset-word") != nullptr; }));
    QLineEdit* word = tp_editor(window, "settings-reset-word");
    word->setFocus();
    QTest::keyClicks(word, QStringLiteral("RESET"));
    // Checks that the keystrokes reached the shared state, apart from the click that follows.
    ASSERT_EQ(s.flows.reset_confirm_text.get_untracked(), "RESET");
    ASSERT_NE(root->inputs().context.privacy.reset.reset_action, nullptr);
    tp_click(tp_shown(window, "settings-reset-confirm"));
    // Read without waiting, since the click must set the flag at once. The next wait depends on
    // it: if the flag were still false, that wait would pass before the reset had begun.
    ASSERT_TRUE(s.flows.reset_running.get_untracked()) << "the confirm click started the reset";
    ASSERT_TRUE(app.wait_until([&] { return !s.flows.reset_running.get_untracked(); }));
    EXPECT_EQ(app.find_text("Data reset failed"), nullptr);
    // Success needs both the message and the closed dialog, which may not happen in the same event
    // round.
    ASSERT_TRUE(app.wait_until([&] {
      return app.find_text("All data reset") != nullptr && tp_shown(window, "settings-reset-word") == nullptr;
    }));
    // The typed word is cleared, so another reset would need it typed again.
    EXPECT_EQ(s.flows.reset_confirm_text.get_untracked(), "");
    // Reads the repository and not the screen. The assertion on the result keeps a failed read
    // from passing as an empty list.
    auto accounts = data::repo::list_accounts(app.repository());
    ASSERT_TRUE(accounts);
    EXPECT_TRUE(accounts->empty());
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
