#include "platform/runtime/wide_text.h"

#include <windows.h>

namespace {
constexpr UINT kGbk = 936;
}

std::wstring GbkToWide(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(kGbk, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(kGbk, 0, text.data(), size, &wide[0], length);
  return wide;
}

std::string WideToGbk(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(kGbk, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<size_t>(length), '\0');
  if (length > 0) {
    WideCharToMultiByte(kGbk, 0, text.data(), size, &gbk[0], length, nullptr, nullptr);
  }
  return gbk;
}
