/*
 * Computes the words of the account settings from plain values: provider lists, an email, an
 * agent's status, a failed call, a time zone. The functions keep no state and can be called in any
 * order; apart from deviceZone, knownZones and utcOffset, which consult the time-zone database,
 * they work from their arguments alone. Input checks return the message to show, or nothing when
 * the input is fine. A zone picker can feed knownZones into zones, which filters, orders and
 * shortens the list.
 */
#include "TessarontKit/account/AccountText.h"

#include "TessarontKit/account/TextChecks.h"
#include "TessarontKit/service/ServiceFailure.h"
#include "TessarontKit/service/Timestamps.h"
#include "foundation/text/Graphemes.h"
#include "foundation/text/TextUnits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace tessaront {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string lowered(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which the bytes of
    // non-ASCII UTF-8 text are where char is signed.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
    return count == 1 ? fmt::format("1 {}", one) : fmt::format("{} {}", count, many);
}

}

// The order is fixed, whatever the order of the list: "google.com" before "apple.com" still gives
// "Apple · Google". A password is not named, so an account with only that, or with no provider,
// reads "Email only".
std::string AccountText::providerSummary(const std::vector<std::string>& providers) {
    std::vector<std::string> names;
    if (contains(providers, appleProvider))
        names.emplace_back("Apple");
    if (contains(providers, googleProvider))
        names.emplace_back("Google");
    if (names.empty())
        return "Email only";
    std::string text = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        text += " · " + names[i];
    return text;
}

std::vector<AccountText::MethodRow> AccountText::methodRows(const std::vector<std::string>& providers,
                                               const std::optional<std::string>& email, ListApple listApple) {
    // Guards the last way to sign in: Remove is enabled only when another provider would be left.
    // With "google.com" alone it is disabled, with "password" beside it enabled. The size of the
    // list is what counts, so each provider must be listed once.
    bool several = providers.size() >= 2;
    std::vector<MethodRow> rows;
    bool apple = contains(providers, appleProvider);
    if (listApple == ListApple::yes || apple) {
        if (apple)
            rows.push_back({std::string(appleProvider), "Apple", "Connected", std::string(removeMethod), several});
        else
            rows.push_back({std::string(appleProvider), "Apple", "Not connected", "Connect", true});
    }
    if (contains(providers, googleProvider))
        rows.push_back({std::string(googleProvider), "Google", email ? *email + " · Connected" : "Connected",
                        std::string(removeMethod), several});
    else
        rows.push_back({std::string(googleProvider), "Google", "Not connected", "Connect", true});
    // A password can be changed but not removed here, so its row ignores the count above. Setting
    // a first one needs an email on the account to sign in with; without one the action is
    // disabled.
    if (contains(providers, passwordProvider))
        rows.push_back({std::string(passwordProvider), "Email and password", "Set", "Change password", true});
    else
        rows.push_back({std::string(passwordProvider), "Email and password", "Not set", "Set password", email.has_value()});
    return rows;
}

std::string AccountText::passwordStatus(const std::vector<std::string>& providers, Compactness compactness) {
    if (contains(providers, passwordProvider))
        return "Set";
    return compactness == Compactness::compact ? "Not set" : "Not set. Add one to sign in with email.";
}

std::optional<std::string> AccountText::passwordProblem(std::string_view password, std::string_view repeated) {
    // Counts graphemes, not bytes, so an accented letter of two bytes is one character. Length is
    // tested first: a short password that also differs from its repeat gets the length message.
    if (Graphemes::count(password) < std::size_t(minimumPasswordLength))
        return fmt::format("Use at least {} characters.", minimumPasswordLength);
    if (password != repeated)
        return "The passwords do not match.";
    return std::nullopt;
}

std::optional<std::string> AccountText::emailProblem(std::string_view email, const std::optional<std::string>& current) {
    // Only the check uses the trimmed text; the caller gets a verdict, not the cleaned address.
    auto trimmed = TextUnits::trimmedOfBlanks(email);
    if (!TextChecks::looksLikeEmail(trimmed))
        return "Enter an email address.";
    // Letter case compared the simple way: addresses are ASCII in practice.
    if (current && lowered(*current) == lowered(trimmed))
        return "This is already your email.";
    return std::nullopt;
}

// Delegates to executorRow, which builds its rows with the four-value constructor. Building one
// from a status there would recurse without end.
AccountText::ExecutorRow::ExecutorRow(const ExecutorStatus& status) : ExecutorRow(AccountText::executorRow(status)) {}

