// The data folder a running Vek holds, as another process meets it: moved away with another
// put at its path, moved and put back, its encrypted copy swapped for one under another key,
// its agent socket removed. After each, the agent's and the window's next write and a quit:
// every acknowledged write is in a copy the person is told about, nothing reaches a folder
// put at the path, and the next start says what it found.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/startup/startup.h"
#include "app/logic/tests/agent_socket_client.h"
#include "app/logic/tests/startup_fakes.h"
#include "app/logic/tests/toast_fixture.h"
#include "data/age/age.h"
#include "data/at_rest.h"
#include "data/encrypt.h"
#include "data/folder_note.h"
#include "data/held_folder.h"
#include "data/keychain.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/search/index.h"
#include "data/sql.h"
#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"

namespace vek::app::services {
namespace {

namespace fs = std::filesystem;
using testing::answers_at;
using testing::TempHome;
constexpr auto kDeadline = std::chrono::seconds(30);

bool comes_true_in_time(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The note titles of a database file, sorted; "<…>" when it does not open.
std::vector<std::string> note_titles_of(const fs::path& db) {
  auto c = data::sql::Connection::open(db.string(), data::sql::OpenMode::ReadOnly);
  if (!c) return {"<" + c.error().message + ">"};
  auto rows = c->query("SELECT title FROM user_events ORDER BY title");
  if (!rows) return {"<" + rows.error().message + ">"};
  std::vector<std::string> out;
  for (const auto& r : *rows) out.push_back(r.at(0).text() ? *r.at(0).text() : "");
  return out;
}

// The note titles of an encrypted copy, opened by the age tool with the identity.
std::vector<std::string> titles_sealed(const fs::path& copy, const std::string& identity,
                                       const fs::path& scratch) {
  const auto key_file = scratch / "identity.txt";
  data::testing::write_bytes(key_file, identity + "\n");
  const auto out = scratch / "opened-by-the-tool.db";
  fs::remove(out);
  const std::string cmd = "age -d -i " + data::testing::shell_quote(key_file) + " -o " +
                          data::testing::shell_quote(out) + " " + data::testing::shell_quote(copy) +
                          " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {"<the age tool does not open " + copy.filename().string() + ">"};
  return note_titles_of(out);
}

std::string identity_of(TempHome& home) {
  auto identity = home.keystore->get(data::at_rest::kKeyService, data::at_rest::kKeyAccount);
  return identity ? std::string(identity->view()) : std::string();
}

core::UserEvent note(const std::string& id, const std::string& title) {
  const core::Instant at = core::now_utc();
  return core::UserEvent::create(core::UserEventId(id), core::NoteScope::portfolio(),
                                 std::chrono::year{2026} / 3 / 14, std::nullopt, title,
                                 std::string("written after the change"), std::nullopt, at, at)
      .value();
}

std::string save_note_line(const std::string& title) {
  return R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"save_note","arguments":{"title":")" +
         title + R"(","body":"from the agent"}}})";
}

bool served(const std::string& answer) {
  return answer.find(R"("result")") != std::string::npos &&
         answer.find(R"("isError":true)") == std::string::npos;
}

bool has_file(const fs::path& folder, const std::string& name) { return fs::exists(folder / "notes" / name); }

// The note a run that ended at its path leaves: it names the folder and no other place.
bool names_no_other_place(const fs::path& notes, const fs::path& dir) {
  const auto note = data::folder_note::read(notes, dir);
  return note && !note->moved_to && !note->rescued_to && !note->held;
}

// A book sealed twice, so its copy has a previous generation, with agent access stored on.
void seal_a_book(TempHome& home) {
  home.host.during_loop = [](startup::StartupContext& c) {
    data::SqliteRepository repo(c.db_pool);
    ASSERT_TRUE(data::repo::set_setting(repo, "agent.enabled", "true").ok());
    ASSERT_TRUE(data::repo::set_setting(repo, "agent.cap.notes", "true").ok());
  };
  for (int run = 0; run < 2; ++run) {
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  }
  home.host.during_loop = nullptr;
  ASSERT_TRUE(fs::exists(home.data_dir() / "vek.db.age.bak"));
}

