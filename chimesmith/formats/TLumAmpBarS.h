// A level bar: a horizontal meter of Value between Min and Max with a peak mark that holds for a
// moment and then falls back. Fed with the recorder's levels. UI thread.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

class TLumAmpBarS : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 1000;

    explicit TLumAmpBarS(QWidget* parent = nullptr);

    // Clamped into Min..Max.
    void SetValue(int value);
    int Value() const { return m_value; }
    void SetMin(int min);
    int Min() const { return m_min; }
    void SetMax(int max);
    int Max() const { return m_max; }
    // 0 a plain bar; 1 a bar of segments.
    void SetStyle(int style);
    int Style() const { return m_style; }
    // 0 none, 1 a single line.
    void SetBorderStyle(int style);
    int BorderStyle() const { return m_borderStyle; }
    // The highest value shown within the hold time.
    int Peak() const { return m_peak; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_value = 0;
    int m_min = 0;
    int m_max = 32767;
    int m_style = 0;
    int m_borderStyle = 1;
    int m_peak = 0;
    QElapsedTimer m_peakAge;
};
