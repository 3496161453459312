#include "app/log.h"

// The log box is not built yet.
void AppendLogLine(const std::string&) {}
