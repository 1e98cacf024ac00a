// A vertical column of picture buttons with captions. The button under the mouse grows from its
// small picture to its select picture (abStretch) or cross-fades between the two (abTransparent); a
// clicked button stays down with its down picture; each button's hint shows after a rest. UI thread.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "chimesmith/controls/LumAnimateButton.h"
#include "chimesmith/controls/LumImageList.h"

class TLumSkinData;

class TLumAnimateButtons : public QWidget {
    Q_OBJECT
public:
    enum TLumTypeAnimation { abTransparent = 0, abStretch = 1 };
    static constexpr int kDefaultAnimationTime = 500;  // ms per grow or shrink
    static constexpr int kDefaultAnimationStep = 20;  // ticks per grow or shrink
    static constexpr int kDefaultBtnInterval = 20;  // pixels between buttons
    static constexpr int kHintDelay = 1000;  // ms
    static constexpr QRgb kDisabledText = 0x808080;

    explicit TLumAnimateButtons(QWidget* parent = nullptr);
    ~TLumAnimateButtons() override;

    void SetAnimationType(TLumTypeAnimation type);
    TLumTypeAnimation AnimationType() const { return m_animationType; }
    int ButtonsCount() const { return static_cast<int>(m_buttons.size()); }
    // The lists are held by guarded pointers: a list destroyed elsewhere counts as unset.
    void SetSmallImage(TLumImageList* list);
    void SetSelectImage(TLumImageList* list);
    void SetDownImage(TLumImageList* list);
    TLumImageList* SmallImage() const { return m_small; }
    TLumImageList* SelectImage() const { return m_select; }
    TLumImageList* DownImage() const { return m_down; }
    void SetAnimationTime(int ms);
    int AnimationTime() const { return m_animationTime; }
    // Steps below 1 count as 1.
    void SetAnimationStep(int steps);
    int AnimationStep() const { return m_animationStep; }
    void SetBtnInterval(int pixels);
    int BtnInterval() const { return m_btnInterval; }
    void SetTextOffset(int pixels);
    int TextOffset() const { return m_textOffset; }
    void SetSkinData(TLumSkinData* skin);

    // The button at `index`, or none.
    TLumAnimateButton* GetButton(int index) const;
    int HotIndex() const { return m_hotIndex; }
    int DownIndex() const { return m_downIndex; }
    // The first button whose picture rectangle or caption box holds the point, or -1.
    int HitTest(int x, int y) const;
    // Advances the animating buttons, places every button and repaints (the animation tick).
    void Layout();
    // The animation timer (made at the first mouse move), or none.
    QTimer* AnimationTimer() const { return m_animationTimer; }

Q_SIGNALS:
    void OnClick(int buttonIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Draws one caption centred in `box`.
    virtual void DrawCaption(QPainter& painter, const QRectF& box, const QString& caption, const QColor& colour);

private:
    void SetList(QPointer<TLumImageList>& slot, TLumImageList* list);
    void ListChanged();
    void RebuildButtons();
    void SetButtonCount(int count);
    void ButtonChanged(TLumAnimateButton* button, TLumAnimateButton::ChangeKind kind);
    void DrawButtons(QPainter& painter);
    void DrawCrossFade(QPainter& painter, const TLumAnimateButton& button);
    void HintTimerTick();
    int TextHeight() const;
    double Pitch() const;

    std::vector<std::unique_ptr<TLumAnimateButton>> m_buttons;
    QPointer<TLumImageList> m_small, m_select, m_down;
    QPointer<TLumSkinData> m_skin;
    TLumTypeAnimation m_animationType = abTransparent;
    int m_animationTime = kDefaultAnimationTime;
    int m_animationStep = kDefaultAnimationStep;
    int m_btnInterval = kDefaultBtnInterval;
    int m_textOffset = 0;
    double m_step = 1.0 / kDefaultAnimationStep;
    int m_hotIndex = -1;
    int m_downIndex = -1;
    QTimer* m_animationTimer = nullptr;
    QTimer m_hintTimer;
    QString m_savedHint;
    bool m_rebuild = true;
};
