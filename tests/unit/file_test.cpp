#include "platform/runtime/file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime/unique_handle.h"
#include "tests/support/test_support.h"

namespace {

const Bytes kNew = {'n', 'e', 'w', '\r', '\n'};

// The file is replaced whole or not at all, and no file is left beside it either way.
TEST(ReplaceFileBytes, ReplacesInOneStepOrLeavesTheOldFileWhole) {
  struct Case {
    const char* label;
    const char* old;  // nullptr: no file yet
    DWORD heldWithShare;  // ~0: not held
    bool readOnly;
    uint32_t error;
  };
  const DWORD kNotHeld = ~DWORD{0};
  const Case cases[] = {
      {"no file yet", nullptr, kNotHeld, false, ERROR_SUCCESS},
      {"an old file", "old", kNotHeld, false, ERROR_SUCCESS},
      {"read by a program that lets nobody delete it", "old", FILE_SHARE_READ, false,
       ERROR_SHARING_VIOLATION},
      {"held with no sharing", "old", 0, false, ERROR_SHARING_VIOLATION},
      // Wine's: a hold that lets the file be deleted still keeps it from being replaced.
      {"read by a program that lets it be deleted", "old",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, ERROR_SHARING_VIOLATION},
      // Windows's move will not replace it, Wine's would.
      {"read-only", "old", kNotHeld, true, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder(true);
    if (c.old != nullptr) WriteWholeFile("alink.ini", c.old);
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA("alink.ini", FILE_ATTRIBUTE_READONLY));
    }
    UniqueHandle held;
    if (c.heldWithShare != kNotHeld) {
      held.reset(CreateFileA("alink.ini", GENERIC_READ, c.heldWithShare, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(held.valid());
    }
    EXPECT_EQ(ReplaceFileBytes("alink.ini", kNew), c.error);
    held.reset();
    EXPECT_EQ(ReadWholeFile("alink.ini"),
              c.error == ERROR_SUCCESS ? std::string(kNew.begin(), kNew.end()) : c.old);
    EXPECT_EQ(FolderContents("."), std::vector<std::string>{"alink.ini"});
  }
}

TEST(ReplaceFileBytes, AFolderThatIsNotThereFailsAndMakesNothing) {
  TempFolder folder(true);
  EXPECT_NE(ReplaceFileBytes("missing\\alink.ini", kNew), 0u);
  EXPECT_TRUE(FolderContents(".").empty());
}

}  // namespace
