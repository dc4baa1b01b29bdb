/*
 * Passes the bytes to the atomic file writer and turns a FileError into the sentence shown; an
 * exception of another type goes on to the caller.
 */
#include "TessarontKit/settings/SettingsExport.h"

#include "foundation/files/AtomicFile.h"


namespace tessaront::SettingsExport {

std::optional<std::string> save(const std::filesystem::path& file, std::string_view bytes) {
    try {
        writeFileAtomically(file, bytes);
    } catch (const FileError& failure) {
        return "The export was not saved. " + std::string(failure.message());
    }
    return std::nullopt;
}

}
