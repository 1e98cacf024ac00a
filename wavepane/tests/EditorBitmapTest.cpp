// The host's spectrum images: copied (the host may free its buffer at once), one flag per image.
#include "EditorFixture.h"

// Qt's headers after the control's (their `slots` keyword).
#include <QImage>

using namespace editortest;

namespace {

// Builds the buffer the setters take: width and height as 32-bit integers, lowest byte first, then
// four bytes per pixel, row by row. An image of 3 by 2 takes 8 + 6 * 4 = 32 bytes. Negative sizes
// count as zero for the allocation but are still written to the header unchanged.
std::vector<BYTE> Image(int32_t width, int32_t height, uint32_t seed)
{
    std::vector<BYTE> b(8 + size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    for (int k = 0; k < 4; ++k) {
        b[k] = BYTE(uint32_t(width) >> (8 * k));
        b[4 + k] = BYTE(uint32_t(height) >> (8 * k));
    }
    for (size_t i = 8; i + 3 < b.size(); i += 4) {
        // Alpha is always 0xFF, so premultiplied and plain colours are the same and the pixels can
        // be compared bit for bit. The seed and the byte offset vary the colour, so a shifted or
        // swapped pixel shows up.
        const uint32_t px = 0xFF000000u | ((seed * 2654435761u + uint32_t(i)) & 0x00FFFFFFu);
        for (int k = 0; k < 4; ++k) b[i + k] = BYTE(px >> (8 * k));
    }
    return b;
}

// Pointers to the members that differ between the two setters, so one test body can serve both.
// The flag and otherFlag entries are swapped between the rows, which lets a setter that raises the
// wrong flag be caught.
struct Setter {
    const char* name;
    HRESULT (STDMETHODCALLTYPE IAudioEditor3::*set)(BYTE*);
    const std::unique_ptr<QImage>& (CAudioEditor3::*image)() const;
    const bool& (CAudioEditor3TestAccess::*flag)() const;
    const bool& (CAudioEditor3TestAccess::*otherFlag)() const;
    void (CAudioEditor3TestAccess::*setFlag)(bool) const;
};
const Setter kSetters[] = {
    {"SetSpectralBitmap", &IAudioEditor3::SetSpectralBitmap, &CAudioEditor3::SpectrumBitmap,
     &CAudioEditor3TestAccess::HostSpectralBitmap, &CAudioEditor3TestAccess::HostDarkBitmap,
     &CAudioEditor3TestAccess::SetHostSpectralBitmap},
    {"SetDarkBitmap", &IAudioEditor3::SetDarkBitmap, &CAudioEditor3::DarkSpectrumBitmap,
     &CAudioEditor3TestAccess::HostDarkBitmap, &CAudioEditor3TestAccess::HostSpectralBitmap,
     &CAudioEditor3TestAccess::SetHostDarkBitmap},
};

TEST_F(EditorTest, TheBitmapSettersCopyTheHostsImage)
{
    for (const Setter& s : kSetters) {
        auto e = NewEditor();
        CAudioEditor3TestAccess ed = Impl(e);
        std::vector<BYTE> host = Image(3, 2, 7);
        const std::vector<BYTE> original = host;
        ASSERT_EQ((e.p->*s.set)(host.data()), S_OK) << s.name;
        // The comparison below uses the untouched copy; an editor that kept the host's pointer
        // would now show 0xEE bytes.
        std::fill(host.begin(), host.end(), BYTE(0xEE));  // the host reuses its buffer
        const QImage* img = (ed.Editor()->*s.image)().get();
        ASSERT_NE(img, nullptr) << s.name;
        EXPECT_EQ(img->format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(img->size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Pixel data starts after the 8-byte header: x = 1, y = 1 is pixel 4, at offset 8
                // + 16 = 24.
                const BYTE* p = &original[8 + size_t(y * 3 + x) * 4];
                const uint32_t want =
                    uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                EXPECT_EQ(reinterpret_cast<const QRgb*>(img->constScanLine(y))[x], want)
                    << s.name << " at " << x << "," << y;
            }
        EXPECT_TRUE((ed.*s.flag)()) << s.name;
        EXPECT_FALSE((ed.*s.otherFlag)()) << s.name << " keeps the other image's flag";
        EXPECT_FALSE(ed.HostAudioFile());

        // A second image replaces the first.
        std::vector<BYTE> next = Image(1, 4, 9);
        ASSERT_EQ((e.p->*s.set)(next.data()), S_OK);
        // The image is fetched anew, because the pointer taken earlier may not outlive the
        // replacement.
        EXPECT_EQ((ed.Editor()->*s.image)()->size(), QSize(1, 4));
    }
}

TEST_F(EditorTest, TheBitmapSettersRefuseSizesOutsideTheLimits)
{
    // Zero and negative sizes on either axis, and 32768, one above the largest width accepted
    // below.
    const struct {
        int32_t width, height;
    } kBad[] = {{0, 1}, {1, 0}, {-1, 5}, {5, -1}, {32768, 1}, {1, 32768}, {INT32_MIN, INT32_MIN}};
    for (const Setter& s : kSetters) {
        auto e = NewEditor();
        CAudioEditor3TestAccess ed = Impl(e);
        EXPECT_EQ((e.p->*s.set)(nullptr), E_POINTER) << s.name;
        std::vector<BYTE> good = Image(2, 2, 1);
        // A valid image goes in first and its flag is then cleared, so a refused call that
        // replaces the image or raises the flag is noticed.
        ASSERT_EQ((e.p->*s.set)(good.data()), S_OK);
        (ed.*s.setFlag)(false);
        for (const auto& b : kBad) {
            // The buffer holds only the 8 header bytes, so the setter has to refuse on the sizes
            // alone; reading pixels would run past its end.
            std::vector<BYTE> header = Image(0, 0, 0);
            for (int k = 0; k < 4; ++k) {
                header[k] = BYTE(uint32_t(b.width) >> (8 * k));
                header[4 + k] = BYTE(uint32_t(b.height) >> (8 * k));
            }
            EXPECT_EQ((e.p->*s.set)(header.data()), wavepane::kHrInvalidArgument)
                << s.name << " " << b.width << "x" << b.height;
            EXPECT_EQ((ed.Editor()->*s.image)()->size(), QSize(2, 2)) << "the image before stays";
            EXPECT_FALSE((ed.*s.flag)());
        }
        // The widest accepted image.
        std::vector<BYTE> wide = Image(32767, 1, 3);
        EXPECT_EQ((e.p->*s.set)(wide.data()), S_OK);
        EXPECT_EQ((ed.Editor()->*s.image)()->size(), QSize(32767, 1));
    }
}

}  // namespace
