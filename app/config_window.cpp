#include "app/config_window.h"

// The configuration window is not built yet.
const WindowTemplate ConfigWindow = {"配置", 172, 298, 0, {}};
void OnConfigureClick() {}
void OnConfigWindowCreated() {}
void OnSaveClick() {}
