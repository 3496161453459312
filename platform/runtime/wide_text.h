// GBK texts of the program as UTF-16 for the W functions, and back (code page 936).
#pragma once
#include <string>

std::wstring GbkToWide(const std::string& text);
std::string WideToGbk(const std::wstring& text);
