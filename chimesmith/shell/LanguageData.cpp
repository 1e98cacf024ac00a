/*
 * Supplies form texts in the active language and falls back to the built-in English ones. The
 * constructor looks for a language file beside the program, loads it into m_texts and picks the
 * language from the registry. TsiLang reads texts through the shared instance, and its Apply
 * writes them into a form's controls by object name. StandardTexts feeds the same data to Qt, so
 * standard buttons are translated as well.
 */
#include "chimesmith/shell/LanguageData.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FormTexts.h"
#include "chimesmith/shell/TernRegistry.h"
#include "chimesmith/shell/TernUtils.h"

namespace chimesmith {

namespace {

// Position plus one is the language number, so "en" is 1 and "ja" is 7. Load also matches these
// codes against the end of each entry's name.
const std::array<const char*, TLanguageData::LanguageCount> kCodes = {"en", "ru", "de", "fr", "es", "it", "ja"};

const char kLangForm[] = "TLanguageData";

// The standard buttons' captions (Qt's source texts) as numbered texts of the module's "Lang".
const FormTextTable kLangTexts(kLangForm, {{"IDS_1", "OK"}, {"IDS_2", "Cancel"}, {"IDS_3", "&Yes"}, {"IDS_4", "&No"}});

class StandardTexts : public QTranslator {
public:
    explicit StandardTexts(const TLanguageData& data) : m_data(data) {}
    // Looks the source text up among the English texts to find its key: "Cancel" leads to IDS_2,
    // whose active translation is returned. A null string tells Qt that this translator has no
    // answer.
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        if (m_data.ActiveLanguage() == TLanguageData::English) return {};
        for (const auto& [key, english] : AllFormTexts().value(QString::fromLatin1(kLangForm)))
            if (english == QLatin1String(source)) return m_data.Text(QString::fromLatin1(kLangForm), key);
        return {};
    }
    // A QTranslator without a loaded file reports itself empty, and Qt would not accept it fully
    // on installation. The texts here come from m_data.
    bool isEmpty() const override { return false; }

private:
    const TLanguageData& m_data;
};

TLanguageData*& InstancePointer()
{
    static TLanguageData* instance = nullptr;
    return instance;
}

// A backslash followed by n becomes a line break, and before another character the backslash is
// dropped, so two become one. A lone backslash at the end stays.
QString Unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A plain widget takes a caption only when it is a window. The specific types are tried first,
// because buttons, labels, groups and menus are widgets too.
void SetCaption(QObject* target, const QString& text)
{
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(target); widget && widget->isWindow())
        widget->setWindowTitle(text);
}

void SetHint(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setToolTip(text);
}

}  // namespace

int ReadCurLang() { return TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).ReadIntegerOr(QStringLiteral("CurLang"), 0); }

TLanguageData::TLanguageData(const QString& programPath)
{
    const int curLang = ReadCurLang();
    const QString file = FindLanguageFile(programPath);
    // Without a file the registry value is not applied, so m_active keeps its initial value.
    if (file.isEmpty()) return;  // the built-in English texts
    Load(file);
    m_file = file;
    m_active = LanguageOfCurLang(curLang);
}

TLanguageData::~TLanguageData()
{
    // The translator holds a reference to this object, so Qt must stop using it before the members
    // go.
    if (m_standardTexts) QCoreApplication::removeTranslator(m_standardTexts.get());
}

void TLanguageData::InstallStandardTexts()
{
    // Repeated calls do nothing, so the translator is installed once.
    if (m_standardTexts) return;
    m_standardTexts = std::make_unique<StandardTexts>(*this);
    QCoreApplication::installTranslator(m_standardTexts.get());
}

TLanguageData* TLanguageData::Instance() { return InstancePointer(); }

// Stores the pointer without taking ownership; the caller must reset it before the object is
// destroyed.
void TLanguageData::SetInstance(TLanguageData* instance) { InstancePointer() = instance; }

