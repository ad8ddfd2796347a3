// Identifiers, the core error, dates and times, ASCII and Unicode helpers and the strict JSON
// layer.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/datetime.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/json.h"
#include "core/result.h"
#include "core/spoken_list.h"
#include "core/unicode.h"

namespace vek::core {
namespace {

// Reads the digits after the last hyphen, so an id such as "ue-170-12" gives 12. std::stoull
// throws when no digits follow, which fails the calling test.
uint64_t counter_of(const std::string& id) { return std::stoull(id.substr(id.rfind('-') + 1)); }

TEST(Ids, MintingFormsAndCounters) {
  // Each kind has its own counter; notes start at 1, tags at 0 (this test binary mints
  // no other ids before it).
  auto ue1 = UserEventId::mint(), ue2 = UserEventId::mint();
  // Minted between the second and third user event, so that a counter shared between kinds would
  // leave a gap before ue3 and fail the check that it follows ue2 by one.
  auto tag1 = TagId::mint();
  auto ue3 = UserEventId::mint();
  // rfind with start position 0 can match only at the front, which makes it a starts-with test: 0
  // on a match, npos otherwise.
  EXPECT_EQ(ue1.str().rfind("ue-", 0), 0u);
  EXPECT_EQ(counter_of(ue1.str()), 1u);
  EXPECT_EQ(counter_of(tag1.str()), 0u);
  EXPECT_EQ(counter_of(ue2.str()), counter_of(ue1.str()) + 1);
  EXPECT_EQ(counter_of(ue3.str()), counter_of(ue2.str()) + 1);
  // Pairs an id with the prefix its kind must carry. tag1 is reused here, so no second tag is
  // minted.
  for (const auto& [id, prefix] :
       std::vector<std::pair<std::string, std::string>>{{DrawingId::mint().str(), "d-"},
                                                        {AttachmentId::mint().str(), "att-"},
                                                        {WorkspaceId::mint().str(), "ws-"},
                                                        {tag1.str(), "tag-"}}) {
    ASSERT_EQ(id.rfind(prefix, 0), 0u) << id;
    // The part between the prefix and the last hyphen: for "att-123-0" the prefix takes 4
    // characters, the last hyphen is at 7, and the 3 characters "123" remain.
    std::string clock = id.substr(prefix.size(), id.rfind('-') - prefix.size());
    // Needed beside the digit check below, because an empty string has no non-digit and would pass
    // it.
    EXPECT_FALSE(clock.empty());
    EXPECT_EQ(clock.find_first_not_of("0123456789"), std::string::npos) << id;
  }
  // An id built from given text keeps that text as it is, the space included; neither prefix nor
  // counter is added.
  EXPECT_EQ(AccountId("acc 1").str(), "acc 1");
  EXPECT_EQ(holding_id(AccountId("a1"), SecurityId("VTI")).str(), "a1-VTI");
}

// Eight threads mint 500 ids apiece at once. A counter handed out twice collapses in the set, so
// its size falls below 4000.
TEST(Ids, ConcurrentMintingNeverRepeats) {
  constexpr int kThreads = 8, kEach = 500;
  // Sized before the threads start and not resized afterwards. A thread appends only to its own
  // element, so the threads need no lock around the results.
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it while the threads run; the rest is
  // captured by reference and outlives them through the joins below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) got[t].push_back(DrawingId::mint().str());
    });
  // Joining has to come before the results are read: it ends the writes and makes them visible to
  // this thread.
  for (auto& th : threads) th.join();
  // Compares the counters rather than the whole ids, since a differing clock part would hide a
  // repeated counter.
  std::set<uint64_t> counters;
  for (const auto& v : got)
    for (const auto& id : v) counters.insert(counter_of(id));
  EXPECT_EQ(counters.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(SpokenList, CommasThenTheLastWord) {
  using List = std::vector<std::string>;
  // The last word carries its own spaces and replaces the final comma, so two items have no comma
  // at all. An empty list gives an empty text and a single item stands alone.
  const struct {
    List items;
    std::string_view last;
    std::string said;
  } cases[] = {
      {{}, " and ", ""},
      {{"a"}, " and ", "a"},
      {{"a", "b"}, " and ", "a and b"},
      {{"a", "b", "c"}, " and ", "a, b and c"},
      {{"a", "b", "c", "d"}, " or ", "a, b, c or d"},
  };
  for (const auto& c : cases) EXPECT_EQ(spoken_list(c.items, c.last), c.said);
  const std::vector<int> numbers{1, 2, 3};
  // This form turns an item into text through the function given, here 1 into "10", and joins with
  // " and " when no last word is passed.
  EXPECT_EQ(spoken_list(numbers, [](int n) { return std::to_string(n * 10); }), "10, 20 and 30");
}

TEST(CoreError, DisplayAndDebugTexts) {
  EXPECT_EQ(CoreError::currency_mismatch("USD", "EUR").fmt(), "currency mismatch: USD vs EUR");
  // The trailing zero of -1.50 must survive, so the message shows the decimal with the scale it
  // was given.
  EXPECT_EQ(CoreError::negative_quantity(dec("-1.50")).fmt(), "negative quantity: -1.50");
  EXPECT_EQ(CoreError::unknown_security("VTI").fmt(), "unknown security: VTI");
  // Invalid input adds no words of its own, unlike the kinds around it: the caller's message is
  // the whole text and has to read as a sentence.
  EXPECT_EQ(CoreError::invalid_input("tag name must not be empty").fmt(), "tag name must not be empty");
  EXPECT_EQ(CoreError::stale_plan("account removed").fmt(), "plan is stale: account removed");
  EXPECT_EQ(CoreError::network("timed out").fmt(), "network error: timed out");
  // The debug text names the variant and quotes its strings. Two values are shown as named fields
  // in braces, a lone message in parentheses, as below for InvalidInput.
  EXPECT_EQ(CoreError::currency_mismatch("USD", "EUR").debug(),
            R"(CurrencyMismatch { lhs: "USD", rhs: "EUR" })");
  EXPECT_EQ(CoreError::invalid_input("x").debug(), R"(InvalidInput("x"))");
  EXPECT_TRUE(CoreError::network("x").is<CoreError::Network>());
}

// Subtracting '0' gives the value because C++ guarantees that the ten digits are contiguous. Both
// returns convert implicitly to the Result.
Result<int, std::string> parse_digit(char c) {
  if (c < '0' || c > '9') return Err(std::string("not a digit: ") + c);
  return c - '0';
}

// Success carries no value, so Unit stands in for it. Comparing the remainder with 0 rather than 1
// also catches negative odd numbers, whose remainder is -1.
Result<Unit, std::string> require_even(int n) {
  if (n % 2 != 0) return Err(std::string("odd"));
  return Unit{};
}

// Errors convert to the caller's error type on the way out.
struct Wrapped {
  // Not explicit, so a std::string error can become a Wrapped as it is returned. The added prefix
  // lets the test see that the conversion took place.
  Wrapped(std::string m) : message("wrapped: " + std::move(m)) {}
  std::string message;
};

// Adds up digits until one fails. Its helpers fail with std::string while it fails with Wrapped,
// so an error passed on here has to be converted.
Result<int, Wrapped> sum_of_even_digits(std::string_view text) {
  int sum = 0;
  for (char c : text) {
    // With two arguments the macro declares d from the value. On an error it returns from this
    // function, so the lines below can rely on d being a digit from 0 to 9.
    VEK_TRY(const int d, parse_digit(c));
    // The one-argument form has no value to keep and is there for its early return; an odd digit
    // never reaches the sum.
    VEK_TRY(require_even(d));
    sum += d;
  }
  return sum;
}

TEST(Result, TryPassesTheFirstErrorOnAndOtherwiseTheValue) {
  EXPECT_EQ(sum_of_even_digits("2468").value(), 20);
  // With no characters the loop does not run, so empty text succeeds with 0.
  EXPECT_EQ(sum_of_even_digits("").value(), 0);
  // 2 and 4 are added, then x stops the loop in parse_digit; the odd 3 after it is not looked at.
  EXPECT_EQ(sum_of_even_digits("24x3").error().message, "wrapped: not a digit: x");
  // The same characters in another order: 3 parses but is odd, so that error returns before x is
  // reached.
  EXPECT_EQ(sum_of_even_digits("243x").error().message, "wrapped: odd");
}

TEST(DateTime, Rfc3339Reading) {
  struct Case {
    const char* text;
    const char* utc;
  };
  // An offset is subtracted to reach UTC: 09:05:09 at -05:00 becomes 14:05:09, and midnight on 29
  // February at +14:00 becomes 10:00 the day before. The rows also cover lower-case letters, a
  // space for the T, fractions of one to nine digits and an instant before 1970.
  const Case ok[] = {
      {"2025-01-31T09:05:09-05:00", "2025-01-31T14:05:09+00:00"},
      {"2025-01-31t14:05:09z", "2025-01-31T14:05:09+00:00"},
      {"2025-01-31 14:05:09Z", "2025-01-31T14:05:09+00:00"},
      {"2025-03-04T05:06:07.123456+00:00", "2025-03-04T05:06:07.123456+00:00"},
      {"2025-03-04T05:06:07.1Z", "2025-03-04T05:06:07.100+00:00"},
      {"2025-03-04T05:06:07.123456789Z", "2025-03-04T05:06:07.123456789+00:00"},
      {"2024-12-31T23:30:00-01:00", "2025-01-01T00:30:00+00:00"},
      {"2024-02-29T00:00:00+14:00", "2024-02-28T10:00:00+00:00"},
      {"1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.500+00:00"},
  };
  for (const auto& c : ok) {
    auto t = parse_rfc3339(c.text);
    // Must be an ASSERT, since the next line dereferences t. The streamed message is evaluated
    // only on failure, so error() is not called on a success.
    ASSERT_TRUE(t.ok()) << c.text << ": " << t.error().message;
    EXPECT_EQ(format_rfc3339_offset(*t), c.utc) << c.text;
  }
  // The texts fail in turn for a missing time, zone or seconds, an impossible day, hour 24, second
  // 60, an empty fraction, a tenth fraction digit, a zone without its colon, a trailing space, a
  // one-digit month, and a year beyond the supported range.
  for (const char* bad : {"2025-01-31", "2025-01-31T14:05:09", "2025-01-31T14:05Z", "2025-02-30T00:00:00Z",
                          "2025-01-31T24:00:00Z", "2025-01-31T14:05:60Z", "2025-01-31T14:05:09.Z",
                          "2025-01-31T14:05:09.1234567890Z", "2025-01-31T14:05:09+0500",
                          "2025-01-31T14:05:09Z ", "2025-1-31T14:05:09Z", "9999-01-01T00:00:00Z"}) {
    EXPECT_FALSE(parse_rfc3339(bad).ok()) << bad;
  }
}

TEST(DateTime, UtcTextFormsUseTheFewestExactFractionDigits) {
  auto base = parse_rfc3339("2025-01-31T14:05:09Z").value();
  struct Case {
    int64_t nanos;
    const char* offset_form;
    const char* z_form;
  };
  // Fraction digits come in groups of three: 120000000 ns is written .120 and not .12, 123456000
  // ns needs six digits and 1 ns needs nine. A zero fraction is left out together with its dot.
  const Case cases[] = {
      {0, "2025-01-31T14:05:09+00:00", "2025-01-31T14:05:09Z"},
      {120000000, "2025-01-31T14:05:09.120+00:00", "2025-01-31T14:05:09.120Z"},
      {123456000, "2025-01-31T14:05:09.123456+00:00", "2025-01-31T14:05:09.123456Z"},
      {1, "2025-01-31T14:05:09.000000001+00:00", "2025-01-31T14:05:09.000000001Z"},
  };
  for (const auto& c : cases) {
    auto t = base + std::chrono::nanoseconds(c.nanos);
    EXPECT_EQ(format_rfc3339_offset(t), c.offset_form);
    EXPECT_EQ(format_rfc3339_z(t), c.z_form);
  }
  // The stored form sorts chronologically as plain text.
  EXPECT_LT(format_rfc3339_offset(base), format_rfc3339_offset(base + std::chrono::milliseconds(1)));
}

// The store's own form takes a short way in; every text must read as the full parser
// reads it, and any other form is left to that parser.
TEST(DateTime, TheStoredFormReadsTheSameByBothParsers) {
  struct Case {
    const char* text;
    bool stored;  // the short way reads it
  };
  // The flag says whether the short way accepts the text, not whether the text is valid:
  // "2025-01-31T14:05:09Z" is a good time but not in the stored form. Leap days appear on both
  // sides, with 2000 and 2096 accepted and 1900 and 2100 refused.
  const Case cases[] = {
      {"2025-01-31T14:05:09+00:00", true},
      {"2025-01-31T14:05:09.120+00:00", true},
      {"2025-01-31T14:05:09.123456+00:00", true},
      {"2025-01-31T14:05:09.000000001+00:00", true},
      {"2025-01-31T14:05:09.5+00:00", true},
      {"2024-02-29T23:59:59+00:00", true},
      {"1678-01-01T00:00:00+00:00", true},
      {"2261-12-31T23:59:59.999999999+00:00", true},
      {"1969-12-31T23:59:59.999+00:00", true},
      {"2000-02-29T00:00:00+00:00", true},
      {"2096-02-29T12:00:00+00:00", true},
      {"2025-04-30T00:00:00+00:00", true},
      {"2025-12-31T23:59:59+00:00", true},
      {"2025-02-28T00:00:00+00:00", true},
      {"2261-12-31T23:59:59+00:00", true},
      // Other forms the full parser reads.
      {"2025-01-31T14:05:09Z", false},
      {"2025-01-31t14:05:09+00:00", false},
      {"2025-01-31 14:05:09+00:00", false},
      {"2025-01-31T09:05:09-05:00", false},
      // The zone's six places, each once not the stored one.
      {"2025-01-31T14:05:09-00:00", false},
      {"2025-01-31T14:05:09+10:00", false},
      {"2025-01-31T14:05:09+01:00", false},
      {"2025-01-31T14:05:09+00.00", false},
      {"2025-01-31T14:05:09+00:10", false},
      {"2025-01-31T14:05:09+00:01", false},
      {"2025-01-31T14:05:09.5+00:01", false},
      {"2025-01-31T14:05:09.123456789Z", false},
      // Texts neither reads.
      {"2023-02-29T00:00:00+00:00", false},
      {"1900-02-29T00:00:00+00:00", false},
      {"2025-04-31T00:00:00+00:00", false},
      {"2025-13-01T00:00:00+00:00", false},
      {"2025-00-01T00:00:00+00:00", false},
      {"2025-01-00T00:00:00+00:00", false},
      {"2025-01-31T24:00:00+00:00", false},
      {"2025-01-31T14:60:00+00:00", false},
      {"2025-01-31T14:05:60+00:00", false},
      {"2025-01-31T14:05:09.+00:00", false},
      {"2025-01-31T14:05:09.1234567890+00:00", false},
      {"2025-01-31T14:05:09.12a+00:00", false},
      {"2025-01-31T14:05:09+00:0", false},
      {"2025-01-31T14:05:09+00:00 ", false},
      {"2025-1-31T14:05:09+00:00", false},
      {"20x5-01-31T14:05:09+00:00", false},
      {"1677-12-31T23:59:59+00:00", false},
      {"2100-02-29T00:00:00+00:00", false},
      {"2025-02-29T00:00:00+00:00", false},
      {"2025-06-31T00:00:00+00:00", false},
      {"2025-01-32T00:00:00+00:00", false},
      {"2262-01-01T00:00:00+00:00", false},
      {"2025-01-31", false},
      {"", false},
  };
  for (const auto& c : cases) {
    const std::optional<Instant> fast = parse_stored_timestamp(c.text);
    const auto full = parse_rfc3339(c.text);
    // An empty result means "not my form", so the short way has to refuse whatever it cannot read
    // exactly instead of guessing.
    EXPECT_EQ(fast.has_value(), c.stored) << c.text;
    if (fast) {
      // Checked before the comparison because *full may be read only when the full parser
      // succeeded.
      ASSERT_TRUE(full.ok()) << c.text;
      EXPECT_EQ(*fast, *full) << c.text;
    }
  }
  // One byte of the date and time changed at a time, to just outside the digits on either
  // side, to a byte whose low half is a digit's, to a separator or another digit: the short
  // way reads exactly the texts the full parser reads in the stored form.
  for (const std::string base : {"2025-01-31T14:05:09+00:00", "2024-02-29T23:59:59.5+00:00"}) {
    // The first 19 bytes are the date, the T and the time to the second. Stopping there leaves the
    // fraction and the zone intact, so the text stays in the stored form apart from the changed
    // byte.
    for (size_t at = 0; at < 19; ++at) {
      for (const char byte : {'/', ':', '?', 'E', 'u', static_cast<char>(0xB5), '\0', '0', '1', '2', '3', '5',
                              '9', '-', 'T', 't', ' ', '.'}) {
        std::string text = base;
        // Assigning by index keeps the length, so even a zero byte sits inside the text and does
        // not end it.
        text[at] = byte;
        const std::optional<Instant> fast = parse_stored_timestamp(text);
        const auto full = parse_rfc3339(text);
        // The full parser also takes a lower-case t or a space at index 10, which the stored form
        // does not. With that byte fixed to T, both must accept the same texts.
        EXPECT_EQ(fast.has_value(), full.ok() && text[10] == 'T') << text;
        if (fast && full) {
          EXPECT_EQ(*fast, *full) << text;
        }
      }
    }
  }
  // Every written instant reads back by the short way, fraction or not.
  const Instant base = parse_rfc3339("2024-07-01T00:00:00Z").value();
  // The offsets sit on the edges of the fraction groups and of the day: 86'399'999'999'999 ns is
  // the last nanosecond of 1 July, -1 falls at 23:59:59.999999999 on 30 June, and the last one
  // goes back exactly one day.
  for (int64_t nanos : {int64_t{0}, int64_t{1}, int64_t{999}, int64_t{1000}, int64_t{123'000'000},
                        int64_t{86'399'999'999'999}, int64_t{-1}, int64_t{-86'400'000'000'000}}) {
    const Instant t = base + std::chrono::nanoseconds(nanos);
    // Comparing an optional with an instant is false when the optional is empty, so a text the
    // short way refuses fails here too.
    EXPECT_EQ(parse_stored_timestamp(format_rfc3339_offset(t)), t) << nanos;
  }
}

TEST(DateTime, DatesAndLocalTimes) {
  EXPECT_EQ(format_date(parse_date("2024-03-31").value()), "2024-03-31");
  // Years are padded to four digits. A minus goes in front of the padding, and a year of five
  // digits takes a plus, as the next two checks show.
  EXPECT_EQ(format_date(Date{std::chrono::year{12}, std::chrono::month{1}, std::chrono::day{2}}),
            "0012-01-02");
  EXPECT_EQ(format_date(Date{std::chrono::year{-1}, std::chrono::month{1}, std::chrono::day{2}}),
            "-0001-01-02");
  EXPECT_EQ(format_date(Date{std::chrono::year{10000}, std::chrono::month{1}, std::chrono::day{2}}),
            "+10000-01-02");
  // Years outside 0..9999 read back in the signed form they are written in.
  for (const char* signed_form : {"-0001-01-02", "+10000-01-02", "+12345-12-31"})
    EXPECT_EQ(format_date(parse_date(signed_form).value()), signed_form);
  // The signed form has rules of its own: three year digits are too few and six too many, month
  // and day still need two digits, and the day must exist.
  for (const char* bad : {"+999-01-01", "+123456-01-01", "-0001-02-30", "+10000-1-02", "2024-3-31",
                          "2024-02-30", "24-03-31", "2024/03/31", "2024-03-31T00:00", ""})
    EXPECT_FALSE(parse_date(bad).ok()) << bad;
  // A local date-time is written without a zone and goes back to text without any shift.
  auto ldt = parse_local_datetime("2024-03-31T16:00:00").value();
  EXPECT_EQ(format_local_datetime(ldt), "2024-03-31T16:00:00");
  EXPECT_EQ(format_date(local_date(ldt)), "2024-03-31");
  EXPECT_EQ(format_local_datetime(*start_of_day(parse_date("2024-03-31").value())), "2024-03-31T00:00:00");
  // 23:00 at -02:00 is 01:00 UTC on the next day, so the UTC date is 1 April although the text
  // says 31 March.
  EXPECT_EQ(format_date(utc_date(parse_rfc3339("2024-03-31T23:00:00-02:00").value())), "2024-04-01");
}

TEST(DateTime, StartOfDayHasNoValueOutsideTheClocksYears) {
  using std::chrono::day, std::chrono::month, std::chrono::year;
  struct Case {
    Date date;
    const char* start;  // nullptr: no local date-time
  };
  // The first and last supported days stand next to their neighbours just outside, 1677-12-31 and
  // 2262-01-01. The far years check that an extreme date is refused and does not wrap round to a
  // valid one.
  const Case cases[] = {
      {Date{year{1678}, month{1}, day{1}}, "1678-01-01T00:00:00"},
      {Date{year{2261}, month{12}, day{31}}, "2261-12-31T00:00:00"},
      {Date{year{1677}, month{12}, day{31}}, nullptr},
      {Date{year{2262}, month{1}, day{1}}, nullptr},
      {Date{year{9999}, month{12}, day{31}}, nullptr},
      {Date{year{0}, month{1}, day{1}}, nullptr},
      {Date{year{-32767}, month{1}, day{1}}, nullptr},
      {Date{year{32767}, month{12}, day{31}}, nullptr},
      {Date{year{2024}, month{2}, day{30}}, nullptr},  // not a real day
  };
  for (const auto& c : cases) {
    const auto at = start_of_day(c.date);
    // The range check and start_of_day must agree in both directions, so that a caller may use the
    // first to know whether the second has a value.
    EXPECT_EQ(in_time_range(c.date), c.start != nullptr) << format_date(c.date);
    if (c.start == nullptr) {
      EXPECT_FALSE(at) << format_date(c.date);
    } else {
      ASSERT_TRUE(at) << format_date(c.date);
      EXPECT_EQ(format_local_datetime(*at), c.start);
      // The last moment of the day still fits.
      EXPECT_EQ(format_date(local_date(*at + std::chrono::hours(24) - std::chrono::nanoseconds(1))),
                format_date(c.date));
    }
  }
  // Parsing keeps the same upper bound: the first second of 2262 is refused and the last
  // nanosecond of 2261 is accepted.
  EXPECT_FALSE(parse_local_datetime("2262-01-01T00:00:00").ok());
  EXPECT_TRUE(parse_local_datetime("2261-12-31T23:59:59.999999999").ok());
}

// Only the six ASCII white-space bytes go: a no-break space, in Latin-1 or UTF-8, is text
// whatever the locale, and a UTF-8 sequence is never cut.
TEST(Ascii, TrimTakesTheSixWhiteSpaceBytesAtTheEndsOnly) {
  // The bytes 0xA0 and 0x85 count as space in some single-byte locales, so they would go if the
  // trim asked the C library. In " \xc2\xa0x\xc2\xa0 " the plain outer spaces go and the two-byte
  // no-break spaces stay.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {" \t\n\v\f\r", ""},        {"\t 1.5, 2 \r\n", "1.5, 2"},
      {"a b", "a b"},   {"\xa0x\xa0", "\xa0x\xa0"}, {" \xc2\xa0x\xc2\xa0 ", "\xc2\xa0x\xc2\xa0"},
      {"\x85", "\x85"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(ascii::trim(text), trimmed) << text;
}

// Letters alone fold: "@" and "`", or "[" and "{", sit 0x20 apart as letters do and stay
// different; so do "Ä" and "ä", which are not ASCII.
TEST(Ascii, EqualIgnoringCaseFoldsOnlyTheAsciiLetters) {
  EXPECT_TRUE(ascii::equal_ignoring_case("AbC-1", "aBc-1"));
  EXPECT_TRUE(ascii::equal_ignoring_case("", ""));
  EXPECT_FALSE(ascii::equal_ignoring_case("a", "aa"));
  EXPECT_FALSE(ascii::equal_ignoring_case("@[", "`{"));
  // In UTF-8 these differ only in their second byte, 0x84 against 0xA4, again 0x20 apart, so
  // folding bytes without a letter check would make them equal.
  EXPECT_FALSE(ascii::equal_ignoring_case("\u00c4", "\u00e4"));
}

TEST(Unicode, TrimCountAndCase) {
  // Here no-break, em and ideographic spaces do go, unlike in ascii::trim.
  EXPECT_EQ(unicode::trim("\u00a0\u2003 tag\t\n\u3000"), "tag");
  EXPECT_EQ(unicode::trim("   "), "");
  EXPECT_EQ(unicode::trim("a b"), "a b");
  // The four characters take 1, 2, 3 and 4 bytes, so a count of bytes would give 10.
  EXPECT_EQ(unicode::count_scalars("zł€😀"), 4u);
  // A malformed byte counts as one. The literal is split because the a would otherwise be read as
  // part of the hex escape.
  EXPECT_EQ(unicode::count_scalars("\xff"
                                   "a"),
            2u);
  // The cut falls after 6 bytes, on a character boundary, so the result stays valid UTF-8.
  EXPECT_EQ(unicode::take_scalars("zł€😀x", 3), "zł€");
  // The sharp s becomes two letters, so upper-casing can lengthen a text: six characters in, seven
  // out.
  EXPECT_EQ(unicode::to_upper("straße"), "STRASSE");
  EXPECT_EQ(unicode::to_upper("brk.b-1 x"), "BRK.B-1 X");
  // Text outside ASCII that lower-cases as it stands, and the characters that take the
  // full mapping: a final sigma, a dotted capital I, the Kelvin sign, a malformed byte.
  const std::pair<std::string_view, std::string_view> lowered[] = {
      {"İSTANBUL", "i̇stanbul"}, {"Q3 Notes \u2014 Mar 5", "q3 notes \u2014 mar 5"},
      {"ΟΔΟΣ", "οδος"},         {"ΣA", "σa"},
      {"\u212a", "k"},          {"zł ÉTÉ", "zł été"},
      {"AB\xff", "ab\ufffd"},
  };
  for (const auto& [text, lower] : lowered) EXPECT_EQ(unicode::to_lower(text), lower) << text;
  EXPECT_EQ(unicode::ascii_upper("gbp zł"), "GBP Zł");
  EXPECT_TRUE(unicode::all_alphabetic("Kč"));
  EXPECT_FALSE(unicode::all_alphabetic("C$"));
  // Empty text is refused, although a plain loop over its characters would find nothing wrong.
  EXPECT_FALSE(unicode::all_alphabetic(""));
}

// The order matters twice: read_point asks for the fields by these indexes, and a record written
// as an array gives its values in this order.
constexpr std::string_view kPointFields[] = {"x", "y", "label"};

struct Point {
  int64_t x;
  // Empty when the record leaves y out or gives null.
  std::optional<Decimal> y;
  std::string label;
};

// Binds the value as an object or an array, then reads the fields one by one and returns the first
// error. Errors are wrapped again with Err because the Result types differ in their value.
json::JResult<Point> read_point(const json::Value& v) {
  auto f = json::Fields::bind(v, "Point", kPointFields);
  if (!f) return Err(f.error());
  auto x = f->required(0, json::read_i64);
  if (!x) return Err(x.error());
  // An optional field may be absent or null, but a value that is present must still be a decimal.
  // A required field treats null as a wrong type.
  auto y = f->optional(1, json::read_decimal);
  if (!y) return Err(y.error());
  auto label = f->required(2, json::read_string);
  if (!label) return Err(label.error());
  return Point{*x, *y, *label};
}

TEST(Json, RecordReadingRules) {
  struct Case {
    std::string text;
    std::string error_part;
  };  // empty error: must read
  // 130 brackets pass the nesting limit. The 127 below sit inside the record's own object, which
  // makes 128 levels and must still read.
  std::string deep = std::string(130, '[') + std::string(130, ']');
  std::string shallow = std::string(127, '[') + std::string(127, ']');
  // Unknown fields are skipped but still parsed, so bad syntax or too much depth inside them fails
  // the record. The array form needs exactly three elements, even though y is optional by name.
  const Case cases[] = {
      {R"({"label":"a","x":1})", ""},
      {R"({"x":1,"y":null,"label":"a","extra":{"x":1,"x":2}})",
       ""},  // repeats inside unknown values are fine
      {R"([1,"2.50","a"])", ""},
      {R"({"x":1,"label":"a","skip":)" + shallow + "}", ""},
      {R"({"x":1,"label":"a","skip":)" + deep + "}", "recursion limit"},
      {R"({"x":1,"label":"a","skip":[1,}]})", "parse error"},
      {R"({"x":1,"y":null,"y":"1","label":"a"})", "duplicate field `y`"},
      {R"({"x":1})", "missing field `label`"},
      {R"({"x":1,"label":null})", "invalid type: null, expected a string"},
      {R"({"x":1.5,"label":"a"})", "invalid type: floating point `1.5`, expected i64"},
      {R"([1,"2"])", "invalid length 2, expected struct Point with 3 elements"},
      {R"([1,"2","a",4])", "trailing characters"},
      {R"("point")", "invalid type: string \"point\", expected struct Point"},
      {R"({"x":1,"label":"a"} {})", "trailing characters"},
      {"{\"x\":1,\"label\":\"\xff\"}", "parse error"},
  };
  for (const auto& c : cases) {
    auto v = json::parse(c.text);
    // A parse failure is carried into the same result type as a read failure, so the checks below
    // need not know which step refused the text.
    auto p = v ? read_point(*v) : json::JResult<Point>(Err(v.error()));
    if (c.error_part.empty()) {
      EXPECT_TRUE(p.ok()) << c.text << ": " << p.error().message;
    } else {
      ASSERT_FALSE(p.ok()) << c.text;
      // Looks for a part of the message, which leaves room for other text around it.
      EXPECT_NE(p.error().message.find(c.error_part), std::string::npos)
          << c.text << " gave " << p.error().message;
    }
  }
}

TEST(Json, NumberAndVariantReaders) {
  auto num = [](const char* text) { return json::parse(text).value(); };
  // The largest 64-bit unsigned value, which neither a signed 64-bit integer nor a double could
  // hold exactly.
  EXPECT_EQ(json::read_u64(num("18446744073709551615")).value(), UINT64_MAX);
  EXPECT_EQ(json::read_u64(num("-5")).error().message, "invalid value: integer `-5`, expected u64");
  EXPECT_EQ(json::read_u64(num("12.5")).error().message, "invalid type: floating point `12.5`, expected u64");
  // 2 to the power of 32, the first value that does not fit.
  EXPECT_FALSE(json::read_u32(num("4294967296")).ok());
  EXPECT_EQ(json::read_decimal(num("750")).value().to_string(), "750");
  EXPECT_EQ(json::read_decimal(num("\"7.5e2\"")).value().to_string(), "750");
  EXPECT_EQ(json::read_decimal(num("0.0052")).value().to_string(), "0.0052");
  // A bare number loses its trailing zero, while the quoted decimal in the next check keeps it, so
  // a scale that matters has to travel as a string.
  EXPECT_EQ(json::read_decimal(num("1.10")).value().to_string(), "1.1");
  EXPECT_EQ(json::read_decimal(num("\"0.00520\"")).value().to_string(), "0.00520");
  // A number of thirty digits is refused rather than rounded.
  EXPECT_EQ(json::read_decimal(num("123456789012345678901234567890")).ok(), false);
  EXPECT_EQ(json::read_decimal(num("[1]")).ok(), false);
  constexpr std::string_view allowed[] = {"a", "b", "c"};
  // The reader returns the position in the allowed list, so "b" gives 1 and the list's order is
  // part of its meaning. Matching is case-sensitive.
  EXPECT_EQ(json::read_variant(num("\"b\""), allowed).value(), 1u);
  EXPECT_EQ(json::read_variant(num("\"B\""), allowed).error().message,
            "unknown variant `B`, expected one of `a`, `b`, `c`");
  EXPECT_EQ(json::read_timestamp(num("\"2025-01-31T09:05:09-05:00\"")).ok(), true);
}

TEST(Json, WriterIsCompactAndEscapes) {
  json::Writer w;
  // The calls chain on one writer, which puts in the commas and colons itself. A decimal goes out
  // as a quoted string, which keeps the last zero of 0.0520 when it is read back.
  w.begin_object()
      .key("s")
      .string("a\"b\\c\n\x01é")
      .key("d")
      .decimal(dec("0.0520"))
      .key("n")
      .null()
      .key("l")
      .list(std::vector<int>{1, 2}, [](json::Writer& wr, int i) { wr.i64(i); })
      .key("e")
      .begin_array()
      .end_array()
      .key("o")
      .optional(std::optional<uint64_t>{7}, [](json::Writer& wr, uint64_t v) { wr.u64(v); })
      .end_object();
  EXPECT_EQ(w.text(), R"({"s":"a\"b\\c\n\u0001é","d":"0.0520","n":null,"l":[1,2],"e":[],"o":7})");
}

// What the writer writes, the reader reads: ill-formed UTF-8 goes out as U+FFFD.
TEST(Json, WriterReplacesIllFormedUtf8) {
  struct Case {
    const char* in;
    const char* out;
  };
  // In these rows a bad byte gets a replacement of its own, so the four-byte sequence beyond the
  // range gives four. The first bad literal is split because b is a hex digit and would join the
  // escape.
  const Case cases[] = {
      {"ok é", "ok é"},
      {"a\xff"
       "b",
       "a\uFFFD"
       "b"},
      {"\xc3", "\uFFFD"},                                // cut short
      {"\xc0\xaf", "\uFFFD\uFFFD"},                      // overlong
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    json::Writer w;
    // The same text serves as key and value, so both ways of writing a string are checked.
    w.begin_object().key(c.in).string(c.in).end_object();
    auto back = json::parse(w.text());
    ASSERT_TRUE(back.ok()) << c.in << ": " << back.error().message;
    // Stops the test before the member is indexed.
    ASSERT_EQ(back->members.size(), 1u);
    EXPECT_EQ(back->members[0].key, c.out);
    EXPECT_EQ(back->members[0].value.text, c.out);
    // Ties the validity check to the writer: a text is valid exactly when the writer leaves it
    // unchanged.
    EXPECT_EQ(unicode::is_valid_utf8(c.in), std::string_view(c.in) == c.out) << c.in;
  }
}

}  // namespace
}  // namespace vek::core
