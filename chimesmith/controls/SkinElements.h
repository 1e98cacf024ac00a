// The in-house skin elements: data holders of one skin section each (their keys, in writing order,
// are set up by their constructors). Of the program's controls only TLumDiskInfo reads one
// (TLumDiskInfoSkinData); the others are complete for controls that will read them.
#pragma once

#include "chimesmith/controls/SkinElement.h"

class TTernTimelineSkinData : public TspDataSkinControl {
public:
    explicit TTernTimelineSkinData(std::string name);
};

class TTernEnvelopeSkinData : public TspDataSkinControl {
public:
    explicit TTernEnvelopeSkinData(std::string name);
};

class TLumStoryBoardSkinData : public TspDataSkinControl {
public:
    explicit TLumStoryBoardSkinData(std::string name);
};

class TTernScaleSliderSkinData : public TspDataSkinControl {
public:
    explicit TTernScaleSliderSkinData(std::string name);
};

// Not derived from TTernScaleSliderSkinData.
class TTernScaleSliderSkinData3 : public TspDataSkinControl {
public:
    explicit TTernScaleSliderSkinData3(std::string name);
};

class TLumDiskInfoSkinData : public TspDataSkinControl {
public:
    explicit TLumDiskInfoSkinData(std::string name);
};

class TLumMultyTrimSkinData : public TspDataSkinTrackBarControl {
public:
    explicit TLumMultyTrimSkinData(std::string name);
};

// The selection family: each class checks its data before writing (every check passes).
class TTernSelectionSkinData : public TspDataSkinControl {
public:
    explicit TTernSelectionSkinData(std::string name);
    bool CheckDataCorrect() const { return true; }
    void SaveToFile(TSkinIni& ini) override;
};

class TTernAudioSelectionSkinData : public TTernSelectionSkinData {
public:
    explicit TTernAudioSelectionSkinData(std::string name);
    bool CheckDataCorrect() const { return true; }
    void SaveToFile(TSkinIni& ini) override;
};

class TTernLineSkinData : public TTernSelectionSkinData {
public:
    explicit TTernLineSkinData(std::string name);
    bool CheckDataCorrect() const { return true; }
    void SaveToFile(TSkinIni& ini) override;
};

class TTernGroupLineSkinData : public TTernSelectionSkinData {
public:
    explicit TTernGroupLineSkinData(std::string name);
    bool CheckDataCorrect() const { return true; }
    void SaveToFile(TSkinIni& ini) override;
};

class TLumRelationTVSkinData : public TspDataSkinControl {
public:
    explicit TLumRelationTVSkinData(std::string name);
};

class TLumDeviceSkinData : public TspDataSkinControl {
public:
    explicit TLumDeviceSkinData(std::string name);
};

class TLumThumbnailBrowserData : public TspDataSkinControl {
public:
    explicit TLumThumbnailBrowserData(std::string name);
};

class TLumDiskInfoViewSkinData : public TspDataSkinControl {
public:
    explicit TLumDiskInfoViewSkinData(std::string name);
};

// Has no keyword in the skin's control list.
class TLumTraffGraphicSkinData : public TspDataSkinControl {
public:
    static constexpr int32_t kDefaultAxisColor = 32768;  // 0x008000, green
    explicit TLumTraffGraphicSkinData(std::string name);
};
