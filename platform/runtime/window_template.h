// What a window is built from: its template and its controls' templates. The run time builds
// windows from them and the control kit draws the controls they describe.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

enum class ControlKind { WindowEx, SuperbuttonEx, ButtonEx, LabelEx, EditboxEx, ProgressbarEx };

// Pictures the kit draws on a SuperbuttonEx.
enum class ButtonPicture { None, Sweep, Clock, Gear, Info };

enum class TextAlign { Left, Centre };

using EventHandler = void (*)();

struct LabelStyle {
  const char* faceName = "宋体";
  int32_t emHeight = 12;             // pixels
  COLORREF textColour = RGB(0x33, 0x33, 0x33);
  uint32_t backgroundColour = 0;     // ARGB; alpha 0 leaves the window's background showing
  TextAlign align = TextAlign::Left;  // Centre also centres vertically
  bool antialiased = true;
};

struct ControlTemplate {
  const char* name;                  // e.g. "编辑框EX1"; the window part has one too
  ControlKind kind;
  int32_t left, top, width, height;  // from the window's top-left corner, outer pixels
  const char* text = "";             // caption or Content at creation
  EventHandler onClick = nullptr;    // buttons
  ButtonPicture picture = ButtonPicture::None;
  bool multiline = false;            // edit boxes: the log box
  bool readOnly = false;             // edit boxes
  LabelStyle label = {};             // labels
};

struct WindowTemplate {
  const char* caption;
  int32_t width, height;  // outer size; the window opens centred on the screen
  int iconResource;       // 0: the program's default icon
  std::vector<ControlTemplate> controls;
  EventHandler onCreated = nullptr;
  EventHandler onPositionChanged = nullptr;
  EventHandler onSizeChanged = nullptr;
  EventHandler onDestroying = nullptr;
};
