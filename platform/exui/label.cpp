// LabelEx: multi-line text in a chosen font, colour and alignment over an ARGB background
// that is blended, alpha included, over the window behind it.
#include "platform/exui/controls.h"
#include "platform/exui/kit.h"
#include "platform/exui/theme.h"

namespace {

// RegisterKitClass registers this class on the first label only.
const wchar_t kClass[] = L"ExuiLabelEx";

// Per-window state, attached at WM_NCCREATE and freed at WM_NCDESTROY; the background is kept
// apart from style because EXM_SETBACKCOLOUR changes it later.
struct Label {
  LabelStyle style;
  GdiObject font;
  uint32_t background = 0;
};

LRESULT OnPaint(HWND window, Label* label) {
  BufferedPaint paint(window);
  HDC dc = paint.dc();
  const RECT& rect = paint.rect();
  FillSolid(dc, rect, kKitWindowBack);
  // The ARGB background goes over the kit colour, so alpha 0 shows only the kit background.
  BlendArgb(dc, rect, label->background);

  std::wstring text = WindowTextOf(window);
  // Line breaks at the very end add no line of their own to the layout.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();

  // The old font is saved so it can be selected back before BufferedPaint's destructor copies the
  // bitmap and frees its DC.
  HGDIOBJ oldFont = SelectObject(dc, label->font.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(window) ? label->style.textColour : kTextDisabled);
  const bool centre = label->style.align == TextAlign::Centre;
  UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | (centre ? DT_CENTER : DT_LEFT);
  // Two pixels of inset on each side keep the text off the edges.
  RECT box = {rect.left + 2, rect.top, rect.right - 2, rect.bottom};
  // Only centred labels are also centred vertically: the wrapped height is measured on a copy with
  // DT_CALCRECT, and half the spare space goes above; e.g. a box 40 high with text 16 high moves
  // down by 12, while text taller than the box stays at the top.
  if (centre) {
    RECT measure = box;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    if (height < box.bottom - box.top) box.top += (box.bottom - box.top - height) / 2;
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
  SelectObject(dc, oldFont);
  return 0;
}

Label* NewLabel(const CREATESTRUCTW& create) {
  // lpCreateParams is the template that CreateKitLabel passed; it is read only here, and the
  // pointer is not kept.
  const auto* control = static_cast<const ControlTemplate*>(create.lpCreateParams);
  auto* label = new Label();
  label->style = control->label;
  label->background = control->label.backgroundColour;
  label->font.reset(CreateKitFont(control->label.faceName, control->label.emHeight, false,
                                  control->label.antialiased));
  return label;
}

LRESULT OnSetBackColour(HWND window, Label* label, WPARAM argb) {
  label->background = static_cast<uint32_t>(argb);
  Repaint(window);
  return 0;
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Label* label = StateOf<Label>(window);
  switch (message) {
    case WM_NCCREATE:
      AttachState(window, NewLabel(*reinterpret_cast<const CREATESTRUCTW*>(lParam)));
      break;
    case WM_NCDESTROY: FreeState<Label>(window); break;
    // Answering 1 skips the erase, because OnPaint fills the whole client area off screen.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(window, label);
    case WM_SETTEXT: return SetTextAndRepaint(window, wParam, lParam);
    case WM_ENABLE: Repaint(window); return 0;
    // HTTRANSPARENT lets mouse input fall through to the window beneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    // The stored ARGB value is returned exactly as it was set.
    case EXM_GETBACKCOLOUR: return static_cast<LRESULT>(label->background);
    case EXM_SETBACKCOLOUR: return OnSetBackColour(window, label, wParam);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateKitLabel(HWND parent, const ControlTemplate& control, int id) {
  if (!RegisterKitClass(kClass, LabelProc)) return nullptr;
  // The template's address is the creation parameter, so the template only has to outlive this
  // call, during which NewLabel copies what it needs.
  return CreateWindowExW(0, kClass, TemplateText(control).c_str(),
                         WS_CHILD | WS_VISIBLE, control.left, control.top, control.width,
                         control.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), const_cast<ControlTemplate*>(&control));
}