QString TLanguageData::LanguageCode(int language)
{
    return language >= 1 && language <= LanguageCount ? QString::fromLatin1(kCodes[language - 1]) : QString();
}

// For "/opt/chimesmith.bin" the candidates are "/opt/chimesmith.sib" and then
// "/opt/chimesmith.sil"; the first one found wins.
QString TLanguageData::FindLanguageFile(const QString& programPath)
{
    const QFileInfo program(programPath);
    const QString stem = program.path() + QLatin1Char('/') + program.completeBaseName();
    for (const char* extension : {".sib", ".sil"}) {
        const QString candidate = stem + QLatin1String(extension);
        if (TERNUTILS::FileExists(candidate) != TERNUTILS::NothingThere) return candidate;
    }
    return {};
}

int TLanguageData::LanguageOfCurLang(int curLang)
{
    // 0 to 6 pick the language of that number + 1; 7 also counts as Japanese; the rest English.
    if (curLang >= 0 && curLang < LanguageCount) return curLang + 1;
    if (curLang == LanguageCount) return Japanese;
    return English;
}

// Reads "[form]" headings and lines such as "btnOk.Caption.de=Text". The last dot splits off the
// code, so this sets slot 2 of key "btnOk.Caption" for the current form. Lines before the first
// heading, without a key or with an unknown code are skipped.
void TLanguageData::Load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return;
    QString form;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            form = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || form.isEmpty()) continue;
        const QString name = line.left(eq).trimmed();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0) continue;
        int language = 0;
        for (int i = 0; i < LanguageCount; ++i)
            if (name.mid(dot + 1) == QLatin1String(kCodes[i])) language = i + 1;
        if (language == 0) continue;
        // Only the first equals sign separates, so later ones belong to the text. Trimming comes
        // before Unescape so that an escaped line break at either end survives. A repeated entry
        // replaces the earlier one.
        m_texts[form][name.left(dot)][language - 1] = Unescape(line.mid(eq + 1).trimmed());
    }
}

QString TLanguageData::TextIn(const QString& form, const QString& key, int language) const
{
    // English comes from the built-in tables even when the file holds an English entry.
    if (language == English) return EnglishText(form, key);
    if (language < 1 || language > LanguageCount) return {};
    const auto formIt = m_texts.constFind(form);
    if (formIt == m_texts.constEnd()) return {};
    const auto keyIt = formIt->constFind(key);
    return keyIt == formIt->constEnd() ? QString() : (*keyIt)[language - 1];
}

QString TLanguageData::Text(const QString& form, const QString& key) const
{
    const QString text = TextIn(form, key, m_active);
    // A missing and a blank translation are treated alike, so a gap in the file shows English and
    // not an empty control.
    return text.isEmpty() ? EnglishText(form, key) : text;
}

QString TsiLang::Value(const QString& key) const
{
    // Before an instance is set, forms still get their English texts.
    if (const TLanguageData* data = TLanguageData::Instance()) return data->Text(m_form, key);
    return EnglishText(m_form, key);
}

QString TsiLang::Text(int id) const { return Value(QStringLiteral("IDS_%1").arg(id)); }

void TsiLang::Apply(QWidget* root) const
{
    const auto it = AllFormTexts().constFind(m_form);
    if (it == AllFormTexts().constEnd() || !root) return;
    for (const auto& entry : *it) {
        const QString& key = entry.first;
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        // Numbered keys such as "IDS_3" have no dot and belong to no control, so they are passed
        // over.
        if (dot <= 0) continue;
        const QString control = key.left(dot);
        const QString property = key.mid(dot + 1);
        // The form's own name stands for the root widget; other names are searched through the
        // whole tree of children. Names with no match are skipped.
        QObject* target = control == m_form ? root : root->findChild<QObject*>(control);
        if (!target) continue;
        if (property == QLatin1String("Caption"))
            SetCaption(target, Value(key));
        else if (property == QLatin1String("Hint"))
            SetHint(target, Value(key));
    }
}

}  // namespace chimesmith
