// The configuration window "配置" as a person meets it: opened from the main window, edited,
// saved or closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/config_window.h"
#include "platform/runtime/unique_handle.h"
#include "platform/runtime/wide_text.h"
#include "tests/support/app_driver.h"
#include "tests/support/test_support.h"

namespace {

using Fields = std::vector<std::string>;

const std::string kDefaults = "1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C";
const Fields kDefaultFields = {"1005338", "1005334", "1005361", "1005194", "10", "0F", "100579C"};

// Nine values and a final CR LF: the program takes the first seven and leaves the file.
const std::string kNineValues =
    "0x1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0f\r\n100579C\r\neight\r\nnine\r\n";
const Fields kNineFields = {"0x1005338", "1005334", "1005361", "1005194", "10", "0f", "100579C"};

const char* const kBoxes[] = {"编辑框EX1", "编辑框EX2", "编辑框EX3", "编辑框EX4",
                              "编辑框EX5", "编辑框EX6", "编辑框EX7"};

std::string Join(const Fields& fields) {
  std::string joined;
  for (size_t n = 0; n < fields.size(); ++n) joined += (n > 0 ? "\r\n" : "") + fields[n];
  return joined;
}

HWND Box(HWND window, int n) { return AppDriver::Control(window, ConfigWindow, kBoxes[n - 1]); }

Fields Shown(HWND window) {
  Fields shown;
  for (int n = 1; n <= 7; ++n) shown.push_back(AppDriver::Text(Box(window, n)));
  return shown;
}

// Presses the keys in order and lets them go in reverse order.
void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto key = keys.end(); key != keys.begin();) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *--key;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool PutOnClipboard(const std::string& text) {
  const std::wstring wide = GbkToWide(text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr) return false;
  memcpy(GlobalLock(memory), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!put) GlobalFree(memory);
  CloseClipboard();
  return put;
}

// Replaces the box's text as a person would: click into it, select all, paste (or delete).
// A line break cannot be pasted into a one-line box; such a text is put there by message,
// as another program could.
void EnterText(HWND box, const std::string& text) {
  if (text.find("\r\n") != std::string::npos) {
    AppDriver::SetText(box, text);
  } else {
    AppDriver::Click(box);
    PressKeys({VK_CONTROL, VK_HOME});
    PressKeys({VK_CONTROL, VK_SHIFT, VK_END});
    if (text.empty()) {
      AppDriver::PressKey(VK_DELETE);
    } else {
      ASSERT_TRUE(PutOnClipboard(text));
      PressKeys({VK_CONTROL, 'V'});
    }
  }
  ASSERT_TRUE(WaitFor([&] { return AppDriver::Text(box) == text; })) << AppDriver::Text(box);
}

HWND OpenConfigWindow(const AppDriver& app) {
  AppDriver::Click(app.MainControl("超级按钮EX3"));
  return app.WaitForWindow("配置");
}

