/*
 * Feeds small RTF texts to the parser and compares the words it draws, their positions and the
 * value it returns. The parser draws through a canvas; the recording one notes each word and
 * passes the call on to a painter, so the widths are those of the fixed test font. RenderBytes
 * returns the height of the text or, when there is none to give, a result code in the same number.
 * Other tests reuse a reader after a failure, pass overlong tokens and run randomly damaged
 * documents.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <random>

#include "GuiTest.h"
#include "chimesmith/controls/RtfCanvas.h"
#include "chimesmith/controls/RtfParser.h"

namespace {

struct Drawn {
    int x, y;
    QString text;
    bool operator==(const Drawn&) const = default;
};

// googletest finds this by argument-dependent lookup and uses it in failure messages, so it must
// stay in the namespace of Drawn.
void PrintTo(const Drawn& d, std::ostream* os)
{
    *os << "(" << d.x << "," << d.y << " \"" << d.text.toStdString() << "\")";
}

// Draws into an image with the fixed test font and records what was drawn where.
class RecordingCanvas : public RtfCanvas {
public:
    explicit RecordingCanvas(int width) : m_image(width, 400, QImage::Format_ARGB32_Premultiplied), m_painter(&m_image)
    {
        m_painter.setFont(guitest::Font(12));
        m_inner = std::make_unique<QPainterRtfCanvas>(&m_painter, width);
    }
    int TextWidth(const QString& t) override { return m_inner->TextWidth(t); }
    int TextHeight(const QString& t) override { return m_inner->TextHeight(t); }
    void TextOut(int x, int y, const QString& t) override
    {
        drawn.push_back({x, y, t});
        m_inner->TextOut(x, y, t);
    }
    int ClipWidth() override { return m_inner->ClipWidth(); }
    std::vector<Drawn> drawn;

private:
    // The order matters: the painter needs the image and the inner canvas needs the painter.
    // Members are destroyed in reverse, so the painter ends before its image.
    QImage m_image;
    QPainter m_painter;
    std::unique_ptr<QPainterRtfCanvas> m_inner;
};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class RtfParserTest : public guitest::GuiFixture {
protected:
    QFontMetrics Metrics() const { return QFontMetrics(guitest::Font(12)); }
};

}  // namespace

TEST_F(RtfParserTest, TwoWordsOnOneLineAfterAFontTable)
{
    RecordingCanvas canvas(200);
    RFTParser reader;
    const int h = reader.RenderBytes(Bytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}Hello world\\par}"), canvas);
    const QFontMetrics fm = Metrics();
    const int helloWidth = fm.horizontalAdvance(QStringLiteral("Hello "));
    EXPECT_EQ(canvas.drawn, (std::vector<Drawn>{{4, 0, "Hello "}, {4 + helloWidth, 0, "world"}}));
    EXPECT_EQ(h, fm.height());
}

TEST_F(RtfParserTest, WrapsAtTheFirstWordThatReachesTheClipWidth)
{
    const QFontMetrics fm = Metrics();
    const int aaa = fm.horizontalAdvance(QStringLiteral("aaa "));
    // Two words fit exactly below the limit; the third reaches it.
    const int width = 4 + 2 * aaa + aaa + 4;
    // The third word would end at 4 + 3 * aaa, exactly 4 pixels short of the width. Reaching that
    // limit is enough to wrap, so each line holds two words.
    RecordingCanvas canvas(width);
    RFTParser reader;
    const int h = reader.RenderBytes(Bytes("{\\rtf1 aaa aaa aaa aaa\\par}"), canvas);
    const int line = fm.height();
    EXPECT_EQ(canvas.drawn,
              (std::vector<Drawn>{{4, 0, "aaa "}, {4 + aaa, 0, "aaa "}, {4, line, "aaa "}, {4 + aaa, line, "aaa"}}));
    EXPECT_EQ(h, 2 * line);
}

TEST_F(RtfParserTest, EscapesAndSpecialCharacters)
{
    struct Case {
        const char* rtf;
        std::vector<QString> words;
    };
    // \'41 is the hex code of 'A' and joins the word without a break; \tab puts a tab inside the
    // word. An unknown destination after \* and the info group leave no text. The three bytes
    // after \bin3 are taken as plain text, so the '}' among them closes no group.
    const Case cases[] = {
        {"{\\rtf1 \\'41x\\'42\\par}", {"AxB"}},
        {"{\\rtf1 a\\{b\\}\\\\c\\par}", {"a{b}\\c"}},
        {"{\\rtf1 \\ldblquote q\\rdblquote\\tab t\\par}", {"\"q\"\tt"}},
        {"{\\rtf1 {\\*\\unknowndest hidden}{\\info{\\title T}}shown\\par}", {"shown"}},
        {"{\\rtf1 \\b bold\\b0\\i  x\\par}", {"bold", "x"}},
        {"{\\rtf1 \\bin3 a}b\\par}", {"a}b"}},
        {"{\\rtf1 line\\\nnext\\par}", {"linenext"}},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(400);
        RFTParser reader;
        const int h = reader.RenderBytes(Bytes(c.rtf), canvas);
        EXPECT_GT(h, 0) << c.rtf;
        std::vector<QString> words;
        // A word is recorded with its trailing space; the comparison drops it, while a tab inside
        // the word stays.
        for (const Drawn& d : canvas.drawn) words.push_back(d.text.trimmed() == d.text ? d.text : d.text.trimmed());
        EXPECT_EQ(words, c.words) << c.rtf;
    }
}

TEST_F(RtfParserTest, ResultCodes)
{
    struct Case {
        const char* rtf;
        int result;
    };
    // A backslash as the last byte reports the end of the file, although the group is still open
    // too. Plain "abc" has no \par and gives kNoLine, while a \par without text still makes a
    // line.
    const Case cases[] = {
        {"{\\rtf1 x}}", RFTParser::ecStackUnderflow},
        {"{\\rtf1 a", RFTParser::ecUnmatchedBrace},
        {"{\\rtf1 \\'4g}", RFTParser::ecInvalidHex},
        {"{\\rtf1 x\\", RFTParser::ecEndOfFile},
        {"abc", RFTParser::kNoLine},
        {"{\\rtf1 \\par}", 0},  // one empty line: the height of one line (checked below)
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(200);
        RFTParser reader;
        const int r = reader.RenderBytes(Bytes(c.rtf), canvas);
        // 0 marks the row whose result is a height; that depends on the font, so it is measured
        // here and not written in the table.
        if (c.result == 0)
            EXPECT_EQ(r, Metrics().height()) << c.rtf;
        else
            EXPECT_EQ(r, c.result) << c.rtf;
    }
    RecordingCanvas canvas(200);
    RFTParser reader;
    EXPECT_EQ(reader.Render("/nonexistent/file.rtf", canvas), RFTParser::ecCantOpen);
}

TEST_F(RtfParserTest, EveryRenderStartsFromAFreshState)
{
    RFTParser reader;
    RecordingCanvas first(200);
    // Fails inside an unclosed font table. If the reader kept that state, the next call would
    // still be skipping text and "text" would not be drawn.
    EXPECT_EQ(reader.RenderBytes(Bytes("{\\rtf1 {\\fonttbl unclosed"), first), RFTParser::ecUnmatchedBrace);
    RecordingCanvas second(200);
    EXPECT_EQ(reader.RenderBytes(Bytes("{\\rtf1 text\\par}"), second), Metrics().height());
    EXPECT_EQ(second.drawn, (std::vector<Drawn>{{4, 0, "text"}}));
}

TEST_F(RtfParserTest, OverlongKeywordsParametersAndWordsAreBounded)
{
    const std::string longKeyword = "{\\rtf1 \\" + std::string(5000, 'k') + " x\\par}";
    const std::string longParam = "{\\rtf1 \\li" + std::string(5000, '9') + " x\\par}";
    // The count doesn't fit in 32 bits and goes far beyond the few bytes that follow it.
    const std::string hugeBin = "{\\rtf1 \\bin99999999999 ab}";
    const std::string longWord = "{\\rtf1 " + std::string(100000, 'w') + "\\par}";
    for (const std::string& rtf : {longKeyword, longParam, hugeBin, longWord}) {
        RecordingCanvas canvas(200);
        RFTParser reader;
        const int r = reader.RenderBytes(Bytes(rtf), canvas);
        EXPECT_TRUE(r == RFTParser::kNoLine || r == RFTParser::ecUnmatchedBrace || r > 8) << r;
        for (const Drawn& d : canvas.drawn) EXPECT_LE(size_t(d.text.size()), RFTParser::kMaxWord + 1);
    }
}

// Mutated documents: no crash (the sanitizer run checks memory), and no file takes a second.
TEST_F(RtfParserTest, MutatedDocumentsNeitherCrashNorHang)
{
    const std::string seeds[] = {
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}\\f0 Hello \\b world\\b0\\par \\'e9t\\'e9 {\\*\\x "
        "y}\\bin2 ab\\par}",
        "{\\rtf1 {\\colortbl;\\red0\\green0\\blue0;}\\pard\\qc centred\\par\\tab tab \\ldblquote q\\rdblquote\\par}",
    };
    const char alphabet[] = "{}\\'*0123456789abcdefbinpar -;\n\r";
    // A fixed seed, so a given build makes the same documents in each run and a failure can be
    // repeated.
    std::mt19937 rng(20261219);
    QImage image(300, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(guitest::Font(12));
    QPainterRtfCanvas canvas(&painter, 300);
    RFTParser reader;
    qint64 slowest = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string doc = seeds[i % 2];
        const int edits = 1 + int(rng() % 12);
        for (int e = 0; e < edits; ++e) {
            // Can equal the size, one past the last character. That is a valid place to insert,
            // but not to erase or overwrite, hence the checks in those cases.
            const size_t at = rng() % (doc.size() + 1);
            switch (rng() % 4) {
            case 0: doc.insert(doc.begin() + long(at), alphabet[rng() % (sizeof alphabet - 1)]); break;
            case 1:
                if (at < doc.size()) doc.erase(at, 1);
                break;
            case 2:
                if (at < doc.size()) doc[at] = char(rng() % 256);
                break;
            // Repeats up to 15 characters of the document. The document can't be empty here, which
            // the remainder needs: at most 12 edits remove one character each, and the seeds are
            // far longer.
            case 3: doc.insert(at, doc.substr(rng() % doc.size(), rng() % 16)); break;
            }
        }
        // Started after the edits, so it times the parser alone. The result is ignored, since a
        // damaged document may give a height or a code.
        QElapsedTimer clock;
        clock.start();
        reader.RenderBytes(Bytes(doc), canvas);
        slowest = std::max(slowest, clock.elapsed());
    }
    EXPECT_LT(slowest, 1000);
}
