// The Transform sub-object: the effect operations on the selection, forwarded to the control.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Transform : public CSubObject<CAudioEditor3Transform, IAudioEditor3Transform, &CLSID_AudioEditor3Transform, IAudioEditor3TransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Amplify)(float Amplify) override;
    STDMETHOD(Fade)(float AmpLeft, float AmpRight) override;
    STDMETHOD(Normalize)(float Normalization, VARIANT_BOOL DCBiasAdjust) override;
    STDMETHOD(Envelope)(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness) override;
    STDMETHOD(Compressor)(float dbThreshold, float CompressionRate, float RMSTime) override;
    STDMETHOD(Expander)(float dbThreshold, float ExpansionRate, float RMSTime) override;
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_SmoothTime)(LONG* pVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    // Runs a member on the control, which stays alive for the call; E_UNEXPECTED without one.
    template <class F>
    HRESULT OnEditor(F&& body);
};
