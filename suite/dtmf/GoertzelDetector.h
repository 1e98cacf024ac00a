// DTMF detection over a stream of mono samples: Goertzel filters on the eight row and column
// frequencies over frames of 25.6 ms every 12.8 ms, with energy, purity and twist checks per
// frame and minimum tone and gap durations over the frames.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace suitedtmf {

struct DetectorSettings {
    int minToneMs = 40;  // a symbol counts once its tone lasted this long
    int quality = 2;  // 1 lenient .. 3 strict
};

class CGoertzelDetector {
public:
    // `onSymbol` receives each recognised symbol's index (0..15).
    void Start(int rate, double fullScale, const DetectorSettings& settings, std::function<void(int)> onSymbol);
    // Samples at the PCM level of the stream (fullScale = the largest magnitude).
    void Feed(const double* x, size_t n);
    // The end of the stream: a tone still sounding counts when it was long enough.
    void Finish();

private:
    void AnalyseFrame();
    int Classify() const;
    void Decide(int symbol);

    int m_Rate = 8000;
    size_t m_FrameLength = 205;
    size_t m_Hop = 102;
    double m_MinLevel = 0;  // energy per sample below which a frame is silence
    double m_MinShare = 0.6;  // of the frame's energy in the two tones
    double m_Purity = 4.0;  // strongest over second strongest of its group
    double m_Twist = 6.3;  // largest row/column energy ratio either way
    int m_MinFrames = 2;
    double m_Coef[8] = {};
    std::vector<double> m_Window;  // samples of the frame being filled
    int m_Current = -1;  // the symbol of the last frames
    int m_Run = 0;  // frames in a row with m_Current
    bool m_Reported = false;  // m_Current's tone has been reported
    std::function<void(int)> m_OnSymbol;
};

}  // namespace suitedtmf
