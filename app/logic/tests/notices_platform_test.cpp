/*
 * Checks how links and paths reach the system opener, how copies are reported, where a save dialog
 * starts and how CSV exports are written. Small fakes stand in for the opener, the clipboard and
 * the file chooser: they give a preset answer and keep what they were handed. What the user would
 * see is read from a shared toast queue, so a test that checks toasts drains it first to drop what
 * earlier tests left. Log lines are read from a capture that must exist before the calls it
 * observes. Exports write real files in a temporary folder, where contents and permissions can be
 * read back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/logic/kit/clipboard/copy_feedback.h"
#include "app/logic/kit/components/handlers.h"
#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "core/config/config.h"
#include "log/log.h"

namespace vek::app {
namespace {

using namespace std::chrono_literals;
using platform::OpenTarget;
using platform::TargetKind;
using toast::ToastKind;

// Records each target it is asked to open. The mutex and condition variable are there because
// open_external calls it from another thread while the test waits for the record.
class FakeOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const OpenTarget& target) override {
    std::lock_guard lock(mu);
    // Recorded before the failure check, so a failing opener still shows what it was asked to
    // open.
    opened.push_back(target);
    cv.notify_all();
    if (fail) return Err(platform::OpenError{"no handler"});
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  std::mutex mu;
  std::condition_variable cv;
  std::vector<OpenTarget> opened;
  bool fail = false;
};

TEST(Opener, OnlyWebAndMailLinksAndAbsolutePathsPass) {
  struct Case {
    std::string text;
    std::optional<TargetKind> kind;  // none: refused
  };
  // The scheme is matched in any case, and blanks inside a path are fine. Nothing is trimmed
  // first, so a leading space is enough to refuse a web address. A path must start at the root:
  // "notes/relative.md" and a drive letter are both refused.
  const Case cases[] = {
      {"https://example.com/a?b=c", TargetKind::Url},
      {"http://example.com", TargetKind::Url},
      {"HTTPS://EXAMPLE.COM", TargetKind::Url},
      {"mailto:someone@example.com", TargetKind::Url},
      {"/home/me/My Notes/a note.md", TargetKind::Path},
      {"/home/me/.config/vek/classifications.toml", TargetKind::Path},
      {"", std::nullopt},
      {"-e", std::nullopt},
      {"--help", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"smb://host/share", std::nullopt},
      {"ftp://example.com", std::nullopt},
      {"notes/relative.md", std::nullopt},
      {" https://example.com", std::nullopt},
      {"C:\\Windows", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = platform::check_target(c.text);
    if (!c.kind) {
      EXPECT_FALSE(r) << c.text;
      // A refused case has no kind to compare, so the loop must move on before c.kind is
      // dereferenced below.
      continue;
    }
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r.value(), (OpenTarget{*c.kind, c.text}));
  }
}

TEST(Opener, RefusalsAndFailuresAreLoggedNamingTheTarget) {
  FakeOpener opener;
  log::Capture capture;
  platform::open_url(opener, "javascript:alert(1)");
  platform::open_url(opener, "");
  platform::open_url(opener, "/tmp/a b.txt");
  // open_url calls the opener before it returns, so the record can be read without waiting. Of the
  // three calls, the two refused ones never reach the opener; the absolute path does, although the
  // function is named for URLs.
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], (OpenTarget{TargetKind::Path, "/tmp/a b.txt"}));
  EXPECT_EQ(capture.count("failed to open url javascript:alert(1): "), 1u);
  // The target is printed as it is, so an empty one leaves nothing between "url " and the colon.
  EXPECT_EQ(capture.count("failed to open url : empty target"), 1u);

  opener.fail = true;
  platform::open_url(opener, "https://example.com");
  EXPECT_EQ(capture.count("failed to open url https://example.com: no handler"), 1u);
  // Refusals and opener failures share one level and one log target, so this holds for all three
  // records.
  for (const auto& r : capture.records()) {
    EXPECT_EQ(r.level, log::Level::Warn);
    EXPECT_EQ(r.target, "vek::views::components::browser");
  }
}

TEST(Opener, OpenExternalHandsOverOnAThreadOfItsOwn) {
  auto opener = std::make_shared<FakeOpener>();
  std::string target = "https://example.com/x";
  platform::open_external(opener, target);
  platform::open_external(opener, target);  // not merged
  // Clearing the string right after the calls would spoil the opened text if the other thread
  // still referred to the caller's string.
  target.clear();                           // the call kept its own copy
  std::unique_lock lock(opener->mu);
  // The predicate is checked before the first sleep, so opens that finished before this line are
  // not missed. The 30 seconds are a ceiling for a slow machine; normally the wait ends with the
  // second record.
  ASSERT_TRUE(opener->cv.wait_for(lock, 30s, [&] { return opener->opened.size() == 2; }));
  EXPECT_EQ(opener->opened[1].text, "https://example.com/x");
}

TEST(Opener, ALinkClickStopsAndHandsTheAddressOver) {
  auto opener = std::make_shared<FakeOpener>();
  // The return value is ready at once, while the open itself may come later on another thread,
  // hence the wait below.
  EXPECT_EQ(components::open_link(opener, "https://example.com/ir"), components::EventFlow::Stop);
  std::unique_lock lock(opener->mu);
  ASSERT_TRUE(opener->cv.wait_for(lock, 30s, [&] { return opener->opened.size() == 1; }));
  EXPECT_EQ(opener->opened[0].text, "https://example.com/ir");
}

// The contents change only when the outcome is Copied. Starting from "before" lets a test tell an
// untouched clipboard from one that was set to an empty text.
class FakeClipboard final : public platform::Clipboard {
 public:
  platform::ClipboardOutcome set_text(const std::string& text) override {
    if (outcome == platform::ClipboardOutcome::Copied) contents = text;
    ++calls;
    return outcome;
  }
  platform::ClipboardOutcome outcome = platform::ClipboardOutcome::Copied;
  std::string contents = "before";
  int calls = 0;
};

// A dialog with no folder set opens in the home folder, never where the process started.
TEST(FileDialogStart, TheHomeFolderStandsInForNoFolder) {
  // A relative folder is taken from the home folder, so "exports" becomes /home/ann/exports, while
  // an absolute one ignores home. Without a file name the result is the folder alone. With neither
  // folder nor home, just the bare name is left.
  const std::optional<std::filesystem::path> home = std::filesystem::path("/home/ann");
  const struct {
    const char* folder;
    const char* name;
    std::optional<std::filesystem::path> home;
    const char* want;
  } cases[] = {
      {"", "ws.toml", home, "/home/ann/ws.toml"},
      {"", "", home, "/home/ann"},
      {"exports", "ws.toml", home, "/home/ann/exports/ws.toml"},
      {"/data/exports", "ws.toml", home, "/data/exports/ws.toml"},
      {"/data/exports", "", home, "/data/exports"},
      {"", "ws.toml", std::nullopt, "ws.toml"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::dialog_start(c.folder, c.name, c.home), std::filesystem::path(c.want))
        << c.folder << " + " << c.name;
}

TEST(CopyFeedback, EachOutcomeTellsTheUser) {
  testing::drain_toasts();
  FakeClipboard clipboard;
  EXPECT_FALSE(clipboard::copy_with_feedback(clipboard, ""));
  // An empty text is turned away before the clipboard is called, so what the user copied earlier
  // survives.
  EXPECT_EQ(clipboard.calls, 0);
  EXPECT_EQ(clipboard.contents, "before");

  EXPECT_TRUE(
      clipboard::copy_with_feedback(clipboard, clipboard::flatten_line_breaks("line one\nline\ttwo\r")));
  // Newline, tab and carriage return each become one space and nothing is trimmed, so the final
  // "\r" leaves a trailing space.
  EXPECT_EQ(clipboard.contents, "line one line two ");
  EXPECT_TRUE(clipboard::copy_with_feedback(clipboard, "again"));  // two copies, two toasts

  clipboard.outcome = platform::ClipboardOutcome::Unavailable;
  EXPECT_FALSE(clipboard::copy_with_feedback(clipboard, "x"));
  clipboard.outcome = platform::ClipboardOutcome::Rejected;
  EXPECT_FALSE(clipboard::copy_with_feedback(clipboard, "x"));

  const auto toasts = testing::drain_toasts();
  // One toast for each of the five calls, in call order: the empty text, two successes, then
  // unavailable and rejected.
  ASSERT_EQ(toasts.size(), 5u);
  EXPECT_EQ(toasts[0].title, "Nothing to copy");
  EXPECT_EQ(toasts[0].kind, ToastKind::Warning);
  EXPECT_EQ(toasts[0].body, std::nullopt);
  EXPECT_EQ(toasts[1].title, "Copied to clipboard");
  EXPECT_EQ(toasts[1].kind, ToastKind::Success);
  EXPECT_EQ(toasts[2].title, "Copied to clipboard");
  EXPECT_EQ(toasts[3].title, "Copy failed");
  EXPECT_EQ(toasts[3].body, "The system clipboard is unavailable.");
  EXPECT_EQ(toasts[4].body, "The system clipboard rejected the copy.");
}

// With no answer set, it acts as a dialog the user cancelled. The names it was offered are kept,
// which also shows whether a dialog was opened at all.
class FakeChooser final : public platform::FileChooser {
 public:
  std::optional<std::filesystem::path> save_file(const std::string& default_name) override {
    asked.push_back(default_name);
    return answer;
  }
  std::optional<std::filesystem::path> answer;
  std::vector<std::string> asked;
};

// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::filesystem::path& p, std::string_view text) {
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // caller goes on.
  std::ofstream(p, std::ios::binary) << text;
}

// Fills the user layer alone and leaves the other layers at their defaults.
core::config::LayeredConfig config_with(std::string_view user_toml) {
  core::config::LayeredConfig c;
  c.user = core::config::parse_toml(user_toml).value();
  return c;
}

TEST(CsvExport, FieldsHoldingSeparatorsOrLineBreaksAreQuoted) {
  struct Case {
    std::string_view in, out;
  };
  // A comma, a double quote or a line break puts the field in quotes, and inner quotes are
  // doubled: 6" pipe becomes "6"" pipe".
  for (const auto& c : {Case{"plain", "plain"}, Case{"", ""}, Case{"Acme, Inc.", "\"Acme, Inc.\""},
                        Case{"6\" pipe", "\"6\"\" pipe\""}, Case{"two\nlines", "\"two\nlines\""},
                        Case{"carriage\rreturn", "\"carriage\rreturn\""}})
    EXPECT_EQ(csv_export::escape_number_field(c.in), c.out);
  EXPECT_EQ(csv_export::members_file_name(std::chrono::year{2026} / 3 / 7), "tag-members-2026-03-07.csv");
  EXPECT_EQ(csv_export::message_file_name("/tmp/x/out.csv"), "out.csv");
  // Neither "/" nor a path ending in ".." names a file, so the message uses the word "file"
  // instead.
  EXPECT_EQ(csv_export::message_file_name("/"), "file");
  EXPECT_EQ(csv_export::message_file_name("/tmp/.."), "file");
}

// Names, symbols and memos come from statement files: one a spreadsheet would run as a
// formula is written after a single quote. Numbers the system wrote stay numbers.
TEST(CsvExport, TextThatASpreadsheetWouldRunIsWrittenAsText) {
  struct Case {
    std::string_view in, out;
  };
  // The single quote goes in first and CSV quoting follows, so "\rcmd" gains the quote inside its
  // double quotes. A tab gets the single quote but no double quotes, since it does not separate
  // fields. The sign matters only at the start, which is why "a=b" is unchanged.
  for (const auto& c : {Case{"plain", "plain"}, Case{"", ""}, Case{"=SUM(A1)", "'=SUM(A1)"},
                        Case{"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
                        Case{"+1", "'+1"}, Case{"-2+3", "'-2+3"}, Case{"@SUM(A1)", "'@SUM(A1)"},
                        Case{"\tcmd", "'\tcmd"}, Case{"\rcmd", "\"'\rcmd\""}, Case{"a=b", "a=b"},
                        Case{"Acme, Inc.", "\"Acme, Inc.\""}, Case{"'quoted", "'quoted"}})
    EXPECT_EQ(csv_export::escape_field(c.in), c.out) << c.in;

  EXPECT_EQ(csv_export::members_csv({}), "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\n");
  EXPECT_EQ(csv_export::members_csv({{"ACME", "Acme, \"The\" Co", "1.00", "-2%", "3", "3.00"}}),
            "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\nACME,\"Acme, \"\"The\"\" "
            "Co\",1.00,-2%,3,3.00\n");
  // Ticker and name are treated as text, the other columns as numbers: "=CMD" gains a single quote
  // while "-1.00" stays negative. "1,234.00" is quoted merely for its comma.
  EXPECT_EQ(csv_export::members_csv({{"=CMD", "=1+2", "-1.00", "-2%", "-3", "1,234.00"}}),
            "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\n'=CMD,'=1+2,-1.00,-2%,-3,\"1,234.00\"\n");
}

TEST(CsvExport, CancelledOrEmptyExportsWriteAndSayNothing) {
  testing::TempDir dir;
  testing::drain_toasts();
  FakeChooser chooser;
  bool produced = false;
  csv_export::ExportRequest nothing{"holdings", [&]() -> std::optional<csv_export::ExportFile> {
                                      produced = true;
                                      return std::nullopt;
                                    }};
  csv_export::run_export(nothing, chooser, {});
  EXPECT_TRUE(produced);
  // The contents are produced before the dialog opens, so an export with nothing to write never
  // asks for a file name.
  EXPECT_TRUE(chooser.asked.empty());

  csv_export::ExportRequest some{"holdings", [] {
                                   return std::optional<csv_export::ExportFile>({"h.csv", "a\n"});
                                 }};
  log::Capture capture;
  csv_export::run_export(some, chooser, {});  // the dialog answers none: cancelled
  csv_export::export_members_csv({}, chooser, {}, std::chrono::year{2026} / 1 / 2);
  // An empty member list still opens the dialog, unlike a request that produces nothing; here both
  // exports end because the chooser gives no path.
  EXPECT_EQ(chooser.asked, (std::vector<std::string>{"h.csv", "tag-members-2026-01-02.csv"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(testing::drain_toasts().empty());
  EXPECT_TRUE(capture.records().empty());
}

TEST(CsvExport, SuccessReplacesTheFileAndObeysTheSwitch) {
  testing::TempDir dir;
  testing::drain_toasts();
  FakeChooser chooser;
  chooser.answer = dir.path() / "out.csv";
  // Longer than the new contents, so a write over the old bytes that did not shorten the file
  // would leave a visible tail.
  write_file(*chooser.answer, "old contents that are longer than the new ones\n");
  ::chmod(chooser.answer->c_str(), 0640);
  csv_export::ExportRequest req{"holdings", [] {
                                  return std::optional<csv_export::ExportFile>({"h.csv", "a,b\n"});
                                }};
  csv_export::run_export(req, chooser, {});
  EXPECT_EQ(read_file(*chooser.answer), "a,b\n");
  struct stat st {};
  ASSERT_EQ(::stat(chooser.answer->c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions to
  // compare with the 0640 set above.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the user's file keeps its permissions
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left

  csv_export::export_members_csv({{"A", "a", "", "", "", ""}, {"B", "b", "", "", "", ""}}, chooser, {},
                                 std::chrono::year{2026} / 1 / 2);
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0].title, "Export complete");
  EXPECT_EQ(toasts[0].kind, ToastKind::Success);
  EXPECT_EQ(toasts[0].body, "Exported holdings to out.csv");
  EXPECT_EQ(toasts[1].body, "Exported 2 members to out.csv");

  const auto muted = config_with("[notifications]\nexport = false\n");
  // The switch silences the success toast, not the export. The header-only file read below comes
  // from the second call, which replaced the "a,b" line written by this one.
  csv_export::run_export(req, chooser, muted);
  csv_export::export_members_csv({}, chooser, muted, std::chrono::year{2026} / 1 / 2);
  EXPECT_TRUE(testing::drain_toasts().empty());
  EXPECT_EQ(read_file(*chooser.answer), "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\n");
}

TEST(CsvExport, AFailedWriteLeavesTheOldFileAndIsAlwaysReported) {
  testing::TempDir dir;
  testing::drain_toasts();
  FakeChooser chooser;
  chooser.answer = dir.path() / "keep.csv";
  write_file(*chooser.answer, "precious\n");
  // Something already sits where the temporary file goes, so the write fails before the rename.
  std::filesystem::create_directory(dir.path() / (".keep.csv.tmp-" + std::to_string(::getpid())));

  // Success toasts are off here, which shows that the switch does not hide failures.
  const auto muted = config_with("[notifications]\nexport = false\n");
  log::Capture capture;
  csv_export::ExportRequest req{"holdings", [] {
                                  return std::optional<csv_export::ExportFile>({"h.csv", "new\n"});
                                }};
  csv_export::run_export(req, chooser, muted);
  csv_export::export_members_csv({}, chooser, muted, std::chrono::year{2026} / 1 / 2);
  EXPECT_EQ(read_file(*chooser.answer), "precious\n");

  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 2u);
  for (const auto& t : toasts) {
    EXPECT_EQ(t.title, "Export failed");
    EXPECT_EQ(t.kind, ToastKind::Error);
    // rfind with position 0 tests for a prefix; the reason after the colon is left open because it
    // depends on the system.
    EXPECT_EQ(t.body->rfind("Couldn't write the file: ", 0), 0u) << *t.body;
  }
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, log::Level::Error);
  // The two exports log under different targets, so a failed tag export can be told from a failed
  // holdings export even though their toasts share a title.
  EXPECT_EQ(records[0].target, "vek::views::components::csv_export");
  EXPECT_EQ(records[0].message.rfind("holdings export failed: ", 0), 0u);
  EXPECT_EQ(records[1].target, "vek::views::tags::detail");
  EXPECT_EQ(records[1].message.rfind("tag export failed: ", 0), 0u);

  // A folder that does not exist fails the same way and creates nothing.
  chooser.answer = dir.path() / "missing" / "x.csv";
  csv_export::run_export(req, chooser, {});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_EQ(testing::drain_toasts().size(), 1u);
}

}  // namespace
}  // namespace vek::app
