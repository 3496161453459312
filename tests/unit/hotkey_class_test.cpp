// The hotkey class's call sequences, with recording fakes in place of the Win32 calls.
#include "hotkeys/hotkey_class.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Distinct handle values that Name turns back into the labels used in the expected call strings.
// The fakes only compare them and never dereference them.
const HWND kMain = reinterpret_cast<HWND>(0x1100);
const HWND kOther = reinterpret_cast<HWND>(0x2200);
const WNDPROC kPrevious = reinterpret_cast<WNDPROC>(0x7700);
const HANDLE kThread = reinterpret_cast<HANDLE>(0x4400);
// FakeCallWindowProc returns this value, so a test can check that the thunk hands back whatever
// the previous procedure returned.
constexpr LRESULT kPreviousResult = 0x1234;

// Two separate routines, so the start address that CreateThread logs shows whose callback was
// started. FakeCreateThread only logs the address and never runs it.
DWORD WINAPI SweepProc(LPVOID) { return 0; }
DWORD WINAPI MarkProc(LPVOID) { return 0; }

// What the fakes saw and what they answer.
std::vector<std::string> g_calls;
// Refusal is keyed on the window and key only, ignoring the id and modifiers. So refusing (kMain,
// VK_F1) still lets F1 register for kOther.
std::set<std::pair<HWND, UINT>> g_refused;  // (window, key) that RegisterHotKey refuses
// Lets a test check that Unregister passes on whatever UnregisterHotKey answered.
BOOL g_unregisterResult = TRUE;
// Setting this to null makes the thread start fail.
HANDLE g_createdThread = kThread;

// Turns pointers into the labels used in the call log. Null becomes "0" and anything unknown
// becomes "?", so an unexpected argument shows up as a mismatched string rather than a raw
// address.
std::string Name(const void* p) {
  if (p == nullptr) return "0";
  if (p == kMain) return "Main";
  if (p == kOther) return "Other";
  if (p == reinterpret_cast<const void*>(kPrevious)) return "Previous";
  if (p == reinterpret_cast<const void*>(&HotkeyWndProcThunk)) return "Thunk";
  if (p == reinterpret_cast<const void*>(&SweepProc)) return "Sweep";
  if (p == reinterpret_cast<const void*>(&MarkProc)) return "Mark";
  if (p == kThread) return "Thread";
  return "?";
}

// A refused call is logged with a trailing " refused" and answers FALSE. That way the expected
// sequence shows both that the attempt happened and that it failed.
BOOL WINAPI FakeRegisterHotKey(HWND window, int id, UINT modifiers, UINT key) {
  const bool refused = g_refused.count({window, key}) != 0;
  g_calls.push_back("RegisterHotKey(" + Name(window) + "," + std::to_string(id) + "," +
                    std::to_string(modifiers) + "," + std::to_string(key) + ")" +
                    (refused ? " refused" : ""));
  return refused ? FALSE : TRUE;
}

BOOL WINAPI FakeUnregisterHotKey(HWND window, int id) {
  g_calls.push_back("UnregisterHotKey(" + Name(window) + "," + std::to_string(id) + ")");
  return g_unregisterResult;
}

// Always reports kPrevious as the old procedure. So after hooking, g_previousWndProc should hold
// kPrevious, and restoring shows up as "SetWindowLongPtr(Main,-4,Previous)".
LONG_PTR WINAPI FakeSetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  g_calls.push_back("SetWindowLongPtr(" + Name(window) + "," + std::to_string(index) + "," +
                    Name(reinterpret_cast<void*>(value)) + ")");
  return reinterpret_cast<LONG_PTR>(kPrevious);
}

LRESULT WINAPI FakeCallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam) {
  g_calls.push_back("CallWindowProc(" + Name(reinterpret_cast<void*>(procedure)) + "," +
                    Name(window) + "," + std::to_string(message) + "," +
                    std::to_string(wParam) + "," + std::to_string(lParam) + ")");
  return kPreviousResult;
}

// The parameter is logged as an integer, so "Sweep,3" shows that hotkey id 3 was handed to the
// started routine. The thread-id pointer is logged only as present or absent.
HANDLE WINAPI FakeCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                               LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                               LPDWORD threadId) {
  g_calls.push_back("CreateThread(" + Name(attributes) + "," + std::to_string(stackSize) + "," +
                    Name(reinterpret_cast<void*>(start)) + "," +
                    std::to_string(reinterpret_cast<uintptr_t>(parameter)) + "," +
                    std::to_string(flags) + "," + (threadId ? "&id" : "0") + ")");
  return g_createdThread;
}

// Answers failure for a null handle, which is what the failed-start test passes.
BOOL WINAPI FakeCloseHandle(HANDLE handle) {
  g_calls.push_back("CloseHandle(" + Name(handle) + ")");
  return handle != nullptr;
}

