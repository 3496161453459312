#include "platform/runtime/text.h"

#include <gtest/gtest.h>

namespace {

using Parts = std::vector<std::string>;

struct SplitCase {
  const char* label;
  std::string text;
  Parts parts;
};

TEST(SplitText, FollowsTheFourRules) {
  const SplitCase cases[] = {
      {"empty text has no part", "", {}},
      {"no delimiter gives the whole text", "abc", {"abc"}},
      {"plain split", "a\r\nb\r\nc", {"a", "b", "c"}},
      {"final delimiter adds no empty part", "a\r\nb\r\n", {"a", "b"}},
      {"leading delimiter gives an empty first part", "\r\na", {"", "a"}},
      {"empty line gives an empty part", "a\r\n\r\nb", {"a", "", "b"}},
      {"delimiter alone", "\r\n", {""}},
      {"LF alone does not split", "a\nb\n", {"a\nb\n"}},
      {"CR alone does not split", "a\rb", {"a\rb"}},
      // A lead byte takes the CR as its second byte, so no split happens there.
      {"lead byte swallows the CR", "a\x81\r\nb", {"a\x81\r\nb"}},
      {"lead byte 0x80 too", "\x80\r\nb\r\nc", {"\x80\r\nb", "c"}},
      {"two-byte characters split normally", "\xCB\xCE\r\n\xCC\xE5", {"\xCB\xCE", "\xCC\xE5"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitText(c.text, "\r\n"), c.parts) << c.label;
  }
}

TEST(ToLowerCase, LowersAsciiLettersOnly) {
  EXPECT_EQ(ToLowerCase("WinMine.EXE"), "winmine.exe");
  EXPECT_EQ(ToLowerCase("[@Z`{]"), "[@z`{]");
  // The second byte of a two-byte character stays, even where it reads as 'A'..'Z'.
  EXPECT_EQ(ToLowerCase("\x81\x41Q"), "\x81\x41q");
  // Full-width 'Ａ' (A3 C1) is not folded.
  EXPECT_EQ(ToLowerCase("\xA3\xC1"), "\xA3\xC1");
}

TEST(TextConversions, StopAtZeroAndKeepBytes) {
  EXPECT_EQ(ToText({'a', 'b', 0, 'c'}), "ab");
  EXPECT_EQ(ToText({'a', 'b'}), "ab");
  EXPECT_EQ(ToBytes("ab"), Bytes({'a', 'b'}));
  EXPECT_EQ(LeftOfText("0x10", 2), "0x");
  EXPECT_EQ(LeftOfText("0", 2), "0");
  EXPECT_EQ(LeftOfText("", 2), "");
  EXPECT_EQ(GetTextLength("\xA1\xF6"), 2);
}

}  // namespace
