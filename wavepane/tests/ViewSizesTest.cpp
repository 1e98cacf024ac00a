// The view at the edges of its sizes: tiny and huge windows, a one-frame document, 18 channels
// and three hours, through every drawing path (run under scripts/test --sanitize).
#include "ViewFixture.h"

#include <cmath>

using namespace viewtest;

namespace {

// Drives each of four documents, from one frame to three hours, through window sizes between 1 x 1
// and 8000 x 20 to show that layout, peak table and selection stay consistent. A control is made
// once per document and resized in turn, so tables built for one size must adapt to the next. Each
// round then sets a selection, zooms, and switches view type, scales and borders before a last
// resize and repaint.
struct Document {
    const char* name;
    int rate, channels, bits;
    int64_t frames;
};

TEST_F(ViewTest, EveryWindowSizeDrawsEveryDocumentWithinItsTables)
{
    const SIZE kWindows[] = {{1, 1}, {2, 2}, {7, 5000}, {8000, 20}, {600, 300}};
    const Document kDocuments[] = {
        {"one frame", 44100, 1, 16, 1},
        {"18 channels", 8000, 18, 16, 4000},
        {"three hours", 1000, 1, 8, 3 * 3600 * 1000},
        {"24-bit stereo", 48000, 2, 24, 20000},
    };
    // Values run from -100 to 99, so they fit even the 8-bit document.
    auto sample = [](int64_t f, int c) { return int32_t((f * 7 + c * 50) % 200) - 100; };
    for (const auto& d : kDocuments) {
        // One control per document, its window taking every size in turn.
        View v = MakeView(kWindows[0].cx, kWindows[0].cy);
        ASSERT_TRUE(v.w);
        ASSERT_TRUE(Open(v, d.rate, d.channels, d.bits, d.frames, sample)) << d.name;
        for (const SIZE& s : kWindows) {
            SCOPED_TRACE(std::string(d.name) + " in " + std::to_string(s.cx) + " x " + std::to_string(s.cy));
            v.w->SetSize(s.cx, s.cy);
            v.w->PaintPending();
            CAudioEditor3TestAccess ed = v.ed;
            EXPECT_GE(ed->WaveWidth(), 0);
            EXPECT_GE(ed->WaveHeight(), 0);
            // The table may be empty; once it has columns, there is one more than the width in
            // pixels.
            if (ed->PeakTable().Columns() > 0) {
                EXPECT_EQ(ed->PeakTable().Columns(), ed->WaveWidth() + 1);
            }
            CComPtr<IAudioEditor3Position> pos;
            v.e->get_Position(&pos);
            pos->put_Selected(VARIANT_TRUE);
            pos->put_EndSelect(d.frames);
            pos->put_StartSelect(d.frames / 3);
            for (int i = 0; i < 6; ++i) v.e->ZoomIn();
            CComPtr<IAudioEditor3Visualization> vis;
            v.e->get_Visualization(&vis);
            vis->put_ViewType(2);
            v.e->ZoomOut();
            vis->put_ViewType(0);
            v.e->ZoomVertical(10);
            CComPtr<IAudioEditor3Scale> sy;
            v.e->get_ScaleY(&sy);
            sy->put_Type(3);
            sy->put_Orientation(2);
            v.e->ZoomFull();
            // The loop variable refers into kWindows, so the subtraction gives its index and
            // border types 4 and 5 alternate.
            vis->put_BorderType(4 + int(&s - kWindows) % 2);
            vis->put_ChannelLabelEnabled(VARIANT_TRUE);
            v.ed.SetStatus(3);
            v.ed.SetOverviewPercent(100);
            v.e->Refresh();
            // The status must return to 0, because a view type put is ignored while it shows a
            // running operation.
            v.ed.SetStatus(0);
            sy->put_Orientation(1);
            sy->put_Type(1);
            v.w->SetSize(s.cx + 1, s.cy + 1);
            v.w->PaintPending();
            LONGLONG a = -1, b = -1;
            pos->get_StartSelect(&a);
            pos->get_EndSelect(&b);
            EXPECT_GE(a, 0);
            EXPECT_LE(b, d.frames);
            EXPECT_LE(a, b);
        }
    }
}

}  // namespace