TEST(HeldDataFolder, WhatAnotherProcessDoesToTheFolderLosesNoWriteAndTheNextStartSaysWhatItFound) {
  struct Case {
    const char* what;
    // Done while the window runs; gives the folder the person is told their data is in.
    std::function<fs::path(TempHome&, startup::StartupContext&)> act;
    bool moved;                 // the data stays where the folder went
    bool sealed;                // the quit encrypted it (else it is the plain vek.db, with the exit's note)
    std::string next_question;  // what the next start on the path asks; empty: nothing
    std::string next_answer;
  };
  const auto moved_dir = [](TempHome& h) { return h.home() / "moved-away"; };
  const Case cases[] = {
      {"moved away, another folder put at its path",
       [&](TempHome& h, startup::StartupContext&) {
         fs::rename(h.data_dir(), moved_dir(h));
         fs::create_directory(h.data_dir());
         // The run notes within seconds where its folder went, for a start on the path.
         const auto note =
             data::folder_note::note_file(*startup::folder_notes_dir(data::Env::process()), h.data_dir());
         EXPECT_TRUE(comes_true_in_time([&] {
           std::ifstream in(note);
           const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
           return text.find(moved_dir(h).string()) != std::string::npos;
         }));
         return moved_dir(h);
       },
       true, true, "Your data is in another folder", ""},
      {"moved away and put back",
       [&](TempHome& h, startup::StartupContext&) {
         fs::rename(h.data_dir(), moved_dir(h));
         fs::rename(moved_dir(h), h.data_dir());
         return h.data_dir();
       },
       false, true, "", ""},
      {"its encrypted copy swapped for one under another key",
       [](TempHome& h, startup::StartupContext&) {
         const auto src = h.home() / "another.db";
         data::testing::write_bytes(src, std::string("another machine's database"));
         const data::at_rest::AtRestKey other{
             data::at_rest::IdentityKey{data::age::generate_identity().value()}};
         EXPECT_TRUE(data::at_rest::write_blob(h.home() / "another.age", src, other).ok());
         fs::rename(h.home() / "another.age", h.data_dir() / "vek.db.age");
         return h.data_dir();
       },
       false, false, "Your latest data is in the plain copy", "Use the plain copy"},
      {"its agent socket removed",
       [](TempHome& h, startup::StartupContext&) {
         const auto socket = h.data_dir() / "agent" / "agent.sock";
         fs::remove(socket);
         EXPECT_TRUE(comes_true_in_time([&] { return fs::exists(socket); }))
             << "the socket was not bound again";
         return h.data_dir();
       },
       false, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    seal_a_book(home);
    const std::string identity = identity_of(home);
    fs::path told;
    home.host.during_loop = [&](startup::StartupContext& ctx) {
      ASSERT_NE(ctx.agent, nullptr);
      ASSERT_TRUE(ctx.agent->presence->wait_for([](const auto& p) { return p.listening; }, kDeadline));
      told = c.act(home, ctx);
      const auto agent = answers_at(told / "agent" / "agent.sock", {save_note_line("Agent note")});
      ASSERT_EQ(agent.size(), 1u);
      EXPECT_TRUE(served(agent[0])) << agent[0];
      EXPECT_TRUE(data::repo::save_note(*ctx.repository, note("ue-window", "Window note"),
                                        data::stored::AuditActor::User, true)
                      .ok());
    };
    {
      startup::StartupContext ctx;
      ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    }
    const fs::path book = c.moved ? moved_dir(home) : home.data_dir();
    ASSERT_EQ(told, book);
    const std::vector<std::string> both = {"Agent note", "Window note"};
    if (c.sealed) {
      EXPECT_EQ(titles_sealed(book / "vek.db.age", identity, home.home()), both);
      EXPECT_FALSE(fs::exists(book / "vek.db"));
    } else {
      EXPECT_EQ(note_titles_of(book / "vek.db"), both);
      EXPECT_TRUE(fs::exists(book / "vek.db.exit-failed"));
    }
    EXPECT_TRUE(has_file(book, "Agent note.md"));
    EXPECT_TRUE(has_file(book, "Window note.md"));
    if (c.moved) {
      EXPECT_TRUE(fs::is_empty(home.data_dir())) << "nothing reached the folder put at the path";
      ASSERT_EQ(home.alerts.notices.size(), 1u);
      EXPECT_EQ(home.alerts.notices[0].first, "Your data stays where its folder went");
      EXPECT_NE(home.alerts.notices[0].second.find(book.string()), std::string::npos)
          << home.alerts.notices[0].second;
    } else {
      EXPECT_TRUE(home.alerts.notices.empty()) << home.alerts.notices[0].first;
    }

    // The next start on the path.
    home.host.during_loop = nullptr;
    home.alerts.questions.clear();
    home.alerts.answer = c.next_answer;
    const int runs = home.host.runs;
    startup::StartupContext next;
    const int status = startup::run(home.platform(), next);
    if (c.next_question.empty()) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(home.alerts.questions.empty()) << home.alerts.questions[0].first;
      continue;
    }
    ASSERT_EQ(home.alerts.questions.size(), 1u);
    EXPECT_EQ(home.alerts.questions[0].first, c.next_question);
    if (c.moved) {
      EXPECT_NE(home.alerts.questions[0].second.find(book.string()), std::string::npos);
      EXPECT_EQ(status, 1);
      EXPECT_EQ(home.host.runs, runs) << "no window on the folder put at the path";
      EXPECT_TRUE(fs::is_empty(home.data_dir()));
      continue;
    }
    // The newer plain copy was taken; its quit encrypted it under the user's key.
    EXPECT_NE(home.alerts.questions[0].second.find("does not open"), std::string::npos);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(titles_sealed(book / "vek.db.age", identity, home.home()), both);
    size_t aside = 0;
    for (const auto& e : fs::directory_iterator(book))
      if (e.path().filename().string().starts_with("vek.db.age.unopened-")) ++aside;
    EXPECT_EQ(aside, 1u);
  }
}

