// Note attachments: files copied into the vault under free names and never over another
// file, web addresses, opening inside the vault, and the account name table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/window/notes/name_table.h"
#include "reactive/reactive.h"

namespace vek::app::notes {
namespace note_attachments_test {

namespace fs = std::filesystem;
using core::NoteAttachmentKind;

// Gives the same answer each time until the test changes it; with no answer set it acts like a
// cancelled panel. The panels it was asked to show are kept for checking.
class ScriptedChooser final : public platform::FileChooser {
 public:
  std::optional<fs::path> save_file(const std::string&) override { return std::nullopt; }
  std::optional<fs::path> open_panel(const platform::FilePanel& panel) override {
    panels.push_back(panel);
    return answer;
  }
  std::optional<fs::path> answer;
  std::vector<platform::FilePanel> panels;
};

// Records targets on whichever thread opens them and lets the test wait for them one by one, in
// order.
class WaitingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    std::lock_guard lock(mu);
    opened.push_back(target);
    cv.notify_all();
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const fs::path&) override { return Unit{}; }
  // The next target opened on the background thread.
  std::optional<platform::OpenTarget> next() {
    std::unique_lock lock(mu);
    // The condition looks at the list, so an open that happened before the wait began is not
    // missed. The ten-second limit turns a missing open into a failed check instead of a hang.
    if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return taken < opened.size(); }))
      return std::nullopt;
    // Moving the index on hands each target out once; the copy is made while the lock is still
    // held.
    return opened[taken++];
  }
  // Guards both the list and the index, which the test and the opening thread share.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<platform::OpenTarget> opened;
  size_t taken = 0;
};

// Holds the signals of one note's attachment editor, a scripted file panel and a temporary folder
// with separate places for source files and the vault.
struct NoteAttach : ::testing::Test {
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      // The colon is there on purpose: the note's folder on disk must come out as ue-1_2.
      edit.note_id = "ue-1:2";
      edit.attachments = reactive::create_signal(std::vector<core::NoteAttachment>());
      edit.error = reactive::create_signal(std::optional<std::string>());
      edit.url_text = reactive::create_signal(std::string());
      edit.url_field_open = reactive::create_signal(true);
    });
    // Reads the member on each call, so a test can take the vault away and give it back midway.
    vault_dir = [this]() -> std::optional<fs::path> { return vault; };
    // Only the source folder is made; the vault's folders are left for the attaching code to
    // create.
    fs::create_directories(tmp / "src");
  }
  void TearDown() override { scope.dispose(); }

  fs::path source(const std::string& name, const std::string& contents = "data") {
    const fs::path p = tmp / "src" / name;
    std::ofstream(p) << contents;
    return p;
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& a : edit.attachments.get_untracked()) out.push_back(a.target);
    return out;
  }
  std::optional<std::string> error() const { return edit.error.get_untracked(); }

  testing::TempDir tmp;
  // Must stay below the temporary folder, which its initial value is built from.
  std::optional<fs::path> vault = tmp / "vault";
  VaultDir vault_dir;
  reactive::Scope scope;
  AttachmentEdit edit;
  ScriptedChooser chooser;
};

