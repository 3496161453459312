#include "app/game_process.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/runtime/wide_text.h"
#include "tests/support/game_driver.h"

namespace {

// ---- a recording stand-in for the kernel32 calls ----

const HANDLE kSnapshot = reinterpret_cast<HANDLE>(0x5A);
const HANDLE kOpened = reinterpret_cast<HANDLE>(0x9C);
const HANDLE kPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

struct ProcessRow {
  DWORD id;
  std::string name;
};

struct FakeKernel {
  std::vector<ProcessRow> processes;
  bool snapshotFails = false;
  bool openFails = false;
  bool transferFails = false;
  size_t next = 0;
  DWORD sizeSeen = 0;
  std::vector<std::string> calls;
};
FakeKernel* g_fake = nullptr;

std::string HandleName(HANDLE h) {
  if (h == kSnapshot) return "snapshot";
  if (h == kOpened) return "process";
  if (h == kPseudo) return "self";
  return "?";
}

void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  g_fake->calls.push_back(line);
}

// The rows' names are GBK texts; the snapshot gives them as Unicode.
BOOL FillEntry(PROCESSENTRY32W* entry) {
  if (g_fake->next >= g_fake->processes.size()) return FALSE;
  const ProcessRow& row = g_fake->processes[g_fake->next++];
  entry->th32ProcessID = row.id;
  for (wchar_t& c : entry->szExeFile) c = L'x';  // left-overs past the zero
  const std::wstring name = GbkToWide(row.name);
  memcpy(entry->szExeFile, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  return TRUE;
}

HANDLE WINAPI FakeSnapshot(DWORD flags, DWORD process) {
  Record("CreateToolhelp32Snapshot %lu %lu", flags, process);
  return g_fake->snapshotFails ? INVALID_HANDLE_VALUE : kSnapshot;
}

BOOL WINAPI FakeFirst(HANDLE snapshot, PROCESSENTRY32W* entry) {
  Record("Process32FirstW %s", HandleName(snapshot).c_str());
  g_fake->sizeSeen = entry->dwSize;
  g_fake->next = 0;
  return FillEntry(entry);
}

BOOL WINAPI FakeNext(HANDLE snapshot, PROCESSENTRY32W* entry) {
  Record("Process32NextW %s", HandleName(snapshot).c_str());
  return FillEntry(entry);
}

HANDLE WINAPI FakeOpen(DWORD access, BOOL inherit, DWORD id) {
  Record("OpenProcess %lX %d %lu", access, inherit, id);
  return g_fake->openFails ? nullptr : kOpened;
}

HANDLE WINAPI FakeCurrent() {
  Record("GetCurrentProcess");
  return kPseudo;
}

BOOL WINAPI FakeRead(HANDLE process, LPCVOID address, LPVOID buffer, SIZE_T size,
                     SIZE_T* count) {
  Record("ReadProcessMemory %s %llX %u %s", HandleName(process).c_str(),
         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)),
         static_cast<unsigned>(size), count ? "count" : "NULL");
  if (g_fake->transferFails) return FALSE;
  static const uint8_t kBytes[] = {0xD4, 0xC3, 0xB2, 0xA1};
  memcpy(buffer, kBytes, size);
  return TRUE;
}

BOOL WINAPI FakeWrite(HANDLE process, LPVOID address, LPCVOID buffer, SIZE_T size,
                      SIZE_T* count) {
  int32_t value = 0;
  memcpy(&value, buffer, sizeof value);
  Record("WriteProcessMemory %s %llX %d %u %s", HandleName(process).c_str(),
         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)), value,
         static_cast<unsigned>(size), count ? "count" : "NULL");
  return g_fake->transferFails ? FALSE : TRUE;
}

BOOL WINAPI FakeClose(HANDLE handle) {
  Record("CloseHandle %s", HandleName(handle).c_str());
  return TRUE;
}

BOOL WINAPI FakeWorkingSet(HANDLE process, SIZE_T minimum, SIZE_T maximum) {
  Record("SetProcessWorkingSetSize %s %llX %llX", HandleName(process).c_str(),
         static_cast<unsigned long long>(minimum), static_cast<unsigned long long>(maximum));
  return TRUE;
}

class GameProcessWithFakes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_gameProcessApi;
    g_fake = &fake_;
    g_gameProcessApi = {FakeSnapshot, FakeFirst, FakeNext,  FakeOpen,      FakeCurrent,
                        FakeRead,     FakeWrite, FakeClose, FakeWorkingSet};
  }
  void TearDown() override {
    g_gameProcessApi = saved_;
    g_fake = nullptr;
  }

  FakeKernel fake_;
  GameProcessApi saved_;
};

