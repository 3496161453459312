// The steps a person takes with the program's main window and the game, shared by the tests
// that walk the main road and those that walk its failures.
#pragma once
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/types.h"
#include "tests/support/app_driver.h"
#include "tests/support/game_driver.h"

bool operator==(const SafeCell& a, const SafeCell& b);
void PrintTo(const SafeCell& cell, std::ostream* out);

inline constexpr char kStartLine[] = "开始分析扫雷数据...";
inline constexpr char kDoneLine[] =
    "数据分析已经完成,请将鼠标放在雷区第一格中间后按F1模拟扫雷,或者按F2标记无雷区域.";
inline constexpr char kSweepDoneLine[] = "自动扫雷完毕.";
inline constexpr char kMarkDoneLine[] = "自动标记完毕.";
inline constexpr char kGameEndedLine[] = "所分析的扫雷已经结束,请打开扫雷后重新分析.";

// The records of the program's "link.EDB" (or of the table at file), read from a copy: the
// program keeps the file open, for itself alone.
std::vector<SafeCell> Records(const AppDriver& app, const std::string& file);
std::vector<SafeCell> Records(const AppDriver& app);

// Moves the mouse onto the control, as a hand does, and clicks it. Without a move first, the
// very first click after the program has started is now and then lost under Wine.
void ClickControl(HWND control);

// Clicks "一键扫雷" and waits for the two lines of a whole analysis.
bool Analyse(const AppDriver& app);
// Clicks "一键扫雷" and waits for the log to gain exactly these lines.
bool AnalyseExpecting(const AppDriver& app, const std::vector<std::string>& lines);
// Clicks "一键扫雷" and at once another button of the main window: both clicks wait in the
// queue, and the walk's first wait lets the second one through.
void AnalyseAndClick(const AppDriver& app, const char* button);

bool ButtonEnabled(const AppDriver& app);

// Ends the game the program analysed and waits until the program has told of its end, which it
// does at a moment of its own: a test that goes on at once could find that line among its own.
bool EndAnalysedGame(const AppDriver& app, GameDriver& game);

void PressWithCursorOnFirstCell(const GameDriver& game, WORD key);

// A 30 x 24 board without mines: 720 records, and the walk waits 240 times.
GameOptions LongWalk();

// A system-wide hotkey held by this test, as another program would hold it; key 0 holds none.
class HeldKey {
 public:
  explicit HeldKey(WORD key);
  ~HeldKey() { Release(); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;
  bool held() const { return held_; }
  void Release();

 private:
  int id_;
  bool held_ = false;
};

// No program holds the key: this test can take it.
bool KeyIsFree(WORD key);
