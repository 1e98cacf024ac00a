// The skin as the in-house controls see it: the skin's INI text, its pictures by index, the
// control-element list read from "SKINCONTROLS", and the skin colours of section "SKINCOLORS"
// (keys "cBtnFace", "cBtnText", "cBtnShadow", "cWindow", colours as 0x00BBGGRR). The skin data
// module fills it; controls look their elements up by name and repaint on `Changed`. UI thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <vector>

#include "chimesmith/controls/SkinControlList.h"
#include "chimesmith/controls/SkinIni.h"

class TLumSkinData : public QObject {
    Q_OBJECT
public:
    explicit TLumSkinData(QObject* parent = nullptr);

    // Replaces the skin: the elements of the previous one are destroyed, the control list is read
    // from the new INI text, then `Changed` is emitted.
    void LoadSkin(const std::string& iniText, std::vector<QImage> pictures);
    void ClearSkin();

    // No skin loaded.
    bool Empty() const { return m_empty; }
    const TSkinIni& Ini() const { return m_ini; }
    const TSkinControlList& Controls() const { return m_controls; }
    // The picture at `index`, or a null image.
    QImage Picture(int index) const;

    QColor BtnFace() const { return m_btnFace; }
    QColor BtnText() const { return m_btnText; }
    QColor BtnShadow() const { return m_btnShadow; }
    QColor Window() const { return m_window; }

    // 0x00BBGGRR to a colour.
    static QColor FromColorRef(int32_t bgr);

Q_SIGNALS:
    void Changed();

private:
    TSkinIni m_ini;
    std::vector<QImage> m_pictures;
    TSkinControlList m_controls;
    bool m_empty = true;
    QColor m_btnFace, m_btnText, m_btnShadow, m_window;
};
