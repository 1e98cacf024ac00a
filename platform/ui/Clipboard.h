// The system clipboard through Qt: byte data under MIME types, on the thread of a running GUI
// application. Without one (tests without a QGuiApplication, headless hosts) every call fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

class Clipboard {
public:
    // A GUI application runs and this is its thread.
    static bool Available();
    // Offers `bytes` under each of `types`; whatever else the clipboard holds stays. False when
    // there is no clipboard.
    static bool Put(const std::vector<std::string>& types, const std::vector<uint8_t>& bytes);
    // The bytes of the first of `types` the clipboard offers (its name to `type`), at most
    // `limit` bytes; false when it offers none of them or more than `limit`.
    static bool Get(const std::vector<std::string>& types, size_t limit, std::vector<uint8_t>& bytes, std::string* type,
                    bool* tooLarge = nullptr);
    // The local files a "text/uri-list" on the clipboard names.
    static std::vector<std::string> LocalFiles();
};

}  // namespace platform::ui
