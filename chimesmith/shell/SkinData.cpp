/*
 * Unpacks a skin, parses its INI text into a lookup table and dresses the application from it.
 * Construction does all the reading; m_loaded turns true at the end of Load, and until then the
 * picture, text and palette getters give empty or standard results. Apply needs the application
 * object and reads the same table through Value, directly and by way of Palette and
 * TSkinStyle::ReadLooks. The shared instance is a plain pointer that the caller sets and owns.
 */
#include "chimesmith/shell/SkinData.h"

#include <QApplication>
#include <QDebug>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/SkinStyle.h"

namespace chimesmith {

namespace {

TSkinData*& InstancePointer()
{
    static TSkinData* instance = nullptr;
    return instance;
}

// The pack's own texts (Qt's standard buttons and edit menus) in Japanese.
class JapaneseResourceStrings : public QTranslator {
public:
    // Looks up by source text alone, whatever the context, so "Cancel" is translated wherever it
    // appears. An unknown text gives a null string, which tells Qt to go on to the next translator
    // or the source text.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        static const QHash<QString, QString> table = {
            {"OK", "OK"},
            {"Cancel", "キャンセル"},
            {"&Yes", "はい(&Y)"},
            {"&No", "いいえ(&N)"},
            {"Yes to &All", "すべてはい(&A)"},
            {"N&o to All", "すべていいえ(&O)"},
            {"Abort", "中止"},
            {"Retry", "再試行"},
            {"Ignore", "無視"},
            {"Close", "閉じる"},
            {"Help", "ヘルプ"},
            {"Save", "保存"},
            {"&Undo", "元に戻す(&U)"},
            {"&Redo", "やり直し(&R)"},
            {"Cu&t", "切り取り(&T)"},
            {"&Copy", "コピー(&C)"},
            {"&Paste", "貼り付け(&P)"},
            {"Delete", "削除"},
            {"Select All", "すべて選択"},
        };
        return table.value(QString::fromUtf8(source));
    }
    // With no translation file loaded the base class would report empty, and Qt announces a
    // language change just for translators that aren't.
    bool isEmpty() const override { return false; }
};

}  // namespace

TSkinData::TSkinData() : TSkinData(CompiledSkin(), ReadCurLang()) {}

TSkinData::TSkinData(const QByteArray& packed, int curLang) : m_japanese(curLang == 6 || curLang == 7) { Load(packed); }

TSkinData::~TSkinData()
{
    // Members are destroyed after this body, so Qt drops its pointer while the translator is still
    // whole.
    if (m_resourceStrings) QCoreApplication::removeTranslator(m_resourceStrings.get());
}

TSkinData* TSkinData::Instance() { return InstancePointer(); }

void TSkinData::SetInstance(TSkinData* instance) { InstancePointer() = instance; }

void TSkinData::Load(const QByteArray& packed)
{
    QString error;
    if (!m_container.Unpack(packed, &error)) {
        qWarning("skin: %s; using the built-in look", qUtf8Printable(error));
        return;
    }
    const QByteArray ini = m_container.Find(QStringLiteral("skin.ini"));
    if (ini.isEmpty()) {
        qWarning("skin: the container holds no skin.ini; using the built-in look");
        return;
    }
    QString section;
    for (const QByteArray& raw : ini.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // The trim above also removes the carriage return of a CRLF line, which the split at '\n'
        // leaves behind.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            // Tested before the next line creates the section, so a repeated header is listed
            // once, in its first spelling, and its keys join the earlier ones.
            if (!m_ini.contains(section.toLower())) m_sections << section;
            // Creates the section even if no key follows.
            m_ini[section.toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Splits at the first '=', so "Key = a=b" stores "a=b" under "key". Lines without a key or
        // ahead of the first section are dropped; a repeated key takes the later value.
        if (eq > 0 && !section.isEmpty())
            m_ini[section.toLower()][line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    m_loaded = true;
}

QByteArray TSkinData::IniText() const { return m_loaded ? m_container.Find(QStringLiteral("skin.ini")) : QByteArray(); }

QImage TSkinData::Picture(const QString& name) const
{
    // The container may have been unpacked and still lack skin.ini; its pictures then stay unused
    // too.
    if (!m_loaded) return {};
    const QByteArray data = m_container.Find(name);
    return data.isEmpty() ? QImage() : QImage::fromData(data, "PNG");
}

QString TSkinData::Value(const QString& section, const QString& key, const QString& def) const
{
    const auto s = m_ini.constFind(section.toLower());
    if (s == m_ini.constEnd()) return def;
    return s->value(key.toLower(), def);
}

QStringList TSkinData::Sections() const { return m_sections; }

QPalette TSkinData::Palette() const
{
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    if (!m_loaded) return palette;
    static const QList<QPair<const char*, QPalette::ColorRole>> roles = {
        {"Window", QPalette::Window},
        {"WindowText", QPalette::WindowText},
        {"Base", QPalette::Base},
        {"AlternateBase", QPalette::AlternateBase},
        {"Text", QPalette::Text},
        {"Button", QPalette::Button},
        {"ButtonText", QPalette::ButtonText},
        {"Highlight", QPalette::Highlight},
        {"HighlightedText", QPalette::HighlightedText},
        {"Light", QPalette::Light},
        {"Mid", QPalette::Mid},
        {"Dark", QPalette::Dark},
        {"ToolTipBase", QPalette::ToolTipBase},
        {"ToolTipText", QPalette::ToolTipText},
        {"PlaceholderText", QPalette::PlaceholderText},
        {"Link", QPalette::Link},
    };
    for (const auto& [name, role] : roles) {
        // A missing key gives an empty string and thus an invalid colour, which leaves the style's
        // own in place. A valid one is set for all colour groups, disabled included.
        const QColor colour(Value(QStringLiteral("SKINCOLORS"), QString::fromLatin1(name)));
        if (colour.isValid()) palette.setColor(role, colour);
    }
    return palette;
}

void TSkinData::Apply(QApplication& app)
{
    // Runs ahead of the skin test, so the built-in look gets the Japanese texts as well; the
    // pointer test keeps a second Apply from installing another translator.
    if (m_japanese && !m_resourceStrings) {
        m_resourceStrings = std::make_unique<JapaneseResourceStrings>();
        QCoreApplication::installTranslator(m_resourceStrings.get());
    }
    if (!m_loaded) {
        app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        app.setPalette(app.style()->standardPalette());
        return;
    }
    // The application takes ownership of the style, which gets its own table of looks and doesn't
    // refer back to this object.
    app.setStyle(new TSkinStyle(TSkinStyle::ReadLooks(*this)));
    // Must follow setStyle, because Palette starts from the current style's standard palette.
    app.setPalette(Palette());
    const QString family = Value(QStringLiteral("FORMINFO"), QStringLiteral("Font"));
    const int points = Value(QStringLiteral("FORMINFO"), QStringLiteral("FontSize")).toInt();
    if (!family.isEmpty() && points > 0) app.setFont(QFont(family, points));
}

void SetSkinElement(QWidget* widget, const char* element)
{
    // Best set before the widget is first shown: drawing reads the property each time, but the
    // palette is set when Qt polishes the widget.
    widget->setProperty("skinElement", QString::fromLatin1(element));
}

}  // namespace chimesmith