// Attaching the same file three times gives a.pdf, a-2.pdf and a-3.pdf: an earlier copy is kept
// and the number goes up until a name is free. The title follows the stored name, not the name of
// the source.
TEST_F(NoteAttach, CopiesUnderFreeNamesIntoTheNotesFolder) {
  chooser.answer = source("a.pdf", "pdf bytes");
  // An explicit mode, so that the check on the copy shows the permissions are carried over and not
  // just set by the process's defaults.
  fs::permissions(*chooser.answer, fs::perms(0640));
  for (int i = 0; i < 3; ++i) attach_file(edit, chooser, vault_dir);
  const std::string dir = "attachments/ue-1_2/";  // the note id's colon made safe
  EXPECT_EQ(targets(), (std::vector<std::string>{dir + "a.pdf", dir + "a-2.pdf", dir + "a-3.pdf"}));
  const core::NoteAttachment last = edit.attachments.get_untracked().back();
  EXPECT_EQ(last.kind, NoteAttachmentKind::File);
  EXPECT_EQ(last.title, std::optional<std::string>("a-3.pdf"));
  EXPECT_TRUE(last.id.str().starts_with("att-"));
  std::ifstream copied(*vault / (dir + "a-2.pdf"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "pdf bytes");
  EXPECT_EQ(fs::status(*vault / (dir + "a-2.pdf")).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(error(), std::nullopt);
  EXPECT_TRUE(chooser.panels.at(0).filters.empty());  // any file

  // A colon in the file name is replaced; a leading dot goes with the name's clean-up.
  chooser.answer = source("q1:draft.txt");
  attach_file(edit, chooser, vault_dir);
  chooser.answer = source(".env");
  attach_file(edit, chooser, vault_dir);
  attach_file(edit, chooser, vault_dir);
  chooser.answer = source("notes");
  attach_file(edit, chooser, vault_dir);
  attach_file(edit, chooser, vault_dir);
  const auto t = targets();
  // Skips the three a.pdf copies from above and compares only the later ones.
  EXPECT_EQ(std::vector<std::string>(t.begin() + 3, t.end()),
            (std::vector<std::string>{dir + "q1_draft.txt", dir + "env", dir + "env-2", dir + "notes",
                                      dir + "notes-2"}));
}

TEST_F(NoteAttach, NeverOverwritesAFileThatAppearedAfterTheNameCheck) {
  chooser.answer = source("a.pdf", "new");
  const fs::path dir = *vault / "attachments" / "ue-1_2";
  fs::create_directories(dir);
  // A dangling link is not seen by an existence check that follows links, yet the name
  // is taken: the exclusive create must move on to the next name.
  fs::create_symlink(tmp / "nowhere", dir / "a.pdf");
  std::ofstream(tmp / "victim") << "keep";
  // The second name is taken by a link to a file outside the vault. Writing through it would
  // replace the word "keep", so the copy has to end up as a-3.pdf.
  fs::create_symlink(tmp / "victim", dir / "a-2.pdf");
  attach_file(edit, chooser, vault_dir);
  EXPECT_EQ(targets(), std::vector<std::string>{"attachments/ue-1_2/a-3.pdf"});
  std::ifstream victim(tmp / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(fs::exists(tmp / "nowhere"));
}

TEST_F(NoteAttach, RefusalsLeaveTheListAlone) {
  // Cancelled: nothing changes, not even an earlier error.
  edit.error.set("earlier");
  // No answer has been given to the chooser yet, which stands for a cancelled panel.
  attach_file(edit, chooser, vault_dir);
  EXPECT_EQ(error(), std::optional<std::string>("earlier"));

  chooser.answer = source("a.pdf");
  vault.reset();
  attach_file(edit, chooser, vault_dir);
  EXPECT_EQ(error(), std::optional<std::string>("no notes folder available"));
  // Restored so that the refusals below come from the chosen file and not from the missing vault.
  vault = tmp / "vault";

  // Opening a pipe for reading normally blocks until something opens it for writing, so this case
  // would hang if the file were opened in the plain way.
  const fs::path fifo = tmp / "src" / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  chooser.answer = fifo;
  attach_file(edit, chooser, vault_dir);  // returns instead of waiting for a writer
  EXPECT_EQ(error(), std::optional<std::string>("could not attach file: not a regular file"));
  chooser.answer = tmp / "src";
  attach_file(edit, chooser, vault_dir);
  EXPECT_EQ(error(), std::optional<std::string>("could not attach file: not a regular file"));
  chooser.answer = tmp / "src" / "missing.pdf";
  attach_file(edit, chooser, vault_dir);
  ASSERT_TRUE(error());
  // Only the start is compared, since the rest of the text may depend on the system.
  EXPECT_TRUE(error()->starts_with("could not attach file: ")) << *error();
  EXPECT_TRUE(targets().empty());
  EXPECT_FALSE(fs::exists(*vault / "attachments"));  // refused before any folder was made

  // A link to a regular file is followed.
  fs::create_symlink(source("real.txt"), tmp / "src" / "link.txt");
  chooser.answer = tmp / "src" / "link.txt";
  attach_file(edit, chooser, vault_dir);
  EXPECT_EQ(targets(), std::vector<std::string>{"attachments/ue-1_2/link.txt"});
  // A successful attachment also clears the error left by the refusal before it.
  EXPECT_EQ(error(), std::nullopt);
}

TEST(NoteAttachmentTargets, WebAddressTable) {
  struct Case {
    const char* typed;
    std::optional<std::string> stored;  // none: the hint
  };
  const Case cases[] = {
      {"HTTPS://Example.COM/Path?Q=1", "https://Example.COM/Path?Q=1"},
      {"  example.com/docs/a?b=c  ", "https://example.com/docs/a?b=c"},
      {"http://user:pw@host.example:8080/x", "http://user:pw@host.example:8080/x"},
      {"", std::nullopt},
      {"localhost", std::nullopt},
      {"example .com", std::nullopt},
      {"example.com\u00a0x", std::nullopt},
      {"me@example.com", std::nullopt},
      {"ftp://example.com", std::nullopt},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_web_address(c.typed), c.stored) << c.typed;
}

// After a rejection the typed text stays and the field remains open so that it can be corrected;
// success empties the text, closes the field and clears the error.
TEST_F(NoteAttach, AddingAWebAddressClosesTheFieldARejectionKeepsIt) {
  edit.url_text.set("ftp://files.example");
  add_url_attachment(edit);
  EXPECT_EQ(error(), std::optional<std::string>(std::string(kUrlHint)));
  EXPECT_EQ(edit.url_text.get_untracked(), "ftp://files.example");
  EXPECT_TRUE(edit.url_field_open.get_untracked());
  EXPECT_TRUE(targets().empty());

  edit.url_text.set("http://user@Host.example/a");
  add_url_attachment(edit);
  ASSERT_EQ(targets(), std::vector<std::string>{"http://user@Host.example/a"});
  const core::NoteAttachment a = edit.attachments.get_untracked()[0];
  EXPECT_EQ(a.kind, NoteAttachmentKind::Url);
  // The title is the host alone, without the user part and with its case as typed.
  EXPECT_EQ(a.title, std::optional<std::string>("Host.example"));
  EXPECT_EQ(edit.url_text.get_untracked(), "");
  EXPECT_FALSE(edit.url_field_open.get_untracked());
  EXPECT_EQ(error(), std::nullopt);
}

// The number goes before the last dot only, so a.tar.gz becomes a.tar-3.gz. A dot at the very
// start does not begin an extension: .env becomes .env-2.
TEST(NoteAttachmentTargets, NumberedNames) {
  EXPECT_EQ(numbered_name("report.pdf", 2), "report-2.pdf");
  EXPECT_EQ(numbered_name("a.tar.gz", 3), "a.tar-3.gz");
  EXPECT_EQ(numbered_name(".env", 2), ".env-2");
  EXPECT_EQ(numbered_name("notes", 2), "notes-2");
}

TEST(NoteAttachmentTargets, OpeningStaysInsideTheVault) {
  const fs::path vault = "/home/me/notes";
  // Steps upward stop at the vault's root, so ../../private.txt ends directly in it. A leading
  // slash is taken as the vault itself, and an empty target gives the vault folder.
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {"attachments/note-a/report.pdf", vault / "attachments/note-a/report.pdf"},
      {"../../private.txt", vault / "private.txt"},
      {"./a/./b.txt", vault / "a/b.txt"},
      {"/etc/passwd", vault / "etc/passwd"},
      {"", vault},
      {"/../.", vault},
  };
  for (const auto& [target, path] : cases) EXPECT_EQ(vault_path(vault, target), path) << target;

  auto opener = std::make_shared<WaitingOpener>();
  const VaultDir dir = [&]() -> std::optional<fs::path> { return vault; };
  // The flag tells a file from a web address: a file target is resolved against the vault first,
  // while an address is passed on exactly as stored, capitals included.
  open_attachment(opener, dir, true, "../../private.txt");
  EXPECT_EQ(opener->next(), (platform::OpenTarget{platform::TargetKind::Path, "/home/me/notes/private.txt"}));
  open_attachment(opener, dir, false, "HTTPS://Example.com/A");
  EXPECT_EQ(opener->next(), (platform::OpenTarget{platform::TargetKind::Url, "HTTPS://Example.com/A"}));

  // No vault: a file opens nothing; the url that follows is the next thing opened.
  open_attachment(
      opener, [] { return std::optional<fs::path>(); }, true, "a.pdf");
  open_attachment(opener, dir, false, "https://after.example");
  EXPECT_EQ(opener->next(), (platform::OpenTarget{platform::TargetKind::Url, "https://after.example"}));
}

// Ids are compared with their case, so "a" and "A" are two entries, while the second "a" is
// dropped and its name "Second" appears nowhere.
TEST(NoteAttachmentTargets, NameTableKeepsTheFirstOfEachId) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    auto account = [](std::string id, std::optional<std::string> name) {
      core::Account a;
      a.id = core::AccountId(std::move(id));
      a.nickname = std::move(name);
      return a;
    };
    auto accounts = reactive::create_signal(
        std::vector<core::Account>{account("a", "Brokerage"), account("A", "Upper"), account("a", "Second"),
                                   account("e", std::nullopt)});
    const NameTable table = name_table(accounts);
    // The unnamed account reads as its kind, like the first: told apart as the pickers do.
    EXPECT_EQ(table, (NameTable{{"a", "Brokerage"}, {"A", "Upper"}, {"e", "Brokerage (2)"}}));
    // The table is a plain copy: renaming the account afterwards does not change the one already
    // made.
    accounts.update([](auto& list) { list[0].nickname = "Renamed"; });
    EXPECT_EQ(table[0].second, "Brokerage");
    // Asking for names after the signal is gone gives an empty table instead of failing.
    accounts.dispose();
    EXPECT_TRUE(name_table(accounts).empty());
  });
  scope.dispose();
}

}  // namespace note_attachments_test
}  // namespace vek::app::notes
