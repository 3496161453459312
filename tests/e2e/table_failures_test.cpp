// The working table's failures as a person meets them: "link.EDB" that cannot be made or
// filled is told with its cause, nothing stale is left for F1 or F2, and "一键扫雷" works again
// once the cause is gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/working_table.h"
#include "common/types.h"
#include "platform/runtime/file.h"
#include "platform/runtime/unique_handle.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

// The line of an analysis stopped because "link.EDB" could not be made, for the cause.
std::string TableNotReadyLine(const std::string& cause) {
  return "分析已中止:无法建立或清空数据文件link.EDB," + cause + ",请处理后重新分析.";
}
const char kHeld[] = "它正被其他程序使用";
const char kNoPermission[] = "没有写入的权限";
const char kDiskFull[] = "磁盘空间不足";
const char kFolder[] = "该名称已被一个文件夹占用";
const char kRecordNotStoredLine[] =
    "分析已中止:无法写入数据文件link.EDB,请确认磁盘空间足够后重新分析.";

// Writes a table of 81 records (1..9, 1..9) with X of the given type.
void WriteForeignTable(const std::string& path, FieldType xType) {
  TableStore store;
  ASSERT_TRUE(store.CreateTable(path, {{"X", xType, 20}, {"Y", FieldType::Integer, 20}}));
  ASSERT_TRUE(store.OpenTable(path));
  for (int32_t y = 1; y <= 9; ++y) {
    for (int32_t x = 1; x <= 9; ++x) {
      store.AddBlankRecord();
      store.WriteField("X", x);
      store.WriteField("Y", y);
    }
  }
}

// "link.EDB" that the program cannot take for its own: the analysis says why and stops before
// the walk, binds no key, takes the next click, and works once the file is free again.
TEST(TableFailures, TableThatCannotBeMadeStopsTheAnalysis) {
  struct Case {
    const char* label;
    FieldType xType;  // of the table put there first; None: no table
    DWORD share;      // of the other program's hold; unused for a folder
    bool folder;
    const char* cause;
  };
  const Case cases[] = {
      {"a table of 81 records, read by another program", FieldType::Integer,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false, kHeld},
      {"a table whose X is text, read by another program", FieldType::Text,
       FILE_SHARE_READ | FILE_SHARE_WRITE, false, kHeld},
      {"held with no sharing", FieldType::Integer, 0, false, kHeld},
      // Wine keeps the name taken while the deleted file is held; Windows that leaves the delete
      // pending waits for it and names the hold, and Windows that deletes POSIX-style frees the
      // name at once, and the analysis goes on there.
      {"held with every sharing", FieldType::Integer,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, kHeld},
      {"a folder", FieldType::None, 0, true, kFolder},
  };
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const std::vector<SafeCell> safe = game.SafeCells();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AppDriver app;
    const std::string path = app.folder().File("link.EDB");
    UniqueHandle hold;
    if (c.folder) {
      ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    } else {
      WriteForeignTable(path, c.xType);
      hold.reset(CreateFileA(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(hold.valid());
    }
    ASSERT_TRUE(app.Start());

    const std::string before = app.Log();
    const std::string stopped = before + "\r\n" + kStartLine + "\r\n" + TableNotReadyLine(c.cause);
    const std::string completed = before + "\r\n" + kStartLine + "\r\n" + kDoneLine;
    ClickControl(app.MainControl("超级按钮EX1"));
    ASSERT_TRUE(WaitFor([&] { return app.Log() == stopped || app.Log() == completed; }))
        << app.Log();
    if (app.Log() == completed) {
      EXPECT_EQ(c.share & FILE_SHARE_DELETE, static_cast<DWORD>(FILE_SHARE_DELETE))
          << "only a hold that lets the file go may let the analysis go on";
      EXPECT_EQ(Records(app), safe);
      continue;
    }
    EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
    EXPECT_TRUE(KeyIsFree(VK_F1));
    EXPECT_TRUE(KeyIsFree(VK_F2));

    // The other program lets go: the next click works as ever.
    hold.reset();
    if (c.folder) {
      ASSERT_TRUE(RemoveDirectoryA(path.c_str()));
    }
    ASSERT_TRUE(Analyse(app)) << app.Log();
    EXPECT_EQ(Records(app), safe);
  }
}

// A second copy run from the first one's folder cannot have the table the first one holds;
// it says so and takes clicks again, and the first copy's F1 still sweeps.
TEST(TableFailures, SecondCopyInTheSameFolderSaysSoAndStaysUsable) {
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver first;
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(Analyse(first)) << first.Log();

  AppDriver second;
  second.RunCopyOf(first);
  ASSERT_TRUE(second.Start());
  ASSERT_TRUE(AnalyseExpecting(second, {kStartLine, TableNotReadyLine(kHeld)})) << second.Log();
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(second); }));

  const std::string analysed = first.Log();
  PressWithCursorOnFirstCell(game, VK_F1);
  ASSERT_TRUE(WaitFor([&] { return first.Log() == analysed + "\r\n" + kSweepDoneLine; }))
      << first.Log();
  // The clicks are posted: the game may still be taking them when the line appears.
  EXPECT_TRUE(
      WaitFor([&] { return game.ReadInt(game_layout::kStatusAddress) == game_layout::kWon; }));
}

