#include "app/about_window.h"

// The about window is not built yet.
const WindowTemplate AboutWindow = {"关于...", 481, 92, 0, {}};
void OnAboutClick() {}
void OnAboutWindowCreated() {}
