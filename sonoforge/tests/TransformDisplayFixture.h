// Helpers for the curve display tests: a control made in this process, its points as vectors,
// an event recorder and the GUI application on the offscreen platform.
#pragma once

#include "sonoforge/AudioTransformDisplay3.h"
#include "sonoforge/FloatArray.h"

// Qt's headers after the control's.
#include "platform/ui/WindowVirtual.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace displaytest {

using PointList = std::vector<std::pair<float, float>>;

// Every event as text, in firing order: "MouseDown(10,20)", "ResetPoint(-1)", ...
class EventLog : public IDispEventImpl<_IAudioTransformDisplay3EventsHandler> {
public:
    HRESULT MouseMove(LONG X, LONG Y) override { return Add("MouseMove", X, Y); }
    HRESULT MouseUp(LONG X, LONG Y) override { return Add("MouseUp", X, Y); }
    HRESULT MouseDown(LONG X, LONG Y) override { return Add("MouseDown", X, Y); }
    HRESULT MouseClick(LONG X, LONG Y) override { return Add("MouseClick", X, Y); }
    HRESULT MouseDblClick() override
    {
        events.push_back("MouseDblClick");
        return S_OK;
    }
    HRESULT ResetPoint(LONG TickIndex) override
    {
        events.push_back("ResetPoint(" + std::to_string(TickIndex) + ")");
        return S_OK;
    }
    // The events since the last call, without MouseMove unless asked for.
    std::vector<std::string> Take(bool withMoves = false)
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (withMoves || e.rfind("MouseMove", 0) != 0) out.push_back(e);
        events.clear();
        return out;
    }
    std::vector<std::string> events;

private:
    HRESULT Add(const char* name, LONG x, LONG y)
    {
        events.push_back(std::string(name) + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
        return S_OK;
    }
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CComObject<CAudioTransformDisplay3>* p = nullptr;
        ASSERT_EQ(CComObject<CAudioTransformDisplay3>::CreateInstance(&p), S_OK);
        impl = p;
        ctl = static_cast<IAudioTransformDisplay3*>(p);
    }
    void TearDown() override
    {
        if (events.IsAdvised()) events.DispEventUnadvise();
    }

    PointList Points()
    {
        SAFEARRAY* x = nullptr;
        SAFEARRAY* y = nullptr;
        EXPECT_EQ(ctl->GetPointArray(&x, &y), S_OK);
        std::vector<float> xs, ys;
        EXPECT_TRUE(FloatArray::Read(x, xs) && FloatArray::Read(y, ys));
        SafeArrayDestroy(x);
        SafeArrayDestroy(y);
        PointList out;
        for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) out.push_back({xs[i], ys[i]});
        return out;
    }
    HRESULT SetPoints(const std::vector<float>& xs, const std::vector<float>& ys)
    {
        SAFEARRAY* x = FloatArray::Create(xs);
        SAFEARRAY* y = FloatArray::Create(ys);
        const HRESULT hr = ctl->SetPointArray(&x, &y);
        SafeArrayDestroy(x);
        SafeArrayDestroy(y);
        return hr;
    }
    std::vector<float> LineArray()
    {
        SAFEARRAY* a = nullptr;
        EXPECT_EQ(ctl->GetLineArray(&a), S_OK);
        std::vector<float> v;
        EXPECT_TRUE(FloatArray::Read(a, v));
        SafeArrayDestroy(a);
        return v;
    }
    IWindowControl* Window() { return static_cast<IWindowControl*>(impl); }

    CComPtr<IAudioTransformDisplay3> ctl;
    CAudioTransformDisplay3* impl = nullptr;
    EventLog events;
};

// The list invariants: at least two points sorted by x, the ends at the x range's ends, every
// value within its range.
inline ::testing::AssertionResult ListInvariantsHold(const MyList& l)
{
    if (l.Count() < 2) return ::testing::AssertionFailure() << l.Count() << " points";
    if (l[0].x != l.XMin() || l[l.Count() - 1].x != l.XMax()) return ::testing::AssertionFailure() << "ends moved";
    for (size_t i = 0; i < l.Count(); ++i) {
        if (i && l[i].x < l[i - 1].x) return ::testing::AssertionFailure() << "unsorted at " << i;
        if (!(l[i].x >= l.XMin() && l[i].x <= l.XMax() && l[i].y >= l.YMin() && l[i].y <= l.YMax()))
            return ::testing::AssertionFailure() << "point " << i << " out of range";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace displaytest
