/*
 * Builds the sentences that depend on a value: an agent tool's row from its status, and the words
 * for a failed call or pairing. failure() narrows the error down step by step: first a routed
 * failure, then an HTTP status, then the exception's type.
 */
#include "TessarontKit/computers/ComputersText.h"

#include "TessarontKit/service/ServiceFailure.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/Enumerations.h"
#include "foundation/Error.h"
#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/loop/Pairing.h"

namespace tessaront::ComputersText {

std::string thisComputer(std::string_view systemLine) { return "This computer, " + std::string(systemLine); }

std::string keyringProblem(std::string_view problem) { return "The keyring could not be read: " + std::string(problem); }

ExecutorRow executorRow(const ExecutorStatus& status) {
    // Every executor other than codex gets the Claude Code title and command.
    bool codex = status.executor == Executor::codex;
    std::string title = codex ? "Codex" : "Claude Code";
    std::string command = codex ? "codex login" : "claude auth login";
    // Being signed in is tested first and is enough for Ready, whatever installed says. Installed
    // but signed out codex gives "Not signed in. Run codex login in a terminal."
    if (status.signedIn)
        return {title, "Installed and signed in", "Ready", ExecutorRow::Tone::success};
    if (status.installed)
        return {title, "Not signed in. Run " + command + " in a terminal.", "Not signed in", ExecutorRow::Tone::warning};
    return {title, "Not installed. Agents can use it once you install it.", "Not found", ExecutorRow::Tone::secondary};
}

Failure failure(const std::exception_ptr& error) {
    if (auto routed = ServiceFailure::routed(error))
        return *routed;
    if (ServiceFailure::httpStatus(error))
        return Failure::shown(std::string(notAnswering));
    try {
        // Rethrowing is how the type behind the pointer is reached; error must hold an exception,
        // since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const HTTPError&) {
        return Failure::shown(std::string(noConnection));
    } catch (const PairingError& pairing) {
        // The pairing's own sentences speak to the person; its HTTP case names only a status.
        if (pairing.kind() != PairingError::Kind::http)
            return Failure::shown(std::string(pairing.message()));
        // Status 0 is read as no answer at all, so it gives the connection words; a status such as
        // 503 gives the not answering words.
        return Failure::shown(std::string(pairing.status() == 0 ? noConnection : notAnswering));
    } catch (const ApiError&) {
        return Failure::shown(std::string(somethingWrong));
    } catch (const Error& failure) {
        return Failure::shown(std::string(failure.message()));
    } catch (...) {
    }
    return Failure::shown(std::string(somethingWrong));
}

}
