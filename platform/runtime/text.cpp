#include "platform/runtime/text.h"

namespace {

bool IsLeadByte(char c) { return static_cast<uint8_t>(c) >= 0x80; }

}  // namespace

std::string ToText(const Bytes& bytes) {
  std::string text;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> SplitText(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> parts;
  if (delimiter.empty()) {
    if (!text.empty()) parts.push_back(text);
    return parts;
  }
  size_t partStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, delimiter.size(), delimiter) == 0) {
      parts.push_back(text.substr(partStart, i - partStart));
      i += delimiter.size();
      partStart = i;
    } else {
      i += IsLeadByte(text[i]) ? 2 : 1;
    }
  }
  if (partStart < text.size()) parts.push_back(text.substr(partStart));
  return parts;
}

std::string LeftOfText(const std::string& text, int32_t count) {
  if (count <= 0) return std::string();
  return text.substr(0, static_cast<size_t>(count));
}

std::string ToLowerCase(const std::string& text) {
  std::string lower = text;
  for (size_t i = 0; i < lower.size(); ++i) {
    if (IsLeadByte(lower[i])) {
      ++i;  // the second byte of a two-byte character is not a letter of its own
    } else if (lower[i] >= 'A' && lower[i] <= 'Z') {
      lower[i] = static_cast<char>(lower[i] - 'A' + 'a');
    }
  }
  return lower;
}

int32_t GetTextLength(const std::string& text) { return static_cast<int32_t>(text.size()); }
