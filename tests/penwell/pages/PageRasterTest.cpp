// The page curl's pixel helpers: polygon spans by pixel centres, and premultiplied scaling and blending.
#include <gtest/gtest.h>

#include "PageRaster.h"

namespace {

// Checks the pixel arithmetic and polygon filling against values worked out independently. This
// helper scales each byte by itself through MulDiv255, the slow reference that ScalePixel must
// equal bit for bit. Blending is checked with hand-computed pixels, and spans with a table of
// small polygons whose rows can be counted by eye.
uint32_t ScaleByChannel(uint32_t p, uint32_t a) {
    return MulDiv255(p >> 24, a) << 24 | MulDiv255((p >> 16) & 0xFF, a) << 16 | MulDiv255((p >> 8) & 0xFF, a) << 8 |
           MulDiv255(p & 0xFF, a);
}

TEST(PageRaster, ScalePixelEqualsChannelByChannelRounding) {
    for (uint32_t a = 0; a < 255; ++a)
        for (uint32_t v = 0; v < 256; ++v) {
            // Each channel runs through all 256 byte values as v does, since the XOR and the odd
            // factor 7 only reorder them; the pixels need not be validly premultiplied.
            const uint32_t p = v << 24 | (255 - v) << 16 | (v ^ 0x5A) << 8 | ((v * 7) & 0xFF);
            ASSERT_EQ(ScaleByChannel(p, a), ScalePixel(p, a)) << a << " " << v;
        }
    EXPECT_EQ(0x80FF0040u, ScalePixel(0x80FF0040u, 255));
    // 128 * 128 / 255 is 64.25, rounded to 64, which is 0x40.
    EXPECT_EQ(0x40000000u, MulDiv255(0x80, 128) << 24);
}

TEST(PageRaster, OverBlendsPremultipliedPixels) {
    EXPECT_EQ(0xFF102030u, Over(0xFF102030u, 0xFF0000FFu));  // opaque source
    EXPECT_EQ(0xFF0000FFu, Over(0x00000000u, 0xFF0000FFu));  // transparent source
    // The source's alpha 128 leaves 127/255 of what lies beneath: blue 255 becomes 127 (0x7F), and
    // alpha 128 + 127 is 255.
    EXPECT_EQ(0xFF00007Fu, Over(0x80000000u, 0xFF0000FFu));  // black at half over blue
    EXPECT_EQ(0x80000000u, Over(0x80000000u, 0x00000000u));
}

// A span's right is exclusive: {1, 1, 4} is row 1, pixels 1 to 3.
struct SpanCase {
    const char* name;
    std::vector<PointD> polygon;
    RECT clip;
    std::vector<PixelSpan> want;
};

// A centre exactly on the right edge is out: the triangle's row 0 is sampled at y 0.5, where the
// slanted edge is at x 3.5, so pixels 0 to 2 remain.
TEST(PageRaster, PolygonSpansTakePixelCentres) {
    const SpanCase cases[] = {
        {"square", {{1, 1}, {4, 1}, {4, 3}, {1, 3}}, {0, 0, 10, 10}, {{1, 1, 4}, {2, 1, 4}}},
        {"half pixels", {{0.4, 0.4}, {2.4, 0.4}, {2.4, 1.6}, {0.4, 1.6}}, {0, 0, 10, 10}, {{0, 0, 2}, {1, 0, 2}}},
        {"centres outside", {{0.6, 0.6}, {1.4, 0.6}, {1.4, 1.4}, {0.6, 1.4}}, {0, 0, 10, 10}, {}},
        {"clipped", {{-5, -5}, {5, -5}, {5, 2}, {-5, 2}}, {0, 0, 3, 10}, {{0, 0, 3}, {1, 0, 3}}},
        {"triangle", {{0, 0}, {4, 0}, {0, 4}}, {0, 0, 10, 10}, {{0, 0, 3}, {1, 0, 2}, {2, 0, 1}}},
        // A figure that runs back over itself: what it covers twice is left out (even-odd).
        {"twice", {{0, 0}, {4, 0}, {4, 1}, {0, 1}, {0, 0}, {2, 0}, {2, 1}, {0, 1}}, {0, 0, 10, 10}, {{0, 2, 4}}},
        {"too few points", {{0, 0}, {4, 4}}, {0, 0, 10, 10}, {}},
    };
    for (const SpanCase& c : cases) {
        const auto spans = PolygonSpans(c.polygon, c.clip);
        ASSERT_EQ(c.want.size(), spans.size()) << c.name;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(c.want[i].y, spans[i].y) << c.name << " " << i;
            EXPECT_EQ(c.want[i].left, spans[i].left) << c.name << " " << i;
            EXPECT_EQ(c.want[i].right, spans[i].right) << c.name << " " << i;
        }
    }
    // Right and bottom are exclusive too: the widest row ends at 3 and the last row is 2.
    const RECT bounds = SpansBounds(PolygonSpans({{0, 0}, {4, 0}, {0, 4}}, {0, 0, 10, 10}));
    EXPECT_EQ(0, bounds.left);
    EXPECT_EQ(0, bounds.top);
    EXPECT_EQ(3, bounds.right);
    EXPECT_EQ(3, bounds.bottom);
}

}  // namespace
