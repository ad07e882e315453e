/*
 * Tests string helpers: zero-based searches that return -1 when nothing is found, prefix checks
 * with optional case folding, copy, insert and delete held to the string's bounds, integer and
 * float parsing that must take the whole text, with a choosable decimal separator, comparison that
 * folds only ASCII letters, list and digit tests, and reading a zero-terminated char buffer with a
 * length cap.
 */
#include <gtest/gtest.h>

#include "foundation/StringHelpers.h"

namespace orbelin {
namespace {

TEST(StringHelpers, PositionsAreZeroBasedAndMinusOneWhenAbsent) {
  EXPECT_EQ(PosChar("a.b.c", '.'), 1);
  EXPECT_EQ(PosChar("abc", '.'), -1);
  // The search starts at index 2 and finds the dot at 3. From 4 there is none, and a start of 9
  // beyond the length gives -1, not a failure.
  EXPECT_EQ(PosCharFrom("a.b.c", '.', 2), 3);
  EXPECT_EQ(PosCharFrom("a.b.c", '.', 4), -1);
  EXPECT_EQ(PosCharFrom("a.b.c", '.', 9), -1);
  EXPECT_EQ(LastPosChar("a.b.c", '.'), 3);
  // The last character from the set "\\/" wins: in C:\a/b.c the backslash is at 2 and the slash at
  // 4.
  EXPECT_EQ(LastDelimiterIndex("C:\\a/b.c", "\\/"), 4);
  EXPECT_EQ(LastDelimiterIndex("abc", "\\/"), -1);
  EXPECT_TRUE(Contains("channel 2", "nel"));
  EXPECT_FALSE(Contains("channel 2", "Nel"));
}

TEST(StringHelpers, StartsWith) {
  EXPECT_TRUE(StartsWith("Series 1", "Series"));
  EXPECT_FALSE(StartsWith("Series 1", "series"));
  EXPECT_TRUE(StartsWith("Series 1", "sERIES", true));
  // A prefix longer than the text never matches, even when case is ignored.
  EXPECT_FALSE(StartsWith("Ser", "Series", true));
  EXPECT_TRUE(StartsWith("", ""));
}

TEST(StringHelpers, CopyInsertDeleteStayInsideTheString) {
  EXPECT_EQ(CopyFrom("abcdef", 2), "cdef");
  EXPECT_EQ(CopyFrom("abcdef", 6), "");
  EXPECT_EQ(CopyFrom("abcdef", 60), "");
  EXPECT_EQ(CopyRange("abcdef", 1, 3), "bcd");
  // A count running past the end is cut to what remains ("ef"), and a negative count gives "".
  EXPECT_EQ(CopyRange("abcdef", 4, 30), "ef");
  EXPECT_EQ(CopyRange("abcdef", 1, -2), "");

  std::string s = "abef";
  InsertAt(s, 2, "cd");
  EXPECT_EQ(s, "abcdef");
  // A position past the end appends.
  InsertAt(s, 99, "!");
  EXPECT_EQ(s, "abcdef!");
  // Removes 2 characters from index 1 ("bc"), so "abcdef!" becomes "adef!". Later a count past the
  // end trims to the end, and a start past the end changes nothing.
  DeleteAt(s, 1, 2);
  EXPECT_EQ(s, "adef!");
  DeleteAt(s, 3, 99);
  EXPECT_EQ(s, "ade");
  DeleteAt(s, 5, 1);
  EXPECT_EQ(s, "ade");
}

TEST(StringHelpers, TryParseIntTakesTheWholeText) {
  // Leading or inner spaces, trailing text, two signs and 2147483648 (one above the int32 maximum)
  // fail. -2147483648, the int32 minimum, is accepted.
  const std::pair<const char*, bool> cases[] = {
      {"42", true},   {"-7", true},   {"+7", true},   {"", false},           {"4 2", false},
      {" 42", false}, {"42x", false}, {"+-1", false}, {"2147483648", false}, {"-2147483648", true},
  };
  for (const auto& [text, ok] : cases) {
    int value = 123;
    EXPECT_EQ(TryParseInt(text, value), ok) << text;
    if (!ok) {
      // A failed parse must leave the output untouched.
      EXPECT_EQ(value, 123) << text;
    }
  }
  int value = 0;
  ASSERT_TRUE(TryParseInt("-2147483648", value));
  EXPECT_EQ(value, -2147483648LL);
}

TEST(StringHelpers, TryParseFloatUsesTheLocaleSeparator) {
  double value = 0;
  EXPECT_TRUE(TryParseFloat("1.5", value));
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_TRUE(TryParseFloat("-.25e2", value));
  EXPECT_DOUBLE_EQ(value, -25.0);
  EXPECT_TRUE(TryParseFloat("+3", value));
  EXPECT_DOUBLE_EQ(value, 3.0);
  // Rejected: empty text, the wrong separator, two separators, the words inf and nan, hex, 1e999
  // (out of double range), a lone sign and a trailing space.
  for (const char* bad : {"", "1,5", "1.5.2", "inf", "nan", "0x10", "1e999", "-", "1.5 "}) {
    EXPECT_FALSE(TryParseFloat(bad, value)) << bad;
  }

  // A user whose locale writes a decimal comma.
  EXPECT_TRUE(TryParseFloat("2,5", value, ","));
  EXPECT_DOUBLE_EQ(value, 2.5);
  EXPECT_TRUE(TryParseFloat("-,5e1", value, ","));
  EXPECT_DOUBLE_EQ(value, -5.0);
  // With "," as separator a dot no longer counts, and two commas fail.
  EXPECT_FALSE(TryParseFloat("2.5", value, ","));
  EXPECT_FALSE(TryParseFloat("1,5,0", value, ","));
}

TEST(StringHelpers, CompareTextFoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareText("Nucleus", "nUCLEUS"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  // These are the UTF-8 bytes of é and É. They differ in the last byte and are not folded.
  EXPECT_NE(CompareText("\xC3\xA9", "\xC3\x89"), 0);  // é and É are not folded
  EXPECT_TRUE(SameText("TIF", "tif"));
  EXPECT_FALSE(SameText("tif", "tiff"));
}

TEST(StringHelpers, MatchesAnyAndDigits) {
  EXPECT_TRUE(MatchesAny("nd2", {"tif", "nd2"}));
  // Matching against the list is case-sensitive.
  EXPECT_FALSE(MatchesAny("ND2", {"tif", "nd2"}));
  EXPECT_TRUE(MatchesAny("b", std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
  // '/' is the ASCII character just below '0'.
  EXPECT_FALSE(IsDigit('/'));
}

TEST(StringHelpers, AnsiFromBufferStopsAtZeroOrLength) {
  const char buffer[] = {'D', 'A', 'P', 'I', 0, 'x'};
  // Reading stops at the zero byte at index 4, or at the given length if that is shorter. Zero and
  // negative lengths give "".
  EXPECT_EQ(AnsiFromBuffer(buffer, 6), "DAPI");
  EXPECT_EQ(AnsiFromBuffer(buffer, 3), "DAP");
  EXPECT_EQ(AnsiFromBuffer(buffer, 0), "");
  EXPECT_EQ(AnsiFromBuffer(buffer, -5), "");
}

}  // namespace
}  // namespace orbelin
