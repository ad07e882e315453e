/*
 * Checks writing a double with a chosen decimal separator, and reading a decimal string back as a
 * whole number after scaling.
 */
#include "foundation/LocaleNumbers.h"

#include <gtest/gtest.h>

namespace orbelin {
namespace {

TEST(LocaleNumbersTest, WritesWithTheGivenSeparator) {
  EXPECT_EQ(FormatDecimalG(0.5, ","), "0,5");
  EXPECT_EQ(FormatDecimalG(45.1, "."), "45.1");
  EXPECT_EQ(FormatDecimalG(-1, ","), "-1");
  EXPECT_EQ(FormatDecimalG(10, ","), "10");
}

TEST(LocaleNumbersTest, ReadsEitherSeparatorAndRoundsHalfToEven) {
  int value = 0;
  ASSERT_TRUE(TryParseScaledDecimal("0,5", 10, value, ","));
  EXPECT_EQ(value, 5);
  ASSERT_TRUE(TryParseScaledDecimal("0.5", 10, value, ","));  // written under another locale
  EXPECT_EQ(value, 5);
  // Scaled by 10, 0.25 becomes 2.5 and rounds down to the even 2, while 0.35 rounds up to the even
  // 4.
  ASSERT_TRUE(TryParseScaledDecimal("0.25", 10, value, "."));
  EXPECT_EQ(value, 2);
  ASSERT_TRUE(TryParseScaledDecimal("0.35", 10, value, "."));
  EXPECT_EQ(value, 4);
  // A value too large for an int fails just like text that is not a number.
  EXPECT_FALSE(TryParseScaledDecimal("1e300", 10, value, "."));
  EXPECT_FALSE(TryParseScaledDecimal("abc", 10, value, "."));
  EXPECT_FALSE(TryParseScaledDecimal("", 10, value, "."));
}

}  // namespace
}  // namespace orbelin
