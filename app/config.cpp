#include "app/config.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "platform/runtime/file.h"
#include "platform/runtime/text.h"

const char DEFAULT_CONFIGURATION[] =
    "1005338\r\n1005334\r\n1005361\r\n1005194\r\n10\r\n0F\r\n100579C";
const char CONFIG_FILE_NAME[] = "alink.ini";

Configuration g_config;

HexValueText& ConfigurationField(Configuration& config, int n) {
  static HexValueText Configuration::*const fields[CONFIG_LINE_COUNT] = {
      &Configuration::HeightAddress, &Configuration::WidthAddress,
      &Configuration::BoardBase,     &Configuration::MineCountAddress,
      &Configuration::BorderValue,   &Configuration::SafeValue,
      &Configuration::TimerAddress};
  return config.*fields[n - 1];
}

namespace {

std::vector<std::string> ReadConfigurationParts() {
  return SplitText(ToText(ReadFileBytes(CONFIG_FILE_NAME)), "\r\n");
}

// Takes the first seven parts; fewer leave g_config as it is.
bool TakeParts(const std::vector<std::string>& parts) {
  if (parts.size() < static_cast<size_t>(CONFIG_LINE_COUNT)) return false;
  for (int n = 1; n <= CONFIG_LINE_COUNT; ++n) ConfigurationField(g_config, n) = parts[n - 1];
  return true;
}

using StrToIntExAFunction = BOOL(WINAPI*)(LPCSTR, DWORD, int*);

// Loaded by its full path in the system folder, so that no shlwapi.dll beside the program
// (or anywhere else on the search path) is ever taken.
StrToIntExAFunction LoadStrToIntExA() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::string path = std::string(folder, length) + "\\shlwapi.dll";
  HMODULE shlwapi = LoadLibraryA(path.c_str());
  if (shlwapi == nullptr) return nullptr;
  return reinterpret_cast<StrToIntExAFunction>(
      reinterpret_cast<void*>(GetProcAddress(shlwapi, "StrToIntExA")));
}

}  // namespace

void LoadConfiguration() {
  if (!FileExists(CONFIG_FILE_NAME)) {
    WriteDefaultConfiguration();
    return;
  }
  if (!TakeParts(ReadConfigurationParts())) WriteDefaultConfiguration();
}

void WriteDefaultConfiguration() {
  RemoveFile(CONFIG_FILE_NAME);
  WriteFileBytes(CONFIG_FILE_NAME, ToBytes(DEFAULT_CONFIGURATION));
  if (FileExists(CONFIG_FILE_NAME)) TakeParts(ReadConfigurationParts());
}

int32_t ParseHexText(const HexValueText& value) {
  static const StrToIntExAFunction strToIntExA = LoadStrToIntExA();
  int result = 0;
  if (strToIntExA == nullptr) return 0;
  const std::string text = LeftOfText(value, 2) == "0x" ? value : "0x" + value;
  strToIntExA(text.c_str(), STIF_SUPPORT_HEX, &result);
  return result;
}

void ReleaseConfiguration() {
  for (int n = 1; n <= CONFIG_LINE_COUNT; ++n) {
    HexValueText().swap(ConfigurationField(g_config, n));
  }
}
