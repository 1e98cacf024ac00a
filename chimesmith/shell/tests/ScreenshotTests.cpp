// Pictures of the forms for a person to look at (kept in the build's test-artefacts folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SplashForm.h"

using namespace chimesmith;

namespace {

// The platform name is part of the file name, so pictures taken on different platforms do not
// overwrite each other. mkpath also succeeds if the folder is already there.
QString Artefact(const QString& name)
{
    const QString folder = QStringLiteral(CHIMESMITH_ARTEFACTS);
    QDir().mkpath(folder);
    return folder + "/" + QGuiApplication::platformName() + "-" + name;
}

TEST(Screenshots, SplashAndMessageDialogWithTheSkin)
{
    TSkinData skin(TSkinData::CompiledSkin(), 0);
    // The instance is a plain pointer to this local, so it is set back to null before the test
    // ends.
    TSkinData::SetInstance(&skin);
    skin.Apply(test::App());

    ShowSplash();
    SetSplashProgress(60);
    ASSERT_TRUE(Splash()->grab().save(Artefact("splash.png")));
    CloseSplash();

    QImage shot;
    const Answerer previous = SetAnswerer([&shot](const ModalRequest& r) -> std::optional<int> {
        QDialog* dialog = r.dialog;
        // Waits 50 ms inside the dialog's loop so that it is on screen before the grab. The reject
        // then ends the loop; the picture is saved after the call.
        QTimer::singleShot(50, dialog, [dialog, &shot] {
            shot = dialog->grab().toImage();
            dialog->reject();
        });
        return std::nullopt;
    });
    tagTTernMsgDlgParams params;
    params.ExtraButtons << "Continue";
    params.ShowCheckBox = true;
    ShowMessageDlgEx("Free some disk space and click \"Continue\"\nMore at https://example.org/space", mtWarning,
                     MsgBtn(tmbCancel), &params);
    SetAnswerer(previous);
    TSkinData::SetInstance(nullptr);
    // Still null if the timer never ran, which would mean no dialog was shown.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(Artefact("message-dialog.png")));
}

}  // namespace
