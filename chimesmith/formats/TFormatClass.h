// The output-format model behind the save dialog: it fills the dialog's format controls for the
// chosen output format, keeps the choices in the registry ("FormatOptions", "MP3Options",
// "OGGOptions" under the product key) and puts the chosen format on the editor's audio-file object
// before each save. UI thread.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/TernRegistry.h"
#include "chimesmith/formats/OutputFormats.h"
#include "interfaces/suite_files.h"
#include "platform/com/com.h"

class TfrmMP3AdvPW3;
class TfrmOggAdvGN3;

// The save dialog's controls that the model takes over. The radio buttons of `gbFormat` carry
// their format in the property "Tag".
struct TFormatControls {
    QListWidget* ListView1 = nullptr;  // sample rates (WMA: profiles)
    QListWidget* ListView2 = nullptr;  // bitrates or sample sizes
    QWidget* pnlFrequency = nullptr;
    QWidget* pnlBitrate = nullptr;
    QLabel* lblFrequencyHeader = nullptr;
    QLabel* lblBitrateHeader = nullptr;
    QComboBox* ChannelsBox = nullptr;  // WMA filters
    QComboBox* FreqBox = nullptr;
    QComboBox* BitrateBox = nullptr;
    QComboBox* ChannelsBox1 = nullptr;  // layouts
    QPushButton* btnAdv = nullptr;
    QLabel* lblFormat = nullptr;
    QGroupBox* gbFormat = nullptr;
    QRadioButton* rbWMA = nullptr;
    QGroupBox* gbChannels = nullptr;
    QLabel* lblChannels = nullptr;
    QLabel* lblBit = nullptr;
    QLabel* lblFreq = nullptr;
};

class TFormatClass {
public:
    static constexpr int kProductCode = 39;
    static constexpr const char* kTagProperty = "Tag";

    TFormatClass();
    ~TFormatClass();
    TFormatClass(const TFormatClass&) = delete;
    TFormatClass& operator=(const TFormatClass&) = delete;

    // Called after a change of format, layout, bitrate or an Advanced dialog, and after a change
    // of sample rate when the format is AMR.
    std::function<void()> m_onChange;

    // "Sample size", "Bitrate", "Quality", "Sample rate", "Preset", "Channels", "WMA Format Filter".
    void SetCaptions(const QStringList& captions);
    void Bind(const TFormatControls& controls, IAudioFile3* audioFile, int productCode, TfrmMP3AdvPW3* mp3Dialog,
              TfrmOggAdvGN3* oggDialog);

    // Puts the format with the current choices on the audio-file object; returns its format text.
    QString ApplyFormat(int32_t format);
    void SetExtension();
    QString Extension() const { return m_extension; }
    int32_t Format() const { return m_format; }
    int Channels() const { return m_channels; }
    static int32_t EditorFormatType(int32_t format) { return OutputFormats::EditorFormatType(format); }

    int SelectedSampleRate();
    int SelectedBitrate();
    int SelectedSampleSize() { return SelectedBitrate(); }
    uint32_t ChannelMask() const { return OutputFormats::ChannelMask(m_format, m_channels); }
    int ChannelCount() const { return OutputFormats::ChannelCount(ChannelMask()); }
    // The kbit/s of the selected WMA profile (0 without one).
    int SelectedWmaBitrate() const;
    IAudioFormatMP3* Mp3Settings() const { return m_mp3; }

    void FillSampleRates(int32_t format);
    void FillBitrates(int32_t format);
    void FillChannels(int32_t format);
    void FillWmaProfiles();
    void RefreshLists(int32_t format);
    void ShowControlsForFormat(int32_t format);

    void OnFormatClick(QRadioButton* button);
    void OnLayoutChange();
    void OnSampleRateSelect(int row);
    void OnBitrateSelect(int row);
    void OnFilterChange();
    void OnAdvancedClick();

private:
    void AttachSelectHandlers();
    void DetachSelectHandlers();
    void ReadWmaProfiles();
    void ApplyWmaQuery(const QString& query);
    void LoadMp3Options();
    void SaveMp3Options();
    void ResetMp3Presets();
    void ShowFormatText(const QString& text);
    QString AudioFileFormatText();
    void CheckFormatButton();
    void SelectRow(QListWidget* list, int row);
    int Selected(QListWidget* list, int fallback);

    TFormatControls m_c;
    CComPtr<IAudioFile3> m_audioFile;
    int m_productCode = kProductCode;
    int32_t m_format = ofMP3;
    int m_channels = 1;
    std::vector<QString> m_wmaProfiles;  // the filtered profiles' names, in order
    QString m_extension;
    std::unique_ptr<chimesmith::TernRegistry> m_oggOptions, m_mp3Options, m_formatOptions;
    CComPtr<IAudioFormatMP3> m_mp3;
    CComPtr<IAudioFormatAAC> m_aac;
    CComPtr<IAudioFormatWMA> m_wma;
    QStringList m_captions;
    int m_rateIndex = -1;
    int m_bitrateIndex = -1;
    TfrmMP3AdvPW3* m_mp3Dialog = nullptr;
    TfrmOggAdvGN3* m_oggDialog = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_rateConnection, m_bitrateConnection;
    QRect m_channelsGeometry;  // the channel group as designed
};
