#include "data/notes_vault/disk_vault.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/note_file.h"
#include "data/held_folder.h"
#include "data/tests/temp_dir.h"
#include "data/unique_fd.h"
#include "log/log.h"

namespace vek::data::notes_vault {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::March;
using std::chrono::seconds;
using testing::read_text;
using testing::TempDir;
using testing::write_bytes;

const std::string kDefaultMeta =
    "{\n  \"version\": 1,\n  \"profile\": \"vek\",\n  \"last_reconcile\": null,\n  \"paths\": {},\n  "
    "\"digests\": {}\n}";

std::shared_ptr<DiskVault> open_at(const fs::path& root, std::shared_ptr<ManualClock> clock = nullptr) {
  auto vault = clock ? DiskVault::open(root, clock) : DiskVault::open(root);
  EXPECT_TRUE(vault.ok());
  return *vault;
}

std::string meta_text(const fs::path& root) { return read_text(root / ".vek" / "vault.json"); }

core::UserEvent make_note(std::string id, std::string title, std::string body = "Body\n") {
  auto note = core::UserEvent::create(core::UserEventId(std::move(id)), core::NoteScope::portfolio(),
                                      2024y / March / 5d, std::nullopt, title, std::move(body), std::nullopt,
                                      *core::parse_rfc3339("2024-03-05T08:00:00Z"),
                                      *core::parse_rfc3339("2024-03-05T09:00:00Z"));
  EXPECT_TRUE(note.ok());
  return *note;
}

const TagNameLookup kNoTags = [](const core::TagId&) { return std::optional<std::string>(); };

TEST(DiskVaultOpen, LayoutAndDefaultMetadata) {
  TempDir dir;
  const fs::path root = dir / "deep/notes";
  auto vault = open_at(root);
  for (const char* sub : {"attachments", ".vek", ".trash"}) EXPECT_TRUE(fs::is_directory(root / sub)) << sub;
  EXPECT_EQ(meta_text(root), kDefaultMeta);
  EXPECT_EQ(vault->root(), fs::canonical(root));

  // A file that is not a folder where the vault should be fails the open.
  write_bytes(dir / "file", "x");
  auto blocked = DiskVault::open(dir / "file");
  ASSERT_FALSE(blocked.ok());
  EXPECT_TRUE(std::holds_alternative<DataError::Io>(blocked.error().v));
}

TEST(DiskVaultOpen, AnotherProfileKeepsItsMapsAndIsRewritten) {
  TempDir dir;
  fs::create_directories(dir / ".vek");
  write_bytes(
      dir / ".vek/vault.json",
      R"({"version": 1, "profile": "vek-dev", "extra": true, "last_reconcile": "2024-03-05T10:00:00.250+02:00",
                  "paths": {"ue-2": "b.md", "ue-1": "a.md"}, "digests": {"b.md": "01", "a.md": "00"}})");
  log::Capture capture;
  auto vault = open_at(dir.path());
  EXPECT_EQ(capture.count("vault last written by a different Vek profile"), 1u);
  EXPECT_EQ(
      meta_text(dir.path()),
      "{\n  \"version\": 1,\n  \"profile\": \"vek\",\n  \"last_reconcile\": \"2024-03-05T08:00:00.250Z\",\n"
      "  \"paths\": {\n    \"ue-1\": \"a.md\",\n    \"ue-2\": \"b.md\"\n  },\n"
      "  \"digests\": {\n    \"a.md\": \"00\",\n    \"b.md\": \"01\"\n  }\n}");
}