using Calls = std::vector<std::string>;

// ---- finding the process ----

struct MatchCase {
  const char* label;
  std::vector<ProcessRow> processes;
  std::string name;
  std::optional<bool> caseSensitive;
  ProcessId expected;
};

TEST_F(GameProcessWithFakes, FindProcessByNameMatchesWholeNamesFoldingAsciiOnly) {
  const std::vector<ProcessRow> running = {{4, "explorer.exe"}, {42, "WINMINE.EXE"}};
  const MatchCase cases[] = {
      {"case folds with the flag omitted", running, "winmine.exe", {}, 42},
      {"case folds with the flag false", running, "WinMine.Exe", false, 42},
      {"case counts with the flag true", running, "winmine.exe", true, 0},
      {"exact case with the flag true", running, "WINMINE.EXE", true, 42},
      {"no extension", running, "winmine", {}, 0},
      {"trailing blank is not trimmed", running, "winmine.exe ", {}, 0},
      {"no prefix match", running, "winmine.ex", {}, 0},
      {"empty name", running, "", {}, 0},
      {"empty name, a process listed without one", {{4, "explorer.exe"}, {6, ""}}, "", {}, 0},
      {"first of two wins", {{7, "winmine.exe"}, {9, "winmine.exe"}}, "winmine.exe", {}, 7},
      {"a match with id 0 ends the search",
       {{0, "winmine.exe"}, {5, "winmine.exe"}}, "winmine.exe", {}, 0},
      // 0x81 0x41 and 0x81 0x61 are two different double-byte characters.
      {"second byte of a double-byte character is not folded",
       {{3, "\x81\x41.exe"}}, "\x81\x61.exe", {}, 0},
      {"ASCII after a double-byte character still folds",
       {{3, "\x81\x41.EXE"}}, "\x81\x41.exe", {}, 3},
      {"full-width letters keep their case",
       {{3, "\xA3\xC1.exe"}}, "\xA3\xE1.exe", {}, 0},
      {"a Chinese name", {{4, "explorer.exe"}, {8, "扫雷.exe"}}, "扫雷.EXE", {}, 8},
      {"a Chinese name, case counting", {{8, "扫雷.exe"}}, "扫雷.exe", true, 8},
      {"one Chinese character differs", {{8, "扫雷.exe"}}, "扫描.exe", {}, 0},
  };
  for (const MatchCase& c : cases) {
    fake_.processes = c.processes;
    EXPECT_EQ(FindProcessByName(c.name, c.caseSensitive), c.expected) << c.label;
  }
}

TEST_F(GameProcessWithFakes, FindProcessByNameWalksOneSnapshotAndClosesIt) {
  fake_.processes = {{4, "a.exe"}, {42, "winmine.exe"}, {43, "b.exe"}};
  EXPECT_EQ(FindProcessByName("winmine.exe"), 42);
  EXPECT_EQ(fake_.calls, (Calls{"CreateToolhelp32Snapshot 15 0", "Process32FirstW snapshot",
                                "Process32NextW snapshot", "CloseHandle snapshot"}));
  EXPECT_EQ(fake_.sizeSeen, sizeof(PROCESSENTRY32W));

  fake_.calls.clear();
  EXPECT_EQ(FindProcessByName("none.exe"), 0);
  EXPECT_EQ(fake_.calls.back(), "CloseHandle snapshot");
  EXPECT_EQ(fake_.calls.size(), 3u + fake_.processes.size());

  fake_.calls.clear();
  fake_.snapshotFails = true;
  EXPECT_EQ(FindProcessByName("winmine.exe"), 0);
  EXPECT_EQ(fake_.calls, (Calls{"CreateToolhelp32Snapshot 15 0"}));
}

// ---- memory ----

