#include "app/write_failure.h"

#include <windows.h>

std::string WriteFailureReason(const std::string& name, uint32_t error) {
  // A folder of that name refuses the file as access denied, like a folder without write
  // permission: only the name tells them apart.
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "该名称已被一个文件夹占用";
  }
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
    case ERROR_USER_MAPPED_FILE: return "它正被其他程序使用";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return "没有写入的权限";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "磁盘空间不足";
    default: return "系统错误码" + std::to_string(error);
  }
}
