// The AI Agents settings section offscreen over fake window handles: its fourteen parts in
// order, the copy fields, the switches' enabled rule and write-back, and the activity
// block read on build, on Refresh and while it is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "agent/activity.h"
#include "agent/socket/presence.h"
#include "app/logic/pages/settings/agents.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/agents_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/datetime.h"

namespace vek::app::ui::settings {
namespace {

namespace logic = app::settings;

// Builds the agents settings section in an offscreen window from hand-made inputs, then checks
// what it shows, writes and copies. SetUp fills `in`, a test changes what it needs there, and only
// then calls build(), which hands `in` to the section. After that a test finds widgets by object
// name, clicks them, and compares label texts, switch states, `writes` and `clipboard->copied`.
// The section shares `presence` and `log` with the fixture, so a test plays the server by changing
// them and then waits, or clicks, for the section to read them again.
class AgentsFakeClipboard final : public app::platform::Clipboard {
 public:
  // Keeps each text in call order and reports success every time, so a test can compare the whole
  // history of copies, not just the last one.
  app::platform::ClipboardOutcome set_text(const std::string& text) override {
    copied.push_back(text);
    return app::platform::ClipboardOutcome::Copied;
  }
  std::vector<std::string> copied;
};

class SettingsAgentsSection : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    UiContextTest::SetUp();
    // The signals are created in the same scope that build() later runs the section in. All
    // switches start off, so a test that needs access on has to set or click it.
    scope.run([&] {
      in.access = reactive::create_signal(false);
      for (auto& cap : in.capabilities) cap = reactive::create_signal(false);
      in.skills_export = reactive::create_signal(std::optional<app::state::SkillsExport>());
    });
    // Each write is appended as a key and value pair, so comparing `writes` checks order and
    // number as well as content. The writer is held by pointer, and a null one means that nothing
    // can be written.
    in.writer = std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
        [this](const std::string& key, const std::string& value) { writes.emplace_back(key, value); });
    // The bridge's path is derived from this one: it stays in the same folder and the file name
    // becomes vek-mcp, so bin/vek gives bin/vek-mcp.
    in.executable = std::filesystem::path("/opt/my apps/vek/bin/vek");
    in.clipboard = clipboard;
    in.presence = presence;
    in.activity = log;
    window = new QWidget;
    window->resize(900, 800);
  }
  // Deleting the window also deletes the host and the page, which are its Qt children. This and
  // the pending events come before the base tear-down, so the widgets are gone while the fixture
  // they were built on still stands.
  void TearDown() override {
    delete window;
    QApplication::processEvents();
    UiContextTest::TearDown();
  }
  // Call this once per test, after `in` is ready: it gives the window its layout, and Qt refuses a
  // second layout on the same widget. The window is really shown, because the status block reads
  // on its own only while visible.
  toolkit::View* build() {
    toolkit::View* page = scope.run([&] { return agents_section(in); });
    // The page sits in a host as the window's page area holds it, so a test can leave it.
    host = new QWidget(window);
    (new QVBoxLayout(host))->addWidget(page);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(host);
    window->show();
    QApplication::processEvents();
    return page;
  }
  // Searches all descendants, not just direct children, and keeps those that have both the name
  // and the type W. Names may repeat, as the headings and activity rows do; no match gives an
  // empty vector.
  template <class W = QWidget>
  std::vector<W*> all(const QString& name) const {
    std::vector<W*> out;
    for (auto* w : window->findChildren<W*>(name)) out.push_back(w);
    return out;
  }
  template <class W = QWidget>
  W* one(const QString& name) const {
    auto found = all<W>(name);
    return found.empty() ? nullptr : found.front();
  }
  // A missing label gives an empty string, which Qt treats as equal to "", so compare against
  // non-empty text to prove that the label exists.
  QString text(const QString& name) const {
    auto* l = one<toolkit::TextLabel>(name);
    return l ? l->text() : QString();
  }
  // A null widget fails the test and returns from this helper only; the calling test goes on.
  // Events are processed after the click, so its queued effects are in place when the caller
  // checks.
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
  }

  logic::AgentsInputs in;
  std::shared_ptr<AgentsFakeClipboard> clipboard = std::make_shared<AgentsFakeClipboard>();
  std::shared_ptr<agent::socket::AgentPresence> presence = std::make_shared<agent::socket::AgentPresence>();
  std::shared_ptr<agent::ActivityLog> log = std::make_shared<agent::ActivityLog>();
  std::vector<std::pair<std::string, std::string>> writes;
  QWidget* window = nullptr;
  QWidget* host = nullptr;
};

