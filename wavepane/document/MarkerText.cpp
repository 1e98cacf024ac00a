/*
 * Writes and reads the text form of a marker's colour and play list. Parse looks for the two keys
 * independently, so their order and any text between them do not matter.
 */
#include "wavepane/document/MarkerText.h"

#include <cctype>

namespace {

std::string Padded(int64_t value)
{
    std::string s = std::to_string(value);
    // Eight is a minimum width; longer numbers are kept whole.
    if (s.size() < 8) s.append(8 - s.size(), ' ');
    return s;
}

}  // namespace

std::string CMarkerText::Build(uint32_t colour, int32_t playList)
{
    // The colour is written as signed: 0xFFFFFFFF becomes -1, and the cast in Parse turns it back.
    return "Color:" + Padded(static_cast<int32_t>(colour)) + " Play:" + Padded(playList);
}

int64_t CMarkerText::ParseNumber(std::string_view text, size_t maxChars)
{
    // Leading spaces and the sign use up the limit too; without digits the result is 0.
    text = text.substr(0, maxChars);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

void CMarkerText::Parse(std::string_view text, uint32_t defaultColour, uint32_t& colour, int32_t& playList)
{
    // A colour is a 32-bit value written whole: up to 11 characters with its sign.
    const size_t c = text.find("Color:");
    colour = c == std::string_view::npos ? defaultColour : static_cast<uint32_t>(ParseNumber(text.substr(c + 6), 11));
    const size_t p = text.find("Play:");
    playList = p == std::string_view::npos ? 0 : static_cast<int32_t>(ParseNumber(text.substr(p + 5), 8));
}