// Another program (a virus scanner, an indexer) holds the old "link.EDB" for a moment when the
// analysis starts: the analysis waits it out and goes on.
TEST(TableFailures, BriefHoldOnTheOldTableIsWaitedOut) {
  const struct {
    const char* label;
    DWORD share;
  } cases[] = {
      {"every sharing: the delete is left pending",
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
      {"no delete sharing", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"no sharing", 0},
  };
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const std::vector<SafeCell> safe = game.SafeCells();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    AppDriver app;
    const std::string path = app.folder().File("link.EDB");
    WriteForeignTable(path, FieldType::Integer);
    ASSERT_TRUE(app.Start());
    UniqueHandle hold(CreateFileA(path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(hold.valid());
    const std::string before = app.Log();
    ClickControl(app.MainControl("超级按钮EX1"));
    ASSERT_TRUE(WaitFor([&] { return app.Log() != before; })) << app.Log();
    // The hold's length is the scenario, not a wait for a condition.
    Sleep(300);
    hold.reset();
    ASSERT_TRUE(WaitFor([&] {
      return app.Log() == before + "\r\n" + kStartLine + "\r\n" + kDoneLine;
    })) << app.Log();
    EXPECT_EQ(Records(app), safe);
  }
}

// The folder named by the environment variable (a path of this machine's own file system, as
// scripts/test sets it), as the program sees it under Wine; empty when the variable is not set.
std::string FolderFromEnvironment(const char* variable) {
  const char* path = getenv(variable);
  if (path == nullptr || *path == '\0') return "";
  std::string folder = std::string("Z:") + path;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  return folder;
}

std::string OwnName() { return "zorvane-" + std::to_string(GetCurrentProcessId()); }

// A folder on a small file system of its own (scripts/test mounts one and names it in
// ZORVANE_SMALL_DISK), filled up once the program runs from there.
class NearlyFullDisk {
 public:
  NearlyFullDisk() {
    const std::string mount = FolderFromEnvironment("ZORVANE_SMALL_DISK");
    if (mount.empty()) return;
    const std::string folder = mount + "\\" + OwnName();
    if (CreateDirectoryA(folder.c_str(), nullptr)) folder_ = folder;
  }
  ~NearlyFullDisk() {
    if (folder_.empty()) return;
    for (const std::string& name : FolderContents(folder_)) DeleteFileA(File(name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  NearlyFullDisk(const NearlyFullDisk&) = delete;
  NearlyFullDisk& operator=(const NearlyFullDisk&) = delete;

  bool valid() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "\\" + name; }

  // Leaves that many free bytes, a multiple of the 4 KB page: by default one page.
  bool Fill(uint64_t leave = kPage) {
    ULARGE_INTEGER free = {};
    if (!GetDiskFreeSpaceExA(folder_.c_str(), &free, nullptr, nullptr)) return false;
    if (free.QuadPart <= leave) return false;
    UniqueHandle filler(CreateFileA(File("filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string block(kPage, 'x');
    for (uint64_t left = free.QuadPart - leave; left > 0; left -= kPage) {
      DWORD written = 0;
      if (!filler.valid() || !WriteFile(filler.get(), block.data(), kPage, &written, nullptr) ||
          written != kPage) {
        return false;
      }
    }
    return GetDiskFreeSpaceExA(folder_.c_str(), &free, nullptr, nullptr) && free.QuadPart == leave;
  }
  void Empty() { DeleteFileA(File("filler").c_str()); }

  static constexpr DWORD kPage = 4096;

 private:
  std::string folder_;
};

// The disk fills during the walk: the record that cannot be stored stops the analysis, which
// says so, leaves no record and binds no key; with room again the next click works.
TEST(TableFailures, DiskThatFillsDuringTheWalkStopsTheAnalysis) {
  NearlyFullDisk disk;
  if (!disk.valid()) GTEST_SKIP() << "no small file system: scripts/test mounts one as root";
  GameDriver game(LongWalk());
  ASSERT_TRUE(game.Started());
  AppDriver app;
  // The program keeps its files beside itself.
  ASSERT_TRUE(CopyFileA(app.ExePath().c_str(), disk.File("zorvane.exe").c_str(), FALSE));
  app.RunExeAt(disk.File("zorvane.exe"));
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(FileExists(disk.File("alink.ini")));
  ASSERT_TRUE(disk.Fill());

  ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, kRecordNotStoredLine})) << app.Log();
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
  EXPECT_TRUE(Records(app, disk.File("link.EDB")).empty());
  EXPECT_TRUE(KeyIsFree(VK_F1));
  EXPECT_TRUE(KeyIsFree(VK_F2));

  disk.Empty();
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app, disk.File("link.EDB")).size(), 720u);
}

// A disk already full when the first analysis makes the table: the line names the full disk,
// and with room again the next click works.
TEST(TableFailures, DiskFullAtTheFirstAnalysisIsTold) {
  NearlyFullDisk disk;
  if (!disk.valid()) GTEST_SKIP() << "no small file system: scripts/test mounts one as root";
  GameDriver game;
  ASSERT_TRUE(game.Started());
  AppDriver app;
  ASSERT_TRUE(CopyFileA(app.ExePath().c_str(), disk.File("zorvane.exe").c_str(), FALSE));
  app.RunExeAt(disk.File("zorvane.exe"));
  ASSERT_TRUE(app.Start());
  ASSERT_TRUE(disk.Fill(0));

  ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, TableNotReadyLine(kDiskFull)})) << app.Log();
  EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
  EXPECT_TRUE(KeyIsFree(VK_F1));

  disk.Empty();
  ASSERT_TRUE(Analyse(app)) << app.Log();
  EXPECT_EQ(Records(app, disk.File("link.EDB")), game.SafeCells());
}

