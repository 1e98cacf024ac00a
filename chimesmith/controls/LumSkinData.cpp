/*
 * Turns a skin's INI text and pictures into colours, control elements and images that can be
 * looked up. LoadSkin first falls back to the state ClearSkin sets, then overlays what the INI
 * text defines, and signals at the end, when all of it is in place.
 */
#include "chimesmith/controls/LumSkinData.h"

#include <QPalette>
#include <QApplication>

namespace {
const char* const kColours = "SKINCOLORS";
}

TLumSkinData::TLumSkinData(QObject* parent) : QObject(parent) { ClearSkin(); }

QColor TLumSkinData::FromColorRef(int32_t bgr)
{
    const auto v = static_cast<uint32_t>(bgr);
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void TLumSkinData::ClearSkin()
{
    m_controls.Clear();
    m_ini = TSkinIni();
    m_pictures.clear();
    m_empty = true;
    const QPalette pal = QApplication::palette();
    m_btnFace = pal.color(QPalette::Button);
    m_btnText = pal.color(QPalette::ButtonText);
    m_btnShadow = pal.color(QPalette::Dark);
    m_window = pal.color(QPalette::Base);
}

void TLumSkinData::LoadSkin(const std::string& iniText, std::vector<QImage> pictures)
{
    ClearSkin();
    m_ini.SetText(iniText);
    m_pictures = std::move(pictures);
    auto colour = [&](const char* key, QColor def) {
        // A key the skin lacks keeps the application palette's colour, which ClearSkin has just
        // set.
        return m_ini.ValueExists(kColours, key) ? FromColorRef(m_ini.ReadInteger(kColours, key, 0)) : def;
    };
    m_btnFace = colour("cBtnFace", m_btnFace);
    m_btnText = colour("cBtnText", m_btnText);
    m_btnShadow = colour("cBtnShadow", m_btnShadow);
    m_window = colour("cWindow", m_window);
    m_controls.ReadCtrls(m_ini);
    m_empty = false;
    Q_EMIT Changed();
}

QImage TLumSkinData::Picture(int index) const
{
    return index >= 0 && index < int(m_pictures.size()) ? m_pictures[size_t(index)] : QImage();
}
