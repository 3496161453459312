// LabelEx: multi-line text in a chosen font, colour and alignment over an ARGB background
// that is blended, alpha included, over the window behind it.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"
#include "platform/runtime/wide_text.h"

namespace {

const wchar_t kClass[] = L"ExuiLabelEx";

struct Label {
  LabelStyle style;
  HFONT font = nullptr;
  uint32_t background = 0;
};

void OnPaint(HWND window, Label* label) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kKitWindowBack);
  BlendArgb(dc, rect, label->background);

  std::wstring text = WindowTextOf(window);
  // Line breaks at the very end add no line of their own to the layout.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();

  HGDIOBJ oldFont = SelectObject(dc, label->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(window) ? label->style.textColour : kTextDisabled);
  const bool centre = label->style.align == TextAlign::Centre;
  UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | (centre ? DT_CENTER : DT_LEFT);
  RECT box = {rect.left + 2, rect.top, rect.right - 2, rect.bottom};
  if (centre) {
    RECT measure = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    if (height < box.bottom - box.top) box.top += (box.bottom - box.top - height) / 2;
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Label* label = StateOf<Label>(window);
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const auto* control = static_cast<const ControlTemplate*>(create->lpCreateParams);
      auto* created = new Label();
      created->style = control->label;
      created->background = control->label.backgroundColour;
      created->font = CreateKitFont(control->label.faceName, control->label.emHeight, false,
                                    control->label.antialiased);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      break;
    }
    case WM_NCDESTROY:
      if (label != nullptr) {
        DeleteObject(label->font);
        delete label;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(window, label);
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, FALSE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case EXM_GETBACKCOLOUR:
      return static_cast<LRESULT>(label->background);
    case EXM_SETBACKCOLOUR:
      label->background = static_cast<uint32_t>(wParam);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitLabel(HWND parent, const ControlTemplate& control, int id) {
  RegisterKitClass(kClass, LabelProc);
  return CreateWindowExW(0, kClass, GbkToWide(control.text != nullptr ? control.text : "").c_str(),
                         WS_CHILD | WS_VISIBLE, control.left, control.top, control.width,
                         control.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), const_cast<ControlTemplate*>(&control));
}