// The program run from a folder it may not write to (scripts/test, as root, mounts a read-only
// view of a folder and names both in ZORVANE_READ_ONLY_VIEW and ZORVANE_READ_ONLY_SOURCE): the
// line names the missing permission (not another program's hold), also where an old "link.EDB"
// lies there (whose delete Wine says succeeded), and no record is kept. That nothing is waited
// for then is counted in working_table_test.
TEST(TableFailures, FolderWithoutWritePermissionIsTold) {
  const std::string view = FolderFromEnvironment("ZORVANE_READ_ONLY_VIEW");
  const std::string source = FolderFromEnvironment("ZORVANE_READ_ONLY_SOURCE");
  if (view.empty() || source.empty()) {
    GTEST_SKIP() << "no read-only folder: scripts/test mounts one as root";
  }
  GameDriver game;
  ASSERT_TRUE(game.Started());
  for (const char* old : {static_cast<const char*>(nullptr), "an old table"}) {
    SCOPED_TRACE(old != nullptr ? old : "no old table");
    AppDriver app;
    const std::string own = OwnName() + (old != nullptr ? "-old" : "");
    const std::string folder = source + "\\" + own;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(app.ExePath().c_str(), (folder + "\\zorvane.exe").c_str(), FALSE));
    WriteWholeFile(folder + "\\alink.ini",
                   "1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C");
    if (old != nullptr) WriteWholeFile(folder + "\\link.EDB", old);
    app.RunExeAt(view + "\\" + own + "\\zorvane.exe");
    ASSERT_TRUE(app.Start());

    ASSERT_TRUE(AnalyseExpecting(app, {kStartLine, TableNotReadyLine(kNoPermission)})) << app.Log();
    EXPECT_TRUE(WaitFor([&] { return ButtonEnabled(app); }));
    EXPECT_TRUE(KeyIsFree(VK_F1));
    EXPECT_EQ(ReadWholeFile(folder + "\\link.EDB"), old != nullptr ? old : "");
    if (old == nullptr) {
      EXPECT_FALSE(FileExists(folder + "\\link.EDB"));
    }

    ASSERT_TRUE(PostMessageW(app.main(), WM_CLOSE, 0, 0));
    DWORD exitCode = 1;
    EXPECT_TRUE(app.WaitForExit(10000, &exitCode));
    for (const char* name : {"zorvane.exe", "alink.ini", "link.EDB"}) {
      DeleteFileA((folder + "\\" + name).c_str());
    }
    RemoveDirectoryA(folder.c_str());
  }
}

}  // namespace
