/*
 * Turns the text typed into the add, edit and key forms into trimmed values, and decides whether
 * they may be sent or stored. The forms keep the raw text; each method trims it anew, so checks
 * and results work on the same value. The key form reads its header field through readHeader and
 * tests names with isHeaderName and isSafeEnvironmentName. canSave builds on refusal and adds the
 * tests for what is still empty.
 */
#include "TessarontKit/connections/ConnectionForms.h"

#include "foundation/text/TextUnits.h"

#include <algorithm>
#include <array>

namespace tessaront {

namespace {

// Tab and the Unicode space separators, as UTF-8.
constexpr std::array<std::string_view, 18> spaces{
    "\t",     " ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};

// Only A to Z change. Bytes of multi-byte UTF-8 characters pass through as they are, and the
// result does not depend on the locale.
std::string asciiLower(std::string_view text) {
    std::string lowered(text);
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a character such as é would be negative and count as
        // below 0x20; the cast keeps non-ASCII text from being taken for control characters.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// The names a dynamic loader, a shell or a common runtime reads before the server's own code
// runs; a key placed in one of them would change what starts, not what the server reads.
constexpr std::array<std::string_view, 24> startNames{
    "PATH",        "IFS",          "ENV",          "BASH_ENV",      "SHELL",       "SHELLOPTS",
    "HOME",        "TMPDIR",       "GCONV_PATH",   "GLIBC_TUNABLES", "LOCPATH",    "NLSPATH",
    "HOSTALIASES", "RESOLV_HOST_CONF", "PYTHONPATH", "PYTHONHOME",  "PYTHONSTARTUP", "NODE_OPTIONS",
    "NODE_PATH",   "PERL5LIB",     "PERL5OPT",     "RUBYOPT",       "RUBYLIB",     "JAVA_TOOL_OPTIONS"};
// These cover whole families, so LD_PRELOAD and LD_LIBRARY_PATH are both caught without being
// listed.
constexpr std::array<std::string_view, 3> startPrefixes{"LD_", "MALLOC_", "DYLD_"};

}

namespace ConnectionForms {

std::string trimmedOfSpaces(std::string_view text) {
    // One pass tries each separator once, in table order, so mixed separators need further passes.
    // For a space and then a tab before "name", the first pass finds no leading tab, then cuts the
    // space; the second cuts the tab; the third cuts nothing and ends the loop. Whole UTF-8
    // sequences are compared, so no character is split.
    bool cut = true;
    while (cut && !text.empty()) {
        cut = false;
        for (auto space : spaces) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                cut = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                cut = true;
            }
        }
    }
    return std::string(text);
}

std::string trimmed(std::string_view text) { return TextUnits::trimmed(text); }

bool isHeaderName(std::string_view name) {
    static constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
    // all_of is true for an empty range, hence the separate test for an empty name. "X-Api-Key"
    // passes; "X Api" and "X:Api" fail on the space and the colon.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               marks.find(c) != std::string_view::npos;
    });
}

bool isSafeEnvironmentName(std::string_view name) {
    // The test for empty comes first because name[0] may not be read on an empty view.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain)
        return false;
    // This list matches whole names: PATH is refused while ACME_PATH passes. The prefixes below
    // match only the beginning.
    if (std::find(startNames.begin(), startNames.end(), name) != startNames.end())
        return false;
    return std::none_of(startPrefixes.begin(), startPrefixes.end(),
                        [&](std::string_view prefix) { return name.starts_with(prefix); });
}

}

using ConnectionForms::trimmedOfSpaces;

ConnectionForm ConnectionForm::fromSuggestion(const ConnectorSuggestion& suggestion) {
    // The suggestion is kept beside the copied fields so that canConnect can later tell whether
    // its source was completed.
    return {suggestion.kind, suggestion.name, suggestion.source, suggestion};
}

ConnectorInput ConnectionForm::input() const { return {trimmedOfSpaces(name), kind, trimmedOfSpaces(source)}; }

bool ConnectionForm::canConnect() const {
    auto trimmedSource = trimmedOfSpaces(source);
    if (trimmedOfSpaces(name).empty() || trimmedSource.empty())
        return false;
    // For a prefix suggestion with source "acme/", leaving "acme/" or adding only spaces cannot
    // connect, while "acme/shop" can. A suggestion that is no prefix may be sent unchanged.
    return !(suggestion && suggestion->sourceIsPrefix && trimmedSource == trimmedOfSpaces(suggestion->source));
}

bool operator==(const ConnectionForm& a, const ConnectionForm& b) {
    auto sameSuggestion = [](const ConnectorSuggestion& x, const ConnectorSuggestion& y) {
        return x.id == y.id && x.name == y.name && x.description == y.description && x.kind == y.kind &&
               x.source == y.source && x.sourceIsPrefix == y.sourceIsPrefix && x.sourceHint == y.sourceHint &&
               x.url == y.url && x.iconUrl == y.iconUrl;
    };
    // Once this passes, both forms hold a suggestion or neither does, so testing a.suggestion
    // below is enough before both are read.
    if (a.kind != b.kind || a.name != b.name || a.source != b.source ||
        a.suggestion.has_value() != b.suggestion.has_value())
        return false;
    return !a.suggestion || sameSuggestion(*a.suggestion, *b.suggestion);
}