// The hook line expected for kMain; -4 is GWLP_WNDPROC, the window-procedure slot.
const std::string kHookMain = "SetWindowLongPtr(Main,-4,Thunk)";

// Builds a line in FakeRegisterHotKey's format, with modifiers before the key. For example,
// ("Other", 2, VK_F1, MOD_CONTROL) gives "RegisterHotKey(Other,2,2,112)".
std::string RegisterCall(const char* window, int id, int key, unsigned modifiers = 0) {
  return std::string("RegisterHotKey(") + window + "," + std::to_string(id) + "," +
         std::to_string(modifiers) + "," + std::to_string(key) + ")";
}

// The hotkey state lives in globals shared by every object. So each test swaps in the fakes and
// resets those globals, making ids start again from 1 and no hook carry over.
class HotkeyClass : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved so TearDown can put the real functions back for later tests in the same binary.
    savedApi_ = g_hotkeyApi;
    g_hotkeyApi = {FakeRegisterHotKey,  FakeUnregisterHotKey, FakeSetWindowLongPtr,
                   FakeCallWindowProc, FakeCreateThread,     FakeCloseHandle};
    g_calls.clear();
    g_refused.clear();
    g_unregisterResult = TRUE;
    g_createdThread = kThread;
    g_lastHotkeyId = 0;
    g_hookedWindow = nullptr;
    g_previousWndProc = nullptr;
    InitHotkeyList();
  }
  void TearDown() override {
    // Runs while the fakes are still installed, so any Win32 call it makes is only logged.
    FreeHotkeyList();
    g_hotkeyApi = savedApi_;
  }

  // One board analysis: F1 then F2 for the main window, modifiers omitted.
  std::pair<int32_t, int32_t> Analysis() {
    // Modifiers are passed as std::nullopt; the record then holds 0, as the first test checks.
    int32_t f1 = hotkeys_.Register(kMain, std::nullopt, VK_F1, SweepProc);
    int32_t f2 = hotkeys_.Register(kMain, std::nullopt, VK_F2, MarkProc);
    return {f1, f2};
  }

  // Lists each record's key while checking two things: every Id equals its position plus one, and
  // the list size equals g_lastHotkeyId. Records are appended one per successful id and never
  // removed; a replaced one only has its key set to -1.
  static std::vector<int32_t> Keys() {
    std::vector<int32_t> keys;
    for (size_t i = 0; i < g_hotkeyList.size(); ++i) {
      EXPECT_EQ(g_hotkeyList[i].Id, static_cast<int32_t>(i + 1)) << "id is the position";
      keys.push_back(g_hotkeyList[i].VirtualKey);
    }
    EXPECT_EQ(g_hotkeyList.size(), static_cast<size_t>(g_lastHotkeyId));
    return keys;
  }

  热键类 hotkeys_;
  HotkeyApi savedApi_{};
};

// A second registration of the same key and modifiers first unregisters the earlier record under
// its old id and marks that record -1, then registers with a fresh id. The window procedure is
// hooked once, at the first success.
TEST_F(HotkeyClass, AnalysesReplaceTheirEarlierKeysAndHookOnce) {
  EXPECT_EQ(Analysis(), std::make_pair(1, 2));
  EXPECT_THAT(g_calls, ElementsAre(RegisterCall("Main", 1, VK_F1), kHookMain,
                                   RegisterCall("Main", 2, VK_F2)));
  EXPECT_EQ(g_hookedWindow, kMain);
  EXPECT_EQ(g_previousWndProc, kPrevious);
  const HotkeyRecord& first = g_hotkeyList.at(0);
  EXPECT_EQ(first.Window, kMain);
  EXPECT_EQ(first.Modifiers, 0u);
  EXPECT_EQ(first.Callback, &SweepProc);
  EXPECT_EQ(g_hotkeyList.at(1).Callback, &MarkProc);

  g_calls.clear();
  EXPECT_EQ(Analysis(), std::make_pair(3, 4));
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,1)", RegisterCall("Main", 3, VK_F1),
                                   "UnregisterHotKey(Main,2)", RegisterCall("Main", 4, VK_F2)));
  EXPECT_THAT(Keys(), ElementsAre(-1, -1, VK_F1, VK_F2));

  // Records replaced before carry -1 and are not unregistered again.
  g_calls.clear();
  // Only ids 3 and 4 are unregistered. Records 1 and 2 already carry -1, so they no longer match
  // F1 or F2.
  EXPECT_EQ(Analysis(), std::make_pair(5, 6));
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,3)", RegisterCall("Main", 5, VK_F1),
                                   "UnregisterHotKey(Main,4)", RegisterCall("Main", 6, VK_F2)));
}

