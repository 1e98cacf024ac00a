// The ConvertSampleType sub-object: conversion of the whole document to another format.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3ConvertSampleType : public CSubObject<CAudioEditor3ConvertSampleType, IAudioEditor3ConvertSampleType, &CLSID_AudioEditor3ConvertSampleType, IAudioEditor3ConvertSampleTypePending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
