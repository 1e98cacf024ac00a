// A bar that shows how a volume's space divides into used and free space, optionally with a third
// "remaining" part (space a coming job will take out of the free space), with a legend below. The
// volume is measured every 3 seconds off the UI thread. It draws from its skin element
// (TLumDiskInfoSkinData "LumDiscInfo") or, without one, in plain colours. UI thread.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class TLumSkinData;
class TLumDiskInfoSkinData;

class TLumDiskInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollInterval = 3000;  // ms
    static constexpr const char* kSkinDataName = "LumDiscInfo";

    explicit TLumDiskInfo(QWidget* parent = nullptr);

    void SetEnableRemaining(bool on);
    bool EnableRemaining() const { return m_enableRemaining; }
    // Setting the path measures its volume at once.
    void SetDiskLitter(const QString& path) { fillDiskInfo(path); }
    QString DiskLitter() const { return m_diskLitter; }
    void SetCaptionUsed(const QString& c);
    void SetCaptionFree(const QString& c);
    void SetCaptionRemaining(const QString& c);
    QString CaptionUsed() const { return m_captionUsed; }
    QString CaptionFree() const { return m_captionFree; }
    QString CaptionRemaining() const { return m_captionRemaining; }
    // The skin to draw from (its element named SkinDataName()); none draws plain.
    void SetSkinData(TLumSkinData* skin);
    void SetSkinDataName(const QString& name);
    QString SkinDataName() const { return m_skinDataName; }

    // Measures `path`'s volume on a worker thread; until the answer the bar shows all used and
    // "0.0 MB". Nothing for an empty path.
    void fillDiskInfo(const QString& path);
    void setRemainingSpace(double bytes);
    void setDbgUsedSpace(double share);
    void setDbgRemainingSpace(double share);

    double UsedShare() const { return m_usedShare; }
    double RemainingShare() const { return m_remainingShare; }
    QString UsedText() const { return m_usedText; }
    QString FreeText() const { return m_freeText; }
    QString RemainingText() const { return m_remainingText; }
    bool Skinned() const;
    // The control as last drawn.
    QImage Picture() const { return m_picture; }

    // "953.67 MB", "1.86 GB": the size text of a byte count.
    static QString SizeText(double bytes);

Q_SIGNALS:
    // A measurement arrived (or failed) and was shown.
    void Measured();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void GetSkinData();
    void ApplyMeasurement(quint64 sequence, bool ok, uint64_t total, uint64_t freeAvailable);
    void DrawControl(QImage& bitmap);
    void DrawUsedSpace(QPainter& p);
    void DrawFreeSpace(QPainter& p);
    void DrawRemainingSpace(QPainter& p);
    void DrawLegendSpace(QPainter& p);
    QImage Piece(const char* key) const;

    bool m_enableRemaining = false;
    QString m_diskLitter;
    QString m_captionUsed = QStringLiteral("Used");
    QString m_captionFree = QStringLiteral("Free");
    QString m_captionRemaining = QStringLiteral("Remaining");
    QString m_skinDataName = QString::fromLatin1(kSkinDataName);
    QPointer<TLumSkinData> m_skin;
    const TLumDiskInfoSkinData* m_element = nullptr;

    double m_usedShare = 0.0;
    double m_remainingShare = 0.0;
    double m_totalBytes = 0.0, m_usedBytes = 0.0, m_remainingBytes = 0.0, m_freeBytes = 0.0;
    QString m_usedText, m_remainingText, m_freeText;
    QTimer m_timer;
    quint64 m_sequence = 0;
    QImage m_picture;
};
