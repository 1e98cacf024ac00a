#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include "TestApp.h"
#include "chimesmith/shell/SkinContainer.h"
#include "chimesmith/shell/SkinData.h"

using chimesmith::SkinContainer;
using chimesmith::TSkinData;

namespace {

TEST(SkinData, TheCompiledSkinCarriesTheElementsTheFormsName)
{
    chimesmith::test::App();
    const TSkinData skin(TSkinData::CompiledSkin(), 0);
    ASSERT_TRUE(skin.IsLoaded());
    for (const char* element : {"bevel", "checkbox", "panel", "resizebutton", "stdlabel", "gauge", "SKINCOLORS",
                                "SKINCONTROLS", "PICTURES", "VERSION", "FORMINFO"})
        EXPECT_TRUE(skin.Sections().contains(QString::fromLatin1(element), Qt::CaseInsensitive)) << element;
    EXPECT_EQ(skin.Value("resizebutton", "type"), "button");
    EXPECT_EQ(skin.Value("SKINCONTROLS", "count"), "0");
    EXPECT_TRUE(skin.IniText().contains("[resizebutton]"));
    const QImage warning = skin.Picture("msg_warning.png");
    EXPECT_EQ(warning.size(), QSize(48, 48));
    EXPECT_TRUE(skin.Picture("missing.png").isNull());
    EXPECT_EQ(skin.Palette().color(QPalette::Highlight), QColor("#3f6b8f"));
    EXPECT_TRUE(skin.StyleSheet().contains("QPushButton[skinElement=\"resizebutton\"] {"));
    EXPECT_TRUE(skin.StyleSheet().contains("QProgressBar[skinElement=\"gauge\"]::chunk"));
    EXPECT_FALSE(skin.UsesJapaneseResourceStrings());
    EXPECT_TRUE(TSkinData(TSkinData::CompiledSkin(), 6).UsesJapaneseResourceStrings());
    EXPECT_TRUE(TSkinData(TSkinData::CompiledSkin(), 7).UsesJapaneseResourceStrings());
    EXPECT_FALSE(TSkinData(TSkinData::CompiledSkin(), 5).UsesJapaneseResourceStrings());
}

TEST(SkinData, ContainerRoundTrip)
{
    const QByteArray packed =
        SkinContainer::Pack({{"skin.ini", "[VERSION]\nName=t\n"}, {"a.png", QByteArray(300, 'x')}});
    SkinContainer container;
    ASSERT_TRUE(container.Unpack(packed));
    EXPECT_EQ(container.Names(), QStringList({"skin.ini", "a.png"}));
    EXPECT_EQ(container.Find("A.PNG"), QByteArray(300, 'x'));
}

TEST(SkinData, DamagedContainersFallBackToTheBuiltInLook)
{
    chimesmith::test::App();
    const QByteArray good = TSkinData::CompiledSkin();
    QRandomGenerator random(20261219);
    int fellBack = 0;
    for (int i = 0; i < 50; ++i) {
        QByteArray bad(good.constData(), good.size());
        switch (i % 5) {
        case 0: bad.truncate(random.bounded(static_cast<int>(bad.size()))); break;  // truncated
        case 1: bad[random.bounded(static_cast<int>(bad.size()))] ^= char(1 + random.bounded(255)); break;
        case 2:  // a burst of noise in the stream
            for (int k = 0; k < 32; ++k)
                bad[8 + random.bounded(static_cast<int>(bad.size() - 8))] = char(random.bounded(256));
            break;
        case 3: bad[4 + random.bounded(4)] = char(random.bounded(256)); break;  // inflated size
        case 4: bad = bad.left(8) + QByteArray(random.bounded(2000), char(random.bounded(256))); break;
        }
        TSkinData skin(bad, 0);
        if (!skin.IsLoaded()) {
            ++fellBack;
            EXPECT_TRUE(skin.IniText().isEmpty());
            EXPECT_TRUE(skin.Picture("msg_warning.png").isNull());
            EXPECT_TRUE(skin.StyleSheet().isEmpty());
        }
        skin.Apply(chimesmith::test::App());
    }
    EXPECT_GE(fellBack, 45);  // a flipped bit may hit a byte zlib ignores; none may crash
    TSkinData(good, 0).Apply(chimesmith::test::App());
}

}  // namespace
