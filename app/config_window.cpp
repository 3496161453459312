#include "app/config_window.h"

#include <windows.h>

#include <string>

#include "app/config.h"
#include "app/main_window.h"
#include "app/write_failure.h"
#include "platform/exui/message_box.h"
#include "platform/runtime/file.h"
#include "platform/runtime/text.h"

namespace {

// Box n holds field n of the configuration.
const char* const kValueBoxes[CONFIG_LINE_COUNT] = {
    "编辑框EX1", "编辑框EX2", "编辑框EX3", "编辑框EX4", "编辑框EX5", "编辑框EX6", "编辑框EX7"};

const LabelStyle kRowLabel = {"宋体", 14, RGB(0x33, 0x33, 0x33), 0, TextAlign::Centre, true};

ControlTemplate RowLabel(const char* name, int32_t row, const char* text) {
  ControlTemplate label = {name, ControlKind::LabelEx, 8, 32 * row, 72, 24, text};
  label.label = kRowLabel;
  return label;
}

ControlTemplate ValueBox(int32_t row) {
  return {kValueBoxes[row - 1], ControlKind::EditboxEx, 88, 32 * row, 72, 24, ""};
}

const char kSaveFailedTitle[] = "提示 :";

std::string SaveFailedText(uint32_t error) {
  return std::string("配置保存失败:无法写入文件") + CONFIG_FILE_NAME + "," +
         WriteFailureReason(CONFIG_FILE_NAME, error) +
         ".\r\n原来的配置文件没有改动,请处理后重新保存.";
}

ControlTemplate SaveButton() {
  ControlTemplate button = {"按钮EX1", ControlKind::ButtonEx, 8, 256, 152, 32, "保存"};
  button.onClick = OnSaveClick;
  return button;
}

}  // namespace

const WindowTemplate ConfigWindow = {
    "配置",
    172,
    298,
    CONFIG_WINDOW_ICON,
    {
        RowLabel("标签EX1", 1, "高基址"),
        ValueBox(1),
        RowLabel("标签EX2", 2, "宽基址"),
        ValueBox(2),
        RowLabel("标签EX3", 3, "基址头"),
        ValueBox(3),
        RowLabel("标签EX4", 4, "雷数基址"),
        ValueBox(4),
        RowLabel("标签EX5", 5, "分割值"),
        ValueBox(5),
        RowLabel("标签EX6", 6, "无雷值"),
        ValueBox(6),
        RowLabel("标签EX7", 7, "时间基址"),
        ValueBox(7),
        SaveButton(),
        {"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70},
    },
    OnConfigWindowCreated,
};

void OnConfigureClick() { LoadWindow(ConfigWindow, &MainWindow, true); }

void OnConfigWindowCreated() {
  // The boxes show g_config, not the file: edits made to the file by hand are not seen.
  for (int n = 1; n <= CONFIG_LINE_COUNT; ++n) {
    WriteProperty(ConfigWindow, kValueBoxes[n - 1], Property::Content,
                  ConfigurationField(g_config, n));
  }
}

void OnSaveClick() {
  // Joined exactly as typed, without a check: a box holding a CR LF shifts the fields below
  // it on the reload, and an empty last box makes the reload fall back to the defaults.
  std::string joined;
  for (int n = 1; n <= CONFIG_LINE_COUNT; ++n) {
    if (n > 1) joined += "\r\n";
    joined += ReadTextProperty(ConfigWindow, kValueBoxes[n - 1], Property::Content);
  }
  const uint32_t error = ReplaceFileBytes(CONFIG_FILE_NAME, ToBytes(joined));
  if (error != 0) {
    // The old file is whole and g_config unchanged; the edits stay in the boxes.
    exui_xinxikuangEX_qitamingling(SaveFailedText(error), 0, kSaveFailedTitle);
    return;
  }
  LoadConfiguration();
  UnloadWindow(ConfigWindow);
}
