// Small makers of the forms' controls: a control placed at its pixel geometry and named so that
// tests and the language file find it by its object name.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>

namespace formwidgets {

// A push button that Enter does not press unless it is made the default.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

}  // namespace formwidgets
