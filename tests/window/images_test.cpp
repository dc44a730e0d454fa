// Checks the committed background picture and icon byte layouts: the program
// loads them with fixed offsets and a fixed palette, so any drift is a fault.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef NORMODOC_IMAGES_DIR
#error "NORMODOC_IMAGES_DIR must name the directory holding the committed images"
#endif

namespace {

// A file that can't be opened gives an empty vector, not an error, so the size checks in the
// fixtures' SetUp are what report a missing image. Binary mode and streambuf iterators keep each
// byte as stored, with no line-end translation or skipped blanks.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream f(std::string(NORMODOC_IMAGES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Little-endian: the bytes 36 04 (hex) read as 0x0436, which is 1078. The at() calls throw on a
// truncated file, which gtest reports as a failure.
uint32_t u16(const std::vector<uint8_t>& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8;
}
uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// The offset counts from the base given to expectFields, so one list can describe a structure
// wherever it lies in the file.
struct Field {
    const char* name;
    std::size_t offset;
    int bytes;
    uint32_t expected;
};

void expectFields(const std::vector<uint8_t>& b, std::size_t base,
                  const std::vector<Field>& fields) {
    // EXPECT rather than ASSERT lets one run list all the fields that have drifted. The message
    // gives the absolute file position, base included.
    for (const Field& f : fields) {
        // A width other than 1 or 2 is read as four bytes.
        const uint32_t actual = f.bytes == 1   ? b.at(base + f.offset)
                                : f.bytes == 2 ? u16(b, base + f.offset)
                                               : u32(b, base + f.offset);
        EXPECT_EQ(actual, f.expected) << f.name << " at " << base + f.offset;
    }
}

// The pixel offset plus one byte per pixel: 1078 + 360 * 532 = 192598.
constexpr std::size_t kBmpSize = 192598;
// 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes.
constexpr std::size_t kPixelOffset = 1078;
constexpr int kWidth = 360, kHeight = 532;

class BackgroundBmp : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests may index bmp with [] up
    // to kBmpSize.
    void SetUp() override {
        bmp = readFile("background.bmp");
        ASSERT_EQ(bmp.size(), kBmpSize);
    }
    std::vector<uint8_t> bmp;
};

TEST_F(BackgroundBmp, HeadersMatchTheFixedLayout) {
    expectFields(bmp, 0,
                 {
                     {"signature B", 0, 1, 'B'},
                     {"signature M", 1, 1, 'M'},
                     {"file size", 2, 4, kBmpSize},
                     {"reserved", 6, 4, 0},
                     {"pixel offset", 10, 4, kPixelOffset},
                     {"header size", 14, 4, 40},
                     {"width", 18, 4, kWidth},
                     {"height (positive: bottom-up)", 22, 4, kHeight},
                     {"planes", 26, 2, 1},
                     {"bits per pixel", 28, 2, 8},
                     {"compression BI_RGB", 30, 4, 0},
                     {"image size", 34, 4, 191520},
                     {"x pixels per metre", 38, 4, 3790},
                     {"y pixels per metre", 42, 4, 3800},
                     {"colours used", 46, 4, 256},
                     {"colours important", 50, 4, 0},
                 });
}

TEST_F(BackgroundBmp, PaletteHoldsEightRedEightGreenFourBlueLevels) {
    constexpr std::array<int, 8> redGreen{0, 32, 64, 96, 128, 160, 192, 255};
    constexpr std::array<int, 4> blue{0, 64, 128, 255};
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) {
                // Red takes the top three bits of the index, green the next three and blue the low
                // two. For r = 7, g = 0, b = 3 the index is 227 and the entry starts at byte 54 +
                // 908 = 962.
                const int index = 32 * r + 4 * g + b;
                const std::size_t at = 54 + 4 * index;
                // Each entry is stored blue first, then green, red and a zero byte.
                EXPECT_EQ(bmp[at + 0], blue[b]) << "blue of entry " << index;
                EXPECT_EQ(bmp[at + 1], redGreen[g]) << "green of entry " << index;
                EXPECT_EQ(bmp[at + 2], redGreen[r]) << "red of entry " << index;
                EXPECT_EQ(bmp[at + 3], 0) << "reserved of entry " << index;
            }
}

// Pixel rows run to the end of the file, unpadded, and are stored bottom-up:
// the sky (top of the picture, last in the file) is bluer than the ground.
TEST_F(BackgroundBmp, PixelRowsFillTheFileBottomUp) {
    ASSERT_EQ(bmp.size() - kPixelOffset, std::size_t{kWidth} * kHeight);

    std::set<uint8_t> used(bmp.begin() + kPixelOffset, bmp.end());
    EXPECT_GT(used.size(), 40u) << "a dithered photograph uses many palette entries";

    // Averages blue minus red over a band of rows counted from the top of the picture; the result
    // is negative where red prevails.
    auto blueness = [&](int topRow, int rows) {
        double sum = 0;
        for (int y = topRow; y < topRow + rows; ++y) {
            // Turns a picture row into a stored row: the top row, 0, becomes 531, whose 360 bytes
            // start at 192238 and end the file.
            const std::size_t fileRow = kHeight - 1 - y;
            for (int x = 0; x < kWidth; ++x) {
                // The pixel byte is a palette index, so the colour has to be looked up in the
                // palette at byte 54.
                const std::size_t entry = 54 + 4 * bmp[kPixelOffset + fileRow * kWidth + x];
                sum += int{bmp[entry]} - int{bmp[entry + 2]};  // blue minus red
            }
        }
        return sum / (rows * kWidth);
    };
    // Compares picture rows 0 to 99 with rows 330 to 429. Were the rows stored top-down, the first
    // call would read the lowest rows of the picture instead.
    EXPECT_GT(blueness(0, 100), blueness(330, 100) + 40);
}

