#include "platform/runtime/file.h"

#include <windows.h>

#include "platform/runtime/unique_handle.h"

bool FileExists(const std::string& name) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(name.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

Bytes ReadFileBytes(const std::string& name) {
  UniqueHandle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return {};
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return {};
  Bytes bytes(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return {};
  }
  bytes.resize(read);
  return bytes;
}

bool WriteFileBytes(const std::string& name, const Bytes& bytes) {
  UniqueHandle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  DWORD written = 0;
  if (bytes.empty()) return true;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) &&
         written == bytes.size();
}

uint32_t ReplaceFileBytes(const std::string& name, const Bytes& bytes) {
  // Windows will not move a file over a read-only one, but Wine does: refused here alike.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  // In the same folder, so that the move is a rename and never a copy.
  const size_t slash = name.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  char fresh[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), "new", 0, fresh) == 0) return GetLastError();
  UniqueHandle file(CreateFileA(fresh, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD error = file.valid() ? ERROR_SUCCESS : GetLastError();
  if (error == ERROR_SUCCESS && !bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
      error = GetLastError();
    } else if (written != bytes.size()) {
      error = ERROR_WRITE_FAULT;
    }
  }
  if (error == ERROR_SUCCESS && !FlushFileBuffers(file.get())) error = GetLastError();
  file.reset();
  if (error == ERROR_SUCCESS &&
      !MoveFileExA(fresh, name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
    // A file that another program holds open cannot be replaced, and the refusal reads as
    // "access denied" (always so under Wine); asking for the file unshared tells it apart.
    if (error == ERROR_ACCESS_DENIED) {
      UniqueHandle probe(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION) {
        error = ERROR_SHARING_VIOLATION;
      }
    }
  }
  if (error != ERROR_SUCCESS) DeleteFileA(fresh);
  return error;
}

FileApi g_fileApi = {::DeleteFileA, ::GetFileAttributesA, ::CreateFileA};

bool RemoveFile(const std::string& name) { return g_fileApi.DeleteFileA(name.c_str()) != 0; }

bool FileDeletePending(const std::string& name) {
  const DWORD attributes = g_fileApi.GetFileAttributesA(name.c_str());
  // A folder refuses such an open too, pending or not.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  // No access asked and every sharing given: of a file whose attributes can be read, nothing
  // but a pending delete refuses that.
  UniqueHandle probe(g_fileApi.CreateFileA(name.c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe.valid()) return false;
  const DWORD error = GetLastError();
  return error == ERROR_ACCESS_DENIED || error == ERROR_DELETE_PENDING;
}
