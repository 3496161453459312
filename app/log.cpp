#include "app/log.h"

#include "app/main_window.h"
#include "platform/runtime/program.h"

void AppendLogLine(const std::string& text) {
  // Read and write as one operation of the UI thread: appends from several threads queue
  // there one after the other, and none can fall between another's read and write.
  RunOnUiThread([&text] {
    const std::string old = ReadTextProperty(MainWindow, "编辑框EX2", Property::Content);
    WriteProperty(MainWindow, "编辑框EX2", Property::Content, old + "\r\n" + text);
  });
}
