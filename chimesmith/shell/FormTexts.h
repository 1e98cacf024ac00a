// Every form's built-in English texts, registered once per form: numbered texts "IDS_<n>" and
// control texts "<control>.<Property>" (Caption, Hint). The language file translates the same keys.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <initializer_list>

namespace chimesmith {

struct FormText {
    const char* key;
    const char* english;
};

using FormTextList = QList<QPair<QString, QString>>;

// Registers the form's table (a static object in the form's source file).
class FormTextTable {
public:
    FormTextTable(const char* form, std::initializer_list<FormText> texts);
};

// Form name -> its keys and English texts, in registration order.
const QMap<QString, FormTextList>& AllFormTexts();
// The English text of one key, empty when the form or the key is unknown.
QString EnglishText(const QString& form, const QString& key);

}  // namespace chimesmith
