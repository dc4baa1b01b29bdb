// ConnectionForms: the form values behind the connection sheets and the runner card, and the
// rules that turn what was typed into wire records or into the key kept on this computer.
#pragma once

#include "contracts/ConnectorRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// The add sheet's form. A new one is a REST connection without name, source or suggestion.
struct ConnectionForm {
    ConnectorKind kind = ConnectorKind::rest;
    std::string name;
    std::string source;
    std::optional<ConnectorSuggestion> suggestion;

    // A form filled from a catalogue entry, which it keeps.
    static ConnectionForm fromSuggestion(const ConnectorSuggestion& suggestion);

    // The body of a new connection: name and source trimmed.
    ConnectorInput input() const;
    // Name and source are not empty, and a prefix suggestion's source was completed.
    bool canConnect() const;

    friend bool operator==(const ConnectionForm&, const ConnectionForm&);
};

// The edit sheet's form: the connection's name and source as edited, beside those it started with.
struct EditConnectionForm {
    std::string id;
    ConnectorKind kind;
    std::string name;
    std::string source;
    std::string originalName;
    std::string originalSource;

    static EditConnectionForm fromConnector(const Connector& connector);

    // Only what changed: the trimmed name and source when they differ from the originals.
    ConnectorSettings settings() const;
    bool canSave() const;
    bool sourceChanged() const;

    friend bool operator==(const EditConnectionForm&, const EditConnectionForm&) = default;
};

// The runner card's key form: the key, the header that carries it (optionally "Name: prefix"),
// and the environment variable that carries it to a server started as a command.
struct ConnectorKeyForm {
    std::string key;
    std::string header = "Authorization: Bearer";
    std::string env;

    // The header field read by the header rule; none and none is the default
    // "Authorization: Bearer". A field with nothing before its colon (":Bearer") names no header
    // and is refused.
    std::optional<std::string> headerName() const;
    std::optional<std::string> headerPrefix() const;
    // The trimmed env, none when empty.
    std::optional<std::string> envName() const;
    // The key trimmed of white space and line breaks.
    std::string trimmedKey() const;

    // Why what was typed cannot be stored, in words for the user; none when it can. A header name
    // is there before any colon and is HTTP token characters only, a key and a prefix hold no
    // control characters (a line break would start a header of its own), and an environment
    // variable is a plain name that does not change how a program starts. needsEnv: the key goes
    // to a server started as a command.
    std::optional<std::string> refusal(bool needsEnv) const;
    // A key is typed, a needed variable is named, and nothing is refused.
    bool canSave(bool needsEnv) const;

    friend bool operator==(const ConnectorKeyForm&, const ConnectorKeyForm&) = default;
};

namespace ConnectionForms {

// text without leading and trailing spaces, tabs and other space separators; line breaks stay.
std::string trimmedOfSpaces(std::string_view text);
// text without leading and trailing white space and line breaks.
std::string trimmed(std::string_view text);
// Whether name is one header field name (RFC 9110 token characters).
bool isHeaderName(std::string_view name);
// Whether name may carry a key into a started server's environment: [A-Za-z_][A-Za-z0-9_]* and
// none of the names the loader, the shell or a language runtime read at start.
bool isSafeEnvironmentName(std::string_view name);

}

}