bool WaitUntilGone(HWND window) {
  return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

void CloseByCloseBox(HWND window) {
  const RECT bar = WindowRect(AppDriver::Control(window, ConfigWindow, "窗口EX1"));
  SetForegroundWindow(window);
  AppDriver::ClickAt({bar.right - 12, (bar.top + bar.bottom) / 2});
}

class ConfigWindowTest : public ::testing::Test {
 protected:
  void StartWith(const std::string& file) {
    WriteWholeFile(app_.folder().File("alink.ini"), file);
    ASSERT_TRUE(app_.Start());
  }
  std::string File() const { return ReadWholeFile(app_.folder().File("alink.ini")); }

  AppDriver app_;
};

TEST_F(ConfigWindowTest, OpensCentredAndModalShowingTheConfiguration) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kNineValues));
  HWND window = OpenConfigWindow(app_);
  ASSERT_NE(window, nullptr);

  const RECT rect = WindowRect(window);
  EXPECT_EQ(rect.right - rect.left, 172);
  EXPECT_EQ(rect.bottom - rect.top, 298);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 172) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 298) / 2);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            0);

  struct Expected {
    const char* name;
    int left, top, width, height;
    std::string text;
  };
  const Expected controls[] = {
      {"标签EX1", 8, 32, 72, 24, "高基址"},   {"编辑框EX1", 88, 32, 72, 24, kNineFields[0]},
      {"标签EX2", 8, 64, 72, 24, "宽基址"},   {"编辑框EX2", 88, 64, 72, 24, kNineFields[1]},
      {"标签EX3", 8, 96, 72, 24, "基址头"},   {"编辑框EX3", 88, 96, 72, 24, kNineFields[2]},
      {"标签EX4", 8, 128, 72, 24, "雷数基址"}, {"编辑框EX4", 88, 128, 72, 24, kNineFields[3]},
      {"标签EX5", 8, 160, 72, 24, "分割值"},  {"编辑框EX5", 88, 160, 72, 24, kNineFields[4]},
      {"标签EX6", 8, 192, 72, 24, "无雷值"},  {"编辑框EX6", 88, 192, 72, 24, kNineFields[5]},
      {"标签EX7", 8, 224, 72, 24, "时间基址"}, {"编辑框EX7", 88, 224, 72, 24, kNineFields[6]},
      {"按钮EX1", 8, 256, 152, 32, "保存"},
  };
  for (const Expected& expected : controls) {
    SCOPED_TRACE(expected.name);
    HWND control = AppDriver::Control(window, ConfigWindow, expected.name);
    ASSERT_NE(control, nullptr);
    const RECT place = WindowRect(control);
    EXPECT_EQ(place.left - rect.left, expected.left);
    EXPECT_EQ(place.top - rect.top, expected.top);
    EXPECT_EQ(place.right - place.left, expected.width);
    EXPECT_EQ(place.bottom - place.top, expected.height);
    EXPECT_EQ(AppDriver::Text(control), expected.text);
  }
  EXPECT_EQ(AppDriver::Text(AppDriver::Control(window, ConfigWindow, "窗口EX1")), "配置");

  // A click on the main window's "时间归零" does nothing while the window is open; the one
  // after closing it logs the only line.
  HWND reset = app_.MainControl("超级按钮EX2");
  POINT free;
  ASSERT_TRUE(FreePoint(reset, window, &free));
  AppDriver::ClickAt(free);
  EXPECT_EQ(app_.WaitForWindow("配置", 0), window);
  SetForegroundWindow(window);
  AppDriver::PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntilGone(window));
  AppDriver::Click(reset);
  ASSERT_TRUE(WaitFor([&] { return CountOf(app_.Log(), "扫雷时间未归零") > 0; }));
  EXPECT_EQ(CountOf(app_.Log(), "扫雷时间未归零"), 1u);
  EXPECT_EQ(File(), kNineValues);
}

struct SaveCase {
  const char* label;
  int box;           // 0: nothing typed
  std::string text;  // what the box then holds
  std::string file;  // "alink.ini" after the save
  Fields reopened;   // what the next opening shows
};

TEST_F(ConfigWindowTest, SaveWritesTheBoxesAsTheyStandAndReloads) {
  const SaveCase cases[] = {
      {"unchanged", 0, "", Join(kNineFields), kNineFields},
      // Only six parts: the defaults replace all seven values.
      {"empty last box", 7, "", kDefaults, kDefaultFields},
      {"empty third box", 3, "", "0x1005338\r\n1005334\r\n\r\n1005194\r\n10\r\n0f\r\n100579C",
       {"0x1005338", "1005334", "", "1005194", "10", "0f", "100579C"}},
      // The rows below the break move down by one field; the last one falls off.
      {"line break in a box", 2, "AB\r\nCD",
       "0x1005338\r\nAB\r\nCD\r\n1005361\r\n1005194\r\n10\r\n0f\r\n100579C",
       {"0x1005338", "AB", "CD", "1005361", "1005194", "10", "0f"}},
      {"not a number", 5, " -0X10",
       "0x1005338\r\n1005334\r\n1005361\r\n1005194\r\n -0X10\r\n0f\r\n100579C",
       {"0x1005338", "1005334", "1005361", "1005194", " -0X10", "0f", "100579C"}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.label);
    AppDriver app;
    WriteWholeFile(app.folder().File("alink.ini"), kNineValues);
    ASSERT_TRUE(app.Start());
    HWND window = OpenConfigWindow(app);
    ASSERT_NE(window, nullptr);
    if (c.box != 0) {
      ASSERT_NO_FATAL_FAILURE(EnterText(Box(window, c.box), c.text));
    }

    AppDriver::Click(AppDriver::Control(window, ConfigWindow, "按钮EX1"));
    ASSERT_TRUE(WaitUntilGone(window));
    EXPECT_EQ(ReadWholeFile(app.folder().File("alink.ini")), c.file);

    window = OpenConfigWindow(app);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), c.reopened);
  }
}

