// TLanguageData: the language dispatcher every form's language component is bound to. Seven
// languages (1 English, 2 Russian, 3 German, 4 French, 5 Spanish, 6 Italian, 7 Japanese); English
// is built into each form (FormTexts.h), the others come from the UTF-8 language file beside the
// program (".sib", else ".sil"): "[Form]" sections with "<key>.<lang>=<text>" lines, "\n" for a
// line break. A text the active language lacks reads in English.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QTranslator;
class QWidget;

namespace chimesmith {

class TLanguageData {
public:
    static constexpr int LanguageCount = 7;
    static constexpr int English = 1;
    static constexpr int Japanese = 7;

    // Reads CurLang of the machine-wide product key and the language file beside `programPath`.
    explicit TLanguageData(const QString& programPath);
    ~TLanguageData();

    // The process's instance (made by start-up), or null.
    static TLanguageData* Instance();
    static void SetInstance(TLanguageData* instance);

    // 1 to 7.
    int ActiveLanguage() const { return m_active; }
    // The language file that was loaded, empty when none.
    const QString& LanguageFile() const { return m_file; }
    // The two-letter code of a language number ("en" ... "ja").
    static QString LanguageCode(int language);

    // The text of `key` on `form` in the active language; English when it lacks one; empty
    // when the key is unknown.
    QString Text(const QString& form, const QString& key) const;
    // The text in one language as the file has it (English: the built-in text).
    QString TextIn(const QString& form, const QString& key, int language) const;

    // The language file's path for a program path: ".sib" when it exists, else ".sil", else empty.
    static QString FindLanguageFile(const QString& programPath);
    // The language CurLang selects when a language file was loaded.
    static int LanguageOfCurLang(int curLang);

    // The module's own component "Lang": the standard boxes' button captions in the active
    // language, for the application's translators (installed while this module lives).
    void InstallStandardTexts();

private:
    void Load(const QString& file);

    std::unique_ptr<QTranslator> m_standardTexts;
    int m_active = English;
    QString m_file;
    // form -> key -> text per language (index 0 = English, unused)
    QHash<QString, QHash<QString, std::array<QString, LanguageCount>>> m_texts;
};

// A form's language component: the form's texts through the dispatcher.
class TsiLang {
public:
    explicit TsiLang(QString form) : m_form(std::move(form)) {}

    // "IDS_<id>" in the active language (empty when missing).
    QString Text(int id) const;
    QString Value(const QString& key) const;
    // Puts every "<control>.<Property>" text of the form on the named children of `root` (the
    // form's own name addresses `root`): Caption as the text or title, Hint as the tool tip.
    void Apply(QWidget* root) const;

private:
    QString m_form;
};

// The machine-wide language choice CurLang (0 English ... 6 Japanese), 0 when missing.
int ReadCurLang();

}  // namespace chimesmith
