/*
 * Checks that a picture's size can be read from its header alone, and that Decode refuses a
 * picture over the pixel limit. Most inputs are hand-built headers without pixel data; a shipped
 * PNG serves as the real one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives empty bytes, so the failure shows up in the test's
// expectation.
Bytes File(const std::string& relative) {
  std::ifstream in(std::string(BRISKO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A PNG header (signature and IHDR) declaring w x h, followed by nothing a decoder could use.
Bytes PngHeader(uint32_t w, uint32_t h) {
  // The 13 is the length of the IHDR data: 4 bytes of width, 4 of height and the 5 added at the
  // end. PNG numbers are stored highest byte first, hence the shifts from 24 down to 0.
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(v >> shift));
  b.insert(b.end(), {8, 6, 0, 0, 0});
  return b;
}

TEST(ImagePeekTest, HeadersTellTheirSizeWithoutDecoding) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool known;
    int w, h;
  };
  // The first segment's length of 4 counts its own two bytes plus 'J' and 'F', so skipping it
  // lands on the frame marker 0xFF 0xC2. The frame gives the height first: 0x0120 is 288, then
  // 0x0280 is 640.
  const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0,    4,    'J',  'F',  0xFF,
                      0xC2, 0,    11,   8,    0x01, 0x20, 0x02, 0x80, 3};
  // GIF sizes are stored low byte first: 0x0140 is 320 and 0x00F0 is 240.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xF0, 0x00};
  Bytes bmp(26, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  bmp[18] = 0x10;  // width 16
  bmp[22] = 0xF8;  // height -8 (top-down)
  for (int i = 23; i < 26; ++i) bmp[i] = 0xFF;
  const Bytes whole = PngHeader(4, 4);
  // Twenty bytes hold the width but end before the height.
  const Bytes cut(whole.begin(), whole.begin() + 20);
  const Case cases[] = {
      {"a shipped PNG", File("assets/GameRes/UI/Items/Item_1.png"), true, 160, 160},
      {"a PNG header alone", PngHeader(30000, 20000), true, 30000, 20000},
      {"a JPEG with a segment before its frame", jpeg, true, 640, 288},
      {"a GIF", gif, true, 320, 240},
      {"a top-down BMP", bmp, true, 16, 8},
      {"a PNG cut in its header", cut, false, 0, 0},
      {"a JPEG that never reaches its frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 40, 1}, false, 0, 0},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output left unset cannot pass.
    int w = -1, h = -1;
    EXPECT_EQ(Engine::Image::PeekSize(c.bytes, &w, &h), c.known) << c.what;
    if (c.known) {
      EXPECT_EQ(w, c.w) << c.what;
      EXPECT_EQ(h, c.h) << c.what;
    }
  }
}

TEST(ImagePeekTest, APixelLimitRefusesALargeDeclaredSizeBeforeDecoding) {
  std::string why;
  // The header has no pixel data, so this message can only come from checking the size before
  // decoding.
  EXPECT_EQ(Engine::Image::Decode(PngHeader(30000, 30000), &why, 1 << 20), nullptr);
  EXPECT_EQ(why, "picture too large: 30000 x 30000");
  const Bytes item = File("assets/GameRes/UI/Items/Item_1.png");
  // The limit is inclusive: 160 x 160 = 25600 pixels pass at 25600 and are refused at 25599.
  EXPECT_NE(Engine::Image::Decode(item, &why, 160 * 160), nullptr);
  EXPECT_EQ(Engine::Image::Decode(item, &why, 160 * 160 - 1), nullptr);
  EXPECT_NE(Engine::Image::Decode(item, &why), nullptr) << "no limit: decoded as before";
}

}  // namespace
