/*
 * Collects English texts per form in one shared map, filled by FormTextTable constructors and
 * searched by EnglishText.
 */
#include "chimesmith/shell/FormTexts.h"

namespace chimesmith {

namespace {

// A function-local static exists on first use, so tables constructed during static initialisation
// in other source files can register in whatever order they run.
QMap<QString, FormTextList>& Tables()
{
    static QMap<QString, FormTextList> tables;
    return tables;
}

}  // namespace

FormTextTable::FormTextTable(const char* form, std::initializer_list<FormText> texts)
{
    FormTextList& list = Tables()[QString::fromUtf8(form)];
    for (const FormText& t : texts) list.append({QString::fromUtf8(t.key), QString::fromUtf8(t.english)});
}

const QMap<QString, FormTextList>& AllFormTexts() { return Tables(); }

QString EnglishText(const QString& form, const QString& key)
{
    const auto it = Tables().constFind(form);
    if (it == Tables().constEnd()) return {};
    // If a key was registered twice, the first entry wins.
    for (const auto& [k, english] : *it)
        if (k == key) return english;
    return {};
}

}  // namespace chimesmith
