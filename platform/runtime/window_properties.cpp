// Properties of loaded windows and their controls, read and written on the UI thread from any
// thread. A control is found as another process finds it: by its id among the window's children.
#include "platform/exui/kit.h"
#include "platform/runtime/program.h"
#include "platform/runtime/wide_text.h"
#include "platform/runtime/window.h"

namespace {

// Result starts value-initialised, so an operation that returns early still yields a default.
// Captures are by reference, so RunOnUiThread must have run it before returning.
template <typename Result>
Result OnUiThread(const std::function<Result()>& operation) {
  Result result{};
  RunOnUiThread([&] { result = operation(); });
  return result;
}

// The window, or its named control; nullptr when either is unknown.
HWND Target(const WindowTemplate& layout, const char* control) {
  HWND window = GetWindowHandle(layout);
  // A null control name asks for the window itself.
  if (window == nullptr || control == nullptr) return window;
  const int id = ControlId(layout, control);
  // 0 from ControlId means an unknown name, so no child is looked up.
  return id != 0 ? GetDlgItem(window, id) : nullptr;
}

}  // namespace

int32_t ReadProperty(const WindowTemplate& window, const char* control, Property property) {
  return OnUiThread<int32_t>([&]() -> int32_t {
    HWND target = Target(window, control);
    if (target == nullptr) return 0;
    RECT rect;
    switch (property) {
      // Unknown targets read 0; Disabled is 1 only when the target is disabled.
      case Property::Disabled: return IsWindowEnabled(target) ? 0 : 1;
      // Outer size from the screen rectangle: left 10 and right 110 give 100.
      case Property::Width: GetWindowRect(target, &rect); return rect.right - rect.left;
      case Property::Height: GetWindowRect(target, &rect); return rect.bottom - rect.top;
      case Property::Position:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETPOSITION, 0, 0));
      case Property::Maximum:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETMAXIMUM, 0, 0));
      case Property::BackgroundColour:
        return static_cast<int32_t>(SendMessageW(target, EXM_GETBACKCOLOUR, 0, 0));
      // Text is read through ReadTextProperty; here it is 0.
      case Property::Content: return 0;
    }
    return 0;
  });
}

std::string ReadTextProperty(const WindowTemplate& window, const char* control, Property property) {
  return OnUiThread<std::string>([&]() -> std::string {
    HWND target = Target(window, control);
    if (target == nullptr || property != Property::Content) return {};
    const LRESULT length = SendMessageW(target, WM_GETTEXTLENGTH, 0, 0);
    // One extra place for the terminating zero WM_GETTEXT writes; the string is then cut to the
    // count it reports.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(target, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(got));
    return WideToGbk(text);
  });
}

void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   int32_t value) {
  RunOnUiThread([&] {
    HWND target = Target(window, control);
    if (target == nullptr) return;
    RECT rect;
    // The current rectangle supplies the size not being written, so writing Width keeps the
    // height.
    GetWindowRect(target, &rect);
    const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Sign-extended, so -1 arrives as a WPARAM with every bit set.
    const WPARAM number = static_cast<WPARAM>(static_cast<intptr_t>(value));
    switch (property) {
      case Property::Disabled: EnableWindow(target, value == 0); break;
      case Property::Width:
        SetWindowPos(target, nullptr, 0, 0, value, rect.bottom - rect.top, keep);
        break;
      case Property::Height:
        SetWindowPos(target, nullptr, 0, 0, rect.right - rect.left, value, keep);
        break;
      case Property::Position: SendMessageW(target, EXM_SETPOSITION, number, 0); break;
      case Property::Maximum: SendMessageW(target, EXM_SETMAXIMUM, number, 0); break;
      case Property::BackgroundColour:
        // Through uint32_t, so an ARGB colour with the top bit set is zero-extended rather than
        // sign-extended.
        SendMessageW(target, EXM_SETBACKCOLOUR, static_cast<WPARAM>(static_cast<uint32_t>(value)),
                     0);
        break;
      // Numbers never write text; the string overload does.
      case Property::Content: break;
    }
  });
}

void WriteProperty(const WindowTemplate& window, const char* control, Property property,
                   const std::string& value) {
  RunOnUiThread([&] {
    HWND target = Target(window, control);
    if (target == nullptr || property != Property::Content) return;
    // The temporary wide string lives to the end of the statement, so its pointer holds for the
    // whole SendMessageW call.
    SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(GbkToWide(value).c_str()));
  });
}
