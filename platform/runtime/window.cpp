#include "platform/runtime/window.h"

// Windows from templates are not built yet: nothing loads, reads give 0 and writes do nothing.
void LoadStartupWindow(const WindowTemplate&) {}
bool LoadWindow(const WindowTemplate&, const WindowTemplate*, bool) { return false; }
void UnloadWindow(const WindowTemplate&) {}
HWND GetWindowHandle(const WindowTemplate&) { return nullptr; }
int32_t ReadProperty(const WindowTemplate&, const char*, Property) { return 0; }
std::string ReadTextProperty(const WindowTemplate&, const char*, Property) { return {}; }
void WriteProperty(const WindowTemplate&, const char*, Property, int32_t) {}
void WriteProperty(const WindowTemplate&, const char*, Property, const std::string&) {}
