// Whole-file operations of the run time, on names relative to the current directory.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/runtime/text.h"

// True when something of that name exists (FindFirstFileA finds it).
bool FileExists(const std::string& name);

// All bytes of the file; none when it cannot be opened for reading.
Bytes ReadFileBytes(const std::string& name);

// Creates the file or empties an existing one and writes the bytes; true when all were written.
bool WriteFileBytes(const std::string& name, const Bytes& bytes);

// Writes the bytes to a new file in the same folder and puts it in the named file's place in
// one step, so that a failure at any point leaves the old file whole. 0 when the file was
// replaced, else the system's error code (GetLastError); ERROR_SHARING_VIOLATION when the
// named file is open in another program, ERROR_ACCESS_DENIED when it is read-only. A hold
// that lets the file be deleted stops it under Wine; Windows 10 and later may replace it.
uint32_t ReplaceFileBytes(const std::string& name, const Bytes& bytes);

// Deletes the file (DeleteFileA); true when the system says so. A delete that succeeds may
// still leave the file there: pending while another program holds it (see FileDeletePending),
// or, under Wine, for good in a folder on a read-only mount.
bool RemoveFile(const std::string& name);

// True when the file is still there but no open can have it: deleted while another program
// holds it open, it goes once that program lets go. Windows then answers every open and create
// of the name as access denied.
bool FileDeletePending(const std::string& name);

// The calls by which RemoveFile and FileDeletePending reach the system; tests put fakes here
// that answer as one system or another does.
struct FileApi {
  BOOL(WINAPI* DeleteFileA)(LPCSTR);
  DWORD(WINAPI* GetFileAttributesA)(LPCSTR);
  HANDLE(WINAPI* CreateFileA)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
};
extern FileApi g_fileApi;
