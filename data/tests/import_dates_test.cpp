/*
 * Checks how date text from imported cells becomes a calendar date, working from the outside in.
 * One table drives parse_date, which searches the known formats and may be given a preferred one,
 * and pairs each cell with a date or with a refusal. A generated test then prints random dates in
 * the fixed layouts and reads each text back twice, once with its own format and once through the
 * whole search. The last test calls read_date_format alone to pin single rules of the format
 * notation.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "data/import_csv/dates.h"

namespace vek::data::import_csv {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Builds the date without checking it: ymd(2023, 2, 31) is a value whose ok() is false. The
// generated test depends on this, as it draws a day first and corrects it afterwards.
core::Date ymd(int y, unsigned m, unsigned d) { return core::Date{year(y), month(m), day(d)}; }

TEST(ImportDates, Cells) {
  using Opt = std::optional<core::Date>;
  struct Case {
    const char* cell;
    const char* preferred;  // null: none
    // Empty when the cell must be refused, so a refusal and a wrong date both fail the same
    // comparison.
    Opt date;
  };
  // The 69 and 70 rows hold both sides of the two-digit year split: 69 reads as 2069, 70 as 1970.
  // The 1899 and 1900 rows do the same for the earliest year accepted.
  const Case cases[] = {
      {"01/02/2024", nullptr, ymd(2024, 1, 2)},  // month first
      {"13/02/2024", nullptr, std::nullopt},
      {"13/02/2024", "%d/%m/%Y", ymd(2024, 2, 13)},
      {"24-01-15", nullptr, std::nullopt},  // year 24 is refused, month 24 does not exist
      {"01/15/24", nullptr, ymd(2024, 1, 15)},
      {"01/15/69", nullptr, ymd(2069, 1, 15)},
      {"01/15/70", nullptr, ymd(1970, 1, 15)},
      {"2024-01-15 as of 2024-01-12", nullptr, ymd(2024, 1, 15)},
      {"2024-01-15 AS OF 2024-01-12", nullptr, ymd(2024, 1, 15)},
      {"06/16/2021 as of 07/15/2021", nullptr, ymd(2021, 6, 16)},
      {"01/15/2024 10:30 AM", nullptr, ymd(2024, 1, 15)},
      {"2024-01-15T09:30:00", nullptr, ymd(2024, 1, 15)},
      {"2024-01-15 09:30:00", nullptr, ymd(2024, 1, 15)},
      {"01/15/2024 09:30:00", nullptr, ymd(2024, 1, 15)},
      {"2024-01-15T25:30:00", nullptr, std::nullopt},
      {"Trade 01/15/2024", nullptr, std::nullopt},
      {"Jan 15, 2024, settled", nullptr, std::nullopt},
      {"2024-01-15, settled", nullptr, ymd(2024, 1, 15)},
      {"Jan 15, 2024", nullptr, ymd(2024, 1, 15)},
      {"January 15, 2024", nullptr, ymd(2024, 1, 15)},
      {"JAN 15 2024", nullptr, ymd(2024, 1, 15)},
      {"15 jan 2024", nullptr, ymd(2024, 1, 15)},
      {"15-Jan-24", nullptr, ymd(2024, 1, 15)},
      {"15-JAN-2024", nullptr, ymd(2024, 1, 15)},
      {"Jan  15   2024", nullptr, ymd(2024, 1, 15)},  // a space matches a run of blanks
      {"20240115", nullptr, ymd(2024, 1, 15)},
      {"2024-02-30", nullptr, std::nullopt},
      {"2024-02-29", nullptr, ymd(2024, 2, 29)},
      {"2023-02-29", nullptr, std::nullopt},
      {"\"2024-01-15\"", nullptr, ymd(2024, 1, 15)},
      {"  2024-1-5  ", nullptr, ymd(2024, 1, 5)},
      {"N/A", nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
      {"20245-01-15", nullptr, std::nullopt},  // five year digits: never a four-digit year
      {"+2024-01-15", nullptr, std::nullopt},  // the year is unsigned
      {"1899-12-31", nullptr, std::nullopt},
      {"1900-01-01", nullptr, ymd(1900, 1, 1)},
      // A preferred read before 1900 does not end the search, nor does it give a date.
      {"01.01.0024", "%d.%m.%Y", std::nullopt},
      {"01.02.2024", "%d.%m.%Y", ymd(2024, 2, 1)},
      // The preferred format goes first: day-first reads 02/01 as 2 January.
      {"02/01/2024", "%d/%m/%Y", ymd(2024, 1, 2)},
      {"2024-01-15", "%d/%m/%Y", ymd(2024, 1, 15)},
      {"2024-01-15x", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> preferred;
    // A string_view must not be built from a null pointer, so null leaves the optional empty. It
    // is declared inside the loop, so no row inherits the format of the row before.
    if (c.preferred) preferred = c.preferred;
    EXPECT_EQ(parse_date(c.cell, preferred), c.date) << c.cell << " / " << (c.preferred ? c.preferred : "-");
  }
}

// Every fixed format reads back what it wrote, for dates spread over the years a
// two-digit year can name.
TEST(ImportDates, GeneratedDatesReadBackInEveryFormat) {
  // The fixed seed makes a failing date come up again on the next run with the same standard
  // library.
  std::mt19937 rng(20240115);
  // The year range spans exactly one hundred years, so each two-digit year stands for one of them.
  // A wider range would print 1969 and 2069 both as 69, and one of them could not read back.
  std::uniform_int_distribution<int> year_of(1970, 2069), month_of(1, 12), day_of(1, 31), clock(0, 59);
  static const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const kLongMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  for (int i = 0; i < 10000; ++i) {
    core::Date date =
        ymd(year_of(rng), static_cast<unsigned>(month_of(rng)), static_cast<unsigned>(day_of(rng)));
    // Days are drawn up to 31 for any month, so an impossible one is pulled back to the month's
    // end: 31 April becomes 30 April, 30 February 2023 becomes 28 February.
    if (!date.ok()) date = std::chrono::year_month_day_last(date.year(), date.month() / std::chrono::last);
    int y = static_cast<int>(date.year()), y2 = y % 100;
    unsigned m = static_cast<unsigned>(date.month()), d = static_cast<unsigned>(date.day());
    // The clock draws 0 to 59, and the remainder brings the hour into 0 to 23: 59 gives 11.
    int hh = clock(rng) % 24, mm = clock(rng), ss = clock(rng);
    const char* bm = kShortMonths[m - 1];
    const char* fm = kLongMonths[m - 1];
    // Row f is written for kDateFormats[f], so the two orders must agree, and a new format needs a
    // new row here. The longest text, a date with a time, takes 19 characters and fits easily.
    char texts[16][48];
    std::snprintf(texts[0], 48, "%04d-%02u-%02u", y, m, d);
    std::snprintf(texts[1], 48, "%u/%u/%02d", m, d, y2);
    std::snprintf(texts[2], 48, "%02u/%02u/%04d", m, d, y);
    std::snprintf(texts[3], 48, "%04d/%u/%u", y, m, d);
    std::snprintf(texts[4], 48, "%02u-%02u-%02d", m, d, y2);
    std::snprintf(texts[5], 48, "%u-%u-%04d", m, d, y);
    // With no separators the zeros are needed: 15 January 2024 without them would be 2024115,
    // which reads as 5 November.
    std::snprintf(texts[6], 48, "%04d%02u%02u", y, m, d);
    std::snprintf(texts[7], 48, "%u-%s-%04d", d, bm, y);
    std::snprintf(texts[8], 48, "%02u-%s-%02d", d, bm, y2);
    std::snprintf(texts[9], 48, "%s %u, %04d", bm, d, y);
    std::snprintf(texts[10], 48, "%s %02u, %04d", fm, d, y);
    std::snprintf(texts[11], 48, "%u %s %04d", d, bm, y);
    std::snprintf(texts[12], 48, "%s %u %04d", bm, d, y);
    std::snprintf(texts[13], 48, "%04d-%02u-%02uT%02d:%02d:%02d", y, m, d, hh, mm, ss);
    std::snprintf(texts[14], 48, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, hh, mm, ss);
    std::snprintf(texts[15], 48, "%02u/%02u/%04d %d:%02d:%02d", m, d, y, hh, mm, ss);
    for (size_t f = 0; f < kDateFormats.size(); ++f) {
      ASSERT_EQ(read_date_format(texts[f], kDateFormats[f]), date) << texts[f] << " with " << kDateFormats[f];
      // The search must agree too, so no format tried earlier may claim this text with a different
      // date.
      ASSERT_EQ(parse_date(texts[f]), date) << texts[f];
    }
  }
}

TEST(ImportDates, FormatNotation) {
  EXPECT_EQ(read_date_format("2024115", "%Y%m%d"), ymd(2024, 11, 5));  // digits are taken greedily
  EXPECT_EQ(read_date_format("15 January 2024", "%d %B %Y"), ymd(2024, 1, 15));
  // %b takes just the short name here, so "Jan" would leave "uary" where the format wants a space.
  EXPECT_EQ(read_date_format("15 January 2024", "%d %b %Y"), std::nullopt);
  EXPECT_EQ(read_date_format("100% 2024-01-15", "100%% %Y-%m-%d"), ymd(2024, 1, 15));
  EXPECT_EQ(read_date_format("2024-01-15", "%Y-%m-%d %H"), std::nullopt);
  EXPECT_EQ(read_date_format("2024-01", "%Y-%m"), std::nullopt);  // no day
  EXPECT_EQ(read_date_format("2024-01-15", "%Y-%m-%q"), std::nullopt);
  EXPECT_EQ(read_date_format("01/15/2024 12:60:00", "%m/%d/%Y %H:%M:%S"), std::nullopt);
}

}  // namespace
}  // namespace vek::data::import_csv
