/*
 * Feeds a table of codes to ReportEditorError and reads back the thread's COM error object, so the
 * returned HRESULT and the published details are checked together. Each pass clears that object,
 * makes the report and then takes the object with GetErrorInfo, which also removes it from the
 * thread. A second test covers code 0, which succeeds and publishes nothing.
 */
#include "wavepane/document/EditorErrors.h"

#include <gtest/gtest.h>

namespace {

struct ErrorRow {
    int code;
    uint32_t hr;
    const char* message;
};

// 25, -1 and 1000 share one HRESULT and one text, so a code far outside the table is still
// reported as an error.
const ErrorRow kRows[] = {
    {1, 0x80040301, "Busy error."},
    {2, 0x80040302, "Memory error."},
    {3, 0x80040303, "File access error."},
    {4, 0x80040304, "File format error."},
    {5, 0x80040305, "Video format unsupported."},
    {6, 0x80040306, "Audio format unsupported."},
    {7, 0x80040307, "Invalid operation."},
    {8, 0x80040308, "Invalid argument."},
    {9, 0x80040309, "Control not installed."},
    {10, 0x8004030A, "Index out of range."},
    {11, 0x80040401, "QuickTime container not correct."},
    {12, 0x80040402, "QuickTime video description not correct."},
    {13, 0x80040403, "QuickTime audio description not correct."},
    {14, 0x80040404, "QuickTime audio codec not installed."},
    {15, 0x80040405, "QuickTime video codec is not installed."},
    {16, 0x80040501, "AVI container not correct."},
    {17, 0x80040502, "ACM audio codec is not installed."},
    {18, 0x80040503, "ACM video codec is not installed."},
    {19, 0x80040601, "DVD content protected data."},
    {20, 0x80040701, "Output Driver error."},
    {21, 0x80040702, "Input Driver error."},
    {22, 0x80040703, "Mixer Driver error."},
    {23, 0x80040704, "Aspi Driver error."},
    {24, 0x80040705, "The stream is closed or unavailable."},
    {25, 0x80040300, "Unexpected error."},
    {-1, 0x80040300, "Unexpected error."},
    {1000, 0x80040300, "Unexpected error."},
};

// Frees s after converting it, so the caller may reuse the variable for the next getter but must
// not read the old string again.
std::string Text(BSTR s)
{
    std::string t = BstrToUtf8(s);
    SysFreeString(s);
    return t;
}

TEST(EditorErrors, EveryRowPublishesItsErrorInfo)
{
    for (const ErrorRow& row : kRows) {
        // An object left by an earlier call would satisfy GetErrorInfo even if this row published
        // nothing.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(uint32_t(ReportEditorError(row.code)), row.hr) << row.code;
        IErrorInfo* ei = nullptr;
        ASSERT_EQ(GetErrorInfo(0, &ei), S_OK) << row.code;
        ASSERT_NE(ei, nullptr);
        BSTR s = nullptr;
        ei->GetDescription(&s);
        EXPECT_EQ(Text(s), row.message);
        ei->GetSource(&s);
        EXPECT_EQ(Text(s), "Wavepane.AudioEditor3.1");
        GUID g{};
        ei->GetGUID(&g);
        EXPECT_EQ(GuidToString(g), "{E9DCAAEB-3790-40B8-8F3A-3EEA9069E6F5}");
        BSTR help = nullptr;
        ei->GetHelpFile(&help);
        EXPECT_EQ(SysStringLen(help), 0u);
        SysFreeString(help);
        // Starts at 1 so that reading 0 proves the getter wrote it.
        DWORD ctx = 1;
        ei->GetHelpContext(&ctx);
        EXPECT_EQ(ctx, 0u);
        ei->Release();
    }
}

TEST(EditorErrors, CodeZeroTouchesNothing)
{
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(ReportEditorError(0), S_OK);
    IErrorInfo* ei = nullptr;
    // S_FALSE means the thread holds no error object.
    EXPECT_EQ(GetErrorInfo(0, &ei), S_FALSE);
    EXPECT_EQ(ei, nullptr);
}

}  // namespace
