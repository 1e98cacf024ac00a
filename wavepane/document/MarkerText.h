// The text that carries a marker's colour and play list inside audio files ("Marker_Text").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CMarkerText {
public:
    static constexpr const char* kValueName = "Marker_Text";

    // "Color:" + colour + " Play:" + play list, each number padded with spaces to 8 characters.
    static std::string Build(uint32_t colour, int32_t playList);

    // Colour after the first "Color:" (defaultColour without one) and play list after the first
    // "Play:" (0 without one).
    static void Parse(std::string_view text, uint32_t defaultColour, uint32_t& colour, int32_t& playList);

private:
    // atol over at most maxChars characters.
    static int64_t ParseNumber(std::string_view text, size_t maxChars);
};
