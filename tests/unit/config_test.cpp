#include "app/config.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

const std::string kDefaults = "1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C";

std::vector<std::string> Fields() {
  std::vector<std::string> fields;
  for (int n = 1; n <= CONFIG_LINE_COUNT; ++n) fields.push_back(ConfigurationField(g_config, n));
  return fields;
}

const std::vector<std::string> kDefaultFields = {"1005338", "1005334", "1005361", "1005194",
                                                 "10",      "0F",      "100579C"};

class ConfigurationFile : public ::testing::Test {
 protected:
  void SetUp() override { ReleaseConfiguration(); }
  void TearDown() override { ReleaseConfiguration(); }
  TempFolder folder_{true};
};

TEST_F(ConfigurationFile, DefaultsAreExactlyTheFiftyOneBytes) {
  LoadConfiguration();
  EXPECT_EQ(ReadWholeFile("alink.ini"), kDefaults);
  EXPECT_EQ(kDefaults.size(), 51u);
  EXPECT_EQ(std::string(DEFAULT_CONFIGURATION), kDefaults);
  EXPECT_EQ(Fields(), kDefaultFields);
}

struct FileCase {
  const char* label;
  std::string content;
  std::vector<std::string> fields;  // what g_config takes
  bool replaced;                    // the file then holds the defaults
};

TEST_F(ConfigurationFile, ContentTable) {
  const std::string seven = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
  const FileCase cases[] = {
      {"empty file", "", kDefaultFields, true},
      {"seven values", seven, {"1", "2", "3", "4", "5", "6", "7"}, false},
      {"seven values and a final CR LF", seven + "\r\n", {"1", "2", "3", "4", "5", "6", "7"},
       false},
      {"six values and a final CR LF", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", kDefaultFields, true},
      {"nine values", seven + "\r\n8\r\n9", {"1", "2", "3", "4", "5", "6", "7"}, false},
      {"an empty line among seven", "1\r\n2\r\n\r\n3\r\n4\r\n5\r\n6\r\n7",
       {"1", "2", "", "3", "4", "5", "6"}, false},
      {"LF-only lines", "1\n2\n3\n4\n5\n6\n7", kDefaultFields, true},
      {"zero byte inside the fourth value",
       std::string("1\r\n2\r\n3\r\n4\0" "5\r\n5\r\n6\r\n7\r\n8", 20), kDefaultFields, true},
      {"values kept as typed", "0X10\r\n 10\r\n-1\r\nzz\r\n\xCB\xCE\r\n0f\r\n0x7",
       {"0X10", " 10", "-1", "zz", "\xCB\xCE", "0f", "0x7"}, false},
  };
  for (const auto& c : cases) {
    ReleaseConfiguration();
    WriteWholeFile("alink.ini", c.content);
    LoadConfiguration();
    EXPECT_EQ(Fields(), c.fields) << c.label;
    EXPECT_EQ(ReadWholeFile("alink.ini"), c.replaced ? kDefaults : c.content) << c.label;
  }
}

TEST_F(ConfigurationFile, UnusableFileLeavesTheFieldsAsTheyWere) {
  // A folder named "alink.ini" can be neither read as a file nor replaced by one.
  ASSERT_TRUE(CreateDirectoryA("alink.ini", nullptr));
  LoadConfiguration();
  EXPECT_EQ(Fields(), std::vector<std::string>(7));

  g_config.BoardBase = "kept";
  LoadConfiguration();
  EXPECT_EQ(g_config.BoardBase, "kept");
  EXPECT_TRUE(GetFileAttributesA("alink.ini") & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(ParseHexText, Table) {
  const struct {
    const char* value;
    int32_t number;
  } cases[] = {
      {"1005338", 0x1005338}, {"0x1005338", 0x1005338}, {"0F", 15},   {"0f", 15},
      {"10", 16},             {"0X10", 0},              {"", 0},      {" 10", 0},
      {"-10", 0},             {"+10", 0},               {"10 ", 16},  {"10zz", 16},
      {"0x", 0},              {"G1", 0},                {"7FFFFFFF", 0x7FFFFFFF},
      {"FFFFFFFF", -1},       {"100579C", 0x100579C},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexText(c.value), c.number) << '"' << c.value << '"';
}

TEST(ParseHexText, MoreThanEightDigitsKeepTheLowThirtyTwoBits) {
  // shlwapi accumulates the digits in 32 bits, so the leading ones fall away.
  EXPECT_EQ(ParseHexText("123456789"), 0x23456789);
  EXPECT_EQ(ParseHexText("0x1FFFFFFFF"), -1);
}

}  // namespace