TEST_F(SettingsAgentsSection, FifteenPartsInOrderAndTheFieldsCopyWhatTheyShow) {
  toolkit::View* page = build();
  // Only the page's direct children count here, in the order they were added; the cast drops those
  // that are not widgets, such as a layout.
  std::vector<QString> names;
  for (QObject* child : page->children())
    if (auto* w = qobject_cast<QWidget*>(child)) names.push_back(w->objectName());
  const std::vector<QString> expected = {
      "settings-agents-heading",    "settings-agents-access",     "settings-agents-heading",
      "settings-agents-capability", "settings-agents-capability", "settings-agents-capability",
      "settings-agents-capability", "settings-agents-capability", "settings-agents-summary",
      "settings-agents-heading",    "settings-agents-connect",    "settings-agents-heading",
      "settings-agents-skills",     "settings-agents-heading",    "settings-agents-status"};
  EXPECT_EQ(names, expected);

  EXPECT_EQ(text("settings-agents-bridge-path"), QStringLiteral("/opt/my apps/vek/bin/vek-mcp"));
  EXPECT_EQ(text("settings-agents-register"),
            QStringLiteral("claude mcp add vek -- /opt/my apps/vek/bin/vek-mcp"));
  EXPECT_EQ(one(QStringLiteral("settings-agents-bridge-note")), nullptr);
  click(one(QStringLiteral("settings-agents-register")));
  EXPECT_EQ(clipboard->copied,
            std::vector<std::string>{"claude mcp add vek -- /opt/my apps/vek/bin/vek-mcp"});
  EXPECT_EQ(all(QStringLiteral("settings-agents-prompt")).size(), 8u);
}

TEST_F(SettingsAgentsSection, AnUnresolvedExecutableShowsTheBareNameAndTheNote) {
  in.executable = std::nullopt;
  build();
  EXPECT_EQ(text("settings-agents-bridge-path"), QStringLiteral("vek-mcp"));
  EXPECT_EQ(text("settings-agents-register"), QStringLiteral("claude mcp add vek -- vek-mcp"));
  EXPECT_NE(one(QStringLiteral("settings-agents-bridge-note")), nullptr);
}

// The folder is moved while Vek runs: the next time the window shows a page, the field reads
// the socket again, and a click copies what it shows.
TEST_F(SettingsAgentsSection, TheCommandCopiedNamesTheSocketWhereTheFolderIsNow) {
  // The path is held by shared pointer and captured by the lambda, so the test can move the folder
  // after the section has been given its inputs.
  auto socket = std::make_shared<std::filesystem::path>("/srv/my books/agent/agent.sock");
  in.socket = [socket] { return std::optional<std::filesystem::path>(*socket); };
  scope.run([&] { in.current_view = reactive::create_signal(app::state::View::Settings); });
  build();
  const std::string before =
      "claude mcp add vek -- /opt/my apps/vek/bin/vek-mcp --socket '/srv/my books/agent/agent.sock'";
  EXPECT_EQ(text("settings-agents-register").toStdString(), before);
  click(one(QStringLiteral("settings-agents-register")));

  *socket = "/srv/moved/agent/agent.sock";
  // The view already is Settings, so the test goes to another view and back to produce a change
  // that the section can react to.
  in.current_view.set(app::state::View::Holdings);
  in.current_view.set(app::state::View::Settings);
  QApplication::processEvents();
  const std::string after =
      "claude mcp add vek -- /opt/my apps/vek/bin/vek-mcp --socket /srv/moved/agent/agent.sock";
  EXPECT_EQ(text("settings-agents-register").toStdString(), after);
  click(one(QStringLiteral("settings-agents-register")));
  EXPECT_EQ(clipboard->copied, (std::vector<std::string>{before, after}));
}