// Opened for the start, whose thread must not wait on a large record: the record is left as
// it was found, and the first flush (from a worker) writes what an opening writes at once.
TEST(DiskVaultOpen, ARecordWrittenLaterIsWrittenWholeByTheFlush) {
  const std::string found =
      R"({"version": 1, "profile": "vek-dev", "paths": {"ue-1": "a.md"}, "digests": {"a.md": "00"}})";
  std::string at_once;
  for (const auto write : {DiskVault::RecordWrite::Now, DiskVault::RecordWrite::Later}) {
    TempDir dir;
    fs::create_directories(dir / ".vek");
    write_bytes(dir / ".vek/vault.json", found);
    auto vault = DiskVault::open(dir.path(), SystemClock::shared(), write);
    ASSERT_TRUE(vault.ok());
    if (write == DiskVault::RecordWrite::Now) {
      at_once = meta_text(dir.path());
      continue;
    }
    EXPECT_EQ(meta_text(dir.path()), found);
    (*vault)->flush();
    EXPECT_EQ(meta_text(dir.path()), at_once);
  }
  EXPECT_NE(at_once, found);
}

TEST(DiskVaultOpen, UnreadableMetadataStartsFresh) {
  for (std::string_view text :
       {"not json", R"({"profile": "vek", "paths": {"ue-1": "a.md"}})", R"({"version": -1})",
        R"({"version": 1, "paths": {"ue-1": 5}})", R"({"version": 1} x)"}) {
    TempDir dir;
    fs::create_directories(dir / ".vek");
    write_bytes(dir / ".vek/vault.json", text);
    log::Capture capture;
    auto vault = open_at(dir.path());
    EXPECT_EQ(capture.count("unreadable vault.json"), 1u) << text;
    EXPECT_EQ(meta_text(dir.path()), kDefaultMeta) << text;
  }
}

// vault.json lives in a synced folder: entries that point anywhere but at a note file
// inside the vault are dropped, so nothing outside the root is written, moved or removed.
TEST(DiskVaultOpen, CraftedPathsAreDropped) {
  TempDir dir;
  const fs::path root = dir / "vault";
  fs::create_directories(root / ".vek");
  write_bytes(dir / "x.md", "outside");
  write_bytes(dir / "victim.md", "outside");
  write_bytes(root / ".vek/vault.json", R"({"version": 1, "paths": {
      "ue-1": "../x.md", "ue-2": ")" + (dir / "victim.md").string() +
                                            R"(", "ue-3": "a/../../x.md",
      "ue-4": ".hidden/n.md", "ue-5": "notes.txt", "ue-6": "sub//n.md", "ue-7": "sub/ok.MD"},
      "digests": {"../x.md": "1", "ok.md": "2"}})");
  auto vault = open_at(root);
  EXPECT_EQ(vault->meta().paths, (std::map<std::string, std::string>{{"ue-7", "sub/ok.MD"}}));
  EXPECT_EQ(vault->meta().digests, (std::map<std::string, std::string>{{"ok.md", "2"}}));
  for (const char* id : {"ue-1", "ue-2", "ue-3"})
    EXPECT_TRUE(vault->move_to_trash(core::UserEventId(id)).ok());
  EXPECT_EQ(read_text(dir / "x.md"), "outside");
  EXPECT_EQ(read_text(dir / "victim.md"), "outside");

  // A link inside the vault that leads out is not followed either.
  fs::create_directory_symlink(dir.path(), root / "out");
  vault->record_file("ue-8", "out/x.md", "d");
  EXPECT_TRUE(vault->move_to_trash(core::UserEventId("ue-8")).ok());
  EXPECT_EQ(read_text(dir / "x.md"), "outside");
  EXPECT_FALSE(vault->contains(root / "out/x.md"));
  EXPECT_TRUE(vault->contains(root / "sub/new.md"));
}

