/*
 * Reads RTF bytes and draws their plain text, word by word, on a canvas. Parse takes one byte at a
 * time and sends it to the group stack, to ParseKeyword or to ParseChar; keywords are looked up in
 * kSymbols and change the current State, print a character or hide a destination. State is saved
 * at each opening brace and restored at the closing one, whereas the pen position and the
 * collected word run on across groups. PrintChar gathers bytes in m_word and draws them when a
 * space or line feed arrives.
 */
#include "chimesmith/controls/RtfParser.h"

#include <QString>
#include <QStringDecoder>
#include <cstdio>
#include <cstring>

#include "chimesmith/controls/RtfCanvas.h"

namespace {

enum Kwd { kwdChar, kwdDest, kwdProp, kwdSpec };
enum Special { ipfnBin, ipfnHex, ipfnSkipDest };

// One keyword and its effect. The meaning of idx depends on kwd: a property index, the character
// to print, or a Special; destinations do not use it. With passDflt the table's value wins over a
// written parameter.
struct Symbol {
    const char* keyword;
    int32_t dflt;
    bool passDflt;
    Kwd kwd;
    int idx;
};

// Properties keep their index into the reader's property state.
enum Prop {
    // These values index State::props, so each must stay below kPropCount.
    ipropBold,
    ipropItalic,
    ipropUnderline,
    ipropLeftInd,
    ipropRightInd,
    ipropFirstInd,
    ipropCols,
    ipropPgnX,
    ipropPgnY,
    ipropXaPage,
    ipropYaPage,
    ipropXaLeft,
    ipropXaRight,
    ipropYaTop,
    ipropYaBottom,
    ipropPgnStart,
    ipropSbk,
    ipropPgnFormat,
    ipropFacingp,
    ipropLandscape,
    ipropJust,
};
enum { sbkNon, sbkCol, sbkEvn, sbkOdd, sbkPg };
enum { pgDec, pgURom, pgLRom, pgULtr, pgLLtr };
enum { justL, justR, justC, justF };

const Symbol kSymbols[] = {
    {"b", 1, false, kwdProp, ipropBold},
    {"u", 1, false, kwdProp, ipropUnderline},
    {"i", 1, false, kwdProp, ipropItalic},
    {"li", 0, false, kwdProp, ipropLeftInd},
    {"ri", 0, false, kwdProp, ipropRightInd},
    {"fi", 0, false, kwdProp, ipropFirstInd},
    {"cols", 1, false, kwdProp, ipropCols},
    {"sbknone", sbkNon, true, kwdProp, ipropSbk},
    {"sbkcol", sbkCol, true, kwdProp, ipropSbk},
    {"sbkeven", sbkEvn, true, kwdProp, ipropSbk},
    {"sbkodd", sbkOdd, true, kwdProp, ipropSbk},
    {"sbkpage", sbkPg, true, kwdProp, ipropSbk},
    {"pgnx", 0, false, kwdProp, ipropPgnX},
    {"pgny", 0, false, kwdProp, ipropPgnY},
    {"pgndec", pgDec, true, kwdProp, ipropPgnFormat},
    {"pgnucrm", pgURom, true, kwdProp, ipropPgnFormat},
    {"pgnlcrm", pgLRom, true, kwdProp, ipropPgnFormat},
    {"pgnucltr", pgULtr, true, kwdProp, ipropPgnFormat},
    {"pgnlcltr", pgLLtr, true, kwdProp, ipropPgnFormat},
    {"qc", justC, true, kwdProp, ipropJust},
    {"ql", justL, true, kwdProp, ipropJust},
    {"qr", justR, true, kwdProp, ipropJust},
    {"qj", justF, true, kwdProp, ipropJust},
    {"paperw", 12240, false, kwdProp, ipropXaPage},
    {"paperh", 15480, false, kwdProp, ipropYaPage},
    {"margl", 1800, false, kwdProp, ipropXaLeft},
    {"margr", 1800, false, kwdProp, ipropXaRight},
    {"margt", 1440, false, kwdProp, ipropYaTop},
    {"margb", 1440, false, kwdProp, ipropYaBottom},
    {"pgnstart", 1, true, kwdProp, ipropPgnStart},
    {"facingp", 1, true, kwdProp, ipropFacingp},
    {"landscape", 1, true, kwdProp, ipropLandscape},
    {"par", 0, false, kwdChar, '\n'},
    {"", 0, false, kwdChar, '\n'},
    {"", 0, false, kwdChar, '\n'},
    {"tab", 0, false, kwdChar, '\t'},
    {"ldblquote", 0, false, kwdChar, '"'},
    {"rdblquote", 0, false, kwdChar, '"'},
    {"bin", 0, false, kwdSpec, ipfnBin},
    {"*", 0, false, kwdSpec, ipfnSkipDest},
    {"'", 0, false, kwdSpec, ipfnHex},
    {"author", 0, false, kwdDest, 0},
    {"buptim", 0, false, kwdDest, 0},
    {"colortbl", 0, false, kwdDest, 0},
    {"comment", 0, false, kwdDest, 0},
    {"creatim", 0, false, kwdDest, 0},
    {"doccomm", 0, false, kwdDest, 0},
    {"fonttbl", 0, false, kwdDest, 0},
    {"footer", 0, false, kwdDest, 0},
    {"footerf", 0, false, kwdDest, 0},
    {"footerl", 0, false, kwdDest, 0},
    {"footerr", 0, false, kwdDest, 0},
    {"footnote", 0, false, kwdDest, 0},
    {"ftncn", 0, false, kwdDest, 0},
    {"ftnsep", 0, false, kwdDest, 0},
    {"ftnsepc", 0, false, kwdDest, 0},
    {"header", 0, false, kwdDest, 0},
    {"headerf", 0, false, kwdDest, 0},
    {"headerl", 0, false, kwdDest, 0},
    {"headerr", 0, false, kwdDest, 0},
    {"info", 0, false, kwdDest, 0},
    {"keywords", 0, false, kwdDest, 0},
    {"operator", 0, false, kwdDest, 0},
    {"pict", 0, false, kwdDest, 0},
    {"printim", 0, false, kwdDest, 0},
    {"private1", 0, false, kwdDest, 0},
    {"revtim", 0, false, kwdDest, 0},
    {"rxe", 0, false, kwdDest, 0},
    {"stylesheet", 0, false, kwdDest, 0},
    {"subject", 0, false, kwdDest, 0},
    {"tc", 0, false, kwdDest, 0},
    {"title", 0, false, kwdDest, 0},
    {"txe", 0, false, kwdDest, 0},
    {"xe", 0, false, kwdDest, 0},
    {"{", 0, false, kwdChar, '{'},
    {"}", 0, false, kwdChar, '}'},
    {"\\", 0, false, kwdChar, '\\'},
};
static_assert(sizeof kSymbols / sizeof kSymbols[0] == 77, "the keyword table has 77 entries");

// Lies outside 0 to 255, so no byte of the input can be taken for the end.
constexpr int kEof = -1;

bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Takes the word as UTF-8 and, if that fails, as Latin-1. The bytes C3 A9 give one accented e; a
// lone E9, as \'e9 produces, is invalid UTF-8 and gives the same letter by the second way.
QString DecodeWord(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size())) : text;
}

}  // namespace