EditConnectionForm EditConnectionForm::fromConnector(const Connector& connector) {
    // Name and source go in twice: first as the values to edit, then as the originals they are
    // compared with.
    return {connector.id, connector.kind, connector.name, connector.source, connector.name, connector.source};
}

ConnectorSettings EditConnectionForm::settings() const {
    ConnectorSettings settings;
    // With the original "Billing", typing "Billing " leaves the name unset, so it is not sent as a
    // change. An emptied field does count as a change here; canSave is what holds it back, so ask
    // it first.
    if (auto trimmedName = trimmedOfSpaces(name); trimmedName != originalName)
        settings.name = trimmedName;
    if (auto trimmedSource = trimmedOfSpaces(source); trimmedSource != originalSource)
        settings.source = trimmedSource;
    return settings;
}

bool EditConnectionForm::canSave() const {
    auto trimmedName = trimmedOfSpaces(name);
    auto trimmedSource = trimmedOfSpaces(source);
    // An emptied field also differs from its original, so it has to be ruled out before the
    // comparison below.
    if (trimmedName.empty() || trimmedSource.empty())
        return false;
    return trimmedName != originalName || trimmedSource != originalSource;
}

bool EditConnectionForm::sourceChanged() const { return trimmedOfSpaces(source) != originalSource; }

namespace {

struct HeaderParts {
    std::optional<std::string> name;
    std::optional<std::string> prefix;
    // A colon with no name before it (":Bearer"): no header at all, and refused.
    bool nameMissing = false;
};

// Splits the field at its first colon. "X-Api-Key" gives a name and no prefix, "Authorization:
// Token" gives both, and "X-Api-Key:" gives the name alone, as an empty prefix counts as none. A
// later colon stays in the prefix: "X-Key: a:b" has the prefix "a:b".
HeaderParts readHeader(const std::string& field) {
    auto header = trimmedOfSpaces(field);
    // The default matches in any letter case but only with this spacing. "Authorization:Bearer" is
    // read as a name and a prefix of its own.
    if (header.empty() || asciiLower(header) == "authorization: bearer")
        return {};
    auto colon = header.find(':');
    auto name = trimmedOfSpaces(colon == std::string::npos ? header : header.substr(0, colon));
    if (name.empty())
        return {.nameMissing = true};
    HeaderParts result{name, std::nullopt};
    if (colon != std::string::npos)
        if (auto prefix = trimmedOfSpaces(header.substr(colon + 1)); !prefix.empty())
            result.prefix = prefix;
    return result;
}

}

std::optional<std::string> ConnectorKeyForm::headerName() const { return readHeader(header).name; }
std::optional<std::string> ConnectorKeyForm::headerPrefix() const { return readHeader(header).prefix; }

std::optional<std::string> ConnectorKeyForm::envName() const {
    auto name = trimmedOfSpaces(env);
    if (name.empty())
        return std::nullopt;
    return name;
}

std::string ConnectorKeyForm::trimmedKey() const { return ConnectionForms::trimmed(key); }

// Returns the first refusal found: the key, then the environment variable, then the header. What
// is merely absent is not refused here but stops canSave.
std::optional<std::string> ConnectorKeyForm::refusal(bool needsEnv) const {
    // The trimmed key is tested, so a line break copied along at the end does no harm, while one
    // in the middle is refused.
    if (hasControl(trimmedKey()))
        return "The key holds a line break or another control character. Paste it on one line.";
    // A named variable decides the result on its own, even when needsEnv is false: the header
    // field is not looked at after it.
    if (auto name = envName()) {
        if (!ConnectionForms::isSafeEnvironmentName(*name))
            return "The environment variable is letters, digits and _, not starting with a digit, and not one "
                   "that changes how a program starts, such as PATH or LD_PRELOAD.";
        return std::nullopt;
    }
    // The variable is still missing, which is no mistake in what was typed; canSave returns false
    // for it. The header is not checked for a server started as a command.
    if (needsEnv)
        return std::nullopt;
    auto parts = readHeader(header);
    if (parts.nameMissing || (parts.name && !ConnectionForms::isHeaderName(*parts.name)))
        return "A header name is letters, digits and - (no spaces or other marks), such as X-Api-Key.";
    // Outer tabs were already trimmed away by readHeader, so a tab found here stands between other
    // characters.
    if (parts.prefix && hasControl(*parts.prefix))
        return "The header's prefix holds a control character.";
    return std::nullopt;
}

bool ConnectorKeyForm::canSave(bool needsEnv) const {
    // refusal says nothing about an empty key or a missing variable, so both are tested before it
    // is asked.
    if (trimmedKey().empty())
        return false;
    if (needsEnv && !envName())
        return false;
    return !refusal(needsEnv);
}

}
