// The driver's parts that know the main window's template; kept apart so that the tests of
// the platform alone link the rest of the driver without app/.
#include "app/main_window.h"
#include "tests/support/app_driver.h"

HWND AppDriver::MainControl(const char* name) const { return Control(main_, MainWindow, name); }

std::string AppDriver::Log() const { return Text(MainControl("编辑框EX2")); }