int RFTParser::Render(const std::string& path, RtfCanvas& canvas)
{
    // Binary mode keeps the bytes as they are, which the byte counts of \bin depend on.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return m_lastError = ecCantOpen;
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return RenderBytes(bytes, canvas);
}

int RFTParser::RenderBytes(const std::vector<uint8_t>& bytes, RtfCanvas& canvas)
{
    m_input = &bytes;
    m_at = 0;
    m_state = State{};
    m_saved.clear();
    m_group = 0;
    m_binBytes = 0;
    m_lastParam = 0;
    m_skipDestIfUnknown = false;
    m_canvas = &canvas;
    m_x = kLeftMargin;
    m_y = 0;
    m_word.clear();
    const int ec = Parse();
    m_lastError = ec;
    m_input = nullptr;
    m_canvas = nullptr;
    if (ec != ecOK) return ec;
    // m_y grows in NewLine alone, so zero means that no line was finished.
    return m_y == 0 ? kNoLine : m_y;
}

// At the end m_at does not move, so there is nothing to unget after kEof.
int RFTParser::GetChar() { return m_at < m_input->size() ? (*m_input)[m_at++] : kEof; }

int RFTParser::Parse()
{
    // Hexadecimal digits still to come for a \' byte, whose value builds up in b.
    int cNibble = 2;
    int b = 0;
    int ch;
    while ((ch = GetChar()) != kEof) {
        if (m_group < 0) return ecStackUnderflow;
        // Binary data goes past the switch, since braces and backslashes in it are not syntax.
        if (m_state.ris == risBin) {
            if (int ec = ParseChar(ch)) return ec;
            continue;
        }
        int ec = ecOK;
        switch (ch) {
        case '{': ec = PushState(); break;
        case '}': ec = PopState(); break;
        case '\\': ec = ParseKeyword(); break;
        // Raw line ends in the file carry no meaning; \par makes the line breaks.
        case 0x0d:
        case 0x0a: break;
        default:
            if (m_state.ris == risNorm) {
                ec = ParseChar(ch);
                break;
            }
            // Binary data was handled above, so risHex is the one state expected here.
            if (m_state.ris != risHex) return ecAssertion;
            // For \'e9 the first digit gives 14, the second 14 * 16 + 9 = 233.
            b = b << 4;
            if (IsDigit(ch))
                b += ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                b += ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                b += ch - 'A' + 10;
            else
                return ecInvalidHex;
            if (--cNibble == 0) {
                ec = ParseChar(b);
                cNibble = 2;
                b = 0;
                m_state.ris = risNorm;
            }
            break;
        }
        if (ec != ecOK) return ec;
    }
    if (m_group < 0) return ecStackUnderflow;
    // Groups still open at the end mean that closing braces are missing.
    if (m_group > 0) return ecUnmatchedBrace;
    return ecOK;
}

