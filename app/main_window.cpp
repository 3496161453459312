#include "app/main_window.h"

#include "app/about_window.h"
#include "app/analysed_game.h"
#include "app/analysis.h"
#include "app/config.h"
#include "app/config_window.h"
#include "app/timer_reset.h"
#include "hotkeys/hotkey_class.h"
#include "platform/runtime/program.h"

热键类* g_hotkeys = nullptr;
int32_t g_mainWindowWidth = 0;
int32_t g_mainWindowHeight = 0;

const char WELCOME_LINE[] = "***欢迎使用/+Zorvane+/***";
const char CREDIT_LINE[] = "作者: Zorvane 开发组";

namespace {

const char kStepsText[] =
    "操作步骤:\r\n1.打开扫雷软件\r\n2.将扫雷进程填入\r\n3.点击一键扫雷\r\n4.完成后将鼠标移\r\n"
    "至扫雷软件第一个\r\n雷格的正中间按下\r\n热键进行需要的操\r\n作";

const std::string kInitialLog = std::string(WELCOME_LINE) + "\r\n" + CREDIT_LINE;

ControlTemplate ProcessNameBox() {
  ControlTemplate box{"编辑框EX1", ControlKind::EditboxEx, 8, 40, 312, 24, "winmine.exe"};
  return box;
}

ControlTemplate LogBox() {
  ControlTemplate box{"编辑框EX2", ControlKind::EditboxEx, 8, 192, 312, 136, kInitialLog.c_str()};
  box.multiline = true;
  box.readOnly = true;
  return box;
}

ControlTemplate StepsLabel() {
  ControlTemplate label{"标签EX1", ControlKind::LabelEx, 328, 40, 104, 144, kStepsText};
  label.label.emHeight = 12;
  return label;
}

ControlTemplate Superbutton(const char* name, int32_t left, int32_t top, int32_t width,
                            int32_t height, const char* text, EventHandler onClick,
                            ButtonPicture picture) {
  ControlTemplate button{name, ControlKind::SuperbuttonEx, left, top, width, height, text, onClick};
  button.picture = picture;
  return button;
}

}  // namespace

const WindowTemplate MainWindow = {
    "Zorvane V1.1",
    440,
    338,
    0,
    {
        ProcessNameBox(),
        Superbutton("超级按钮EX1", 8, 72, 312, 64, "一键扫雷", OnAnalyseClick,
                    ButtonPicture::Sweep),
        {"进度条EX1", ControlKind::ProgressbarEx, 8, 144, 312, 40},
        LogBox(),
        StepsLabel(),
        Superbutton("超级按钮EX2", 328, 192, 104, 40, "时间归零", OnResetTimerClick,
                    ButtonPicture::Clock),
        Superbutton("超级按钮EX3", 328, 240, 104, 40, "配置", OnConfigureClick,
                    ButtonPicture::Gear),
        Superbutton("超级按钮EX4", 328, 288, 104, 40, "关于...", OnAboutClick, ButtonPicture::Info),
        {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70},
    },
    OnMainWindowCreated,
    nullptr,
    OnMainWindowSizeChanged,
    OnMainWindowDestroying,
};

void CreateProgramGlobals() { g_hotkeys = new 热键类(); }

void InitGlobals() {
  CreateProgramGlobals();
  InitHotkeyList();
}

void ReleaseGlobals() {
  ReleaseAnalysedGame();
  ReleaseConfiguration();
  if (g_hotkeys != nullptr) {
    g_hotkeys->Destroy();
    delete g_hotkeys;
    g_hotkeys = nullptr;
  }
}

void OnProgramExit() {
  ReleaseGlobals();
  FreeHotkeyList();
}

void OnMainWindowCreated() {
  g_mainWindowWidth = ReadProperty(MainWindow, nullptr, Property::Width);
  g_mainWindowHeight = ReadProperty(MainWindow, nullptr, Property::Height);
  LoadConfiguration();
}

void OnMainWindowSizeChanged() {
  WriteProperty(MainWindow, nullptr, Property::Width, g_mainWindowWidth);
  WriteProperty(MainWindow, nullptr, Property::Height, g_mainWindowHeight);
}

void OnMainWindowDestroying() { EndProgram(0); }

int32_t ProgramEntry() {
  ProgramStartInit();
  InitGlobals();
  SetExitRoutine(OnProgramExit);
  LoadStartupWindow(MainWindow);
  RunMessageLoop();
  return 0;
}
