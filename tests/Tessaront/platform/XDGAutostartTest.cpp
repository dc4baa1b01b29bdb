// "Open Tessaront at login" as the XDG autostart entry: written with our executable's quoted
// path, counted as on only while it is ours and not hidden, removed when turned off, and valid
// for desktop-file-validate. And the desktop entry installed with the application.
#include "Tessaront/platform/XDGAutostart.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace tessaront {
namespace {

// Drives XDGAutostart against throwaway folders and judges it by the entry file it leaves on disk.
// One test walks a single item through enable, foreign edits and disable, another checks the
// quoting of paths alone, and the last hands the written entry and the installed one to
// desktop-file-validate. The small helpers read and write whole files and turn the validator's
// exit status and output into an optional text.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller asks enabled() again.
    std::ofstream(file) << text;
}

bool haveValidator() { return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0; }

// desktop-file-validate's verdict on file: empty when it is valid, else its complaints.
std::optional<std::string> complaints(const std::filesystem::path& file) {
    auto command = "desktop-file-validate '" + file.string() + "' 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "could not run desktop-file-validate";
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int status = ::pclose(pipe);
    // Exit status 0 is not enough: output that mentions "error" also counts as a complaint, while
    // hints and warnings without that word pass.
    if (status == 0 && output.find("error") == std::string::npos)
        return std::nullopt;
    return output;
}

TEST(XDGAutostart, OnOffAndWhatCountsAsOn) {
    test::TemporaryFolder folder;
    auto autostart = folder.path() / "config" / "autostart";
    XDGAutostart item(autostart, "/opt/Tessaront Apps/bin/tessaront");
    EXPECT_FALSE(item.enabled());
    item.enable();
    EXPECT_TRUE(item.enabled());
    auto text = read(item.entryFile());
    // Matching up to the newline proves the closing quote ends the line; the space in "Tessaront
    // Apps" stays inside one quoted argument.
    EXPECT_NE(text.find("Exec=\"/opt/Tessaront Apps/bin/tessaront\"\n"), std::string::npos) << text;
    struct stat info {};
    ASSERT_EQ(::stat(item.entryFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    struct Case {
        const char* name;
        std::string text;
        bool enabled;
    } cases[] = {
        {"hidden", text + "Hidden=true\n", false},
        {"another program", "[Desktop Entry]\nType=Application\nName=Other\nExec=/usr/bin/other\n", false},
        {"ours again", text, true},
    };
    // The same item is asked after each rewrite, so an answer remembered from enable() would fail.
    // The order matters: the last case restores our own entry, so disable() below starts from an
    // enabled state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(item.entryFile(), c.text);
        EXPECT_EQ(item.enabled(), c.enabled);
    }
    item.disable();
    EXPECT_FALSE(std::filesystem::exists(item.entryFile()));
    EXPECT_FALSE(item.enabled());
    item.disable(); // nothing to remove is no failure
}

// Two escapings stack up: the quoted argument puts a backslash before $, " and \, then the entry's
// string value doubles each backslash. So $ becomes \\$, and one backslash becomes four.
TEST(XDGAutostart, QuotingOfTheExecutable) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/tessaront", R"("/usr/bin/tessaront")"},
        {"/home/a b/bin/tessaront", R"("/home/a b/bin/tessaront")"},
        {"/home/$HOME/t", R"("/home/\\$HOME/t")"},
        {"/home/quo\"te/t", R"("/home/quo\\"te/t")"},
        {"/home/back\\slash/t", R"("/home/back\\\\slash/t")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(XDGAutostart::quotedArgument(c.path), c.exec);
    }
}

TEST(XDGAutostart, EntriesAreValid) {
    if (!haveValidator())
        return test::missingRequirement("desktop-file-validate (the package desktop-file-utils)");
    test::TemporaryFolder folder;
    // The path holds both a space and a $, so the validator sees an entry that needs quoting and
    // escaping.
    XDGAutostart item(folder.path() / "autostart", "/home/a b/$bin/tessaront");
    item.enable();
    auto autostartComplaints = complaints(item.entryFile());
    EXPECT_EQ(autostartComplaints, std::nullopt) << read(item.entryFile());
    auto installed = std::filesystem::path(TESSARONT_BINARY_DIR) / "share" / "applications" / "tessaront.desktop";
    ASSERT_TRUE(std::filesystem::exists(installed));
    EXPECT_EQ(complaints(installed), std::nullopt);
    // The scheme must match the one the Apple sign-in callback address uses, or the desktop would
    // not hand that address to the application.
    EXPECT_NE(read(installed).find("MimeType=x-scheme-handler/org.valdimor.tessaront;"), std::string::npos);
}

}
}
