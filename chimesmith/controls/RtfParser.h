// The RTF reader of the document view: the character loop of the sample reader that comes with the
// Rich Text Format's description (groups with saved state, the 77-keyword table, binary data and
// \' hexadecimal bytes, error codes 1 to 7), drawing the document's plain text word-wrapped on a
// canvas. Fonts, colours and character formats of the document are not applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RtfCanvas;

class RFTParser {
public:
    enum Result : int {
        ecOK = 0,
        ecStackUnderflow = 1,  // a group closed that was never opened
        ecStackOverflow = 2,  // too deeply nested groups
        ecUnmatchedBrace = 3,  // the file ended inside a group
        ecInvalidHex = 4,  // a character after \' that is not a hexadecimal digit
        ecBadTable = 5,
        ecAssertion = 6,
        ecEndOfFile = 7,  // the file ended right after a backslash
        ecCantOpen = 8,
    };
    static constexpr int kNoLine = -1;  // the text never finished a line
    static constexpr int kLeftMargin = 4;
    static constexpr size_t kMaxKeyword = 31;  // letters of a keyword kept
    static constexpr size_t kMaxParameter = 19;  // digits of a parameter kept
    static constexpr size_t kMaxWord = 4096;  // characters of one word kept
    static constexpr int kMaxDepth = 4096;  // nested groups

    // Draws the file's text on the canvas and returns the height it took: the pen's y after the
    // last line, kNoLine when no line was finished, or a Result code 1 to 8 when reading fails.
    // Every call starts from a fresh reader state.
    int Render(const std::string& path, RtfCanvas& canvas);
    // The same over bytes in memory.
    int RenderBytes(const std::vector<uint8_t>& bytes, RtfCanvas& canvas);
    // The Result of the last Render (ecOK when it read the document through).
    int LastError() const { return m_lastError; }

private:
    enum Rds { rdsNorm, rdsSkip };
    enum Ris { risNorm, risBin, risHex };
    static constexpr int kPropCount = 32;
    struct State {
        int32_t props[kPropCount];
        Rds rds;
        Ris ris;
    };

    int Parse();
    int GetChar();
    void UngetChar() { --m_at; }
    int PushState();
    int PopState();
    int ParseKeyword();
    int TranslateKeyword(const std::string& keyword, int32_t param, bool hasParam);
    int ParseChar(int ch);
    int ApplyPropChange(int prop, int32_t value);
    int ChangeDest();
    int ParseSpecialKeyword(int special);
    void PrintChar(int ch);
    void NewLine(int height);

    // input
    const std::vector<uint8_t>* m_input = nullptr;
    size_t m_at = 0;
    // parsing
    State m_state{};
    std::vector<State> m_saved;
    int m_group = 0;
    int64_t m_binBytes = 0;
    int32_t m_lastParam = 0;
    bool m_skipDestIfUnknown = false;
    // drawing
    RtfCanvas* m_canvas = nullptr;
    int m_x = kLeftMargin;
    int m_y = 0;
    std::string m_word;
    int m_lastError = ecOK;
};