TEST_F(SettingsAgentsSection, CapabilitiesFollowAccessAndWriteOnlyTheirFlips) {
  build();
  // The same pointer is used after access is switched on, so the switch has to change state in
  // place; a rebuilt one would leave this pointer dangling.
  auto* cap = one<toolkit::View>(QStringLiteral("settings-agents-cap-agent.cap.notes"));
  ASSERT_NE(cap, nullptr);
  EXPECT_TRUE(cap->states().disabled) << "access off";
  EXPECT_EQ(text("settings-agents-summary"), QStringLiteral("Access is off: no agent can connect."));
  click(cap);
  // Index 2 must be the signal behind the notes switch clicked above; with another index this
  // check would pass without proving anything.
  EXPECT_FALSE(in.capabilities[2].get_untracked()) << "a disabled switch ignores the click";
  EXPECT_TRUE(writes.empty()) << "building writes nothing";

  click(one(QStringLiteral("settings-agents-access-switch")));
  EXPECT_TRUE(in.access.get_untracked());
  EXPECT_FALSE(cap->states().disabled);
  EXPECT_EQ(text("settings-agents-summary"),
            QStringLiteral("Every capability is off: a connected agent can use no tool."));
  click(cap);
  EXPECT_EQ(text("settings-agents-summary"),
            QStringLiteral("On: Notes. Off: Portfolio read, Market research, Tags and App control."));
  click(cap);
  // Three pairs for four clicks: the click on the disabled switch left none, and each later flip
  // wrote its own key once, with the new value as text.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"agent.enabled", "true"}, {"agent.cap.notes", "true"}, {"agent.cap.notes", "false"}};
  EXPECT_EQ(writes, expected);
}

TEST_F(SettingsAgentsSection, WithoutAWriterEverySwitchIsDisabled) {
  in.writer = nullptr;
  // Access is on here, so the capability switches can be disabled only for lack of a writer, not
  // because access is off.
  in.access.set(true);
  build();
  EXPECT_TRUE(one<toolkit::View>(QStringLiteral("settings-agents-access-switch"))->states().disabled);
  for (const logic::CapabilitySpec& spec : logic::capability_specs()) {
    auto* cap =
        one<toolkit::View>(QStringLiteral("settings-agents-cap-") + QString::fromUtf8(spec.key.data()));
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->states().disabled);
  }
  click(one(QStringLiteral("settings-agents-access-switch")));
  EXPECT_TRUE(in.access.get_untracked());
}

TEST_F(SettingsAgentsSection, ActivityIsReadOnBuildAndOnRefreshNewestTwentyFirst) {
  build();
  EXPECT_EQ(text("settings-agents-socket"), QStringLiteral("Not listening"));
  EXPECT_NE(one(QStringLiteral("settings-agents-no-activity")), nullptr);

  // Entry i is stamped i seconds after the start, so tool-24 is the newest. With 25 entries and 20
  // rows, tool-0 to tool-4 drop out.
  const core::Instant start = *core::parse_rfc3339("2026-03-05T14:02:00Z");
  for (int i = 0; i < 25; ++i)
    log->push({"tool-" + std::to_string(i), "ok", static_cast<uint64_t>(i), start + std::chrono::seconds(i)});
  presence->start_listening();
  click(one(QStringLiteral("settings-agents-refresh")));
  EXPECT_EQ(text("settings-agents-socket"), QStringLiteral("Listening, 0 sessions"))
      << "Refresh reads at once";
  const auto rows = all<toolkit::View>(QStringLiteral("settings-agents-activity-row"));
  // This has to stop the test on a mismatch, since rows.front() below is undefined on an empty
  // vector.
  ASSERT_EQ(rows.size(), 20u);
  bool newest_first = false;
  for (auto* l : rows.front()->findChildren<toolkit::TextLabel*>())
    if (l->text() == QStringLiteral("tool-24")) newest_first = true;
  EXPECT_TRUE(newest_first);
}