int RFTParser::PushState()
{
    if (m_group >= kMaxDepth) return ecStackOverflow;
    // The new group inherits the properties and the destination, so groups nested in a hidden one
    // stay hidden.
    m_saved.push_back(m_state);
    m_state.ris = risNorm;
    ++m_group;
    return ecOK;
}

int RFTParser::PopState()
{
    if (m_saved.empty()) return ecStackUnderflow;
    // Brings back the outer group's destination as well, which ends the hiding begun inside the
    // group.
    m_state = m_saved.back();
    m_saved.pop_back();
    --m_group;
    return ecOK;
}

int RFTParser::ParseKeyword()
{
    bool hasParam = false;
    bool negative = false;
    int64_t param = 0;
    std::string keyword;
    int ch = GetChar();
    if (ch == kEof) return ecEndOfFile;
    // A control symbol is a single character without a parameter, and a space after it is left in
    // the text.
    if (!IsAlpha(ch)) {
        keyword.assign(1, char(ch));
        return TranslateKeyword(keyword, 0, false);
    }
    // Letters beyond the buffer are read and dropped: such a keyword matches nothing.
    bool truncated = false;
    for (; IsAlpha(ch); ch = GetChar()) {
        if (keyword.size() < kMaxKeyword)
            keyword.push_back(char(ch));
        else
            truncated = true;
    }
    // No table entry contains '#', so the shortened name cannot match one by chance.
    if (truncated) keyword.push_back('#');
    if (ch == '-') {
        negative = true;
        if ((ch = GetChar()) == kEof) return ecEndOfFile;
    }
    if (IsDigit(ch)) {
        hasParam = true;
        size_t digits = 0;
        // Digits are read to the end but added only while param fits in 32 bits, so the 64-bit
        // value cannot overflow. 99999999999 stops growing at 9999999999 and is then cut to
        // 2147483647.
        for (; IsDigit(ch); ch = GetChar())
            if (digits++ < kMaxParameter && param <= INT32_MAX) param = param * 10 + (ch - '0');
        if (param > INT32_MAX) param = INT32_MAX;
        if (negative) param = -param;
    }
    // One space after a keyword belongs to it and is swallowed; another character is text or
    // syntax and goes back.
    if (ch != ' ' && ch != kEof) UngetChar();
    return TranslateKeyword(keyword, int32_t(param), hasParam);
}