AccountText::ExecutorRow AccountText::executorRow(const ExecutorStatus& status) {
    bool codex = status.executor == Executor::codex;
    std::string title = codex ? "Codex" : "Claude Code";
    std::string command = codex ? "codex login" : "claude auth login";
    // Signed in is tested before installed, so a status that says signed in gives a ready row
    // whatever its installed flag says.
    if (status.signedIn)
        return ExecutorRow(title, "Signed in · your subscription", true, "Done");
    if (status.installed)
        return ExecutorRow(title, "Not signed in. Run " + command + " on this computer.", false, "Waiting");
    return ExecutorRow(title, "Not installed on this computer.", false, "Missing");
}

Failure AccountText::failure(const std::exception_ptr& error) {
    // A failure that ServiceFailure routes itself keeps its own form and must come first. An error
    // with neither a route nor an HTTP status falls through to the no-connection text, whatever
    // its type.
    if (auto routed = ServiceFailure::routed(error))
        return *routed;
    if (auto status = ServiceFailure::httpStatus(error))
        return Failure::shown(std::string(*status == 400 ? notAccepted : notAnswering));
    return Failure::shown(std::string(noConnection));
}

std::string AccountText::deleteWarning(std::int64_t projects, std::int64_t computers) {
    // "its" or "their" follows the number of projects only: 1 and 2 give "1 project with its
    // journal" and "2 computers", while 0 takes the plural, "0 projects with their".
    return "This deletes " + counted(projects, "project", "projects") + (projects == 1 ? " with its" : " with their") +
           " journal, escalations and hypotheses, unpairs " + counted(computers, "computer", "computers") +
           " and signs out every device. It cannot be undone.";
}

std::string AccountText::utcOffset(std::string_view identifier, std::chrono::system_clock::time_point moment) {
    const auto* zone = findTimeZone(identifier);
    if (!zone)
        return "";
    // The offset is the one in force at the given moment, so daylight saving time counts:
    // Europe/Berlin gives "UTC+01:00" in January and "UTC+02:00" in July.
    auto seconds = zone->get_info(std::chrono::time_point_cast<std::chrono::seconds>(moment)).offset.count();
    if (seconds == 0)
        return "UTC";
    // The sign is taken off before the split, or hours and minutes would each carry a minus.
    // -12600 becomes 12600, then 3 hours and 30 minutes: "UTC−03:30".
    auto s = seconds < 0 ? -seconds : seconds;
    return fmt::format("UTC{}{:02}:{:02}", seconds > 0 ? "+" : "\u2212", s / 3600, (s / 60) % 60);
}

std::vector<std::string> AccountText::zones(std::string_view search, std::string_view selected,
                                            const std::vector<std::string>& candidates, std::size_t limit) {
    auto query = TextUnits::trimmedOfBlanks(search);
    // Zone identifiers have underscores where people type spaces: "new york" becomes "new_york"
    // and finds "America/New_York" once both are in lower case.
    std::replace(query.begin(), query.end(), ' ', '_');
    auto needle = lowered(query);
    // UTC is put in by hand because the filter below drops names without a slash. The search still
    // applies to it.
    std::vector<std::string> pool{"UTC"};
    for (const auto& candidate : candidates)
        if (candidate.find('/') != std::string::npos && !candidate.starts_with("Etc/") && !candidate.starts_with("SystemV/"))
            pool.push_back(candidate);
    if (!needle.empty())
        std::erase_if(pool, [&](const std::string& entry) { return lowered(entry).find(needle) == std::string::npos; });
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(pool.begin(), pool.end());
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    // Moves the selected zone to the front and leaves the others in order: A, B, C, D with C
    // selected becomes C, A, B, D. Done before the cut, so the limit does not drop it. A selection
    // that the search ruled out is not put back.
    auto found = std::find(pool.begin(), pool.end(), selected);
    if (found != pool.end())
        std::rotate(pool.begin(), found, found + 1);
    if (pool.size() > limit)
        pool.resize(limit);
    return pool;
}

std::string AccountText::zoneDetail(std::string_view identifier) {
    return std::string(identifier) + " · used for schedules and the summary";
}

std::string AccountText::setPasswordNote(std::string_view address) {
    return "Sign in with " + std::string(address) + " and this password.";
}

std::string AccountText::deviceZone() { return std::string(currentTimeZone().name()); }

std::vector<std::string> AccountText::knownZones() {
    std::vector<std::string> names;
    const auto& database = date::get_tzdb();
    // Names are copied out unfiltered, including ones such as "Etc/" zones that zones() leaves
    // out.
    for (const auto& zone : database.zones)
        names.emplace_back(zone.name());
    return names;
}

}
