#include "platform/exui/message_box.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/exui/theme.h"
#include "platform/runtime/program.h"
#include "platform/runtime/wide_text.h"
#include "platform/runtime/window.h"

namespace {

constexpr int kMargin = 16;  // left and right of the text
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kCaptionHeight = 24;
constexpr int kTextEm = 14;

// The boxes now open, innermost last: the button's handler closes the innermost.
std::vector<const WindowTemplate*> g_openBoxes;

void OnOkClick() {
  if (!g_openBoxes.empty()) UnloadWindow(*g_openBoxes.back());
}

SIZE MeasureText(const std::string& text, int maximumWidth) {
  const std::wstring wide = GbkToWide(text);
  HDC dc = GetDC(nullptr);
  GdiObject font(CreateKitFont(kTextEm));
  HGDIOBJ old = SelectObject(dc, font.get());
  // An empty text still takes the height of one line.
  const std::wstring measured = wide.empty() ? L" " : wide;
  RECT rect = {0, 0, maximumWidth, 0};
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &rect,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

int32_t ShowBox(const std::string& text, const std::string& title) {
  const SIZE textSize = MeasureText(text, 420);
  const int width = std::max(260, static_cast<int>(textSize.cx) + 2 * kMargin + 8);
  // Just under the caption bar, with room above and below the centred text.
  const int textTop = kCaptionHeight + 8;
  const int textHeight = static_cast<int>(textSize.cy) + 24;
  const int buttonTop = textTop + textHeight + 8;
  const int height = buttonTop + kButtonHeight + 12;

  LabelStyle style;
  style.emHeight = kTextEm;
  style.textColour = RGB(0x26, 0x2B, 0x33);
  style.align = TextAlign::Centre;
  WindowTemplate box{title.c_str(), width, height, 0, {}};
  ControlTemplate label{"标签EX1", ControlKind::LabelEx, kMargin, textTop, width - 2 * kMargin,
                        textHeight, text.c_str()};
  label.label = style;
  ControlTemplate button{"按钮EX1", ControlKind::ButtonEx, (width - kButtonWidth) / 2, buttonTop,
                         kButtonWidth, kButtonHeight, "确定", OnOkClick};
  ControlTemplate part{"窗口EX1", ControlKind::WindowEx, 0, 0, 70, 70};
  box.controls = {label, button, part};

  g_openBoxes.push_back(&box);
  LoadWindow(box, nullptr, true);
  g_openBoxes.erase(std::find(g_openBoxes.begin(), g_openBoxes.end(), &box));
  return 0;
}

}  // namespace

int32_t exui_xinxikuangEX_qitamingling(const std::string& text, int32_t buttons,
                                       const std::string& title) {
  (void)buttons;  // the kit's box has the single button "确定" in every case
  int32_t result = 0;
  RunOnUiThread([&] { result = ShowBox(text, title); });
  return result;
}