int RFTParser::TranslateKeyword(const std::string& keyword, int32_t param, bool hasParam)
{
    const Symbol* sym = nullptr;
    for (const Symbol& s : kSymbols)
        if (keyword == s.keyword) {
            sym = &s;
            break;
        }
    if (!sym) {
        // An unknown keyword after \* hides the rest of its group. Without \* just the keyword is
        // ignored and the text that follows is still drawn.
        if (m_skipDestIfUnknown) m_state.rds = rdsSkip;
        m_skipDestIfUnknown = false;
        return ecOK;
    }
    m_skipDestIfUnknown = false;
    // \bin finds its byte count here, as ParseSpecialKeyword is not given the parameter.
    m_lastParam = param;
    switch (sym->kwd) {
    case kwdProp:
        // \b gives 1 and \b0 gives 0, while \qc5 still gives justC.
        if (sym->passDflt || !hasParam) param = sym->dflt;
        return ApplyPropChange(sym->idx, param);
    case kwdChar: return ParseChar(sym->idx);
    case kwdDest: return ChangeDest();
    case kwdSpec: return ParseSpecialKeyword(sym->idx);
    }
    return ecBadTable;
}

int RFTParser::ParseChar(int ch)
{
    // Counts binary bytes even in a hidden destination, otherwise the end of the data would be
    // missed. With \bin3 the third byte brings the count to 0 and normal reading resumes.
    if (m_state.ris == risBin && --m_binBytes <= 0) m_state.ris = risNorm;
    if (m_state.rds == rdsNorm) PrintChar(ch);
    return ecOK;
}

int RFTParser::ApplyPropChange(int prop, int32_t value)
{
    if (m_state.rds == rdsSkip) return ecOK;
    if (prop < 0 || prop >= kPropCount) return ecBadTable;
    m_state.props[prop] = value;
    return ecOK;
}

int RFTParser::ChangeDest()
{
    // Every destination in the table is hidden; the closing brace of the group undoes it through
    // PopState.
    m_state.rds = rdsSkip;
    return ecOK;
}

int RFTParser::ParseSpecialKeyword(int special)
{
    // \bin must work in hidden text too, because its raw bytes may contain braces. \' may be
    // ignored there: its two digits are then dropped like other hidden characters.
    if (m_state.rds == rdsSkip && special != ipfnBin) return ecOK;
    switch (special) {
    case ipfnBin:
        m_state.ris = risBin;
        m_binBytes = m_lastParam;
        return ecOK;
    case ipfnSkipDest: m_skipDestIfUnknown = true; return ecOK;
    case ipfnHex: m_state.ris = risHex; return ecOK;
    }
    return ecBadTable;
}

void RFTParser::NewLine(int height)
{
    m_y += height;
    m_x = kLeftMargin;
}

void RFTParser::PrintChar(int ch)
{
    const bool blank = ch == ' ';
    const bool lineFeed = ch == '\n';
    if (!blank && !lineFeed) {
        // Bytes beyond kMaxWord are dropped, which bounds the memory one word can take.
        if (m_word.size() < kMaxWord) m_word.push_back(char(ch));
        return;
    }
    // When a space has already drawn the last word, a following \par finds nothing collected and
    // just moves the pen down.
    if (m_word.empty()) {
        NewLine(m_canvas->TextHeight(QStringLiteral("L")));
        return;
    }
    // The space is measured with the word, so m_x ends up where the next word begins.
    if (blank) m_word.push_back(' ');
    const QString word = DecodeWord(m_word);
    const int w = m_canvas->TextWidth(word);
    // Keeps a right margin as wide as the left one. With a clip width of 200 and m_x at 150, a
    // word 45 wide stays on the line, and one 46 wide moves to the next.
    if (m_x + w + kLeftMargin >= m_canvas->ClipWidth()) NewLine(m_canvas->TextHeight(word));
    m_canvas->TextOut(m_x, m_y, word);
    m_x += w;
    m_word.clear();
    if (lineFeed) NewLine(m_canvas->TextHeight(QStringLiteral("L")));
}
