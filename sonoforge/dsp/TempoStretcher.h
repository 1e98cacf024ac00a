// One channel through SoundTouch's time stretcher, driven by the tempo change only.
// Samples cross the boundary as x / 32767 in single precision and come back times 32767.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

class CTempoStretcher {
public:
    static constexpr int kChunk = 2048;  // samples handed over at once
    static constexpr int kReceive = 4096;  // samples taken back at once

    CTempoStretcher();
    ~CTempoStretcher();
    CTempoStretcher(const CTempoStretcher&) = delete;
    CTempoStretcher& operator=(const CTempoStretcher&) = delete;

    // A fresh stretcher for one channel; nothing configured yet.
    void Start();
    bool Started() const { return m_Touch != nullptr; }
    void Stop();

    // Sample rate (sequence, seek window and overlap 82, 14 and 12 ms) and tempo change in
    // percent (tempo = 1 + change / 100).
    void Configure(uint32_t sampleRate, double tempoChange);
    uint32_t SampleRate() const { return m_SampleRate; }

    // Feeds count samples; every received sample is handed to sink(samples, count) in order,
    // in pieces of at most kReceive.
    template <typename Sink>
    void Feed(const double* x, int64_t count, Sink&& sink);
    // Pushes out what the stretcher still holds (the end of the run).
    template <typename Sink>
    void Flush(Sink&& sink);

private:
    void Put(const float* samples, int count);
    int Available() const;
    int Receive(float* samples, int capacity);
    void FlushTouch();

    template <typename Sink>
    void Drain(Sink& sink);

    std::unique_ptr<soundtouch::SoundTouch> m_Touch;
    uint32_t m_SampleRate = 0;
    std::vector<float> m_In;
    std::vector<float> m_Out;
    std::vector<double> m_Scaled;
};

template <typename Sink>
void CTempoStretcher::Drain(Sink& sink)
{
    while (Available() > 0) {
        const int got = Receive(m_Out.data(), kReceive);
        if (got <= 0) break;
        for (int i = 0; i < got; ++i) m_Scaled[i] = static_cast<double>(m_Out[i]) * 32767.0;
        sink(m_Scaled.data(), static_cast<int64_t>(got));
    }
}

template <typename Sink>
void CTempoStretcher::Feed(const double* x, int64_t count, Sink&& sink)
{
    for (int64_t done = 0; done < count; done += kChunk) {
        const int n = static_cast<int>(count - done < kChunk ? count - done : kChunk);
        for (int i = 0; i < n; ++i) m_In[i] = static_cast<float>(x[done + i] / 32767.0);
        Put(m_In.data(), n);
        Drain(sink);
    }
}

template <typename Sink>
void CTempoStretcher::Flush(Sink&& sink)
{
    FlushTouch();
    Drain(sink);
}
