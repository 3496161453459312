#include "app/cursor.h"

CursorApi g_cursorApi = {::GetCursorPos, ::WindowFromPoint,     ::ClientToScreen,
                         ::GetFocus,     ::GetForegroundWindow, ::GetWindowThreadProcessId,
                         ::GetClientRect};

namespace {

POINT ToPoint(const ScreenPoint& p) { return POINT{p.x, p.y}; }

ScreenPoint ClientOriginOf(HWND window) {
  POINT o = {0, 0};
  g_cursorApi.clientToScreen(window, &o);  // a failure leaves (0, 0)
  return ScreenPoint{o.x, o.y};
}

// The cursor read after the origin; differences of two 32-bit values, exact and unclamped.
ScreenPoint CursorRelativeTo(ScreenPoint origin) {
  const ScreenPoint c = GetCursorPoint();
  return ScreenPoint{static_cast<int32_t>(static_cast<int64_t>(c.x) - origin.x),
                     static_cast<int32_t>(static_cast<int64_t>(c.y) - origin.y)};
}

}  // namespace

ScreenPoint GetCursorPoint() {
  POINT p = {0, 0};
  g_cursorApi.getCursorPos(&p);  // a failure leaves (0, 0)
  return ScreenPoint{p.x, p.y};
}

HWND GetWindowUnderCursor() { return g_cursorApi.windowFromPoint(ToPoint(GetCursorPoint())); }

ScreenPoint GetClientOrigin(HWND window) {
  if (window == nullptr) window = g_cursorApi.getFocus();
  return ClientOriginOf(window);
}

ScreenPoint GetClientOriginForeground(HWND window) {
  if (window == nullptr) window = g_cursorApi.getForegroundWindow();
  return ClientOriginOf(window);
}

ScreenPoint GetCursorClientPos(HWND window) {
  ScreenPoint origin;
  if (window != nullptr) origin = GetClientOrigin(window);
  return CursorRelativeTo(origin);
}

ScreenPoint GetCursorClientPosForeground(HWND window) {
  ScreenPoint origin;
  if (window != nullptr) origin = GetClientOriginForeground(window);
  return CursorRelativeTo(origin);
}

bool GetCursorOnProcessWindow(DWORD process, HWND* window, ScreenPoint* clientPos) {
  const HWND under = GetWindowUnderCursor();
  if (under == nullptr || process == 0) return false;
  DWORD owner = 0;
  g_cursorApi.getWindowThreadProcessId(under, &owner);
  if (owner != process) return false;
  const ScreenPoint p = GetCursorClientPos(under);
  RECT client = {};
  // A window gone meanwhile has no client area.
  if (!g_cursorApi.getClientRect(under, &client)) return false;
  if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom) {
    return false;
  }
  *window = under;
  *clientPos = p;
  return true;
}