// A refused F1 returns 0, makes no record and takes no id, so F2 gets id 1. The hook waits for
// F2's successful registration.
TEST_F(HotkeyClass, RefusedFirstKeyLeavesTheHookToTheNextSuccess) {
  g_refused.insert({kMain, VK_F1});
  EXPECT_EQ(Analysis(), std::make_pair(0, 1));
  EXPECT_THAT(g_calls, ElementsAre(RegisterCall("Main", 1, VK_F1) + " refused",
                                   RegisterCall("Main", 1, VK_F2), kHookMain));
  EXPECT_THAT(Keys(), ElementsAre(VK_F2));
  EXPECT_EQ(g_hotkeyList.at(0).Callback, &MarkProc);
}

// The earlier record is unregistered and marked -1 before the new attempt, so it stays dropped
// even when the attempt is refused. The refused attempt tried id 2 without keeping it, and the
// next success gets 2.
TEST_F(HotkeyClass, RefusedReRegistrationStillDropsTheEarlierOne) {
  ASSERT_EQ(hotkeys_.Register(kMain, std::nullopt, VK_F1, SweepProc), 1);
  g_calls.clear();
  g_refused.insert({kMain, VK_F1});
  EXPECT_EQ(hotkeys_.Register(kMain, std::nullopt, VK_F1, SweepProc), 0);
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,1)",
                                   RegisterCall("Main", 2, VK_F1) + " refused"));
  EXPECT_THAT(Keys(), ElementsAre(-1));

  // The refused attempt used up no id.
  g_refused.clear();
  g_calls.clear();
  EXPECT_EQ(hotkeys_.Register(kMain, std::nullopt, VK_F1, SweepProc), 2);
  EXPECT_THAT(g_calls, ElementsAre(RegisterCall("Main", 2, VK_F1)));
}

// Matching is by key and modifiers, not window. Ctrl+F1 for kOther leaves Main's F1 alone, but
// plain F1 for kOther matches Main's record (nullopt became 0). That record is unregistered with
// its own window, Main.
TEST_F(HotkeyClass, CombinationIsMatchedWhateverTheWindowButWithItsModifiers) {
  ASSERT_EQ(hotkeys_.Register(kMain, std::nullopt, VK_F1, SweepProc), 1);
  g_calls.clear();

  EXPECT_EQ(hotkeys_.Register(kOther, MOD_CONTROL, VK_F1, MarkProc), 2);
  EXPECT_EQ(hotkeys_.Register(kOther, 0u, VK_F1, MarkProc), 3);
  EXPECT_THAT(g_calls, ElementsAre(RegisterCall("Other", 2, VK_F1, MOD_CONTROL),
                                   "UnregisterHotKey(Main,1)", RegisterCall("Other", 3, VK_F1)));
  EXPECT_EQ(g_hookedWindow, kMain) << "only the first registration hooks";
  EXPECT_THAT(Keys(), ElementsAre(-1, VK_F1, VK_F1));
  EXPECT_EQ(g_hotkeyList.at(1).Modifiers, static_cast<uint32_t>(MOD_CONTROL));
}

// Unregister passes the caller's window to UnregisterHotKey and marks the record with that id -1.
// An id with no record, such as 9, changes nothing and returns the zero Windows gave.
TEST_F(HotkeyClass, UnregisterMarksTheRecordAndReturnsWhatWindowsSaid) {
  Analysis();
  g_calls.clear();

  EXPECT_NE(hotkeys_.Unregister(kOther, 2), 0);
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Other,2)")) << "the caller's window";
  EXPECT_THAT(Keys(), ElementsAre(VK_F1, -1));

  g_calls.clear();
  g_unregisterResult = FALSE;
  EXPECT_EQ(hotkeys_.Unregister(kMain, 9), 0);
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,9)"));
  EXPECT_THAT(Keys(), ElementsAre(VK_F1, -1));

  // The id is not handed out again, and the marked record is not unregistered again.
  g_calls.clear();
  // The new id is 3, because g_lastHotkeyId still stands at 2 after Unregister.
  EXPECT_EQ(hotkeys_.Register(kMain, std::nullopt, VK_F2, MarkProc), 3);
  EXPECT_THAT(g_calls, ElementsAre(RegisterCall("Main", 3, VK_F2)));
}

