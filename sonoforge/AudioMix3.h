// Mix: up to 1000 inputs, each a queue of effect arrays with a gain in percent, mixed into one
// channel. An output holds as many samples as every enabled input can supply; the surplus of
// faster inputs waits for the next call.
#pragma once

#include "sonoforge/EffectCoClass.h"

#include <deque>
#include <vector>

class CAudioMix3 : public CEffectCoClass<CAudioMix3, IAudioMix3, &CLSID_AudioMix3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    CAudioMix3();

    STDMETHOD(Init)() override;
    STDMETHOD(SetInputArray)(LONG Num, SAFEARRAY** Array, float pcAmplify) override;
    STDMETHOD(GetOutputArray)(float pcAmplify, SAFEARRAY** Array) override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(put_Count)(LONG newVal) override;
    STDMETHOD(get_Enabled)(LONG Num, VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Enabled)(LONG Num, VARIANT_BOOL newVal) override;
    STDMETHOD(get_BaseSampleRate)(LONG* pVal) override;
    STDMETHOD(put_BaseSampleRate)(LONG newVal) override;
    STDMETHOD(get_BaseSampleSize)(LONG* pVal) override;
    STDMETHOD(put_BaseSampleSize)(LONG newVal) override;

private:
    struct Block {
        std::vector<double> samples;
        float gain;  // percent
        size_t read;  // samples of this block already mixed
    };
    struct Input {
        std::deque<Block> queue;
        VARIANT_BOOL enabled = VARIANT_FALSE;
        int64_t pending = 0;
    };

    // The record of input number num (clamped to 1 .. Count); nullptr before Init or when
    // Count has grown beyond the records made.
    Input* Record(LONG num);

    LONG m_Count = 2;
    LONG m_EnabledCount = 0;
    WAVEFORMATEX m_Header{};
    std::vector<Input> m_Inputs;  // Count + 10 records, made by Init
};
