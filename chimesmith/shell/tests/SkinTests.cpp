/*
 * Checks the skin from its packed bytes to the pixels on screen. SkinContainer packs and unpacks
 * named files, TSkinData reads the settings, pictures and palette from them, and TSkinStyle turns
 * the sections into looks that it draws on widgets marked by SetSkinElement. Apply changes the
 * style of the one shared application, so its effect outlasts a test; the damage test therefore
 * applies the good skin again at its end. Unreadable data must leave an empty skin that can still
 * be applied.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>
#include <QRandomGenerator>

#include "TestApp.h"
#include "chimesmith/shell/SkinContainer.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SkinStyle.h"

using chimesmith::SkinContainer;
using chimesmith::TSkinData;
using chimesmith::TSkinLook;
using chimesmith::TSkinStyle;

namespace {

TEST(SkinData, TheCompiledSkinCarriesTheElementsTheFormsName)
{
    chimesmith::test::App();
    const TSkinData skin(TSkinData::CompiledSkin(), 0);
    ASSERT_TRUE(skin.IsLoaded());
    // Section names are matched without regard to case, as the looks below are keyed in lower
    // case.
    for (const char* element : {"bevel", "checkbox", "panel", "resizebutton", "stdlabel", "gauge", "SKINCOLORS",
                                "SKINCONTROLS", "PICTURES", "VERSION", "FORMINFO"})
        EXPECT_TRUE(skin.Sections().contains(QString::fromLatin1(element), Qt::CaseInsensitive)) << element;
    EXPECT_EQ(skin.Value("resizebutton", "type"), "button");
    EXPECT_EQ(skin.Value("SKINCONTROLS", "count"), "0");
    EXPECT_TRUE(skin.IniText().contains("[resizebutton]"));
    const QImage warning = skin.Picture("msg_warning.png");
    EXPECT_EQ(warning.size(), QSize(48, 48));
    // A name the skin does not hold gives a null image, not an error.
    EXPECT_TRUE(skin.Picture("missing.png").isNull());
    EXPECT_EQ(skin.Palette().color(QPalette::Highlight), QColor("#3f6b8f"));
    const QHash<QString, TSkinLook> looks = TSkinStyle::ReadLooks(skin);
    EXPECT_EQ(looks.value("resizebutton").widgetClass, "QPushButton");
    EXPECT_EQ(looks.value("resizebutton").background, QColor("#f8f9fb"));
    EXPECT_EQ(looks.value("resizebutton").radius, 4);
    EXPECT_EQ(looks.value("gauge").chunk, QColor("#3f6b8f"));
    EXPECT_FALSE(looks.contains("skincolors"));  // no Type: not an element
    EXPECT_FALSE(skin.UsesJapaneseResourceStrings());
    // The second constructor argument decides this: 0 and 5 give false, 6 and 7 give true.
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
    // Names come back in the order they were packed, and the search below ignores case.
    EXPECT_EQ(container.Names(), QStringList({"skin.ini", "a.png"}));
    EXPECT_EQ(container.Find("A.PNG"), QByteArray(300, 'x'));
}

TEST(SkinData, DamagedContainersFallBackToTheBuiltInLook)
{
    chimesmith::test::App();
    const QByteArray good = TSkinData::CompiledSkin();
    // The fixed seed makes each run damage the same places, so a failure can be repeated.
    QRandomGenerator random(20261219);
    int fellBack = 0;
    for (int i = 0; i < 50; ++i) {
        // Built from pointer and length, which copies the bytes and leaves the good skin intact
        // for the end.
        QByteArray bad(good.constData(), good.size());
        // Fifty rounds over five kinds of damage give ten of each.
        switch (i % 5) {
        // The new length is below the old one, so at least one byte is lost; it can be zero.
        case 0: bad.truncate(random.bounded(static_cast<int>(bad.size()))); break;  // truncated
        // XOR with 1 to 255 always changes the byte; 0 would leave it as it was.
        case 1: bad[random.bounded(static_cast<int>(bad.size()))] ^= char(1 + random.bounded(255)); break;
        case 2:  // a burst of noise in the stream
            for (int k = 0; k < 32; ++k)
                bad[8 + random.bounded(static_cast<int>(bad.size() - 8))] = char(random.bounded(256));
            break;
        // Overwrites one of the bytes 4 to 7. The random byte can equal the old one, in which case
        // the skin stays whole and loads.
        case 3: bad[4 + random.bounded(4)] = char(random.bounded(256)); break;  // inflated size
        // Keeps the eight header bytes and follows them with up to 1999 copies of a single byte.
        case 4: bad = bad.left(8) + QByteArray(random.bounded(2000), char(random.bounded(256))); break;
        }
        TSkinData skin(bad, 0);
        if (!skin.IsLoaded()) {
            ++fellBack;
            EXPECT_TRUE(skin.IniText().isEmpty());
            EXPECT_TRUE(skin.Picture("msg_warning.png").isNull());
            EXPECT_TRUE(TSkinStyle::ReadLooks(skin).isEmpty());
        }
        // Applied whether it loaded or not, since the program must be able to start with an empty
        // skin.
        skin.Apply(chimesmith::test::App());
    }
    EXPECT_GE(fellBack, 45);  // a flipped bit may hit a byte zlib ignores; none may crash
    TSkinData(good, 0).Apply(chimesmith::test::App());
}

QColor PixelOf(QWidget& widget, QPoint at)
{
    // Polishing first lets the style set the widget up, so the grab shows its final look. The
    // point is in the picture's pixels.
    widget.ensurePolished();
    return widget.grab().toImage().pixelColor(at);
}

// The compiled skin's colours (skin.ini) drawn on widgets that name its elements.
TEST(SkinData, TheSkinStyleDrawsTheElementsOnTheWidgetsThatNameThem)
{
    QApplication& app = chimesmith::test::App();
    TSkinData skin(TSkinData::CompiledSkin(), 0);
    skin.Apply(app);
    const auto* style = dynamic_cast<const TSkinStyle*>(QApplication::style());
    // The rest of the test calls through this pointer, so it stops here if Apply installed some
    // other style.
    ASSERT_NE(style, nullptr);

    QPushButton button;
    chimesmith::SetSkinElement(&button, "resizebutton");
    button.resize(80, 30);
    // The button has no text, and this point lies inside the border at half height. The next one
    // is the middle of the top edge, clear of the corners rounded by 4 pixels.
    EXPECT_EQ(PixelOf(button, {6, 15}), QColor("#f8f9fb"));  // Background
    EXPECT_EQ(PixelOf(button, {40, 0}), QColor("#b7c0cc"));  // Border
    button.setEnabled(false);
    EXPECT_EQ(PixelOf(button, {6, 15}), QColor("#f0f2f5"));  // DisabledBackground
    button.setDown(true);
    button.setEnabled(true);
    EXPECT_EQ(PixelOf(button, {6, 15}), QColor("#d3e0ec"));  // PressedBackground

    // A tool button's panel by state: under the mouse, checked, pressed (toolbutton section).
    QToolButton tool;
    chimesmith::SetSkinElement(&tool, "toolbutton");
    tool.ensurePolished();
    const std::pair<QStyle::StateFlag, const char*> fills[] = {
        {QStyle::State_MouseOver, "#dfe8f1"}, {QStyle::State_On, "#c9d8e7"}, {QStyle::State_Sunken, "#c9d8e7"}};
    for (const auto& [state, fill] : fills) {
        QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
        // Black is none of the expected colours, so a match proves that the style painted the
        // panel.
        image.fill(Qt::black);
        QStyleOptionToolButton option;
        option.initFrom(&tool);
        option.rect = image.rect();
        // Replaces the state that initFrom took from the widget, leaving exactly one state to test
        // at a time.
        option.state = QStyle::State_Enabled | state;
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, &tool);
        // The painter must be finished before the image is read.
        painter.end();
        EXPECT_EQ(image.pixelColor(15, 15), QColor(fill)) << fill;
    }

    QFrame panel;
    chimesmith::SetSkinElement(&panel, "panel");
    panel.resize(100, 50);
    // The panel owns the field and deletes it.
    auto* field = new QLineEdit(&panel);  // no element: keeps the application's field colours
    field->setGeometry(10, 10, 60, 20);
    // The field covers x 10 to 69 and y 10 to 29, so this point shows the panel itself.
    EXPECT_EQ(PixelOf(panel, {90, 45}), QColor("#eef1f5"));  // Background
    EXPECT_EQ(PixelOf(panel, {50, 0}), QColor("#d3d9e1"));   // Border
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor("#ffffff"));
    EXPECT_EQ(style->LookOf(field), nullptr);

    QProgressBar gauge;
    chimesmith::SetSkinElement(&gauge, "gauge");
    gauge.setTextVisible(false);
    gauge.setRange(0, 100);
    gauge.setValue(50);
    gauge.resize(100, 12);
    // At 50 of 100 the chunk fills about 50 of the 100 pixels: x 25 lies in it and x 75 beyond it.
    // With the text hidden nothing covers either point.
    EXPECT_EQ(PixelOf(gauge, {25, 6}), QColor("#3f6b8f"));  // Chunk over the filled half
    EXPECT_EQ(PixelOf(gauge, {75, 6}), QColor("#dde3ea"));  // Background over the rest

    QListWidget list;
    chimesmith::SetSkinElement(&list, "listview");
    list.ensurePolished();
    EXPECT_EQ(list.palette().color(QPalette::Highlight), QColor("#3f6b8f"));
    EXPECT_EQ(list.palette().color(QPalette::HighlightedText), QColor("#ffffff"));

    QLabel label;  // an element of another kind of widget does not dress it
    chimesmith::SetSkinElement(&label, "resizebutton");
    // The look for resizebutton is meant for QPushButton, as read in the first test, and a QLabel
    // is not one.
    EXPECT_EQ(style->LookOf(&label), nullptr);
}

}  // namespace
