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
    bool orReplaced;  // the system may replace it instead
  };
  const DWORD kNotHeld = ~DWORD{0};
  const Case cases[] = {
      {"no file yet", nullptr, kNotHeld, false, ERROR_SUCCESS, false},
      {"an old file", "old", kNotHeld, false, ERROR_SUCCESS, false},
      {"read by a program that lets nobody delete it", "old", FILE_SHARE_READ, false,
       ERROR_SHARING_VIOLATION, false},
      {"held with no sharing", "old", 0, false, ERROR_SHARING_VIOLATION, false},
      // Wine keeps the name of a file held this way taken; Windows 10 and later may free it
      // and replace the file.
      {"read by a program that lets it be deleted", "old",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, ERROR_SHARING_VIOLATION,
       true},
      // Windows's move will not replace it, Wine's would.
      {"read-only", "old", kNotHeld, true, ERROR_ACCESS_DENIED, false},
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
    const uint32_t error = ReplaceFileBytes("alink.ini", kNew);
    if (!c.orReplaced || error != ERROR_SUCCESS) {
      EXPECT_EQ(error, c.error);
    }
    held.reset();
    const std::string kept = c.old != nullptr ? c.old : "";
    EXPECT_EQ(ReadWholeFile("alink.ini"),
              error == ERROR_SUCCESS ? std::string(kNew.begin(), kNew.end()) : kept);
    EXPECT_EQ(FolderContents("."), std::vector<std::string>{"alink.ini"});
  }
}

TEST(ReplaceFileBytes, AFolderThatIsNotThereFailsAndMakesNothing) {
  TempFolder folder(true);
  EXPECT_NE(ReplaceFileBytes("missing\\alink.ini", kNew), 0u);
  EXPECT_TRUE(FolderContents(".").empty());
}

// Only a file still there that no open can have is a pending delete: a plain file, a folder
// (which refuses an open of a file too) and a name with nothing behind it are not.
TEST(FileDeletePending, OnlyAFileThatRefusesEveryOpen) {
  TempFolder folder(true);
  WriteWholeFile("plain", "x");
  ASSERT_TRUE(CreateDirectoryA("folder", nullptr));
  EXPECT_FALSE(FileDeletePending("plain"));
  EXPECT_FALSE(FileDeletePending("folder"));
  EXPECT_FALSE(FileDeletePending("missing"));
}

// Deleted while another program holds it and lets it be deleted: Windows leaves the delete
// pending and refuses the name as access denied until that program lets go; Windows's newer
// deletes free the name at once, and Wine keeps it taken as a sharing violation. Whichever it
// does, the delete is called pending exactly when a create is refused as access denied.
TEST(FileDeletePending, PendingExactlyWhenACreateIsRefusedAsAccessDenied) {
  TempFolder folder(true);
  WriteWholeFile("held", "x");
  UniqueHandle other(CreateFileA("held", GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other.valid());
  ASSERT_TRUE(RemoveFile("held"));
  const bool pending = FileDeletePending("held");
  UniqueHandle created(CreateFileA("held", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD error = created.valid() ? ERROR_SUCCESS : GetLastError();
  EXPECT_EQ(pending, error == ERROR_ACCESS_DENIED) << error;
  created.reset();
  other.reset();
  EXPECT_FALSE(FileDeletePending("held"));
}

}  // namespace
