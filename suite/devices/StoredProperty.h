// The getter and setter of a property that a component only keeps (a LONG field of its core).
#pragma once

#define DEVICE_STORED_PROPERTY(Class, Name, field)              \
    STDMETHODIMP Class::get_##Name(LONG* pVal)                  \
    {                                                           \
        if (!pVal) return E_POINTER;                            \
        *pVal = m_core->field;                                  \
        return S_OK;                                            \
    }                                                           \
    STDMETHODIMP Class::put_##Name(LONG newVal)                 \
    {                                                           \
        m_core->field = newVal;                                 \
        return S_OK;                                            \
    }
