// SettingsSheet: which sheet of the settings page is up. The page keeps one optional value;
// each case names one sheet, and its raw text is the sheet's identity while it is shown.
#pragma once

#include <optional>
#include <string_view>

namespace tessaront {

enum class SettingsSheet { name, zone, deleteAccount, email, methods, password };

namespace SettingsSheets {

// "name", "zone", "delete", "email", "methods", "password".
std::string_view rawValue(SettingsSheet sheet);
// The case of exactly one of the six texts (case and spaces count); none for any other text.
std::optional<SettingsSheet> fromRawValue(std::string_view text);

}

}