TEST_F(GameProcessWithFakes, EveryTransferOpensAndClosesTheProcessOnce) {
  struct Case {
    const char* label;
    std::function<int32_t()> call;
    bool openFails;
    bool transferFails;
    int32_t result;
    Calls calls;
  };
  const Case cases[] = {
      {"int", [] { return ReadProcessInt(42, 0x1005338); }, false, false,
       static_cast<int32_t>(0xA1B2C3D4),
       {"OpenProcess 1F0FFF 0 42", "ReadProcessMemory process 1005338 4 NULL",
        "CloseHandle process"}},
      {"byte, never sign-extended", [] { return ReadProcessByte(42, 0x1005361); }, false, false,
       0xD4,
       {"OpenProcess 1F0FFF 0 42", "ReadProcessMemory process 1005361 1 NULL",
        "CloseHandle process"}},
      {"write", [] { return int32_t{WriteProcessInt(42, 0x100579C, 0)}; }, false, false, 1,
       {"OpenProcess 1F0FFF 0 42", "WriteProcessMemory process 100579C 0 4 NULL",
        "CloseHandle process"}},
      {"address above 2 GB stays a 32-bit address",
       [] { return ReadProcessInt(42, static_cast<GameAddress>(0x81005338u)); }, false, false,
       static_cast<int32_t>(0xA1B2C3D4),
       {"OpenProcess 1F0FFF 0 42", "ReadProcessMemory process 81005338 4 NULL",
        "CloseHandle process"}},
      {"own process: pseudo-handle, no OpenProcess",
       [] { return int32_t{WriteProcessInt(-1, 0x100579C, 7)}; }, false, false, 1,
       {"GetCurrentProcess", "WriteProcessMemory self 100579C 7 4 NULL", "CloseHandle self"}},
      {"failed read still closes", [] { return ReadProcessInt(42, 0x1005338); }, false, true,
       -1,
       {"OpenProcess 1F0FFF 0 42", "ReadProcessMemory process 1005338 4 NULL",
        "CloseHandle process"}},
      {"failed write still closes", [] { return int32_t{WriteProcessInt(42, 0x10, 1)}; }, false,
       true, 0,
       {"OpenProcess 1F0FFF 0 42", "WriteProcessMemory process 10 1 4 NULL",
        "CloseHandle process"}},
      {"unopened process: nothing else", [] { return ReadProcessByte(0, 0x1005361); }, true,
       false, 0, {"OpenProcess 1F0FFF 0 0"}},
      {"unopened process: no write", [] { return int32_t{WriteProcessInt(77, 0x10, 1)}; }, true,
       false, 0, {"OpenProcess 1F0FFF 0 77"}},
  };
  for (const Case& c : cases) {
    fake_.calls.clear();
    fake_.openFails = c.openFails;
    fake_.transferFails = c.transferFails;
    EXPECT_EQ(c.call(), c.result) << c.label;
    EXPECT_EQ(fake_.calls, c.calls) << c.label;
  }
}

TEST_F(GameProcessWithFakes, FailedReadsGiveTheDefaultOrTheirOwnFailureValue) {
  for (bool openFails : {true, false}) {
    fake_.openFails = openFails;
    fake_.transferFails = !openFails;
    EXPECT_EQ(ReadProcessInt(42, 0x10), -1);
    EXPECT_EQ(ReadProcessInt(42, 0x10, 5), 5);
    EXPECT_EQ(ReadProcessInt(42, 0x10, 0), 0);
    EXPECT_EQ(ReadProcessInt(42, 0x10, -1), -1);
    EXPECT_EQ(ReadProcessByte(42, 0x10), 0);
    EXPECT_EQ(ReadProcessByte(42, 0x10, 7), 7);
    EXPECT_FALSE(WriteProcessInt(42, 0x10, 0));
  }
}

TEST_F(GameProcessWithFakes, TrimWorkingSetAsksForEveryPageToGo) {
  TrimWorkingSet();
  const std::string all = sizeof(SIZE_T) == 8 ? "FFFFFFFFFFFFFFFF" : "FFFFFFFF";
  EXPECT_EQ(fake_.calls, (Calls{"SetProcessWorkingSetSize self " + all + " " + all}));
}

// ---- the real kernel, on this process's own memory ----

// Free in a test process under Wine, unlike the game's own 0x1005000 (heaps lie there).
constexpr uint32_t kPages = 0x50005000;

TEST(GameProcessOwnMemory, IdMinusOneReadsAndWritesThisProcess) {
  PinnedPages pages(kPages, 1);
  ASSERT_TRUE(pages.valid());
  const GameAddress at = static_cast<GameAddress>(kPages + 0x334);
  pages.bytes()[0x361] = 0xFE;

  EXPECT_TRUE(WriteProcessInt(-1, at, 0x12345678));
  int32_t stored = 0;
  memcpy(&stored, pages.bytes() + 0x334, sizeof stored);
  EXPECT_EQ(stored, 0x12345678);
  EXPECT_EQ(ReadProcessInt(-1, at), 0x12345678);
  EXPECT_EQ(ReadProcessByte(-1, static_cast<GameAddress>(kPages + 0x361)), 0xFE);

  // The value -1 in memory reads like a failure: nothing tells the two apart.
  EXPECT_TRUE(WriteProcessInt(-1, at, -1));
  EXPECT_EQ(ReadProcessInt(-1, at, 5), -1);
}

