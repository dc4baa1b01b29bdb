// UpdateText: the words of "Check for Updates…" and its answers.
#pragma once

#include "TessarontKit/updates/UpdateInstall.h"

#include <string>
#include <string_view>

namespace tessaront::UpdateText {

inline constexpr std::string_view command = "Check for Updates…";
inline constexpr std::string_view title = "Software update";
inline constexpr std::string_view upToDate = "Tessaront is up to date.";
inline constexpr std::string_view install = "Install Now";
inline constexpr std::string_view later = "Later";
inline constexpr std::string_view done = "OK";

// What an installation that does not update itself is told, true of its kind.
inline std::string_view notUpdating(InstallKind kind) {
    switch (kind) {
    case InstallKind::forEveryone:
        return "Tessaront is installed for every user of this computer, so it does not update itself. "
               "Update it the way it was installed, with your package manager or your administrator's tools.";
    case InstallKind::ownBuild:
        return "This build of Tessaront has no update feed, or does not run from an install folder of its "
               "versions, so it does not update itself. Build or copy in the newer version the way you made "
               "this one.";
    case InstallKind::updatable: break;
    }
    return {};
}

// "Version 1.5.0 is ready. Install it now?"
inline std::string ready(std::string_view version) { return "Version " + std::string(version) + " is ready. Install it now?"; }
// "Could not update: " and why, as a sentence.
inline std::string failed(std::string_view reason) {
    return "Could not update: " + std::string(reason) + (reason.ends_with('.') ? "" : ".");
}

}