// UnregisterAll unregisters every id, including those already marked -1. It then restores the
// procedure, clears the list and resets the ids, but leaves g_hookedWindow and g_previousWndProc
// as they were.
TEST_F(HotkeyClass, UnregisterAllEndsEverythingAndRestartsTheIds) {
  hotkeys_.UnregisterAll();
  EXPECT_THAT(g_calls, ElementsAre("SetWindowLongPtr(0,-4,0)")) << "restores even when empty";

  Analysis();
  Analysis();
  g_calls.clear();
  hotkeys_.UnregisterAll();
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,1)", "UnregisterHotKey(Main,2)",
                                   "UnregisterHotKey(Main,3)", "UnregisterHotKey(Main,4)",
                                   "SetWindowLongPtr(Main,-4,Previous)"));
  EXPECT_EQ(g_lastHotkeyId, 0);
  EXPECT_THAT(g_hotkeyList, IsEmpty());
  EXPECT_EQ(g_hookedWindow, kMain);
  EXPECT_EQ(g_previousWndProc, kPrevious);

  g_calls.clear();
  // The next success hooks again, now on kOther, even though g_hookedWindow still held kMain.
  EXPECT_EQ(hotkeys_.Register(kOther, std::nullopt, VK_F2, MarkProc), 1);
  EXPECT_THAT(g_calls,
              ElementsAre(RegisterCall("Other", 1, VK_F2), "SetWindowLongPtr(Other,-4,Thunk)"));
  EXPECT_EQ(g_hookedWindow, kOther);
}

// Copy gives a new object over the same global state. So the copy's registration continues the id
// sequence, and the copy's Destroy ends all registrations. Delete afterwards makes no calls.
TEST_F(HotkeyClass, DestroyingACopyEndsTheRegistrationsOfEveryObject) {
  Analysis();
  热键类* copy = hotkeys_.Copy();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, &hotkeys_);
  EXPECT_EQ(copy->Register(kMain, std::nullopt, VK_F3, SweepProc), 3) << "one shared state";
  g_calls.clear();

  copy->Destroy();
  EXPECT_THAT(g_calls, ElementsAre("UnregisterHotKey(Main,1)", "UnregisterHotKey(Main,2)",
                                   "UnregisterHotKey(Main,3)",
                                   "SetWindowLongPtr(Main,-4,Previous)"));
  g_calls.clear();
  delete copy;
  EXPECT_THAT(g_calls, IsEmpty()) << "deleting only releases the storage";
  EXPECT_EQ(g_lastHotkeyId, 0);
}

struct MessageCase {
  const char* label;
  UINT message;
  WPARAM wParam;
  // Lists only the calls expected before the pass-on; the loop appends the CallWindowProc line
  // itself.
  std::vector<std::string> calls;  // before CallWindowProc, which every case ends with
};

// On WM_HOTKEY, an id from 1 to g_lastHotkeyId starts its record's callback with the id as
// parameter and closes the handle at once. Replaced records still fire, since a press queued
// earlier arrives with the old id. Ids outside that range, and other messages, start nothing.
// Every message then goes to the previous procedure with the same arguments.
TEST_F(HotkeyClass, WindowProcedureStartsKnownIdsAndPassesEveryMessageOn) {
  Analysis();
  Analysis();  // records 1 and 2 replaced, 3 and 4 live
  const std::string start = "CreateThread(0,0,";
  const MessageCase cases[] = {
      {"live F1", WM_HOTKEY, 3, {start + "Sweep,3,0,&id)", "CloseHandle(Thread)"}},
      {"live F2", WM_HOTKEY, 4, {start + "Mark,4,0,&id)", "CloseHandle(Thread)"}},
      {"replaced but still queued", WM_HOTKEY, 1,
       {start + "Sweep,1,0,&id)", "CloseHandle(Thread)"}},
      {"id 0", WM_HOTKEY, 0, {}},
      {"one past the last id", WM_HOTKEY, 5, {}},
      {"a large id", WM_HOTKEY, 0x10000, {}},
      {"a system hotkey id", WM_HOTKEY, static_cast<WPARAM>(-2), {}},
      {"another message", WM_KEYDOWN, 3, {}},
  };
  for (const auto& c : cases) {
    g_calls.clear();
    // 77 is an arbitrary lParam, checked to reach the previous procedure unchanged.
    EXPECT_EQ(HotkeyWndProcThunk(kMain, c.message, c.wParam, 77), kPreviousResult) << c.label;
    std::vector<std::string> expected = c.calls;
    expected.push_back("CallWindowProc(Previous,Main," + std::to_string(c.message) + "," +
                       std::to_string(c.wParam) + ",77)");
    EXPECT_EQ(g_calls, expected) << c.label;
  }
}

// The handle is closed even when it is null, and the press is still passed on. 786 is WM_HOTKEY.
TEST_F(HotkeyClass, FailedThreadStartStillPassesThePressOn) {
  Analysis();
  g_calls.clear();
  g_createdThread = nullptr;
  EXPECT_EQ(HotkeyWndProc(kMain, WM_HOTKEY, 1, 0), kPreviousResult);
  EXPECT_THAT(g_calls, ElementsAre("CreateThread(0,0,Sweep,1,0,&id)", "CloseHandle(0)",
                                   "CallWindowProc(Previous,Main,786,1,0)"));
}

}  // namespace
