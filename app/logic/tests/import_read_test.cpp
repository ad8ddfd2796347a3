/*
 * Checks the path a statement file takes through the import command: its kind is guessed from the
 * head and the path, its text is decoded, and its rows, fingerprint and size come back in one
 * result. The kind and text tests call pure functions. The others share a fixture with a temporary
 * directory and a real SQLite repository, which the read needs because a remembered column map is
 * looked up there. Refusals are compared by their full text in most places, so rewording a message
 * means changing it here too.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/logic/flows/import/read.h"
#include "app/logic/tests/temp_dir.h"
#include "core/records.h"
#include "data/db/db.h"
#include "data/import/statement_file.h"
#include "data/import_csv/column_map.h"
#include "data/repo/settings.h"
#include "data/sha256.h"
#include "test_data_dir.h"

namespace vek::app::import_flow {
namespace {

namespace fs = std::filesystem;

// The statement files the data library's readers are tested on, read here as the import
// command reads them.
const fs::path kStatements =
    fs::path(VEK_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "tests" / "data" / "import";

void write_file(const fs::path& path, std::string_view bytes) { data::testing::write_bytes(path, bytes); }

// Each test gets its own directory and an empty database in it, so a setting stored by one test is
// not seen by another. The directory is declared before the repository, so the repository is
// destroyed first, while the directory holding its file is still there.
struct ReadFixture : ::testing::Test {
  void SetUp() override {
    auto pool = data::db::open(file_at("vek.db"), data::sql::OpenMode::ReadWriteCreate);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
    // repository.
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_unique<data::SqliteRepository>(std::move(*pool));
  }
  fs::path file_at(std::string_view name) const { return dir / name; }
  Result<StatementFile, core::CoreError> read(const fs::path& path) {
    return read_statement(*repo, core::Currency::USD, path);
  }

  testing::TempDir dir;
  std::unique_ptr<data::SqliteRepository> repo;
};

TEST(StatementKindDetection, HeadMarkersCommasAndExtensions) {
  struct Case {
    std::string head;
    std::string path;
    StatementKind expected;
  };
  const std::string table = "a,b,c\n1,2,3\n";
  // Markers win over the extension, then commas are looked at, then the extension decides. The
  // comma check covers the first ten lines: ten one-comma lines before the table hide it
  // (late.ofx), while nine leave its header as the tenth line, whose two commas make it CSV
  // (ninth.ofx). The UTF-16 heads are given explicit lengths, 20 and 14 bytes, because they
  // contain zero bytes that would end a plain C string.
  const std::vector<Case> cases = {
      {"OFXHEADER:100\nDATA:OFXSGML\n", "x.qfx", StatementKind::Ofx},
      {"<?xml version=\"1.0\"?>\n<?ofx OFXHEADER=\"200\"?>", "x.csv", StatementKind::Ofx},
      {"junk\n<ofx><signonmsgsrsv1>", "export.csv", StatementKind::Ofx},  // any letter case, any extension
      {table, "export.ofx", StatementKind::Csv},                          // two commas early: CSV
      {"a\tb\tc\n1\t2\t3\n", "export.txt", StatementKind::Csv},
      {"a\tb\tc\n1\t2\t3\n", "export.QFX", StatementKind::Ofx},  // no markers, no commas
      {"a\tb\n", "export.ofc", StatementKind::Ofx},
      {"a\tb\n", "export", StatementKind::Csv},
      {"", "statement.ofx", StatementKind::Ofx},  // an unreadable head
      {"x,1\nx,2\nx,3\nx,4\nx,5\nx,6\nx,7\nx,8\nx,9\nx,10\n" + table, "late.ofx", StatementKind::Ofx},
      {"x,1\nx,2\nx,3\nx,4\nx,5\nx,6\nx,7\nx,8\nx,9\n" + table, "ninth.ofx", StatementKind::Csv},
      {"x,1\r\ny,,2\r\n", "crlf.ofx", StatementKind::Csv},
      {"\"a,b\",c\n", "quoted.ofx", StatementKind::Csv},  // commas counted quoted or not
      // A UTF-16 head is read through its mark.
      {std::string("\xFF\xFEO\0F\0X\0H\0E\0A\0D\0E\0R\0", 20), "export.csv", StatementKind::Ofx},
      {std::string("\xFE\xFF\0a\0,\0b\0,\0c\0\n", 14), "export.ofx", StatementKind::Csv},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_kind(c.head, c.path), c.expected) << c.head << " / " << c.path;
}

TEST(StatementText, ByteOrderMarkUtf8AndWindows1252) {
  // The literal is split because a hex escape takes every hex digit that follows: written as one,
  // the "a" of "a,b" would become part of the last escape.
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBF"
                            "a,b")
                .text,
            "a,b");
  // A lone E9 is not valid UTF-8, so the text is taken as Windows-1252, where it is U+00E9,
  // written C3 A9 in UTF-8.
  EXPECT_EQ(decode_csv_text("caf\xE9").text, "caf\xC3\xA9");
  // In Windows-1252 the byte 80 is the euro sign, U+20AC, not the control character it would be in
  // Latin-1.
  EXPECT_EQ(decode_csv_text("\x80").text, "\xE2\x82\xAC");
  // Windows-1252 assigns nothing to 81, so the replacement character U+FFFD stands in for it.
  EXPECT_EQ(decode_csv_text("\x81").text, "\xEF\xBF\xBD");
  // A UTF-8 mark does not settle the encoding: the mark is dropped, and the invalid byte after it
  // still sends the text through Windows-1252.
  EXPECT_EQ(decode_csv_text("\xEF\xBB\xBF"
                            "caf\xE9")
                .text,
            "caf\xC3\xA9");
}

TEST_F(ReadFixture, CsvFileKeepsItsTextAndTheFingerprintCoversTheMark) {
  const std::string bytes =
      "\xEF\xBB\xBF"
      "Date,Symbol,Action,Quantity,Price,Amount\n2024-01-02,AAPL,Buy,10,5,-50\n";
  write_file(file_at("export.csv"), bytes);
  const auto file = read(file_at("export.csv"));
  ASSERT_TRUE(file.ok()) << file.error().fmt();
  // The fingerprint is taken over the bytes on disk, mark included, while the kept text below
  // starts after the mark's three bytes. Hashing the decoded text instead would give this file
  // another identity.
  EXPECT_EQ(file->statement.file_sha256, data::sha256_hex(bytes));
  ASSERT_TRUE(file->raw_text);
  EXPECT_EQ(*file->raw_text, bytes.substr(3));
  EXPECT_EQ(file->file_size, bytes.size());
  EXPECT_EQ(file->statement.source_name, "export.csv");
  EXPECT_EQ(file->statement.rows.size(), 1u);
  const auto again = read(file_at("export.csv"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->statement.file_sha256, file->statement.file_sha256);
}

TEST_F(ReadFixture, RememberedColumnMapReadsTheFileAgain) {
  // The symbol and fund columns hold different tickers, so the symbol of the row tells which
  // column was read: AAPL by default, MSFT once the map is remembered.
  const std::string text =
      "Date,Symbol,Action,Quantity,Price,Amount,Fund\n2024-01-02,AAPL,Buy,10,5,-50,MSFT\n";
  write_file(file_at("mapped.csv"), text);
  const auto first = read(file_at("mapped.csv"));
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(first->statement.header);
  ASSERT_EQ(first->statement.rows.size(), 1u);
  EXPECT_EQ(first->statement.rows[0].symbol, "AAPL");

  core::CsvColumnMap map;
  map.ticker = "Fund";
  map.kind = "Action";
  map.quantity = "Quantity";
  map.price = "Price";
  map.amount = "Amount";
  map.date = "Date";
  // The setting's key is built from the header's columns, which is why the file has to be read
  // once before a map can be stored for it.
  const std::string key = data::import_csv::column_map_key(first->statement.header->columns);
  ASSERT_TRUE(data::repo::set_setting(*repo, key, core::csv_column_map_to_json(map)).ok());
  const auto second = read(file_at("mapped.csv"));
  ASSERT_TRUE(second.ok());
  ASSERT_EQ(second->statement.rows.size(), 1u);
  EXPECT_EQ(second->statement.rows[0].symbol, "MSFT");

  // An unreadable remembered value leaves the default reading.
  ASSERT_TRUE(data::repo::set_setting(*repo, key, "{not json").ok());
  const auto third = read(file_at("mapped.csv"));
  ASSERT_TRUE(third.ok());
  // The whole statement is compared, not just the symbol, so a half-applied map would show up as
  // well.
  EXPECT_EQ(third->statement, first->statement);
}

TEST_F(ReadFixture, OfxFilesKeepNoTextAndPassTheirErrorsOn) {
  const auto ofx = read(kStatements / "ofx" / "vanguard.ofx");
  ASSERT_TRUE(ofx.ok()) << ofx.error().fmt();
  // Raw text is kept for CSV files; an OFX file gives a null pointer, which callers have to check
  // before using it.
  EXPECT_EQ(ofx->raw_text, nullptr);
  EXPECT_EQ(ofx->statement.format, "ofx");
  EXPECT_EQ(ofx->file_size, fs::file_size(kStatements / "ofx" / "vanguard.ofx"));

  const auto missing = read(file_at("gone.csv"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().fmt(),
            "failed to read " + file_at("gone.csv").string() + ": No such file or directory");
  // A directory is an error as well, not an empty statement.
  const auto folder = read(dir.path());
  EXPECT_FALSE(folder.ok());
}

// What the reader cannot read as a statement is refused with a reason, before a pipe or a
// device is ever opened (opening one would wait for a writer that may never come).
TEST_F(ReadFixture, FilesThatAreNoStatementSayWhy) {
  // Both extensions are tried because a pipe has no head to judge by until it is opened; the
  // refusal has to come before the CSV and OFX paths part.
  for (const char* name : {"pipe.csv", "pipe.ofx"}) {
    const fs::path fifo = file_at(name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto refused = read(fifo);
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_EQ(refused.error().fmt(), "failed to read " + fifo.string() + ": not a regular file");
  }
  EXPECT_EQ(read("/dev/null").error().fmt(), "failed to read /dev/null: not a regular file");
  // This device delivers bytes without end, so a reader that went by content alone would keep
  // reading up to its cap.
  EXPECT_FALSE(data::import::read_statement_bytes("/dev/zero").ok());

  struct Case {
    std::string name, bytes;
  };
  // Three ways to hold no statement end in one message: prose without a known header, no bytes at
  // all, and OFX tags that turn into other characters when read as UTF-16.
  const std::vector<Case> empty = {
      {"notes.csv", "just some words\nand more words\n"},
      {"blank.csv", ""},
      {"garbled.ofx", "\xFF\xFE<OFX></OFX>"},  // a UTF-16 mark over bytes that are not
  };
  for (const Case& c : empty) {
    write_file(file_at(c.name), c.bytes);
    const auto refused = read(file_at(c.name));
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.error().fmt(), "no statement found in this file") << c.name;
  }
  // A table the reader knows with nothing in it is still a statement.
  write_file(file_at("header.csv"), "Date,Action,Symbol,Quantity,Amount\n");
  EXPECT_TRUE(read(file_at("header.csv")).ok());
}

TEST_F(ReadFixture, Utf16FilesReadThroughTheirMark) {
  // Widens each character to two bytes, with the zero byte after it for little-endian and before
  // it for big-endian. That is correct for ASCII text only, which is what the table holds.
  auto utf16 = [](std::string_view text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
      out.push_back(little ? c : '\0');
      out.push_back(little ? '\0' : c);
    }
    return out;
  };
  const std::string table = "Date,Symbol,Action,Quantity,Price,Amount\r\n2024-01-02,AAPL,Buy,10,5,-50\r\n";
  for (bool little : {true, false}) {
    const std::string bytes = utf16(table, little);
    write_file(file_at("export.csv"), bytes);
    const auto file = read(file_at("export.csv"));
    ASSERT_TRUE(file.ok()) << file.error().fmt();
    ASSERT_TRUE(file->raw_text);
    // The text comes back as UTF-8 without the mark and with its CRLF line ends untouched, while
    // the fingerprint still covers the UTF-16 bytes.
    EXPECT_EQ(*file->raw_text, table);
    EXPECT_EQ(file->statement.file_sha256, data::sha256_hex(bytes));
    ASSERT_EQ(file->statement.rows.size(), 1u);
    EXPECT_EQ(file->statement.rows[0].symbol, "AAPL");
  }
  const auto ofx = read(kStatements / "ofx" / "sgml-one-account-utf16le.ofx");
  ASSERT_TRUE(ofx.ok()) << ofx.error().fmt();
  EXPECT_EQ(ofx->statement.rows.size(), 3u);
  EXPECT_EQ(ofx->statement.holdings.size(), 1u);
}

TEST_F(ReadFixture, SizeCap) {
  // The boundary, through the cap itself.
  write_file(file_at("ten.csv"), "0123456789");
  // The cap is inclusive: ten bytes pass a cap of ten and fail a cap of nine.
  EXPECT_TRUE(data::import::read_statement_bytes(file_at("ten.csv"), 10).ok());
  EXPECT_FALSE(data::import::read_statement_bytes(file_at("ten.csv"), 9).ok());

  // A sparse file one byte over the real cap is refused from its size alone, on both paths.
  for (const char* name : {"huge.csv", "huge.ofx"}) {
    const fs::path path = file_at(name);
    write_file(path, "");
    // Truncating upwards sets the length without writing data, so the test needs neither the disk
    // space nor the time of a real file this large.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(data::import::kMaxStatementBytes + 1)), 0);
    const auto refused = read(path);
    ASSERT_FALSE(refused.ok()) << name;
    EXPECT_EQ(
        refused.error().fmt(),
        path.string() + " is 256 MB; brokerage exports are far smaller, so this is probably not a statement");
  }
}

// Every real statement file reads, and the summary a person sees makes sense.
TEST_F(ReadFixture, EveryRealStatementFileReads) {
  size_t files = 0;
  for (const char* folder : {"csv", "ofx"}) {
    for (const auto& entry : fs::directory_iterator(kStatements / folder)) {
      const std::string ext = entry.path().extension().string();
      // Other files in the folders are skipped and not counted.
      if (ext != ".csv" && ext != ".ofx") continue;
      ++files;
      const auto file = read(entry.path());
      ASSERT_TRUE(file.ok()) << entry.path() << ": " << file.error().fmt();
      const auto& s = file->statement;
      // The folder's name doubles as the expected format, so a new sample has to go into the
      // folder of its kind.
      EXPECT_EQ(s.format, std::string(folder)) << entry.path();
      EXPECT_EQ(s.source_name, entry.path().filename().string());
      // A statement may lack rows or holdings, but one with no rows, no holdings and no header
      // would leave nothing to review.
      EXPECT_FALSE(s.rows.empty() && s.holdings.empty() && s.header == std::nullopt) << entry.path();
    }
  }
  // Without a lower bound the test would pass on folders that hold no statement files, since the
  // loop body would not run.
  EXPECT_GE(files, 12u);
}

}  // namespace
}  // namespace vek::app::import_flow
