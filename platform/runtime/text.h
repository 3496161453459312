// Text operations of the run time. Texts are GBK byte strings: a byte of 0x80 or above
// starts a two-byte character, whose second byte is never read as a character of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The text of the bytes before the first zero byte (all of them when none is zero).
std::string ToText(const Bytes& bytes);

// The bytes of a text, without a terminating zero.
Bytes ToBytes(const std::string& text);

// Splits at every occurrence of the delimiter, scanning by GBK characters. An empty part
// stands for every delimiter that follows another or starts the text; the rest after the
// last delimiter is a part only when it is not empty; an empty text gives no part.
std::vector<std::string> SplitText(const std::string& text, const std::string& delimiter);

// The first count bytes of the text, fewer when it is shorter.
std::string LeftOfText(const std::string& text, int32_t count);

// A copy with A to Z lowered; two-byte characters stay as they are.
std::string ToLowerCase(const std::string& text);

// The length of the text in bytes.
int32_t GetTextLength(const std::string& text);
