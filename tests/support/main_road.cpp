#include "tests/support/main_road.h"

#include <gtest/gtest.h>

#include "platform/runtime/file.h"
#include "platform/tablestore/table_store.h"
#include "tests/support/test_support.h"

bool operator==(const SafeCell& a, const SafeCell& b) { return a.X == b.X && a.Y == b.Y; }
void PrintTo(const SafeCell& cell, std::ostream* out) {
  *out << "(" << cell.X << "," << cell.Y << ")";
}

std::vector<SafeCell> Records(const AppDriver& app, const std::string& file) {
  TempFolder copy;
  const std::string path = copy.File("link.EDB");
  WriteWholeFile(path, ReadFileHeldBy(app.processId(), file));
  TableStore store;
  std::vector<SafeCell> cells;
  if (!store.OpenTable(path)) return cells;
  for (int32_t n = 1; n <= store.GetRecordCount(); ++n) {
    store.GoToRecord(n);
    cells.push_back(
        {FieldValueToInt32(store.ReadField("X")), FieldValueToInt32(store.ReadField("Y"))});
  }
  return cells;
}
std::vector<SafeCell> Records(const AppDriver& app) {
  return Records(app, app.folder().File("link.EDB"));
}

void ClickControl(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &move, sizeof move);
  AppDriver::Click(control);
}

bool Analyse(const AppDriver& app) { return AnalyseExpecting(app, {kStartLine, kDoneLine}); }

bool AnalyseExpecting(const AppDriver& app, const std::vector<std::string>& lines) {
  std::string expected = app.Log();
  for (const std::string& line : lines) expected += "\r\n" + line;
  ClickControl(app.MainControl("超级按钮EX1"));
  return WaitFor([&] { return app.Log() == expected; });
}

void AnalyseAndClick(const AppDriver& app, const char* button) {
  ClickControl(app.MainControl("超级按钮EX1"));
  RECT rect = {};
  GetWindowRect(app.MainControl(button), &rect);
  AppDriver::ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

bool ButtonEnabled(const AppDriver& app) {
  return IsWindowEnabled(app.MainControl("超级按钮EX1")) != FALSE;
}

bool EndAnalysedGame(const AppDriver& app, GameDriver& game) {
  const std::string log = app.Log();
  game.Kill();
  return WaitFor([&] { return app.Log() == log + "\r\n" + kGameEndedLine; });
}

void PressWithCursorOnFirstCell(const GameDriver& game, WORD key) {
  if (game.PlaceCursorOnCell(1, 1)) {
    AppDriver::PressKey(key);
  } else {
    ADD_FAILURE() << "the cursor could not be placed on the game's first cell";
  }
}

GameOptions LongWalk() {
  GameOptions options;
  options.width = 30;
  options.height = 24;
  options.mines = 0;
  return options;
}

HeldKey::HeldKey(WORD key) : id_(0xB000 + key) {
  // Under Wine a key registered before the thread has asked for the desktop window is not
  // always seen by other programs: they can register it too.
  GetDesktopWindow();
  held_ = key != 0 && RegisterHotKey(nullptr, id_, 0, key) != FALSE;
}

void HeldKey::Release() {
  if (held_) UnregisterHotKey(nullptr, id_);
  held_ = false;
}

bool KeyIsFree(WORD key) { return HeldKey(key).held(); }
