/*
 * Turns sheets into their raw texts and back by searching one table, so the two directions cannot
 * disagree.
 */
#include "TessarontKit/settings/SettingsSheet.h"

#include <array>
#include <utility>

namespace tessaront::SettingsSheets {

namespace {

// A new sheet needs a row here and a larger array size. Values and texts must stay unique, because
// the first match wins.
constexpr std::array<std::pair<SettingsSheet, std::string_view>, 6> table{{
    {SettingsSheet::name, "name"},
    {SettingsSheet::zone, "zone"},
    {SettingsSheet::deleteAccount, "delete"},
    {SettingsSheet::email, "email"},
    {SettingsSheet::methods, "methods"},
    {SettingsSheet::password, "password"},
}};

}

std::string_view rawValue(SettingsSheet sheet) {
    for (const auto& [value, text] : table)
        if (value == sheet)
            return text;
    // Reached only by a value without a row; fromRawValue finds no sheet for this empty text
    // either.
    return {};
}

std::optional<SettingsSheet> fromRawValue(std::string_view text) {
    for (const auto& [value, raw] : table)
        if (raw == text)
            return value;
    return std::nullopt;
}

}
