/*
 * Checks that a Capture keeps a warning although the filter passes only errors, and that count()
 * matches part of a message.
 */
#include <gtest/gtest.h>

#include "log/log.h"

namespace vek::log {
namespace {

TEST(Log, CaptureSeesRecordsTheFilterDrops) {
  set_filter([](Level l, std::string_view) { return l >= Level::Error; });
  set_sink([](const Record&) {});
  Capture cap;
  warn("vek_data::repo", "unrecognized stored currency code; treating as USD", {{"code", "GBP1"}});
  // Fatal on failure, because the next lines index the first record.
  ASSERT_EQ(cap.records().size(), 1u);
  EXPECT_EQ(cap.records()[0].target, "vek_data::repo");
  EXPECT_EQ(cap.records()[0].fields[0].second, "GBP1");
  EXPECT_EQ(cap.count("treating as USD"), 1u);
  set_filter(nullptr);
  set_sink(nullptr);
}

}  // namespace
}  // namespace vek::log