// The folders beside `named` that a quit saved a removed folder's data in.
std::vector<fs::path> rescued_beside(const fs::path& named) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(named.parent_path()))
    if (e.path().filename().string().starts_with(named.filename().string() + ".rescued-"))
      out.push_back(e.path());
  return out;
}

// A note saved, then the folder removed (a sync client, a clean-up), or its database alone.
void save_then_remove(TempHome& home, startup::StartupContext& ctx, bool whole_folder,
                      bool log_left = false) {
  EXPECT_TRUE(data::repo::save_note(*ctx.repository, note("ue-before", "Before the removal"),
                                    data::stored::AuditActor::User, true)
                  .ok());
  if (whole_folder) {
    // The note's file may be going out as the folder goes: a removal that meets it is not
    // empty and goes again, as a second `rm -r` would.
    std::error_code failed;
    for (int tries = 0; tries < 100; ++tries) {
      fs::remove_all(home.data_dir(), failed);
      if (!failed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(failed) << failed.message();
    return;
  }
  fs::remove(home.data_dir() / "vek.db");
  if (log_left) return;
  for (const char* name : {"vek.db-wal", "vek.db-shm"}) fs::remove(home.data_dir() / name);
}

// Something removes the whole folder, or only its database, while the window runs (a sync
// client, a clean-up): the database is still open, so the quit saves all of it, sealed as
// the quit would have sealed it, in a new folder beside the path, and says where; nothing is
// made at the path. A log of the run's that the removal left is not left for the next start's
// restore to read into the copy it makes.
TEST(HeldDataFolder, ADatabaseRemovedWhileVekRunsHasItsDataSavedBesideItsPathAtTheQuit) {
  struct Case {
    const char* what;
    bool whole_folder;       // else vek.db alone
    bool log_left;           // with vek.db alone: its log and shared memory stay
    const char* encryption;  // VEK_ENCRYPTION; none: the setting (on)
    bool sealed;
    const char* said;
    bool key_went = false;  // the key file went with the folder, as the default folder's does
    bool emptied = false;   // every file went, the folder stayed (a removal that did not end)
  };
  const Case cases[] = {
      {"the folder removed, encryption on", true, false, nullptr, true,
       "encrypted, as vek.db.age in a new folder, "},
      {"the folder removed, encryption off", true, false, "off", false, "as vek.db in a new folder, "},
      {"only vek.db and its log removed, encryption on", false, false, nullptr, true,
       "encrypted, as vek.db.age in a new folder, "},
      {"only vek.db removed, encryption on", false, true, nullptr, true,
       "encrypted, as vek.db.age in a new folder, "},
      // Sealed under a key nobody has any more, the copy would be lost: it stays plain.
      {"the folder removed with its key file", true, false, nullptr, false, "as vek.db in a new folder, ",
       true},
      {"every file removed but the lock file, the folder left", false, false, nullptr, true,
       "encrypted, as vek.db.age in a new folder, ", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    seal_a_book(home);
    if (c.encryption) home.env.set("VEK_ENCRYPTION", std::string(c.encryption));
    const std::string identity = identity_of(home);
    home.host.during_loop = [&](startup::StartupContext& ctx) {
      if (c.key_went) {
        ASSERT_TRUE(home.keystore->remove(data::at_rest::kKeyService, data::at_rest::kKeyAccount).ok());
      }
      save_then_remove(home, ctx, c.whole_folder, c.log_left);
      if (c.emptied) {
        for (const auto& e : fs::directory_iterator(home.data_dir()))
          if (e.path().filename() != "vek.db.lock") fs::remove_all(e.path());
      }
    };
    {
      startup::StartupContext ctx;
      ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    }
    if (c.whole_folder) {
      EXPECT_FALSE(fs::exists(home.data_dir())) << "nothing is made at the path";
    }
    for (const char* name : {"vek.db", "vek.db-wal", "vek.db-shm"})
      EXPECT_FALSE(fs::exists(home.data_dir() / name)) << name << ": nothing is left or put back at the path";
    const auto rescued = rescued_beside(home.data_dir());
    ASSERT_EQ(rescued.size(), 1u);
    const fs::path& kept = rescued[0];
    if (c.sealed) {
      EXPECT_EQ(titles_sealed(kept / "vek.db.age", identity, home.home()),
                std::vector<std::string>{"Before the removal"});
      EXPECT_FALSE(fs::exists(kept / "vek.db")) << "no plain copy stays beside the sealed one";
    } else {
      EXPECT_EQ(note_titles_of(kept / "vek.db"), std::vector<std::string>{"Before the removal"});
      EXPECT_FALSE(fs::exists(kept / "vek.db.age"));
    }
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_EQ(home.alerts.notices.size(), 1u);
    EXPECT_EQ(home.alerts.notices[0].first, "Your data was saved in a new folder");
    const std::string& body = home.alerts.notices[0].second;
    EXPECT_NE(body.find(std::string(c.said) + kept.string()), std::string::npos) << body;
    EXPECT_NE(body.find("VEK_DATA_DIR set to " + kept.string()), std::string::npos) << body;
    if (c.key_went) {
      EXPECT_NE(body.find("not encrypted (its key file was removed too"), std::string::npos) << body;
    }
    // What the folder still holds is said as it is.
    if (c.emptied) {
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(home.data_dir())) left.push_back(e.path().filename());
      EXPECT_EQ(left, std::vector<std::string>{"vek.db.lock"})
          << "nothing is made again in the emptied folder";
    }
    if (!c.whole_folder) {
      EXPECT_EQ(body.find("The other files of your data folder stay in") != std::string::npos, !c.emptied)
          << body;
      EXPECT_EQ(body.find("The other files of your data folder were removed from " +
                          home.data_dir().string()) != std::string::npos,
                c.emptied)
          << body;
    }

    // That folder is a data folder Vek starts on as it is.
    home.alerts.notices.clear();
    home.env.set("VEK_DATA_DIR", kept.string());
    home.host.during_loop = [](startup::StartupContext& ctx) {
      EXPECT_EQ(note_titles_of(ctx.at_rest->db_path), std::vector<std::string>{"Before the removal"});
    };
    startup::StartupContext next;
    EXPECT_EQ(startup::run(home.platform(), next), 0);
  }
}

// A removal seen while the window runs is saved at once, so a kill from then on keeps the data:
// the copy opens while Vek still runs and the note outside the folder names it. A change made
// since goes into that same copy within seconds, and again at the quit, and the next start on the path says
// where the data is before it opens anything there, until the copy is put back as it says.
TEST(HeldDataFolder, ARemovalSeenWhileVekRunsIsSavedAtOnceAndTheNextStartSaysWhere) {
  struct Case {
    const char* what;
    bool whole_folder;  // else vek.db and its log alone, the copy it was opened from staying
    const char* toast_title;
  };
  const Case cases[] = {
      {"the folder removed", true, "Your data folder was removed"},
      {"only vek.db removed", false, "Your database was removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    seal_a_book(home);
    const std::string identity = identity_of(home);
    const auto notes = startup::folder_notes_dir(data::Env::process());
    ASSERT_TRUE(notes);
    (void)testing::drain_toasts();
    fs::path kept;
    home.host.during_loop = [&](startup::StartupContext& ctx) {
      save_then_remove(home, ctx, c.whole_folder);
      // The note outside the folder names the copy that a kill from here on leaves for the next
      // start: the copy first, the note a moment later, so the note never names a copy not there.
      const auto note_names = [&](const fs::path& dir) {
        const auto said = data::folder_note::read(*notes, home.data_dir());
        return said && said->rescued_to == dir &&
               said->rescued_copy == data::held_folder::identity_at(dir / "vek.db.age");
      };
      // Sealed while the window still runs: nothing a kill could take.
      ASSERT_TRUE(comes_true_in_time([&] {
        const auto found = rescued_beside(home.data_dir());
        return found.size() == 1 && fs::exists(found[0] / "vek.db.age") && note_names(found[0]);
      }));
      kept = rescued_beside(home.data_dir())[0];
      EXPECT_EQ(titles_sealed(kept / "vek.db.age", identity, home.home()),
                std::vector<std::string>{"Before the removal"});
      EXPECT_FALSE(fs::exists(kept / "vek.db")) << "no plain copy beside the sealed one";
      // The removal's word says where the copy is, and that the quit adds what comes next.
      std::optional<toast::Toast> told;
      std::vector<toast::Toast> removals;
      EXPECT_TRUE(comes_true_in_time([&] {
        for (auto& t : testing::drain_toasts()) {
          if (t.title == "Your database was removed" || t.title == "Your data folder was removed")
            removals.push_back(t);
          if (t.title == c.toast_title) told = std::move(t);
        }
        return told.has_value();
      }));
      // A removal seen in two ticks, the database first, is said once in the end: the later
      // word replaces the earlier, which named the folder as still there.
      for (const auto& t : removals) EXPECT_TRUE(t.ends_with_subject && t.subject == removals[0].subject);
      if (told && told->body) {
        EXPECT_NE(
            told->body->find("saved it at once, encrypted, as vek.db.age in a new folder, " + kept.string()),
            std::string::npos)
            << *told->body;
        EXPECT_NE(told->body->find("to it as it goes and as it quits"), std::string::npos) << *told->body;
      }
      EXPECT_TRUE(data::repo::save_note(*ctx.repository, note("ue-after", "After the removal"),
                                        data::stored::AuditActor::User, true)
                      .ok());
      // A change made since goes into the copy while the window still runs, and the note names
      // that newer copy: one moved back as the word says is known for it after a kill.
      EXPECT_TRUE(comes_true_in_time([&] {
        return titles_sealed(kept / "vek.db.age", identity, home.home()).size() == 2 && note_names(kept);
      }));
    };
    {
      startup::StartupContext ctx;
      ASSERT_EQ(startup::run(home.platform(), ctx), 0);
    }
    const std::vector<std::string> both = {"After the removal", "Before the removal"};
    ASSERT_EQ(rescued_beside(home.data_dir()), std::vector<fs::path>{kept}) << "one copy, brought up to date";
    EXPECT_EQ(titles_sealed(kept / "vek.db.age", identity, home.home()), both);
    EXPECT_FALSE(fs::exists(kept / "vek.db.rescuing"));
    ASSERT_EQ(home.alerts.notices.size(), 1u);
    EXPECT_NE(home.alerts.notices[0].second.find("as it quit, encrypted, as vek.db.age in a new folder, " +
                                                 kept.string()),
              std::string::npos)
        << home.alerts.notices[0].second;

    // The next start on the path asks first; quitting leaves everything as it is.
    home.host.during_loop = nullptr;
    home.alerts.notices.clear();
    home.alerts.answer = "";
    const int runs = home.host.runs;
    {
      startup::StartupContext next;
      EXPECT_EQ(startup::run(home.platform(), next), 1);
    }
    ASSERT_EQ(home.alerts.questions.size(), 1u);
    EXPECT_EQ(home.alerts.questions[0].first, "Your data was saved in another folder");
    const std::string& asked = home.alerts.questions[0].second;
    EXPECT_NE(asked.find(kept.string()), std::string::npos) << asked;
    EXPECT_EQ(home.host.runs, runs) << "no window on what is at the path";
    if (c.whole_folder) {
      EXPECT_FALSE(fs::exists(home.data_dir()));
      EXPECT_NE(asked.find("move " + kept.string() + " to " + home.data_dir().string()), std::string::npos)
          << asked;
      fs::rename(kept, home.data_dir());
    } else {
      // The copy the run was opened from is still there, older than the saved one.
      EXPECT_NE(asked.find("is older"), std::string::npos) << asked;
      EXPECT_NE(asked.find("move vek.db.age from " + kept.string() + " into " + home.data_dir().string()),
                std::string::npos)
          << asked;
      fs::rename(kept / "vek.db.age", home.data_dir() / "vek.db.age");
    }

    // Put back as it said: the start opens it without a word, with all of it.
    home.alerts.questions.clear();
    std::vector<std::string> opened;
    home.host.during_loop = [&](startup::StartupContext& ctx) {
      opened = note_titles_of(ctx.at_rest->db_path);
    };
    {
      startup::StartupContext back;
      EXPECT_EQ(startup::run(home.platform(), back), 0);
    }
    EXPECT_TRUE(home.alerts.questions.empty()) << home.alerts.questions[0].first;
    EXPECT_EQ(opened, both);
    EXPECT_TRUE(names_no_other_place(*notes, home.data_dir()));
  }
}

// Another vek.db put in the folder while the window runs (a sync or backup tool restoring an
// older copy by a rename onto the path): the run's data lives on in the open database alone. It
// is saved at once beside the path and said, what is written after goes there too and not into
// the other file, and the quit's word says what happened. The other file and the encrypted copy
// are left as they are: the quit's checkpoint read the run's log into the other file, which
// SQLite then found malformed, and its seal would have put that over the encrypted copy.
TEST(HeldDataFolder, ADatabaseReplacedWhileVekRunsKeepsTheRunsDataApartFromTheFileThatTookItsPlace) {
  TempHome home;
  seal_a_book(home);
  const std::string identity = identity_of(home);
  const auto blob_before = data::testing::read_bytes(home.data_dir() / "vek.db.age");
  (void)testing::drain_toasts();
  fs::path kept;
  home.host.during_loop = [&](startup::StartupContext& ctx) {
    EXPECT_TRUE(data::repo::save_note(*ctx.repository, note("ue-before", "Before the replacement"),
                                      data::stored::AuditActor::User, true)
                    .ok());
    const fs::path theirs = home.home() / "restored.db";
    {
      auto c = data::sql::Connection::open(theirs.string(), data::sql::OpenMode::ReadWriteCreate);
      ASSERT_TRUE(c.ok());
      ASSERT_TRUE(c->execute_batch("CREATE TABLE user_events (title TEXT); "
                                   "INSERT INTO user_events VALUES ('The restored copy')")
                      .ok());
    }
    fs::rename(theirs, home.data_dir() / "vek.db");
    std::optional<toast::Toast> told;
    EXPECT_TRUE(comes_true_in_time([&] {
      for (auto& t : testing::drain_toasts())
        if (t.title == "Your database was replaced") told = std::move(t);
      const auto found = rescued_beside(home.data_dir());
      return told && found.size() == 1 && fs::exists(found[0] / "vek.db.age");
    }));
    ASSERT_EQ(rescued_beside(home.data_dir()).size(), 1u);
    kept = rescued_beside(home.data_dir())[0];
    ASSERT_TRUE(told && told->body);
    EXPECT_NE(told->body->find("Vek left that file as it is and writes nothing to it. Vek still had your "
                               "data open and saved it at once, encrypted, as vek.db.age in a new folder, " +
                               kept.string()),
              std::string::npos)
        << *told->body;
    EXPECT_EQ(titles_sealed(kept / "vek.db.age", identity, home.home()),
              std::vector<std::string>{"Before the replacement"});
    EXPECT_TRUE(data::repo::save_note(*ctx.repository, note("ue-after", "After the replacement"),
                                      data::stored::AuditActor::User, true)
                    .ok());
    EXPECT_TRUE(comes_true_in_time(
        [&] { return titles_sealed(kept / "vek.db.age", identity, home.home()).size() == 2; }));
    EXPECT_EQ(note_titles_of(home.data_dir() / "vek.db"), std::vector<std::string>{"The restored copy"});
  };
  {
    startup::StartupContext ctx;
    ASSERT_EQ(startup::run(home.platform(), ctx), 0);
  }
  EXPECT_EQ(titles_sealed(kept / "vek.db.age", identity, home.home()),
            (std::vector<std::string>{"After the replacement", "Before the replacement"}));
  // The file put at the path holds none of the run's writes, and no log of the run's is
  // left beside it for the next to open it to read in.
  EXPECT_FALSE(fs::exists(home.data_dir() / "vek.db-wal"));
  EXPECT_FALSE(fs::exists(home.data_dir() / "vek.db-shm"));
  EXPECT_EQ(note_titles_of(home.data_dir() / "vek.db"), std::vector<std::string>{"The restored copy"});
  EXPECT_EQ(data::testing::read_bytes(home.data_dir() / "vek.db.age"), blob_before);
  EXPECT_FALSE(fs::exists(home.data_dir() / "vek.db.exit-failed"));
  ASSERT_EQ(home.alerts.notices.size(), 1u);
  const std::string& body = home.alerts.notices[0].second;
  EXPECT_NE(body.find("Something put another vek.db in Vek's data folder, " + home.data_dir().string()),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("as it quit, encrypted, as vek.db.age in a new folder, " + kept.string()),
            std::string::npos)
      << body;
}

// The note another Vek keeps of the folder it opened at `named`, since moved to `moved`;
// a null keeper, with the failure reported, when it could not be made.
std::pair<std::shared_ptr<const data::held_folder::HeldFolder>, std::shared_ptr<data::folder_note::Keeper>>
note_of_a_moved_folder(const fs::path& moved, const fs::path& named, const fs::path& notes) {
  const data::UniqueFd fd(::open(moved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto held = data::held_folder::HeldFolder::open(fd.get(), named);
  if (!held) {
    ADD_FAILURE() << held.error().fmt();
    return {};
  }
  auto kept = data::folder_note::Keeper::take(notes, **held);
  if (!kept) {
    ADD_FAILURE() << kept.error().fmt();
    return {};
  }
  EXPECT_EQ((*kept)->follow(**held), data::folder_note::Keeper::Change::Moved);
  return {*held, *kept};
}

// The note a running Vek keeps of its folder: a start on the path while that Vek holds the
// folder elsewhere refuses and says where it is now; once it quit there, the start asks
// before it opens the folder now at the path; a folder put back is opened without a word.
TEST(HeldDataFolder, AStartReadsTheNoteOfTheFolderThatWasAtItsPath) {
  TempHome home;
  {
    startup::StartupContext first;
    ASSERT_EQ(startup::run(home.platform(), first), 0);
  }
  const fs::path moved = home.home() / "moved-away";
  fs::rename(home.data_dir(), moved);
  fs::create_directory(home.data_dir());
  const auto notes = startup::folder_notes_dir(data::Env::process());
  ASSERT_TRUE(notes);
  // Another Vek holds the moved folder, opened at the path before it moved.
  auto [held, keeper] = note_of_a_moved_folder(moved, home.data_dir(), *notes);
  ASSERT_NE(keeper, nullptr);
  const int runs = home.host.runs;
  {
    startup::StartupContext second;
    EXPECT_EQ(startup::run(home.platform(), second), 0);
  }
  ASSERT_EQ(home.alerts.notices.size(), 1u);
  EXPECT_EQ(home.alerts.notices[0].first, "Vek is already running");
  EXPECT_NE(home.alerts.notices[0].second.find(moved.string()), std::string::npos)
      << home.alerts.notices[0].second;
  EXPECT_EQ(home.host.runs, runs);
  EXPECT_TRUE(fs::is_empty(home.data_dir()));

  // That Vek quit with the data sealed where the folder went.
  keeper->finish(*held, true);
  for (const char* answer : {"", "Start with this folder"}) {
    SCOPED_TRACE(answer);
    home.alerts.questions.clear();
    home.alerts.answer = answer;
    startup::StartupContext next;
    const int status = startup::run(home.platform(), next);
    ASSERT_EQ(home.alerts.questions.size(), 1u);
    EXPECT_EQ(home.alerts.questions[0].first, "Your data is in another folder");
    EXPECT_NE(home.alerts.questions[0].second.find("encrypted your data there"), std::string::npos);
    if (*answer == '\0') {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(fs::is_empty(home.data_dir()));
      continue;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(home.host.runs, runs + 1);
  }
  // Told once: the person chose the folder at the path.
  home.alerts.questions.clear();
  {
    startup::StartupContext again;
    EXPECT_EQ(startup::run(home.platform(), again), 0);
  }
  EXPECT_TRUE(home.alerts.questions.empty());

  // A folder put back before the next start is opened as it is.
  fs::remove_all(home.data_dir());
  std::tie(held, keeper) = note_of_a_moved_folder(moved, home.data_dir(), *notes);
  ASSERT_NE(keeper, nullptr);
  keeper->finish(*held, true);
  fs::rename(moved, home.data_dir());
  startup::StartupContext back;
  EXPECT_EQ(startup::run(home.platform(), back), 0);
  EXPECT_TRUE(home.alerts.questions.empty());
  EXPECT_TRUE(names_no_other_place(*notes, home.data_dir()));

  // A run that ended before it saw its folder go (a kill) names no place: the folder found at
  // the path, maybe one put back from a backup, is opened without a word.
  {
    const data::UniqueFd fd(::open(home.data_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto killed = data::held_folder::HeldFolder::open(fd.get(), home.data_dir());
    ASSERT_TRUE(killed.ok());
    ASSERT_TRUE(data::folder_note::Keeper::take(*notes, **killed).ok());
  }
  fs::rename(home.data_dir(), moved);
  fs::create_directory(home.data_dir());
  startup::StartupContext restored;
  EXPECT_EQ(startup::run(home.platform(), restored), 0);
  EXPECT_TRUE(home.alerts.questions.empty());
}

// A folder moved or renamed while Vek was not running leaves nothing at its path: the start
// there says where the data was and makes nothing until the person asks for an empty folder,
// where it made one at once and showed the welcome of a first start as if the data were gone.
TEST(HeldDataFolder, AFolderGoneFromItsPathBetweenRunsIsAskedForBeforeAnEmptyOneIsMade) {
  TempHome home;
  {
    startup::StartupContext first;
    ASSERT_EQ(startup::run(home.platform(), first), 0);
  }
  const fs::path moved = home.home() / "moved-away";
  fs::rename(home.data_dir(), moved);
  const int runs = home.host.runs;
  {
    startup::StartupContext old_path;
    EXPECT_EQ(startup::run(home.platform(), old_path), 1);
  }
  ASSERT_EQ(home.alerts.questions.size(), 1u);
  EXPECT_EQ(home.alerts.questions[0].first, "Your data folder is not there");
  // Return quits: a hurried one must not start on an empty folder and drop the note.
  EXPECT_EQ(home.alerts.presets, std::vector{startup::AskDefault::Cancel});
  EXPECT_NE(home.alerts.questions[0].second.find(home.data_dir().string()), std::string::npos)
      << home.alerts.questions[0].second;
  EXPECT_NE(home.alerts.questions[0].second.find("encrypted"), std::string::npos)
      << home.alerts.questions[0].second;
  EXPECT_EQ(home.host.runs, runs);
  EXPECT_FALSE(fs::exists(home.data_dir()));

  // Started on its new place, it opens as it is.
  home.alerts.questions.clear();
  home.env.set("VEK_DATA_DIR", moved.string());
  {
    startup::StartupContext new_path;
    EXPECT_EQ(startup::run(home.platform(), new_path), 0);
  }
  EXPECT_TRUE(home.alerts.questions.empty());
  EXPECT_EQ(home.host.runs, runs + 1);
  home.env.set("VEK_DATA_DIR", std::nullopt);

  // Put back, it opens without a word.
  fs::rename(moved, home.data_dir());
  {
    startup::StartupContext back;
    EXPECT_EQ(startup::run(home.platform(), back), 0);
  }
  EXPECT_TRUE(home.alerts.questions.empty());

  // Asked for, an empty folder is made and the next start says nothing.
  fs::remove_all(home.data_dir());
  home.alerts.answer = "Start with a new folder";
  {
    startup::StartupContext fresh;
    EXPECT_EQ(startup::run(home.platform(), fresh), 0);
  }
  EXPECT_EQ(home.alerts.questions.size(), 1u);
  EXPECT_TRUE(fs::exists(home.data_dir() / "vek.db.age"));
  home.alerts.questions.clear();
  {
    startup::StartupContext again;
    EXPECT_EQ(startup::run(home.platform(), again), 0);
  }
  EXPECT_TRUE(home.alerts.questions.empty());
}

// Without a desktop keyring the key is a file of the default data folder, which takes it
// along when moved: the notice of where it is says its new place, where it went on naming
// the old one, and replaces the older notice.
TEST(HeldDataFolder, TheKeyFileNoticeNamesTheKeyWhereItsMovedFolderTookIt) {
  TempHome home;
  auto file_store = std::make_shared<data::keychain::FileKeyStore>(home.data_dir() / "keyring");
  startup::Platform p = home.platform();
  p.key_source = [file_store] {
    return data::at_rest::KeySource{
        [] { return data::at_rest::passphrase_from_environment(); }, file_store, {}};
  };
  const fs::path moved = home.home() / "moved-vek";
  (void)testing::drain_toasts();
  home.host.during_loop = [&](startup::StartupContext& ctx) {
    ASSERT_TRUE(ctx.keychain_notice.has_value());
    EXPECT_EQ(ctx.keychain_notice->body.find(moved.string()), std::string::npos);
    fs::rename(home.data_dir(), moved);
    std::optional<toast::Toast> told;
    EXPECT_TRUE(comes_true_in_time([&] {
      for (auto& t : testing::drain_toasts())
        if (t.title == toast::kKeyFileToastTitle) told = std::move(t);
      return told.has_value();
    }));
    ASSERT_TRUE(told && told->body);
    EXPECT_NE(told->body->find("is in " + (moved / "keyring").string() + ","), std::string::npos)
        << *told->body;
    EXPECT_TRUE(told->until_dismissed);
    EXPECT_TRUE(told->ends_with_subject && told->subject == ctx.keychain_notice->subject)
        << "it replaces the notice of the old place";
  };
  startup::StartupContext ctx;
  EXPECT_EQ(startup::run(p, ctx), 0);
}

// The word on a folder moved while Vek runs says what the quit will leave there: the data
// encrypted, or the plain vek.db when encryption at rest is off, where it promised an
// encryption that an exit with encryption off never does.
TEST(HeldDataFolder, TheMovedFolderNoticeSaysWhatTheQuitLeavesThere) {
  for (const char* encryption : {"on", "off"}) {
    SCOPED_TRACE(encryption);
    TempHome home;
    home.env.set("VEK_ENCRYPTION", std::string(encryption));
    const fs::path moved = home.home() / "moved-vek";
    (void)testing::drain_toasts();
    std::optional<toast::Toast> told;
    home.host.during_loop = [&](startup::StartupContext&) {
      fs::rename(home.data_dir(), moved);
      EXPECT_TRUE(comes_true_in_time([&] {
        for (auto& t : testing::drain_toasts())
          if (t.title == "Your data folder was moved") told = std::move(t);
        return told.has_value();
      }));
    };
    startup::StartupContext ctx;
    EXPECT_EQ(startup::run(home.platform(), ctx), 0);
    ASSERT_TRUE(told && told->body);
    const bool on = std::string(encryption) == "on";
    EXPECT_EQ(told->body->find("encrypts it there") != std::string::npos, on) << *told->body;
    EXPECT_EQ(told->body->find("as vek.db") != std::string::npos, !on) << *told->body;
    EXPECT_EQ(fs::exists(moved / "vek.db.age"), on);
    EXPECT_EQ(fs::exists(moved / "vek.db"), !on);
  }
}

// The key folder follows the data folder only from inside it.
TEST(HeldDataFolder, TheKeyFolderMovesWithTheDataFolderOnlyFromInsideIt) {
  struct Case {
    const char* key;
    const char* named;
    std::optional<fs::path> now;
  };
  const Case cases[] = {
      {"/h/.local/share/vek/keyring", "/h/.local/share/vek", fs::path("/h/moved/keyring")},
      {"/h/.local/share/vek/keyring", "/h/.local/share/vek/", fs::path("/h/moved/keyring")},
      {"/h/.local/share/vek/keyring", "/h/.local/share/ve", std::nullopt},
      {"/h/.local/share/vek2/keyring", "/h/.local/share/vek", std::nullopt},
      {"/elsewhere/keyring", "/h/.local/share/vek", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " in " + c.named);
    EXPECT_EQ(toast::key_folder_moved(c.key, c.named, "/h/moved"), c.now);
  }
}

}  // namespace
}  // namespace vek::app::services
