/*
 * Wraps a SoundTouch object that exists only between Start and Stop. Start must come before
 * Configure, and Configure before any samples, because the calls use m_Touch without a check. The
 * header's Feed and Flush templates reach the library through the small private calls here.
 */
#include "sonoforge/dsp/TempoStretcher.h"

#include <soundtouch/SoundTouch.h>

CTempoStretcher::CTempoStretcher() : m_In(kChunk), m_Out(kReceive), m_Scaled(kReceive) {}

CTempoStretcher::~CTempoStretcher() = default;

void CTempoStretcher::Start()
{
    m_Touch = std::make_unique<soundtouch::SoundTouch>();
    m_Touch->setChannels(1);
    // A rate of 0 makes the next Configure apply the rate and timings to the new object.
    m_SampleRate = 0;
}

void CTempoStretcher::Stop()
{
    m_Touch.reset();
    m_SampleRate = 0;
}

void CTempoStretcher::Configure(uint32_t sampleRate, double tempoChange)
{
    if (sampleRate != m_SampleRate) {
        m_Touch->setSampleRate(sampleRate);
        m_Touch->setSetting(SETTING_SEQUENCE_MS, 82);
        m_Touch->setSetting(SETTING_SEEKWINDOW_MS, 14);
        m_Touch->setSetting(SETTING_OVERLAP_MS, 12);
        m_SampleRate = sampleRate;
    }
    m_Touch->setTempoChange(tempoChange);
}

void CTempoStretcher::Put(const float* samples, int count)
{
    m_Touch->putSamples(samples, static_cast<unsigned>(count));
}

int CTempoStretcher::Available() const { return static_cast<int>(m_Touch->numSamples()); }

int CTempoStretcher::Receive(float* samples, int capacity)
{
    return static_cast<int>(m_Touch->receiveSamples(samples, static_cast<unsigned>(capacity)));
}

void CTempoStretcher::FlushTouch() { m_Touch->flush(); }