// Access switched on starts the server a moment later: the line must not go on saying
// "Not listening" to someone who has just turned it on, nor miss an agent connecting.
TEST_F(SettingsAgentsSection, TheStatusFollowsTheServerWhileShownWithoutRefresh) {
  build();
  ASSERT_EQ(text("settings-agents-socket"), QStringLiteral("Not listening"));
  presence->start_listening();
  // The wait runs the event loop, so the section's timer can fire, and it ends as soon as the text
  // matches; 5000 ms is only the upper limit.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return text("settings-agents-socket") == "Listening, 0 sessions"; }, 5000))
      << text("settings-agents-socket").toStdString();
  // The counter is passed by address, so it stays in scope until presence->clear() has run.
  agent::socket::SessionCounter live{1};
  presence->join("agent-1", &live);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return text("settings-agents-socket") == "Listening, 1 session"; }, 5000));
  log->push({"get_portfolio", "ok", 3, *core::parse_rfc3339("2026-03-05T14:02:00Z")});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return all<toolkit::View>(QStringLiteral("settings-agents-activity-row")).size() == 1; }, 5000));
  presence->clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return text("settings-agents-socket") == "Not listening"; }, 5000));
}

// A page left behind must not wake the window each second to read a server nobody looks at;
// shown again, it reads at once and goes on reading.
TEST_F(SettingsAgentsSection, TheStatusIsReadOnlyWhileThePageIsShown) {
  build();
  auto* status = one(QStringLiteral("settings-agents-status"));
  ASSERT_NE(status, nullptr);
  // Looks for a running timer beneath the status widget, so the polling timer has to stay a
  // descendant of it for these checks to mean anything.
  const auto polling = [&] {
    for (const QTimer* t : status->findChildren<QTimer*>())
      if (t->isActive()) return true;
    return false;
  };
  EXPECT_TRUE(polling()) << "shown";

  // Only the host is hidden and the window stays up, as when the user moves to another page;
  // hiding the whole window is checked at the end.
  host->hide();
  QApplication::processEvents();
  EXPECT_FALSE(polling()) << "a hidden page stops";
  presence->start_listening();
  // Waits one full poll interval and 300 ms more, so a timer still running would have fired and
  // changed the text to "Listening, 0 sessions".
  QTest::qWait(logic::kStatusPollMs + 300);
  EXPECT_EQ(text("settings-agents-socket"), QStringLiteral("Not listening")) << "nothing read while hidden";

  host->show();
  QApplication::processEvents();
  EXPECT_TRUE(polling()) << "a shown page resumes";
  // Checked without waiting for a poll interval, so the text must come from a read made on showing
  // and not from the timer's first tick.
  EXPECT_EQ(text("settings-agents-socket"), QStringLiteral("Listening, 0 sessions")) << "read on showing";
  agent::socket::SessionCounter live{1};
  presence->join("agent-1", &live);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return text("settings-agents-socket") == "Listening, 1 session"; }, 5000));
  presence->clear();

  // The host itself is not hidden this time; it stops being visible because its window does, and
  // polling has to end on that route too.
  window->hide();
  QApplication::processEvents();
  EXPECT_FALSE(polling()) << "a hidden window stops";
}

}  // namespace
}  // namespace vek::app::ui::settings
