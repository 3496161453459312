// The configuration and about windows' icons as zorvane.exe carries them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/about_window.h"
#include "app/config_window.h"
#include "tests/support/test_support.h"

namespace {

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

struct Image {
  int32_t size = 0;
  std::vector<BYTE> bytes;  // the DIB: header, bottom-up BGRA pixels, AND mask
  uint32_t Pixel(int32_t x, int32_t y) const {
    uint32_t bgra;
    std::memcpy(&bgra, bytes.data() + sizeof(BITMAPINFOHEADER) + 4 * ((size - 1 - y) * size + x),
                4);
    return bgra;
  }
};

class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA((ExecutableFolder() + "\\zorvane.exe").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  std::vector<BYTE> Resource(int id, LPCSTR type) const {
    HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) return {};
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
    return std::vector<BYTE>(data, data + SizeofResource(module_, found));
  }

  // The icon's images in directory order; a failed check ends the test.
  void LoadIcon(int groupId, std::vector<Image>& images) const {
    std::vector<BYTE> group = Resource(groupId, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));
    for (int n = 0; n < header.count; ++n) {
      GroupIconEntry entry;
      std::memcpy(&entry, group.data() + sizeof header + n * sizeof entry, sizeof entry);
      SCOPED_TRACE(entry.id);
      EXPECT_EQ(entry.width, entry.height);
      EXPECT_EQ(entry.bitCount, 32);
      Image image{entry.width, Resource(entry.id, MAKEINTRESOURCEA(3) /* RT_ICON */)};
      ASSERT_EQ(image.bytes.size(), entry.bytesInRes);
      BITMAPINFOHEADER dib;
      ASSERT_GE(image.bytes.size(), sizeof dib);
      std::memcpy(&dib, image.bytes.data(), sizeof dib);
      EXPECT_EQ(dib.biWidth, image.size);
      EXPECT_EQ(dib.biHeight, 2 * image.size);
      EXPECT_EQ(dib.biBitCount, 32);
      const size_t maskBytes = ((image.size + 31) / 32) * 4 * image.size;
      ASSERT_EQ(image.bytes.size(), sizeof dib + 4u * image.size * image.size + maskBytes);
      // Windows itself must take the image as an icon of that size.
      HICON icon = CreateIconFromResourceEx(image.bytes.data(), entry.bytesInRes, TRUE,
                                            0x00030000, image.size, image.size, 0);
      EXPECT_NE(icon, nullptr);
      if (icon != nullptr) DestroyIcon(icon);
      images.push_back(std::move(image));
    }
  }

  HMODULE module_ = nullptr;
};

std::vector<int32_t> Sizes(const std::vector<Image>& images) {
  std::vector<int32_t> sizes;
  for (const Image& image : images) sizes.push_back(image.size);
  return sizes;
}

const std::vector<int32_t> kSizes = {128, 96, 64, 48, 32};

TEST_F(ProgramResources, ConfigWindowShowsAGearOnAnOpaqueTile) {
  std::vector<Image> images;
  ASSERT_NO_FATAL_FAILURE(LoadIcon(ConfigWindow.iconResource, images));
  EXPECT_EQ(Sizes(images), kSizes);
  for (const Image& image : images) {
    const int32_t mid = image.size / 2;
    // The gear's hole shows the light tile, its body around it is darker; both opaque.
    const uint32_t hole = image.Pixel(mid, mid), body = image.Pixel(mid, mid * 6 / 10);
    EXPECT_EQ(hole >> 24, 0xFFu) << image.size;
    EXPECT_EQ(body >> 24, 0xFFu) << image.size;
    EXPECT_GT(hole & 0xFF, (body & 0xFF) + 64) << image.size;
  }
}

TEST_F(ProgramResources, AboutWindowShowsAnInformationSignOnATransparentGround) {
  std::vector<Image> images;
  ASSERT_NO_FATAL_FAILURE(LoadIcon(AboutWindow.iconResource, images));
  EXPECT_EQ(Sizes(images), kSizes);
  for (const Image& image : images) {
    const int32_t mid = image.size / 2, last = image.size - 1;
    for (uint32_t corner : {image.Pixel(0, 0), image.Pixel(last, 0), image.Pixel(0, last),
                            image.Pixel(last, last)}) {
      EXPECT_EQ(corner >> 24, 0u) << image.size;
    }
    // White letter in the middle, black disc beside it.
    EXPECT_EQ(image.Pixel(mid, mid), 0xFFFFFFFFu) << image.size;
    EXPECT_EQ(image.Pixel(image.size / 5, mid), 0xFF000000u) << image.size;
  }
}

}  // namespace
