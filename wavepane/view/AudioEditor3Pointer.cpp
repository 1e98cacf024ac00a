// The view's default mouse pointer: a standard pointer by MousePointer, or the cursor image
// named by MouseCustom (MousePointer 99).
#include "wavepane/document/AudioEditor3.h"

#include "platform/ui/Window.h"

#include <QImage>

namespace {

constexpr int kCustomPointer = 99;

// The standard pointer of a MousePointer value (the arrow for values without one).
int StandardPointer(int value)
{
    static constexpr int kPointers[] = {
        IDC_ARROW,    IDC_ARROW,  IDC_CROSS,   IDC_IBEAM, IDC_ICON, IDC_SIZEALL,     IDC_SIZENESW, IDC_SIZENS,
        IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT,  IDC_NO,   IDC_APPSTARTING, IDC_HELP,     IDC_SIZE};
    return value >= 0 && value < int(std::size(kPointers)) ? kPointers[value] : IDC_ARROW;
}

std::unique_ptr<QImage> LoadPointerImage(BSTR path)
{
    const std::string name = BstrToUtf8(path);
    if (name.empty()) return nullptr;
    auto image = std::make_unique<QImage>(QString::fromStdString(name));
    if (image->isNull()) return nullptr;
    return image;
}

}  // namespace

void CAudioEditor3::LoadDefaultPointer()
{
    if (m_MousePointer == kCustomPointer) {
        // The file's pointer only when it loads; otherwise the pointer stays.
        if (auto image = LoadPointerImage(m_MouseCustom)) m_CustomCursor = std::move(image);
        if (m_CustomCursor && m_pWindow) m_pWindow->SetCursorImage(*m_CustomCursor);
        return;
    }
    m_CustomCursor.reset();
    m_DefaultCursor = StandardPointer(m_MousePointer);
    if (m_pWindow) m_pWindow->SetCursor(m_DefaultCursor);
}

void CAudioEditor3::LoadCustomPointer(BSTR path)
{
    auto image = LoadPointerImage(path);
    if (!image) return;
    m_MouseCustom = CComBSTR(path);
    if (m_MousePointer != kCustomPointer) return;
    m_CustomCursor = std::move(image);
    if (m_pWindow) m_pWindow->SetCursorImage(*m_CustomCursor);
}
