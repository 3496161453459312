#include "app/mouse_message.h"

#include "app/cursor.h"

namespace {

ScreenPoint CursorClientPos(HWND window) { return GetCursorClientPosForeground(window); }

// The error of the first post of this call that failed; the later posts would overwrite it.
thread_local DWORD t_firstPostError = ERROR_SUCCESS;

// Zero-extended as MAKELPARAM/MAKEWPARAM would give them.
bool Post(HWND window, UINT message, uint32_t wParam, uint32_t lParam) {
  if (g_mouseMessageApi.postMessage(window, message, static_cast<WPARAM>(wParam),
                                    static_cast<LPARAM>(static_cast<DWORD>(lParam))) != FALSE) {
    return true;
  }
  if (t_firstPostError == ERROR_SUCCESS) t_firstPostError = GetLastError();
  return false;
}

bool Posted(bool posted) {
  if (!posted) SetLastError(t_firstPostError);
  return posted;
}

struct ButtonMessages {
  UINT down, up, doubleClick;
  uint32_t downKeys, upKeys;
};

}  // namespace

MouseMessageApi g_mouseMessageApi = {PostMessageA, FindWindowA, FindWindowExA, CursorClientPos};

bool PostMouseMessage(HWND window, std::optional<int32_t> x, std::optional<int32_t> y,
                      int32_t button, int32_t action) {
  const MouseMessageApi& api = g_mouseMessageApi;
  t_firstPostError = ERROR_SUCCESS;
  if (window == nullptr) {
    // Each step's 0 is handed on: with no desktop list view the target stays 0.
    HWND h = api.findWindow("Progman", "Program Manager");
    h = api.findWindowEx(h, nullptr, "SHELLDLL_DefView", nullptr);
    window = api.findWindowEx(h, nullptr, "SysListView32", nullptr);
  }

  // The cursor is read only for a coordinate that is missing: the read changes nothing that
  // the game or the user sees, and costs several round trips to the window server per click.
  ScreenPoint cursor;
  if (!x || !y) cursor = api.cursorClientPos(window);
  const int32_t px = x ? *x : cursor.x;
  const int32_t py = y ? *y : cursor.y;
  // x + y * 65536 modulo 2^32: unlike MAKELPARAM, x is not masked, so it borrows or carries.
  const uint32_t lParam = static_cast<uint32_t>(px) + static_cast<uint32_t>(py) * 65536u;
  const uint32_t screenLParam = lParam + SCREEN_LPARAM_OFFSET;

  if (button == BUTTON_WHEEL_FORWARD || button == BUTTON_WHEEL_BACKWARD) {
    return Posted(
        Post(window, WM_MOUSEWHEEL,
             button == BUTTON_WHEEL_FORWARD ? WHEEL_FORWARD_WPARAM : WHEEL_BACKWARD_WPARAM,
             screenLParam));
  }

  bool posted = Post(window, WM_MOUSEMOVE, MK_RBUTTON, lParam);

  ButtonMessages m;
  switch (button) {
    case 0:
    case BUTTON_LEFT:
      m = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, 0};
      break;
    case BUTTON_RIGHT:
      m = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, MK_RBUTTON};
      break;
    case BUTTON_MIDDLE:
      m = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, 0};
      break;
    default: return Posted(posted);
  }

  switch (action) {
    case 0:
    case ACTION_CLICK:
      posted &= Post(window, m.down, m.downKeys, lParam);
      posted &= Post(window, m.up, m.upKeys, lParam);
      break;
    case ACTION_DOUBLE_CLICK:
      posted &= Post(window, m.down, m.downKeys, lParam);
      posted &= Post(window, m.up, m.upKeys, lParam);
      posted &= Post(window, m.doubleClick, 0, lParam);
      break;
    case ACTION_DOWN: posted &= Post(window, m.down, m.downKeys, lParam); break;
    case ACTION_UP: posted &= Post(window, m.up, m.upKeys, lParam); break;
    default:
      break;
  }

  if (button == BUTTON_RIGHT)
    posted &= Post(window, WM_CONTEXTMENU, CONTEXT_MENU_WPARAM, screenLParam);
  return Posted(posted);
}