TEST(DiskVaultMeta, SavesAtMostOncePerFiveSeconds) {
  TempDir dir;
  auto clock = std::make_shared<ManualClock>();
  auto vault = open_at(dir.path(), clock);
  vault->record_file("ue-1", "a.md", "d1");  // five seconds after the open's write: not yet due
  EXPECT_EQ(meta_text(dir.path()), kDefaultMeta);
  clock->advance(seconds(4));
  vault->record_file("ue-2", "b.md", "d2");
  EXPECT_EQ(meta_text(dir.path()), kDefaultMeta);
  clock->advance(seconds(1));
  vault->record_file("ue-2", "c.md", "d3");  // a new path of the note leaves the old digest
  const std::string saved = meta_text(dir.path());
  EXPECT_NE(saved.find("\"ue-2\": \"c.md\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("\"b.md\": \"d2\""), std::string::npos) << saved;
  EXPECT_EQ(vault->note_id_for_path("c.md"), "ue-2");
  EXPECT_EQ(vault->note_id_for_path("b.md"), std::nullopt);
  EXPECT_EQ(vault->digest_for("a.md"), "d1");
  EXPECT_EQ(vault->digest_for("z.md"), std::nullopt);

  vault->record_file("ue-3", "d.md", "d4");
  EXPECT_EQ(meta_text(dir.path()), saved);
  vault->flush();
  EXPECT_NE(meta_text(dir.path()).find("\"d.md\": \"d4\""), std::string::npos);
  EXPECT_FALSE(vault->meta().dirty);

  // A file holds one note: another note recorded at a path takes it over.
  vault->record_file("ue-4", "a.md", "d5");
  EXPECT_EQ(vault->note_path_of("ue-1"), std::nullopt);
  EXPECT_EQ(vault->note_id_for_path("a.md"), "ue-4");
  EXPECT_EQ(vault->note_path_of("ue-3"), "d.md");
}

// A vault folder removed while Vek runs (its data folder emptied, say) is not made again for
// the record: a folder left there would keep the removal from ending. Its record stays due.
TEST(DiskVaultMeta, ARemovedFolderIsNotMadeAgainForTheRecord) {
  TempDir dir;
  const fs::path root = dir / "notes";
  auto vault = open_at(root);
  vault->record_file("ue-1", "a.md", "d1");
  fs::remove_all(root);
  vek::log::Capture logs;
  vault->flush();
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(vault->meta().dirty);
  EXPECT_EQ(logs.count("the notes folder is gone; vault.json is not written"), 1u);
  // Back, the folder takes the record at the next save.
  fs::create_directories(root);
  vault->flush();
  EXPECT_NE(meta_text(root).find("\"ue-1\": \"a.md\""), std::string::npos);
}

