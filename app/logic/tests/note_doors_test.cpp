// The window's doors that save a note that is already stored, other than the notes page's
// editor, on a real database with the launchers start-up installs: each saves over the copy
// it read, so a row another program wrote after that read keeps its text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/notes/company_brief.h"
#include "app/logic/pages/notes/note_editor_save.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/pages/security/research/research_notes.h"
#include "app/logic/services/jobs/failed_note_saves.h"
#include "app/logic/services/launchers/job_launchers.h"
#include "app/logic/tests/write_jobs_fixture.h"
#include "app/logic/window/state/app_state.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/notes.h"
#include "data/sql.h"

namespace vek::app::services {
namespace {

using std::chrono::nanoseconds;
using std::chrono::time_point_cast;

class NoteDoors : public testing::WriteJobs {
 protected:
  void SetUp() override {
    WriteJobs::SetUp();
    auto opened = data::notes_vault::DiskVault::open(dir.path() / "vault");
    ASSERT_TRUE(opened.ok());
    vault = *opened;
    repo->set_vault(vault);
    env.failed_notes = std::make_shared<jobs::FailedNoteSaves>();
    // The brief's link.
    exec(
        "INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES "
        "('ACME', 'ACME', 'Acme', 'stock', 'USD', 'manual', 'held')");
    scope = reactive::Scope::root().child();
    s = scope.run([] { return state::AppState::create_empty(); });
    install_job_launchers(s, {runtime->handle(), env, nullptr, nullptr});
  }
  void TearDown() override {
    scope.dispose();
    WriteJobs::TearDown();
    // The retry tick waits on the manual clock, holding the jobs' environment (and that
    // clock): let it find the runtime stopped.
    clock->advance(std::chrono::hours(1));
  }

  core::UserEvent stored_note(const std::string& id, const std::string& title) {
    const core::Instant at = time_point_cast<nanoseconds>(testing::kJobsWall) - std::chrono::hours(24);
    core::UserEvent n = core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(),
                                                std::chrono::year{2026} / 3 / 13, std::nullopt, title,
                                                std::nullopt, std::nullopt, at, at)
                            .value();
    n.body = "first words";
    EXPECT_TRUE(data::repo::save_note(*repo, n, data::stored::AuditActor::User, true).ok());
    return n;
  }

  std::shared_ptr<data::notes_vault::DiskVault> vault;
  reactive::Scope scope;
  state::AppState s;
};

// A script (a second connection to the database) writes the note's row after the door read
// it: the row keeps the script's text, the door's text is kept beside the note's file, and
// the toast names that file (a link added from the palette carries no text: the toast says it
// was not saved, and no copy of the old text goes over one kept before). Read again, the
// door saves.
TEST_F(NoteDoors, EachDoorKeepsWhatAnotherProgramWroteAfterItReadTheNote) {
  const auto palette = palette::make_palette_state();
  struct Door {
    const char* name;
    std::string title;
    std::function<void(const core::UserEvent& read)> save;
    std::string kept;  // what the copy beside the file holds (a part of it); "": none is kept
  };
  const std::vector<Door> doors = {
      {"the palette's link", "Plan",
       [&](const core::UserEvent& read) {
         palette::dispatch(
             {s, palette, std::nullopt, clock},
             palette::command::LinkNote{read.id, core::NoteLink::security(core::SecurityId("AAPL"))});
       },
       ""},
      {"a note dialog or the chart's panel editor", "Thesis",
       [&](const core::UserEvent& read) {
         core::UserEvent mine = read;
         mine.body = "first words and mine";
         mine.updated_at = time_point_cast<nanoseconds>(clock->wall());
         notes::note_editor_save(s.shared, read)(mine);
       },
       "first words and mine"},
      {"the company brief", app::notes::brief_title("ACME"),
       [&](const core::UserEvent&) {
         s.subject.open_security.set(state::RecentSecurity{"ACME", "Acme", std::nullopt});
         security::research_notes::generate_brief(s, *clock);
       },
       "ACME"},
  };
  auto other = data::sql::Connection::open((dir.path() / "vek.db").string(), data::sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  int n = 0;
  for (const Door& door : doors) {
    SCOPED_TRACE(door.name);
    const std::string id = "ue-" + std::to_string(++n);
    const core::UserEvent read = stored_note(id, door.title);
    s.subject.notes.set({read});
    ASSERT_TRUE(
        other->execute_batch("UPDATE user_events SET body = 'their words' WHERE id = '" + id + "'").ok());

    door.save(read);
    settle();
    EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = '" + id + "'"),
              std::vector<std::string>{"their words"});
    const std::filesystem::path copy = vault->root() / data::notes_vault::unsaved_copy_path(*vault, read);
    if (door.kept.empty())
      EXPECT_FALSE(std::filesystem::exists(copy)) << "a link holds no text to keep";
    else
      EXPECT_NE(testing::read_text(copy).find(door.kept), std::string::npos) << testing::read_text(copy);
    const auto shown = toasts_shown();
    EXPECT_EQ(shown.size(), 1u);
    for (const toast::Toast& t : shown) {
      EXPECT_EQ(t.title, "Note changed outside Vek");
      EXPECT_NE(t.body.value_or("").find(door.kept.empty() ? "your change was not saved over it"
                                                           : copy.filename().string()),
                std::string::npos)
          << t.body.value_or("");
    }

    // The listing read again holds their text: the same door now saves over it.
    auto listed = box().notes.take();
    ASSERT_TRUE(listed);
    s.subject.notes.set(listed->notes);
    core::UserEvent theirs = read;
    theirs.body = "their words";
    clock->advance(std::chrono::seconds(1));
    door.save(theirs);
    settle();
    EXPECT_EQ(lines("SELECT COUNT(*) FROM audit_log WHERE detail LIKE 'updated user event " + id + "%'"),
              std::vector<std::string>{"1"});
    (void)toasts_shown();
  }
}

}  // namespace
}  // namespace vek::app::services
