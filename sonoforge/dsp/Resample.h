// One channel through libresample at a fixed factor (target rate / input rate). The library
// works on floats: samples are converted at the boundary. Input the library has not consumed
// is carried into the next block; the last block drains the library.
#pragma once

#include <cstdint>
#include <vector>

class CResample {
public:
    CResample() = default;
    ~CResample();
    CResample(const CResample&) = delete;
    CResample& operator=(const CResample&) = delete;

    // Closes the converter and drops the buffers; rate and quality stay.
    void Reset();
    void SetRate(int32_t rate)
    {
        if (rate > 0) m_TargetRate = rate;
    }
    int32_t Rate() const { return m_TargetRate; }
    void SetHighQuality(bool on) { m_HighQuality = on; }
    bool HighQuality() const { return m_HighQuality; }
    void SetLast(bool last) { m_Last = last; }
    bool Last() const { return m_Last; }

    enum class Result { Ok, BadFactor, OpenFailed };
    // Converts count samples of a stream at inputRate; appends the output to out. With the last
    // flag set the stream ends here: the output then totals round(input * factor).
    Result Process(const double* x, int64_t count, uint32_t inputRate, std::vector<double>& out);

private:
    void* m_Handle = nullptr;
    int32_t m_TargetRate = 8000;
    bool m_Reopen = true;
    bool m_HighQuality = true;
    bool m_Last = false;
    double m_Factor = 0;
    std::vector<float> m_Input;  // carried samples followed by the new block
    std::vector<float> m_Output;
    int64_t m_TotalIn = 0;
    int64_t m_TotalOut = 0;
};