// A note written after its vault folder went (removed with the data folder, the vault held
// through that folder's descriptor or named by its path) says the folder is gone, where the
// person knew it, and makes nothing again there.
TEST(DiskVaultWriter, AWriteAfterTheFolderWentSaysItIsGone) {
  for (const bool through_held : {false, true}) {
    SCOPED_TRACE(through_held ? "held" : "named");
    TempDir dir;
    const fs::path data = dir / "data";
    fs::create_directories(data / "notes");
    std::shared_ptr<const held_folder::HeldFolder> held;
    if (through_held) {
      const UniqueFd fd(::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      auto opened = held_folder::HeldFolder::open(fd.get(), data);
      ASSERT_TRUE(opened.ok()) << opened.error().fmt();
      held = *opened;
    }
    auto vault = open_at((held ? held->root() : data) / "notes");
    core::UserEvent note = make_note("ue-1", "Plan");
    ASSERT_TRUE(vault->write_note_file(note, kNoTags, false).ok());
    core::UserEvent fresh = make_note("ue-2", "Fresh");

    fs::remove_all(data);
    note.body = "typed after\n";
    for (const core::UserEvent& n : {note, fresh}) {
      auto written = vault->write_note_file(n, kNoTags, false);
      ASSERT_FALSE(written.ok());
      const auto* io = written.error().as<DataError::Io>();
      ASSERT_NE(io, nullptr) << written.error().fmt();
      EXPECT_EQ(io->message, "the notes folder " + (data / "notes").string() + " is gone");
    }
    EXPECT_FALSE(fs::exists(data));
  }
}

TEST(DiskVaultTrash, FreeNamesAndVanishedFiles) {
  TempDir dir;
  auto vault = open_at(dir.path());
  fs::create_directories(dir / "sub");
  write_bytes(dir / "Ideas.md", "ideas");
  write_bytes(dir / ".trash/Ideas.md", "old 1");
  write_bytes(dir / ".trash/Ideas (2).md", "old 2");
  write_bytes(dir / "sub/Plan.MD", "plan");
  vault->record_file("ue-1", "Ideas.md", "a");
  vault->record_file("ue-2", "sub/Plan.MD", "b");
  vault->record_file("ue-3", "Gone.md", "c");

  ASSERT_TRUE(vault->move_to_trash(core::UserEventId("ue-1")).ok());
  ASSERT_TRUE(vault->move_to_trash(core::UserEventId("ue-2")).ok());
  ASSERT_TRUE(vault->move_to_trash(core::UserEventId("ue-3")).ok());
  ASSERT_TRUE(vault->move_to_trash(core::UserEventId("ue-none")).ok());
  EXPECT_EQ(read_text(dir / ".trash/Ideas (3).md"), "ideas");
  EXPECT_EQ(read_text(dir / ".trash/Plan.md"), "plan");
  EXPECT_FALSE(fs::exists(dir / "Ideas.md"));
  EXPECT_TRUE(vault->meta().paths.empty());
  EXPECT_TRUE(vault->meta().digests.empty());
}

TEST(DiskVaultWalk, SkipRules) {
  TempDir dir;
  for (const char* d : {"sub/attachments", ".hidden", "attachments"}) fs::create_directories(dir / d);
  for (const char* f : {"a.md", "b.MD", "sub/c.Md", "sub/attachments/z.md", ".hidden/x.md",
                        "attachments/y.md", "notes.txt", ".dot.md"})
    write_bytes(dir / f, "x");
  fs::create_symlink(dir / "a.md", dir / "link.md");
  std::vector<fs::path> found;
  collect_markdown_files(dir.path(), 0, found);
  std::vector<std::string> rel;
  for (const fs::path& p : found) rel.push_back(p.lexically_relative(dir.path()).generic_string());
  std::ranges::sort(rel);
  EXPECT_EQ(rel, (std::vector<std::string>{"a.md", "b.MD", "sub/attachments/z.md", "sub/c.Md"}));
}

TEST(DiskVaultWriter, WritesRenamesAndKeepsHandEdits) {
  TempDir dir;
  auto vault = open_at(dir.path());
  core::UserEvent note = make_note("ue-1", "Apple thesis");
  auto written = vault->write_note_file(note, kNoTags, false);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, vault->root() / "Apple thesis.md");
  const std::string first = read_text(*written);
  EXPECT_EQ(first,
            "---\nvek_id: ue-1\ntitle: Apple thesis\ndate: 2024-03-05\nportfolio: true\n"
            "created: 2024-03-05T08:00:00Z\nupdated: 2024-03-05T09:00:00Z\n---\nBody\n");
  EXPECT_EQ(vault->digest_for("Apple thesis.md"), sha256_hex(first));

  // A hand-added key survives; the derived name follows the title.
  write_bytes(*written, "---\nvek_id: ue-1\ntitle: Apple thesis\nsource: mine\n---\nold\n");
  note.title = "Apple, revised";
  ASSERT_TRUE(vault->write_note_file(note, kNoTags, false).ok());
  EXPECT_FALSE(fs::exists(dir / "Apple thesis.md"));
  const std::string renamed = read_text(vault->root() / "Apple, revised.md");
  EXPECT_NE(renamed.find("source: mine\n---\nBody\n"), std::string::npos) << renamed;
  EXPECT_EQ(vault->note_path_of("ue-1"), "Apple, revised.md");
  EXPECT_EQ(vault->digest_for("Apple thesis.md"), std::nullopt);

  // A name the user chose, in a folder of their own, stays.
  fs::create_directories(dir / "research");
  fs::rename(dir / "Apple, revised.md", dir / "research/my name.md");
  vault->record_file("ue-1", "research/my name.md", "x");
  note.title = "Third title";
  ASSERT_TRUE(vault->write_note_file(note, kNoTags, false).ok());
  EXPECT_TRUE(fs::exists(dir / "research/my name.md"));
  EXPECT_FALSE(fs::exists(dir / "research/Third title.md"));

  // A suffixed name stays too.
  write_bytes(dir / "Twin.md", "someone else's");
  core::UserEvent twin = make_note("ue-2", "Twin");
  ASSERT_TRUE(vault->write_note_file(twin, kNoTags, true).ok());
  EXPECT_EQ(vault->note_path_of("ue-2"), "Twin (2).md");
  EXPECT_NE(read_text(dir / "Twin (2).md").find("author: agent\n"), std::string::npos);
  fs::remove(dir / "Twin.md");
  twin.title = "Twin renamed";
  ASSERT_TRUE(vault->write_note_file(twin, kNoTags, false).ok());
  EXPECT_EQ(vault->note_path_of("ue-2"), "Twin (2).md");
  EXPECT_NE(read_text(dir / "Twin (2).md").find("author: agent\n"), std::string::npos);  // kept from the file

  // A vanished file is written anew at the root.
  fs::remove(dir / "research/my name.md");
  ASSERT_TRUE(vault->write_note_file(note, kNoTags, false).ok());
  EXPECT_EQ(vault->note_path_of("ue-1"), "Third title.md");
}

