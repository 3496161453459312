// A click on "一键扫雷" that reaches the program while an analysis waits for an F1 sweep to end:
// the sweep's end enables the button, and the click is handled inside the wait. It must start
// nothing: a second analysis there would take over the game it reads and the table it fills.
// The real main window in this process, on the fixture game.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/analysed_game.h"
#include "app/analysis.h"
#include "app/main_window.h"
#include "app/working_table.h"
#include "hotkeys/hotkey_class.h"
#include "tests/support/game_driver.h"
#include "tests/support/main_road.h"
#include "tests/support/test_support.h"

namespace {

const char kButton[] = "超级按钮EX1";
const char kLogBox[] = "编辑框EX2";

// WM_APP: the sweep's end enables the button and the click arrives; WM_APP + 1: the sweep's
// thread ends.
LRESULT CALLBACK SweepEndsAndAClickComes(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    WriteProperty(MainWindow, kButton, Property::Disabled, 0);
    OnAnalyseClick();
  }
  if (message == WM_APP + 1) EndPressTurn();
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(AnalysisClick, AClickDuringTheWaitForASweepStartsNothing) {
  TempFolder folder(true);  // the main window's created event writes "alink.ini" here
  CreateProgramGlobals();
  ASSERT_TRUE(LoadWindow(MainWindow, nullptr, false));
  GameDriver game;
  ASSERT_TRUE(game.Started());
  const std::string log = ReadTextProperty(MainWindow, kLogBox, Property::Content);

  ASSERT_TRUE(BeginPressTurn());  // an F1 sweep runs
  HWND window = CreateMessageWindow("AnalysisClickDuringTheWait", SweepEndsAndAClickComes);
  PostMessageA(window, WM_APP, 0, 0);
  PostMessageA(window, WM_APP + 1, 0, 0);
  StartAnalysis();
  DestroyWindow(window);

  EXPECT_EQ(ReadTextProperty(MainWindow, kLogBox, Property::Content),
            log + "\r\n" + kStartLine + "\r\n" + kDoneLine);
  EXPECT_EQ(g_processId, static_cast<ProcessId>(game.ProcessId()));
  EXPECT_EQ(GetRecordCount(), static_cast<int32_t>(game.SafeCells().size()));
  EXPECT_NE(ReadProperty(MainWindow, kButton, Property::Disabled), 0);
  EXPECT_FALSE(AnalysisRunning());
  g_hotkeys->Destroy();
  CloseAllTables();
}

}  // namespace
