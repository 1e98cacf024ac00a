/*
 * Checks how a help argument turns into a page and that the window then shows that page, using the
 * page tree on disk that CHIMESMITH_HELP_PAGES points to. The first two tests need only file
 * lookups. The window test calls App() first, because Qt allows no widget before an application
 * object exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>

#include "chimesmith/helpviewer/HelpViewer.h"

using chimesmith::help::HelpViewerWindow;
using chimesmith::help::ResolveHelpArgument;

namespace {

const QString kPages = QStringLiteral(CHIMESMITH_HELP_PAGES);

// QApplication keeps references to argc and argv for its whole life, so they are static like the
// application itself.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "chimesmith_helpviewer_tests";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps a platform that the environment already chose. The variable must
    // be set before the application is constructed, since Qt reads it there.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

TEST(HelpViewer, TheArgumentPicksThePage)
{
    struct Case {
        QString argument;
        QString page;  // relative to the pages, empty for none
    };
    // A missing topic or one that climbs out of the folder falls back to index.htm, while a folder
    // that does not exist gives no page even with a topic. Backslashes count as separators.
    const Case cases[] = {
        {kPages, "index.htm"},
        {kPages + "::/Soundbench/Chimesmith/Effects/Amplify.htm", "Soundbench/Chimesmith/Effects/Amplify.htm"},
        {kPages + "::Soundbench\\Chimesmith\\ProgramInterface.htm", "Soundbench/Chimesmith/ProgramInterface.htm"},
        {kPages + "::/missing.htm", "index.htm"},
        {kPages + "::/../../../../etc/passwd", "index.htm"},
        {kPages + "/Mobile.htm", "Mobile.htm"},
        {"/nonexistent::/a.htm", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto location = ResolveHelpArgument(c.argument);
        // The empty case is handled apart, because joining an empty name would yield the help
        // folder's own path instead of no page.
        EXPECT_EQ(location.page, c.page.isEmpty() ? QString() : QFileInfo(kPages + "/" + c.page).absoluteFilePath())
            << c.argument.toStdString();
    }
}

TEST(HelpViewer, EveryTopicTheProgramOpensHasAPage)
{
    const char* topics[] = {
        "Soundbench/Chimesmith/ProgramInterface.htm",
        "Appendix/FileFormatSettings/MP3settings.htm",
        "Appendix/FileFormatSettings/OGGVorbissettings.htm",
        "Mobile.htm",
        "Soundbench/Chimesmith/SaveDialog.htm",
        "Soundbench/Chimesmith/RecordingSettings.htm",
    };
    for (const char* topic : topics) EXPECT_TRUE(QFileInfo(kPages + "/" + topic).isFile()) << topic;
    const char* effects[] = {"overview", "Amplify", "Fadein",       "Normalize", "Compressor", "Expander", "Flanger",
                             "Chorus",   "Delay",   "Phaser",       "Vibrato",   "Reverb",     "Stretch",  "Pitch",
                             "Reverse",  "Invert",  "NoiseRemover", "Notch",     "Pass",       "Shelf",    "PeakEQ"};
    for (const char* effect : effects)
        EXPECT_TRUE(QFileInfo(kPages + "/Soundbench/Chimesmith/Effects/" + effect + ".htm").isFile()) << effect;
}

TEST(HelpViewer, TheWindowShowsTheTopicsPage)
{
    App();
    const auto location = ResolveHelpArgument(kPages + "::/Soundbench/Chimesmith/Effects/Reverb.htm");
    HelpViewerWindow window(location);
    EXPECT_EQ(window.ShownPage(), location.page);
    EXPECT_EQ(window.windowTitle(), "Reverb - Chimesmith Help");
}

}  // namespace
