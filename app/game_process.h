// Access to the game's process: find it by name, read and write single values in it.
// Each call opens the process for that one transfer and closes it again.
#pragma once
#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <optional>
#include <string>

// 0: no process; -1 in the memory routines: this program's own process.
using ProcessId = int32_t;
// An address inside the game, as ParseHexText makes it.
using GameAddress = int32_t;

// The id of the first process whose executable name equals the name, a GBK text (ASCII
// letters compared without case unless caseSensitive); 0 when none matches. The names are
// compared as Unicode, so the result does not depend on the system's code page.
ProcessId FindProcessByName(const std::string& name, std::optional<bool> caseSensitive = {});

// The 32-bit value at the address; the default, or -1 without one, when the read fails.
int32_t ReadProcessInt(ProcessId process, GameAddress address,
                       std::optional<int32_t> defaultValue = {});

// The byte at the address; the default, or 0 without one, when the read fails.
int32_t ReadProcessByte(ProcessId process, GameAddress address,
                        std::optional<int32_t> defaultValue = {});

// Writes the four bytes of the value; true only when all were written.
bool WriteProcessInt(ProcessId process, GameAddress address, int32_t value);

// Removes as many pages as possible from this program's own working set.
void TrimWorkingSet();

// The kernel32 calls the routines above make, in one table so tests can record them.
struct GameProcessApi {
  decltype(&::CreateToolhelp32Snapshot) CreateToolhelp32Snapshot;
  decltype(&::Process32FirstW) Process32FirstW;
  decltype(&::Process32NextW) Process32NextW;
  decltype(&::OpenProcess) OpenProcess;
  decltype(&::GetCurrentProcess) GetCurrentProcess;
  decltype(&::ReadProcessMemory) ReadProcessMemory;
  decltype(&::WriteProcessMemory) WriteProcessMemory;
  decltype(&::CloseHandle) CloseHandle;
  decltype(&::SetProcessWorkingSetSize) SetProcessWorkingSetSize;
};

// Filled with the real functions.
extern GameProcessApi g_gameProcessApi;
