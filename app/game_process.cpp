#include "app/game_process.h"

#include <cwchar>

#include "platform/runtime/wide_text.h"

GameProcessApi g_gameProcessApi = {
    ::CreateToolhelp32Snapshot, ::Process32FirstW,    ::Process32NextW,
    ::OpenProcess,              ::GetCurrentProcess,  ::ReadProcessMemory,
    ::WriteProcessMemory,       ::CloseHandle,        ::SetProcessWorkingSetSize,
};

namespace {

// PROCESS_ALL_ACCESS as the Windows XP headers define it; later headers' 0x1FFFFF is
// refused by older systems.
constexpr DWORD kFullAccess = 0x1F0FFF;
constexpr ProcessId kOwnProcess = -1;

LPVOID AddressPointer(GameAddress address) {
  return reinterpret_cast<LPVOID>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
}

// A handle to the process for one transfer, closed on every path out.
class ProcessAccess {
 public:
  explicit ProcessAccess(ProcessId process)
      : handle_(process == kOwnProcess
                    ? g_gameProcessApi.GetCurrentProcess()
                    : g_gameProcessApi.OpenProcess(kFullAccess, FALSE,
                                                   static_cast<DWORD>(process))) {}
  ~ProcessAccess() {
    if (handle_) g_gameProcessApi.CloseHandle(handle_);
  }
  ProcessAccess(const ProcessAccess&) = delete;
  ProcessAccess& operator=(const ProcessAccess&) = delete;

  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Reads size bytes into buffer; false when the process cannot be opened or not all bytes
// could be read.
bool ReadFromProcess(ProcessId process, GameAddress address, void* buffer, SIZE_T size) {
  ProcessAccess access(process);
  if (!access.get()) return false;
  return g_gameProcessApi.ReadProcessMemory(access.get(), AddressPointer(address), buffer, size,
                                            nullptr) != FALSE;
}

// A copy with A to Z lowered and every other character as it is.
std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace

ProcessId FindProcessByName(const std::string& name, std::optional<bool> caseSensitive) {
  HANDLE snapshot = g_gameProcessApi.CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;

  const bool exact = caseSensitive.value_or(false);
  // The ANSI snapshot would give the names in the system's code page, which is GBK only on a
  // Chinese system; as Unicode they compare alike everywhere.
  const std::wstring wanted = exact ? GbkToWide(name) : LowerAscii(GbkToWide(name));
  ProcessId found = 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = g_gameProcessApi.Process32FirstW(snapshot, &entry); more;
       more = g_gameProcessApi.Process32NextW(snapshot, &entry)) {
    // The name ends at its first zero, or at the end of the field.
    const std::wstring exeName(entry.szExeFile,
                               wcsnlen(entry.szExeFile, sizeof entry.szExeFile / sizeof(wchar_t)));
    // Under Wine a process that is starting or ending can be listed without a name: it is no
    // game, and an empty name box must not find it.
    if (!exeName.empty() && (exact ? exeName : LowerAscii(exeName)) == wanted) {
      found = static_cast<ProcessId>(entry.th32ProcessID);
      break;
    }
  }
  g_gameProcessApi.CloseHandle(snapshot);
  return found;
}

int32_t ReadProcessInt(ProcessId process, GameAddress address,
                       std::optional<int32_t> defaultValue) {
  int32_t value = 0;
  if (!ReadFromProcess(process, address, &value, sizeof value)) return defaultValue.value_or(-1);
  return value;
}

int32_t ReadProcessByte(ProcessId process, GameAddress address,
                        std::optional<int32_t> defaultValue) {
  uint8_t value = 0;
  if (!ReadFromProcess(process, address, &value, sizeof value)) return defaultValue.value_or(0);
  return value;
}

bool WriteProcessInt(ProcessId process, GameAddress address, int32_t value) {
  ProcessAccess access(process);
  if (!access.get()) return false;
  return g_gameProcessApi.WriteProcessMemory(access.get(), AddressPointer(address), &value,
                                             sizeof value, nullptr) != FALSE;
}

void TrimWorkingSet() {
  // The current-process pseudo-handle, and all bits set for both sizes.
  g_gameProcessApi.SetProcessWorkingSetSize(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)),
                                            static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}
