// The sixteen DTMF symbols and their standard frequency pairs.
#pragma once

#include <array>

namespace suitedtmf {

constexpr int kSymbolCount = 16;
// Index order of the symbols.
constexpr char kSymbols[kSymbolCount + 1] = "0123456789*#ABCD";
constexpr std::array<double, 4> kRowHz = {697.0, 770.0, 852.0, 941.0};
constexpr std::array<double, 4> kColumnHz = {1209.0, 1336.0, 1477.0, 1633.0};

// Row and column of each symbol on the keypad (rows 123A, 456B, 789C, *0#D).
constexpr std::array<int, kSymbolCount> kSymbolRow = {3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 0, 1, 2, 3};
constexpr std::array<int, kSymbolCount> kSymbolColumn = {1, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 3, 3, 3, 3};

// The index of a symbol character (a to d as A to D), or -1.
inline int SymbolIndex(char16_t c)
{
    if (c >= u'a' && c <= u'd') c = char16_t(c - u'a' + u'A');
    for (int i = 0; i < kSymbolCount; ++i)
        if (char16_t(kSymbols[i]) == c) return i;
    return -1;
}

// The symbol of a keypad position, or -1.
inline int SymbolAt(int row, int column)
{
    for (int i = 0; i < kSymbolCount; ++i)
        if (kSymbolRow[size_t(i)] == row && kSymbolColumn[size_t(i)] == column) return i;
    return -1;
}

}  // namespace suitedtmf
