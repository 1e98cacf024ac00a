// The getter and setter of a property that a component only keeps (a LONG field of its core).
#pragma once

#define DEVICE_STORED_PROPERTY(Class, Name, field) \
    STDMETHODIMP Class::get_##Name(LONG* pVal)     \
    {                                              \
        if (!pVal) return E_POINTER;               \
        *pVal = m_core->field;                     \
        return S_OK;                               \
    }                                              \
    STDMETHODIMP Class::put_##Name(LONG newVal)    \
    {                                              \
        m_core->field = newVal;                    \
        return S_OK;                               \
    }

// The same, defined inside a class.
#define DEVICE_STORED_PROPERTY_INLINE(Name, field) \
    STDMETHOD(get_##Name)(LONG * pVal) override    \
    {                                              \
        if (!pVal) return E_POINTER;               \
        *pVal = m_core->field;                     \
        return S_OK;                               \
    }                                              \
    STDMETHOD(put_##Name)(LONG newVal) override    \
    {                                              \
        m_core->field = newVal;                    \
        return S_OK;                               \
    }
