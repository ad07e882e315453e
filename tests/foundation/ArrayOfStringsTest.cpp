/*
 * Checks TArrayOfStrings: splitting text on a separator with or without quote awareness,
 * appending, trimming, joining a range and looking items up. Split and AppendSplit return the
 * number of items held afterwards. Join's start and the lookups' start accept negative values,
 * which count back from the end.
 */
#include <gtest/gtest.h>

#include "foundation/ArrayOfStrings.h"

namespace orbelin {
namespace {

using Parts = std::vector<std::string>;

TEST(ArrayOfStrings, SplitKeepsEveryPartAndQuotedSections) {
  struct Case {
    const char* text;
    bool quoteAware;
    Parts expected;
  };
  // A trailing separator leaves an empty last part, and empty text gives one empty part. With
  // quote awareness a separator inside single or double quotes does not split, and the quotes are
  // kept. A quote of the other kind inside is plain text, and an unclosed quote runs to the end,
  // so the apostrophe in it's keeps the whole text as one part.
  const Case cases[] = {
      {"a;b;", false, {"a", "b", ""}},
      {"", false, {""}},
      {";", false, {"", ""}},
      {"x;'a;b';y", true, {"x", "'a;b'", "y"}},
      {"x;'a;b';y", false, {"x", "'a", "b'", "y"}},
      {"\"a;'b\";c", true, {"\"a;'b\"", "c"}},
      {"a;'open;never closed", true, {"a", "'open;never closed"}},
      {"it's;fine", true, {"it's;fine"}},
  };
  for (const Case& c : cases) {
    TArrayOfStrings parts;
    EXPECT_EQ(parts.Split(c.text, ';', c.quoteAware), static_cast<int>(c.expected.size())) << c.text;
    EXPECT_EQ(parts.Values(), c.expected) << c.text;
  }
}

TEST(ArrayOfStrings, AppendSplitAddsToWhatIsThere) {
  TArrayOfStrings parts{"keep"};
  EXPECT_EQ(parts.AppendSplit("a,b", ','), 3);
  std::string many;
  for (int i = 0; i < 200; ++i) many += std::to_string(i) + ",";
  // Each of the 200 numbers ends in a comma, giving 201 parts with an empty last one, so the total
  // is 3 + 201.
  EXPECT_EQ(parts.AppendSplit(many, ','), 3 + 201);
  EXPECT_EQ(parts[0], "keep");
  EXPECT_EQ(parts[3 + 150], "150");
  EXPECT_EQ(parts[3 + 200], "");
}

TEST(ArrayOfStrings, TrimAndRemoveEmpty) {
  TArrayOfStrings parts{" a ", "\t\r\n", "", "b\x01", "\xC2\xA0x"};
  // Spaces, tabs, CR, LF and the \x01 byte are trimmed; the two-byte prefix of the last item is
  // not.
  parts.TrimAll();
  EXPECT_EQ(parts.Values(), (Parts{"a", "", "", "b", "\xC2\xA0x"}));
  EXPECT_EQ(parts.RemoveEmpty(), 2);
  EXPECT_EQ(parts.Values(), (Parts{"a", "b", "\xC2\xA0x"}));
}

TEST(ArrayOfStrings, JoinRangeRules) {
  const TArrayOfStrings three{"x", "y", "z"};
  struct Case {
    int from;
    int n;
    const char* expected;
  };
  // A start past the end or a count of zero or less gives empty text. A start of -3 counts back to
  // index 0, and a count beyond the end is cut to it.
  const Case cases[] = {
      {5, 2, ""}, {-3, 2, "x, y"}, {0, 0, ""}, {1, -1, ""}, {1, 1, "y"}, {1, 10, "y, z"}, {0, 3, "x, y, z"}, {3, 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(three.Join(", ", c.from, c.n), c.expected) << c.from << "," << c.n;
  }
  EXPECT_EQ(three.JoinAll(';'), "x;y;z");
  EXPECT_EQ(TArrayOfStrings{}.JoinAll(";"), "");
  EXPECT_EQ((TArrayOfStrings{"", ""}.JoinAll('|')), "|");
}

TEST(ArrayOfStrings, LookupAndCopy) {
  TArrayOfStrings names{"Red", "green", "RED", "blue"};
  // IndexOf matches case exactly and IndexOfText ignores it. A start of -1 means the last index,
  // 3.
  EXPECT_EQ(names.IndexOf("RED"), 2);
  EXPECT_EQ(names.IndexOf("red"), -1);
  EXPECT_EQ(names.IndexOfText("red"), 0);
  EXPECT_EQ(names.IndexOfText("red", 1), 2);
  EXPECT_EQ(names.IndexOfText("RED", -1), -1);
  EXPECT_EQ(names.IndexOf("blue", -1), 3);
  EXPECT_EQ(names.IndexOf("blue", 4), -1);
  // 3 + 5 + 3 + 4 characters.
  EXPECT_EQ(names.TotalLength(), 15u);

  // Passing true drops empty items while copying; without it they are kept.
  names.FromArray({"a", "", "b"}, true);
  EXPECT_EQ(names.Values(), (Parts{"a", "b"}));
  names.FromArray({"a", "", "b"});
  EXPECT_EQ(names.Count(), 3);

  Parts list{"old"};
  // AppendToStrings adds after what the list already holds, while ToStrings replaces it.
  names.AppendToStrings(list);
  EXPECT_EQ(list, (Parts{"old", "a", "", "b"}));
  names.ToStrings(list);
  EXPECT_EQ(list, (Parts{"a", "", "b"}));
}

}  // namespace
}  // namespace orbelin
