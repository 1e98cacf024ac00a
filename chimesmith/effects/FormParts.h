// Small helpers the effect dialogs share: placing a named child control, and a call on the
// editor's transform sub-object.
#pragma once

#include "interfaces/wavepane.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace effects {

template <class W>
W* MakeChild(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// An 80 x 23 push button.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int x, int y)
{
    QPushButton* b = MakeChild<QPushButton>(parent, name, x, y, 80, 23);
    b->setText(caption);
    b->setAutoDefault(false);
    return b;
}

// A word-wrapped label's font made smaller (down to 6 points) until its text fits its height.
inline void FitText(QLabel* label)
{
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    const QRect box(0, 0, label->width(), 100000);
    for (; font.pointSizeF() > 6.0; font.setPointSizeF(font.pointSizeF() - 0.5))
        if (QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, label->text()).height() <= label->height()) break;
    label->setFont(font);
}

// Takes the editor's Transform sub-object and hands it to `call`; S_FALSE without an editor.
template <class F>
HRESULT CallOnEditor(IAudioEditor3* editor, F&& call)
{
    if (!editor) return S_FALSE;
    IAudioEditor3Transform* t = nullptr;
    const HRESULT got = editor->get_Transform(&t);
    if (FAILED(got) || !t) return FAILED(got) ? got : E_POINTER;
    const HRESULT hr = call(t);
    t->Release();
    return hr;
}

}  // namespace effects
