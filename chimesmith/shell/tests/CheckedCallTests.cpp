/*
 * Checks when a checked call asks the user and what each answer leads to, and that library message
 * boxes reach the same answerer. The answerer and the message box handler outlive the test, so
 * both are reset at its end.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/CheckedCall.h"
#include "chimesmith/shell/TernException.h"
#include "platform/com/com.h"

using namespace chimesmith;

namespace {

HRESULT FailWithInfo()
{
    ICreateErrorInfo* create = nullptr;
    CreateErrorInfo(&create);
    BSTR text = SysAllocStringUtf8("Busy error.");
    create->SetDescription(text);
    SysFreeString(text);
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    // SetErrorInfo takes its own reference, so both local ones are released below while the error
    // object stays available to the caller.
    SetErrorInfo(0, info);
    info->Release();
    create->Release();
    return E_FAIL;
}

TEST(CheckedCall, AFailureNamesTheExpressionAndYesEndsTheOperation)
{
    test::App();
    QList<ModalRequest> asked;
    // The answerer captures this by reference, so each later assignment changes the next reply.
    int answer = IDNO;
    const Answerer previous = SetAnswerer([&](const ModalRequest& r) -> std::optional<int> {
        asked << r;
        return answer;
    });
    // S_FALSE is a success code, so nothing may be asked.
    EXPECT_EQ(CHECKED_CALL(S_FALSE), S_FALSE);
    EXPECT_TRUE(asked.isEmpty());

    EXPECT_EQ(CHECKED_CALL(FailWithInfo()), E_FAIL);  // No: goes on
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains("FailWithInfo()"));
    // This is E_FAIL in hexadecimal.
    EXPECT_TRUE(asked[0].text.contains("80004005"));
    EXPECT_TRUE(asked[0].text.contains("Busy error."));
    EXPECT_EQ(asked[0].buttons.size(), 2);

    answer = IDYES;
    EXPECT_THROW(CHECKED_CALL(E_POINTER), Exception);

    // The libraries' message boxes come the same way.
    InstallLibraryMessageBoxes();
    answer = IDOK;
    EXPECT_EQ(MessageBox(nullptr, "Bellcourt is not registered.", "Wavepane", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(asked.last().text, "Bellcourt is not registered.");
    EXPECT_EQ(asked.last().caption, "Wavepane");
    SetMessageBoxHandler(nullptr);
    SetAnswerer(previous);
}

}  // namespace
