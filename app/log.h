// The activity log: the main window's log box.
#pragma once
#include <string>

// Adds the text as the log's new last line (old text, CR LF, the text), from any thread; the
// read and the write happen together on the UI thread, so concurrent appends lose no line.
void AppendLogLine(const std::string& text);
