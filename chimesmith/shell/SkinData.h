// TSkinData: the program's one skin, from the skin container compiled into the program. It
// exposes the skin's INI text, its values and its pictures by name (the skinned controls read
// their element sections from it), and dresses the application: a palette from SKINCOLORS and the
// skin style (TSkinStyle), which draws the element sections on the widgets that name them in their
// "skinElement" property (SetSkinElement). A container that cannot be read leaves the built-in look.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <memory>

#include "chimesmith/shell/SkinContainer.h"

class QApplication;
class QTranslator;
class QWidget;

namespace chimesmith {

class TSkinData {
public:
    // The compiled-in skin; CurLang from the machine-wide product key.
    TSkinData();
    // A skin from packed bytes (tests, other skins).
    TSkinData(const QByteArray& packed, int curLang);
    ~TSkinData();

    static TSkinData* Instance();
    static void SetInstance(TSkinData* instance);

    bool IsLoaded() const { return m_loaded; }
    // The INI text of the skin ("skin.ini"), empty when no skin is loaded.
    QByteArray IniText() const;
    // A picture of the container by its file name ("msg_warning.png"); null when missing.
    QImage Picture(const QString& name) const;
    // A value of the skin's INI (section and key ignore case).
    QString Value(const QString& section, const QString& key, const QString& def = {}) const;
    QStringList Sections() const;

    QPalette Palette() const;
    // The pack's own texts (standard buttons, edit menus) in Japanese for CurLang 6 and 7.
    bool UsesJapaneseResourceStrings() const { return m_japanese; }

    // Dresses the application with the skin (the built-in look when none is loaded).
    void Apply(QApplication& app);

    // The bytes of the compiled-in skin container.
    static QByteArray CompiledSkin();

private:
    void Load(const QByteArray& packed);

    bool m_loaded = false;
    bool m_japanese = false;
    SkinContainer m_container;
    QHash<QString, QHash<QString, QString>> m_ini;  // lower-case section -> lower-case key -> value
    QStringList m_sections;
    std::unique_ptr<QTranslator> m_resourceStrings;
};

// Names the skin element that dresses the widget.
void SetSkinElement(QWidget* widget, const char* element);

}  // namespace chimesmith
