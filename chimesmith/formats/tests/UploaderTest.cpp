/*
 * Runs the uploader program as a separate process and checks its exit status, the copied bytes and
 * the remembered folder. The status is 0 for a copy, 1 for a failed one and 2 for wrong arguments.
 */
#include <QDir>
#include <QFile>

#include "FormatsFixture.h"
#include "chimesmith/formats/RingtoneUploader.h"

using namespace formatstest;

TEST(Uploader, CopiesTheRingtoneIntoTheChosenFolderAndRemembersIt)
{
    App();
    const std::string ringtone = Temp("Tone.mp3");
    {
        // The block closes the file, so its bytes are written out before the other process reads
        // them.
        QFile f(QString::fromStdString(ringtone));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID3 a ringtone");
    }
    const std::string phone = Temp("phone/Ringtones");
    QDir().mkpath(QString::fromStdString(phone));
    const std::string uploader = testsupport::BuildDir() + "/bin/chimesmith-uploader";
    EXPECT_EQ(testsupport::RunTool({uploader, ringtone, "--folder", phone}), 0);
    EXPECT_EQ(testsupport::ReadAll(phone + "/Tone.mp3"), testsupport::ReadAll(ringtone));
    // Read in this process, so the folder must have been stored outside the uploader's own memory.
    EXPECT_EQ(TRingtoneUploader::RememberedFolder().toStdString(), phone);
    // Missing ringtones and folders fail and copy nothing.
    EXPECT_EQ(testsupport::RunTool({uploader, Temp("missing.mp3"), "--folder", phone}), 1);
    EXPECT_EQ(testsupport::RunTool({uploader, ringtone, "--folder", Temp("nowhere")}), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(phone + "/missing.mp3")));
    EXPECT_EQ(testsupport::RunTool({uploader}), 2);
}
