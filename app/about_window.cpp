#include "app/about_window.h"

#include "app/main_window.h"

namespace {

const char kAboutText[] =
    "Zorvane V1.1  扫雷游戏辅助工具\r\n"
    "一键分析雷区, F1 自动扫雷, F2 标记无雷区域\r\n";

// Alpha 0: the label's area stays fully transparent whatever the colour bytes say.
constexpr uint32_t kAboutBackground = 0x00FFA8FF;

ControlTemplate AboutLabel() {
  ControlTemplate label = {"标签EX1", ControlKind::LabelEx, 8, 24, 464, 64, kAboutText};
  label.label = {"宋体", 16, RGB(0, 0, 255), 0, TextAlign::Centre, true};
  return label;
}

}  // namespace

const WindowTemplate AboutWindow = {
    "关于...",
    481,
    92,
    ABOUT_WINDOW_ICON,
    {
        AboutLabel(),
        {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70},
    },
    OnAboutWindowCreated,
};

void OnAboutClick() { LoadWindow(AboutWindow, &MainWindow, true); }

void OnAboutWindowCreated() {
  WriteProperty(AboutWindow, "标签EX1", Property::BackgroundColour,
                static_cast<int32_t>(kAboutBackground));
}