class NormodocIco : public ::testing::Test {
  protected:
    void SetUp() override {
        ico = readFile("normodoc.ico");
        // Room for the 6-byte header and two 16-byte directory entries; the image data needs its
        // own bounds check later.
        ASSERT_GE(ico.size(), 6u + 2 * 16);
    }
    std::vector<uint8_t> ico;

    struct Entry {
        int colours, bpp;
        uint32_t size;  // 40-byte header + palette + XOR rows + AND rows
    };
    // A row of 32 pixels takes 4 bytes at one bit and 16 bytes at four bits, so the sizes come to
    // 304 and 744 bytes.
    static constexpr std::array<Entry, 2> kEntries{{
        {2, 1, 40 + 2 * 4 + 4 * 32 + 4 * 32},
        {16, 4, 40 + 16 * 4 + 16 * 32 + 4 * 32},
    }};
};

TEST_F(NormodocIco, DirectoryListsTwoImagesBackToBack) {
    expectFields(ico, 0, {{"reserved", 0, 2, 0}, {"type icon", 2, 2, 1}, {"count", 4, 2, 2}});
    // The first image follows the directory directly, at byte 38; the second is then expected at
    // 342.
    uint32_t expectedOffset = 6 + 2 * 16;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        expectFields(ico, 6 + 16 * i,
                     {
                         {"width", 0, 1, 32},
                         {"height", 1, 1, 32},
                         {"colour count", 2, 1, static_cast<uint32_t>(kEntries[i].colours)},
                         {"reserved", 3, 1, 0},
                         {"planes", 4, 2, 1},
                         {"bits per pixel", 6, 2, static_cast<uint32_t>(kEntries[i].bpp)},
                         {"bytes in resource", 8, 4, kEntries[i].size},
                         {"image offset", 12, 4, expectedOffset},
                     });
        expectedOffset += kEntries[i].size;
    }
    // After both sizes are added the offset is 1086, so trailing bytes fail here as a gap would
    // fail above.
    EXPECT_EQ(ico.size(), expectedOffset);
}

// Each image: header with doubled height, black/white or VGA palette, and an
// AND mask that is set somewhere (transparent surround) with black XOR pixels
// beneath it, so transparent parts do not tint the desktop.
TEST_F(NormodocIco, ImagesCarryHeaderPaletteAndMask) {
    // Written as 0xRRGGBB. Stored blue first, 0x800000 is the bytes 00 00 80 00, which u32 reads
    // back as the same number.
    constexpr std::array<uint32_t, 16> vga{
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const uint32_t at = u32(ico, 6 + 16 * i + 12);
        // Must stay fatal: the mask loop below indexes ico without bounds checks.
        ASSERT_LE(at + kEntries[i].size, ico.size());
        const int bpp = kEntries[i].bpp;
        expectFields(ico, at,
                     {
                         {"header size", 0, 4, 40},
                         {"width", 4, 4, 32},
                         {"height (XOR + AND)", 8, 4, 64},
                         {"planes", 12, 2, 1},
                         {"bits per pixel", 14, 2, static_cast<uint32_t>(bpp)},
                         {"compression", 16, 4, 0},
                     });

        const std::size_t palette = at + 40;
        for (int c = 0; c < kEntries[i].colours; ++c) {
            const uint32_t rgb = bpp == 1 ? (c ? 0xFFFFFF : 0) : vga[c];
            const uint32_t quad = u32(ico, palette + 4 * c);  // blue, green, red, 0
            EXPECT_EQ(quad, rgb) << "palette entry " << c;
        }

        const std::size_t xorBits = palette + 4 * kEntries[i].colours;
        const std::size_t xorRow = 32 * bpp / 8;
        // The mask follows the 32 colour rows and has one bit per pixel at either depth, hence the
        // fixed 4 bytes per row below.
        const std::size_t andBits = xorBits + xorRow * 32;
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The leftmost pixel is the highest bit: x = 10 tests 0x20 in the row's second
                // byte.
                if (!(ico[andBits + 4 * y + x / 8] & (0x80 >> (x % 8)))) continue;
                ++transparent;
                const int bit = x * bpp;
                // Shifts the pixel's bits to the bottom of its byte and masks them. At four bits,
                // x = 5 starts at bit 20: byte 2, shift 0, the low half; x = 4 takes the high half
                // with shift 4.
                const int value =
                    (ico[xorBits + xorRow * y + bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                // Index 0 is black in both palettes. The y in the message is the stored row, and
                // row 0 is the bottom of the picture.
                EXPECT_EQ(value, 0) << "XOR pixel under the mask at " << x << "," << y;
            }
        EXPECT_GT(transparent, 0);
        EXPECT_LT(transparent, 32 * 32 / 2) << "the picture should fill most of the icon";
    }
}

}  // namespace
