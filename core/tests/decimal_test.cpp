#include <gtest/gtest.h>
#include "core/decimal.h"
using vek::core::Decimal;
TEST(DecimalSmoke, Parse) { EXPECT_EQ(Decimal::parse("1.50")->to_string(), "1.50"); }
