/*
 * Checks the table file format through its functions. LayOutFields turns a field list into a
 * layout with header size, record size and per-field offsets. EncodeHeader and DecodeTable turn
 * that layout into bytes and back. EncodeValue and DecodeValue convert one field's value to and
 * from its stored bytes. The tests compare exact bytes, so any change to the header, record or
 * value encoding fails here first.
 */
#include "platform/tablestore/table_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<FieldInf> kXY = {{"X", FieldType::Integer, 20}, {"Y", FieldType::Integer, 20}};

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A field entry of the header: the name padded to 32 bytes, then type and text length.
std::string Entry(const char* name, uint8_t type, uint8_t length) {
  std::string e(name);
  e.resize(32, '\0');
  // The type and the text length each follow as a 4-byte little-endian number, so each entry is 32
  // + 8 = 40 bytes.
  return e + std::string{static_cast<char>(type), 0, 0, 0, static_cast<char>(length), 0, 0, 0};
}

TEST(TableFormat, HeaderBytesOfTheWorkingTable) {
  TableLayout layout;
  ASSERT_TRUE(LayOutFields(kXY, &layout));
  // The fixed part is 20 bytes (8 of magic, then version, field count and record size at 4 each),
  // plus 2 entries of 40 bytes: 20 + 80 = 100.
  EXPECT_EQ(layout.headerSize, 100u);
  EXPECT_EQ(layout.recordSize, 9u);  // the flag byte and two 4-byte integers
  ASSERT_NE(layout.Find("Y"), nullptr);
  // Y comes after the flag byte at 0 and X at 1..4, so it starts at 5. Find matches names
  // case-sensitively, so "y" finds nothing.
  EXPECT_EQ(layout.Find("Y")->offset, 5u);
  EXPECT_EQ(layout.Find("y"), nullptr);
  const std::string expected = std::string("ZVTABLE\x1A", 8) + std::string("\1\0\0\0", 4) +
                               std::string("\2\0\0\0", 4) + std::string("\x09\0\0\0", 4) +
                               Entry("X", 3, 20) + Entry("Y", 3, 20);
  EXPECT_EQ(EncodeHeader(layout), Bytes(expected));
}

TEST(TableFormat, DecodeTakesWholeTablesOnly) {
  TableLayout layout;
  ASSERT_TRUE(LayOutFields(kXY, &layout));
  const std::vector<uint8_t> header = EncodeHeader(layout);
  // A flag byte of 0 marks a live record and 1 a deleted one, and both count toward the total.
  const std::string live("\0\1\0\0\0\2\0\0\0", 9), deleted("\1\3\0\0\0\4\0\0\0", 9);
  auto table = [&header](const std::string& records) {
    std::vector<uint8_t> bytes = header;
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
  };
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
    int32_t records;  // -1: not a table
  } cases[] = {
      {"no record", table(""), 0},
      {"a live and a deleted record", table(live + deleted), 2},
      {"a record cut short", table(live.substr(0, 8)), -1},
      {"a flag neither 0 nor 1", table("\2" + live.substr(1)), -1},
      {"the header alone, cut short", std::vector<uint8_t>(header.begin(), header.end() - 1), -1},
      {"nothing", {}, -1},
  };
  for (const auto& c : cases) {
    TableLayout decoded;
    int32_t count = -1;
    const bool ok = DecodeTable(c.bytes, &decoded, &count);
    EXPECT_EQ(ok, c.records >= 0) << c.label;
    if (!ok) continue;
    EXPECT_EQ(count, c.records) << c.label;
    EXPECT_EQ(decoded.headerSize, layout.headerSize) << c.label;
    // The decoded layout must re-encode to exactly the original header bytes.
    EXPECT_EQ(EncodeHeader(decoded), header) << c.label;
  }
}

// The bytes each type stores: little-endian integers, IEEE reals, text cut to its length.
TEST(TableFormat, ValuesAsBytes) {
  TableLayout layout;
  ASSERT_TRUE(LayOutFields({{"S", FieldType::Short, 20},
                            {"I", FieldType::Integer, 20},
                            {"L", FieldType::LongInteger, 20},
                            {"T", FieldType::Text, 3}},
                           &layout));
  const struct {
    const char* field;
    double value;
    std::string bytes;
  } cases[] = {
      {"S", -2, std::string("\xFE\xFF", 2)},
      {"I", 0x01020304, std::string("\x04\x03\x02\x01", 4)},
      {"I", 3e9, std::string("\0\0\0\x80", 4)},  // out of range: the lowest value
      {"L", -1, std::string(8, '\xFF')},
      {"T", 12.5, std::string("12.", 3)},
      {"T", 7, std::string("7\0\0", 3)},
  };
  for (const auto& c : cases) {
    const Field& f = *layout.Find(c.field);
    // Prefilling with 0xAA exposes any byte EncodeValue leaves unwritten, such as zero padding
    // after short text.
    std::vector<uint8_t> out(f.size, 0xAA);
    EncodeValue(f, c.value, out.data());
    EXPECT_EQ(out, Bytes(c.bytes)) << c.field << " " << c.value;
    const FieldValue back = DecodeValue(f, out.data());
    EXPECT_EQ(back.type, f.type) << c.field;
  }
  const Field& text = *layout.Find("T");
  // Decoding text stops at the first zero byte, or at the field length when no zero byte appears.
  EXPECT_EQ(DecodeValue(text, reinterpret_cast<const uint8_t*>("7\0\0")).text, "7");
  EXPECT_EQ(DecodeValue(text, reinterpret_cast<const uint8_t*>("123")).text, "123");
}

}  // namespace
