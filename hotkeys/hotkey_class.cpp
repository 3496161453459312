/*
 * Keeps one process-wide list of hotkey registrations whose ids are handed out as 1, 2, and so on,
 * so that record i sits at index i-1; every Win32 call goes through g_hotkeyApi. Register first
 * unregisters any earlier record of the same combination, then asks Windows for the next id and
 * appends a record. The first success after start-up or after UnregisterAll subclasses that window
 * with HotkeyWndProcThunk and keeps its earlier procedure. HotkeyWndProc turns each WM_HOTKEY of a
 * known id into a new thread that runs the record's callback with the id as its parameter.
 */
#include "hotkeys/hotkey_class.h"

std::vector<HotkeyRecord> g_hotkeyList;
int32_t g_lastHotkeyId = 0;
HWND g_hookedWindow = nullptr;
WNDPROC g_previousWndProc = nullptr;

HotkeyApi g_hotkeyApi = {RegisterHotKey,  UnregisterHotKey, SetWindowLongPtrA,
                         CallWindowProcA, CreateThread,     CloseHandle};

void InitHotkeyList() { g_hotkeyList.clear(); }

// Swapping with an empty vector also releases the capacity, which clear would keep.
void FreeHotkeyList() { std::vector<HotkeyRecord>().swap(g_hotkeyList); }

void 热键类::Destroy() { OnDestroy(); }

void 热键类::OnDestroy() { UnregisterAll(); }

热键类* 热键类::Copy() { return new 热键类(); }

int32_t 热键类::Register(HWND window, std::optional<uint32_t> modifiers, int32_t virtualKey,
                         HotkeyCallback callback) {
  const uint32_t mods = modifiers.value_or(0);
  // A new registration of a combination replaces the earlier one, whichever window had it.
  for (HotkeyRecord& record : g_hotkeyList) {
    // Replaced records stay in the list, only marked, so that every later record's index still
    // equals its id minus 1.
    if (record.VirtualKey == virtualKey && record.Modifiers == mods) {
      record.VirtualKey = UNREGISTERED_KEY;
      g_hotkeyApi.unregisterHotKey(record.Window, record.Id);
    }
  }
  // The id is consumed only after Windows accepts it, so a refusal leaves g_lastHotkeyId unchanged
  // and opens no gap in the list.
  if (!g_hotkeyApi.registerHotKey(window, g_lastHotkeyId + 1, mods,
                                  static_cast<UINT>(virtualKey))) {
    return 0;
  }
  ++g_lastHotkeyId;
  g_hotkeyList.push_back({window, mods, virtualKey, g_lastHotkeyId, callback});
  if (g_lastHotkeyId == 1) {
    g_hookedWindow = window;
    g_previousWndProc = reinterpret_cast<WNDPROC>(g_hotkeyApi.setWindowLongPtr(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HotkeyWndProcThunk)));
  }
  return g_lastHotkeyId;
}

int32_t 热键类::Unregister(HWND window, int32_t id) {
  for (HotkeyRecord& record : g_hotkeyList) {
    if (record.Id == id) record.VirtualKey = UNREGISTERED_KEY;
  }
  return g_hotkeyApi.unregisterHotKey(window, id);
}

void 热键类::UnregisterAll() {
  // Replaced records too: their calls fail without effect.
  for (const HotkeyRecord& record : g_hotkeyList) {
    g_hotkeyApi.unregisterHotKey(record.Window, record.Id);
  }
  g_lastHotkeyId = 0;
  std::vector<HotkeyRecord>().swap(g_hotkeyList);
  g_hotkeyApi.setWindowLongPtr(g_hookedWindow, GWLP_WNDPROC,
                               reinterpret_cast<LONG_PTR>(g_previousWndProc));
}

LRESULT HotkeyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Any process may post WM_HOTKEY; an id this class did not hand out has no record.
  if (message == WM_HOTKEY && wParam >= 1 && wParam <= static_cast<WPARAM>(g_lastHotkeyId)) {
    const HotkeyRecord& record = g_hotkeyList[wParam - 1];
    DWORD threadId = 0;
    HANDLE thread = g_hotkeyApi.createThread(nullptr, 0, record.Callback,
                                             reinterpret_cast<LPVOID>(wParam), 0, &threadId);
    // The handle is closed at once, and the thread goes on running by itself.
    g_hotkeyApi.closeHandle(thread);
  }
  return g_hotkeyApi.callWindowProc(g_previousWndProc, window, message, wParam, lParam);
}

LRESULT CALLBACK HotkeyWndProcThunk(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return HotkeyWndProc(window, message, wParam, lParam);
}