TEST(DiskVaultWriter, ANameTakenByALinkIsNeverReplaced) {
  // A dangling link looks free to a status look; the no-replace rename finds it taken,
  // and both the link and whatever it would point at stay as they were.
  TempDir dir;
  TempDir outside;
  auto vault = open_at(dir.path());
  fs::create_symlink(outside / "target.md", dir / "Plan.md");
  fs::create_symlink(outside / "trash-target.md", dir / ".trash/Plan.md");
  auto written = vault->write_note_file(make_note("ue-1", "Plan"), kNoTags, false);
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  EXPECT_EQ(vault->note_path_of("ue-1"), "Plan (2).md");
  EXPECT_TRUE(fs::is_symlink(dir / "Plan.md"));
  EXPECT_FALSE(fs::exists(outside / "target.md"));

  ASSERT_TRUE(vault->move_to_trash(core::UserEventId("ue-1")).ok());
  EXPECT_TRUE(fs::is_symlink(dir / ".trash/Plan.md"));
  EXPECT_NE(read_text(dir / ".trash/Plan (2).md").find("vek_id: ue-1"), std::string::npos);
  EXPECT_FALSE(fs::exists(outside / "trash-target.md"));
  std::vector<std::string> leftovers;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().starts_with(".vek-write-")) leftovers.push_back(e.path().string());
  EXPECT_TRUE(leftovers.empty());
}

TEST(DiskVaultWriter, LongWideTitlesStillGetAFile) {
  TempDir dir;
  auto vault = open_at(dir.path());
  std::string title;
  for (int i = 0; i < 120; ++i) title += "漢";
  auto written = vault->write_note_file(make_note("ue-1", title), kNoTags, false);
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  EXPECT_LE(written->filename().string().size(), 255u);
  EXPECT_EQ(written->stem().string().size(), 240u);  // 80 whole characters of 3 bytes
}

