/*
 * Takes the single shared splash through its life, from calls made before it exists to its
 * closing, and checks how the progress value moves in between.
 */
#include <gtest/gtest.h>

#include <QProgressBar>

#include "TestApp.h"
#include "chimesmith/shell/SplashForm.h"

using namespace chimesmith;

namespace {

TEST(Splash, ProgressOnlyMovesForwardUnlessRelative)
{
    test::App();
    CloseSplash();  // without a splash: nothing
    SetSplashProgress(50);
    EXPECT_EQ(Splash(), nullptr);
    ShowSplash();
    TSplashForm* splash = Splash();
    ASSERT_NE(splash, nullptr);
    ShowSplash();  // a second call changes nothing
    EXPECT_EQ(Splash(), splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(500, 250));
    EXPECT_EQ(splash->Progress()->value(), 0);
    SetSplashProgress(60);
    SetSplashProgress(40);
    // The later 40 is lower than 60 and is ignored.
    EXPECT_EQ(splash->Progress()->value(), 60);
    // Relative values are added: 60 and 40 make 100. The next call would reach 140 and is held at
    // 100.
    SetSplashProgress(40, true);
    EXPECT_EQ(splash->Progress()->value(), 100);
    SetSplashProgress(40, true);
    EXPECT_EQ(splash->Progress()->value(), 100);
    CloseSplash();
    EXPECT_EQ(Splash(), nullptr);
}

}  // namespace
