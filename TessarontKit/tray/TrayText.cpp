/*
 * Builds the tray's changing texts from plain values, with separate wording for none, one and
 * several.
 */
#include "TessarontKit/tray/TrayText.h"

#include "TessarontKit/mainview/MainViewText.h"

namespace tessaront::TrayText {

// Being offline outranks the count: runs are not mentioned then, even when some are given.
std::string runnerStatus(bool online, std::int64_t runs) {
    if (!online)
        return "Runner offline";
    if (runs < 1)
        return "Runner online";
    if (runs == 1)
        return "Runner online · 1 run";
    return "Runner online · " + std::to_string(runs) + " runs";
}

std::string trayCardName(std::string_view source, std::string_view verdict) {
    return std::string(source) + ": " + std::string(verdict);
}

// Zero and negative counts both give the bare product name.
std::string trayToolTip(std::int64_t count) {
    const std::string product(MainViewText::productName);
    if (count < 1)
        return product;
    return product + " · " + std::to_string(count) + (count == 1 ? " decision needs you" : " decisions need you");
}

}