TEST_F(ConfigWindowTest, ShowsTheLoadedValuesAndClosingWithoutSavingChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kNineValues));
  // Edited by hand while the program runs: the window does not show it.
  const std::string byHand = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
  WriteWholeFile(app_.folder().File("alink.ini"), byHand);
  for (const bool byEsc : {true, false}) {
    SCOPED_TRACE(byEsc ? "Esc" : "close box");
    HWND window = OpenConfigWindow(app_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), kNineFields);
    ASSERT_NO_FATAL_FAILURE(EnterText(Box(window, 1), "FFFF"));
    ASSERT_NO_FATAL_FAILURE(EnterText(Box(window, 7), ""));
    if (byEsc) {
      AppDriver::PressKey(VK_ESCAPE);
    } else {
      CloseByCloseBox(window);
    }
    ASSERT_TRUE(WaitUntilGone(window));
    EXPECT_EQ(File(), byHand);
  }
  HWND window = OpenConfigWindow(app_);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Shown(window), kNineFields);
}

// "保存" is clicked while another program holds "alink.ini" open, or while it is read-only.
// The save refuses: a box says why, the window stays open with the edits and the old file stays
// whole; once the obstacle is gone, the same edits save. Only where the system lets the file go
// (a hold that lets it be deleted, on Windows 10 and later) may the save replace it at once,
// whole, and close. Either way no new file is left beside it. A save that deleted the file
// first lost it, with the edits, under a hold that lets it be deleted; under Wine a read-only
// file was replaced, where Windows refuses.
TEST_F(ConfigWindowTest, SaveThatCannotReplaceTheFileSaysWhyAndKeepsTheEdits) {
  struct Case {
    const char* label;
    DWORD heldWithShare;  // kNotHeld: not held
    bool readOnly;
    const char* reason;
    bool orReplaced;  // the system may replace the file instead
  };
  const DWORD kNotHeld = ~DWORD{0};
  const char kInUse[] = "它正被其他程序使用";
  const Case cases[] = {
      {"read by another program", FILE_SHARE_READ, false, kInUse, false},
      {"held with no sharing", 0, false, kInUse, false},
      // Wine keeps the name of a file held this way taken; Windows 10 and later may free it
      // and replace the file.
      {"held with every sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false,
       kInUse, true},
      {"read-only", kNotHeld, true, "没有写入的权限", false},
  };
  const std::string old = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
  const std::string edited = "FFFF\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string failedText = std::string("配置保存失败:无法写入文件alink.ini,") + c.reason +
                                   ".\r\n原来的配置文件没有改动,请处理后重新保存.";
    AppDriver app;
    const std::string path = app.folder().File("alink.ini");
    WriteWholeFile(path, old);
    ASSERT_TRUE(app.Start());
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    UniqueHandle held;
    if (c.heldWithShare != kNotHeld) {
      held.reset(CreateFileA(path.c_str(), GENERIC_READ, c.heldWithShare, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(held.valid());
    }
    HWND window = OpenConfigWindow(app);
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterText(Box(window, 1), "FFFF"));
    HWND save = AppDriver::Control(window, ConfigWindow, "按钮EX1");
    AppDriver::Click(save);

    // Refused, with the box; or, where the system allows it, saved and closed.
    HWND box = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      box = app.WaitForWindow("提示 :", 0);
      return box != nullptr || !IsWindow(window) || !IsWindowVisible(window);
    }));
    if (box == nullptr) {
      EXPECT_TRUE(c.orReplaced) << "saved without the box";
    } else {
      EXPECT_NE(AppDriver::ChildWithText(box, failedText), nullptr);
      HWND ok = AppDriver::ChildWithText(box, "确定");
      ASSERT_NE(ok, nullptr);
      AppDriver::Click(ok);
      ASSERT_TRUE(WaitUntilGone(box));
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_EQ(Shown(window), Fields({"FFFF", "2", "3", "4", "5", "6", "7"}));
      held.reset();
      EXPECT_EQ(ReadWholeFile(path), old);
      EXPECT_EQ(FolderContents(app.folder().path()),
                (std::vector<std::string>{"alink.ini", "zorvane.exe"}));
      if (c.readOnly) {
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
      }
      AppDriver::Click(save);
      ASSERT_TRUE(WaitUntilGone(window));
    }
    held.reset();
    EXPECT_EQ(ReadWholeFile(path), edited);
    EXPECT_EQ(FolderContents(app.folder().path()),
              (std::vector<std::string>{"alink.ini", "zorvane.exe"}));
    window = OpenConfigWindow(app);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Shown(window), Fields({"FFFF", "2", "3", "4", "5", "6", "7"}));
  }
}

}  // namespace