TEST(GameProcessOwnMemory, IdZeroAndAddressZeroFail) {
  PinnedPages pages(kPages, 1);
  ASSERT_TRUE(pages.valid());
  const GameAddress at = static_cast<GameAddress>(kPages);
  pages.bytes()[0] = 9;

  EXPECT_EQ(ReadProcessInt(0, at), -1);
  EXPECT_EQ(ReadProcessByte(0, at), 0);
  EXPECT_FALSE(WriteProcessInt(0, at, 1));
  EXPECT_EQ(pages.bytes()[0], 9);

  EXPECT_EQ(ReadProcessInt(-1, 0), -1);
  EXPECT_EQ(ReadProcessInt(-1, 0, 5), 5);
  EXPECT_EQ(ReadProcessByte(-1, 0), 0);
  EXPECT_EQ(ReadProcessByte(-1, 0, 7), 7);
  EXPECT_FALSE(WriteProcessInt(-1, 0, 1));
}

// Reads and writes of four bytes at the last three bytes of a readable page.
void ExpectAcrossTheEdgeFails(uint8_t* pageEnd, uint32_t pageEndAddress) {
  memset(pageEnd - 3, 0x11, 3);
  const GameAddress lastThree = static_cast<GameAddress>(pageEndAddress - 3);
  EXPECT_EQ(ReadProcessInt(-1, lastThree), -1);
  EXPECT_EQ(ReadProcessInt(-1, lastThree, 5), 5);
  EXPECT_EQ(ReadProcessByte(-1, lastThree + 2), 0x11);
  EXPECT_EQ(ReadProcessByte(-1, lastThree + 3, 7), 7);
  EXPECT_FALSE(WriteProcessInt(-1, lastThree, 0));
}

// The start of a free 64 KB stretch below 2 GB whose next page cannot be read; 0 when there
// is none. Found at run time, because the layouts differ: in a 64-bit process under Wine the
// pages past 0x70010000 are free and unreadable, while a 32-bit one reads the free pages that
// Wine keeps mapped and fails only on reserved ones.
uint32_t FindStretchBeforeAnUnreadablePage() {
  for (uint32_t at = 0x7FFE0000 - 0x20000; at >= 0x10000000; at -= 0x10000) {
    MEMORY_BASIC_INFORMATION stretch = {};
    if (VirtualQuery(reinterpret_cast<void*>(uintptr_t{at}), &stretch, sizeof stretch) == 0 ||
        stretch.State != MEM_FREE ||
        reinterpret_cast<uintptr_t>(stretch.BaseAddress) + stretch.RegionSize <
            uintptr_t{at} + 0x10000) {
      continue;
    }
    uint8_t byte = 0;
    SIZE_T read = 0;
    if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(uintptr_t{at} + 0x10000),
                           &byte, 1, &read)) {
      return at;
    }
  }
  return 0;
}

TEST(GameProcessOwnMemory, ValueRunningIntoAnUnreadablePageFailsAsAWhole) {
  const uint32_t stretch = FindStretchBeforeAnUnreadablePage();
  ASSERT_NE(stretch, 0u) << "no free stretch before an unreadable page below 2 GB";
  const uint32_t lastPage = stretch + 0xF000;
  PinnedPages page(lastPage, 1);
  ASSERT_TRUE(page.valid());
  ExpectAcrossTheEdgeFails(page.bytes() + 4096, lastPage + 4096);
}

bool UnderWine() {
  return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(GameProcessOwnMemory, ValueRunningIntoANoAccessPageFailsAsAWhole) {
  // Wine's ReadProcessMemory reads and writes PAGE_NOACCESS pages.
  if (UnderWine()) GTEST_SKIP() << "Wine transfers to and from PAGE_NOACCESS pages";
  PinnedPages pages(kPages, 2);
  ASSERT_TRUE(pages.valid());
  ASSERT_TRUE(pages.Forbid(1));
  ExpectAcrossTheEdgeFails(pages.bytes() + 4096, kPages + 4096);
}

}  // namespace
