// One button of TLumAnimateButtons: its selection animation (phase 0 .. 1 and state), its flags,
// size and rectangle, caption, hint and pictures. Owned by the button bar.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class TLumAnimateButton {
public:
    enum State { Growing = 0, Shrinking = 1, Idle = 2, Selected = 3, Down = 4 };
    enum ChangeKind { SelectionChanged = 0, DownChanged = 1 };
    using ChangeHandler = std::function<void(TLumAnimateButton*, ChangeKind)>;

    TLumAnimateButton(int index, ChangeHandler onChange) : m_index(index), m_onChange(std::move(onChange)) {}

    // Only when it differs and the button is enabled; reports a selection change.
    void SetSelected(bool selected);
    // When it differs: state Down or Idle, phase 0; reports a down change.
    void SetDown(bool down);
    // Moves a growing or shrinking phase by `step`, ending in Selected or Idle.
    void Advance(double step);
    bool IsAnimating() const { return m_state == Growing || m_state == Shrinking; }

    int Index() const { return m_index; }
    double m_phase = 0.0;
    bool m_selected = false;
    bool m_down = false;
    bool m_enabled = true;
    double m_width = 0.0, m_height = 0.0;
    State m_state = Idle;
    QRect m_rect;
    QString m_caption;
    QString m_hint;
    QImage m_picture;
    QImage m_selectPicture;

private:
    int m_index;
    ChangeHandler m_onChange;
};