// Two titles that read alike get two names that stay apart on a file system that folds case
// or normalises: the second is numbered as an exact repeat would be, and a file already
// there under a look-alike name, written by hand, counts as well.
TEST(DiskVaultWriter, TitlesThatReadAlikeGetNumberedNames) {
  struct Case {
    const char* what;
    std::string first;
    std::string second;
  };
  const Case cases[] = {
      {"an accent combined and precomposed", "Cafe\u0301", "Caf\u00E9"},
      {"a ligature", "\uFB01le", "file"},
      {"fullwidth letters", "\uFF34\uFF41\uFF47 \uFF26\uFF55\uFF4C\uFF4C", "Tag Full"},
      {"letter case", "Plan", "PLAN"},
      {"an exact repeat", "Plan", "Plan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto vault = open_at(dir.path());
    auto first = vault->write_note_file(make_note("ue-1", c.first), kNoTags, false);
    ASSERT_TRUE(first.ok()) << first.error().fmt();
    EXPECT_EQ(first->filename().string(), c.first + ".md");
    auto second = vault->write_note_file(make_note("ue-2", c.second), kNoTags, false);
    ASSERT_TRUE(second.ok()) << second.error().fmt();
    EXPECT_EQ(second->filename().string(), c.second + " (2).md");
    // Writing again keeps each note's own file.
    ASSERT_TRUE(vault->write_note_file(make_note("ue-1", c.first, "Edited\n"), kNoTags, false).ok());
    EXPECT_EQ(vault->note_path_of("ue-1"), c.first + ".md");
    EXPECT_EQ(vault->note_path_of("ue-2"), c.second + " (2).md");
  }
  TempDir dir;
  write_bytes(dir / "caf\u00E9.md", "by hand\n");
  auto vault = open_at(dir.path());
  auto written = vault->write_note_file(make_note("ue-1", "CAFE\u0301"), kNoTags, false);
  ASSERT_TRUE(written.ok()) << written.error().fmt();
  EXPECT_EQ(written->filename().string(), "CAFE\u0301 (2).md");
  EXPECT_EQ(read_text(dir / "caf\u00E9.md"), "by hand\n");
}

// A note stored before titles took the rule may have one that does not show; its file is
// named from what shows, and a file already named with what does not show follows the title.
TEST(DiskVaultWriter, FileNamesShowWhatTheTitleSays) {
  TempDir dir;
  auto vault = open_at(dir.path());
  const std::pair<const char*, const char*> cases[] = {
      {"\u200B\u200B", "Untitled.md"},
      {"Tag \u202Eevil", "Tag evil.md"},
      {"Plan\u200E", "Plan.md"},
      {"Ring\aBell", "RingBell.md"},
  };
  int n = 0;
  for (const auto& [title, file] : cases) {
    auto written = vault->write_note_file(make_note("ue-h" + std::to_string(++n), title), kNoTags, true);
    ASSERT_TRUE(written.ok()) << written.error().fmt();
    EXPECT_EQ(written->filename().string(), file);
  }

  const std::string hidden = "Old\u200Bname.md";
  write_bytes(dir / hidden, "---\nvek_id: ue-old\ntitle: Other title\n---\nbody\n");
  vault->record_file("ue-old", hidden, "x");
  ASSERT_TRUE(vault->write_note_file(make_note("ue-old", "Old name"), kNoTags, false).ok());
  EXPECT_EQ(vault->note_path_of("ue-old"), "Old name.md");
  EXPECT_FALSE(fs::exists(dir / hidden));
}

TEST(DiskVaultTags, RenameGoesThroughTheNoteFormat) {
  TempDir dir;
  auto vault = open_at(dir.path());
  const std::string text = "---\ntitle: T\ntags: [Growth, 'long term']\nmine: kept\n---\nbody";
  EXPECT_EQ(vault->note_file_tags(text, "sub/T", 2024y / March / 5d),
            (std::vector<std::string>{"Growth", "long term"}));
  EXPECT_EQ(vault->with_note_file_tags(text, "sub/T", 2024y / March / 5d, {"Value", "long term"}),
            "---\ntitle: T\ndate: 2024-03-05\ntags: [Value, \"long term\"]\nmine: kept\n---\nbody");
}

TEST(VaultBookkeeping, StemsAndDigests) {
  const std::vector<std::pair<std::string, std::string>> stems = {{"a/b/Note.md", "Note"},
                                                                  {"Note.MD", "Note"},
                                                                  {"Note.Md", "Note.Md"},
                                                                  {"dir/", ""},
                                                                  {".md", ""},
                                                                  {"x", "x"}};
  for (const auto& [path, stem] : stems) EXPECT_EQ(file_stem(path), stem) << path;
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CurrentVaultSlot, ReplacedWhole) {
  TempDir a;
  TempDir b;
  CurrentVault slot;
  EXPECT_EQ(slot.note_path_of("ue-1"), std::nullopt);
  slot.set(open_at(a.path()));
  slot.get()->record_file("ue-1", "One.md", "d");
  EXPECT_EQ(slot.note_path_of("ue-1"), "One.md");
  slot.set(open_at(b.path()));
  EXPECT_EQ(slot.note_path_of("ue-1"), std::nullopt);
}

}  // namespace
}  // namespace vek::data::notes_vault
