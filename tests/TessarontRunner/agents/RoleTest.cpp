/*
 * Tests how a role is read, from text (parseRole), from a name (isValidRoleName) and from a folder
 * (loadRole). Tables of cases pin the header grammar and the name rule, and the folder tests write
 * ROLE.md files into a temporary folder of their own. A role gets write access only through an
 * exact value in its header and is read-only otherwise. loadRole has distinct failures: nothing
 * for a missing or badly named role, ParseError for a bad header and ReadError for a file it
 * cannot take as text. The last test loads the shipped roles.
 */
#include "TessarontRunner/agents/Role.h"

#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace tessaront {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and invalid bytes exactly as given. A failed ASSERT leaves only this
// helper, so the calling test goes on.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

TEST(ParseRole, ReadsToolsAndBody) {
    struct Case {
        const char* name;
        std::string text;
        Role::Tools tools;
        std::string prompt;
    };
    // Blanks around the tools value are dropped, but the rest must be exactly "write"; "Write" or
    // an empty value gives readOnly. The first tools line decides, so read_only followed by write
    // stays readOnly. In the Windows case the body "\r\nfirst\r\n\r\nsecond\r\n\r\n" has its line
    // ends turned into line feeds and its outer white space trimmed, which leaves
    // "first\n\nsecond".
    const Case cases[] = {
        {"only a header with write", "---\ntools: write\n---", Role::Tools::write, ""},
        {"no space after the colon", "---\ntools:write\n---\nDo it.", Role::Tools::write, "Do it."},
        {"spaces and a tab around the value", "---\ntools:   \twrite \t \n---\nx", Role::Tools::write, "x"},
        {"capital Write", "---\ntools: Write\n---\nx", Role::Tools::readOnly, "x"},
        {"indented tools line", "---\n tools: write\n---\nx", Role::Tools::readOnly, "x"},
        {"first tools line counts", "---\ntools: read_only\ntools: write\n---\nx", Role::Tools::readOnly, "x"},
        {"no tools line", "---\nname: analyst\n---\nx", Role::Tools::readOnly, "x"},
        {"empty tools value", "---\ntools:\n---\nx", Role::Tools::readOnly, "x"},
        {"other front matter need not be YAML", "---\n: : [\ndescription: {\ntools: write\n---\nx",
         Role::Tools::write, "x"},
        {"tools line after the header is body", "---\n---\ntools: write", Role::Tools::readOnly, "tools: write"},
        {"a later --- line stays in the body", "---\ntools: write\n---\nbefore\n---\nafter",
         Role::Tools::write, "before\n---\nafter"},
        {"windows line ends", "---\r\ntools: write\r\n---\r\n\r\nfirst\r\n\r\nsecond\r\n\r\n",
         Role::Tools::write, "first\n\nsecond"},
        {"inner blank lines kept, outer white space trimmed", "---\n---\n \n\t lead\n\n\n trail \n\n",
         Role::Tools::readOnly, "lead\n\n\n trail"},
        {"lone carriage returns stay", "---\n---\na\rb", Role::Tools::readOnly, "a\rb"},
        {"unicode white space trimmed", "---\n---\n\u00a0\u2028text\u3000", Role::Tools::readOnly, "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The role's name is the one passed in: the case whose header says "name: analyst" still
        // gives "dev".
        const Role role = parseRole("dev", c.text);
        EXPECT_EQ(role, (Role{"dev", c.tools, c.prompt}));
    }
}

TEST(ParseRole, RefusesTextWithoutHeader) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Unlike the tools value, the --- lines get no trimming: one space before or after makes the
    // line something else. The opening line must be the very first.
    const Case cases[] = {
        {"empty text", ""},
        {"blank line first", "\n---\ntools: write\n---\nx"},
        {"space before the opening line", " ---\ntools: write\n---\nx"},
        {"space after the opening line", "--- \ntools: write\n---\nx"},
        {"no closing line", "---\ntools: write\nbody"},
        {"closing line with a trailing space", "---\ntools: write\n--- \nbody"},
        {"only the opening line", "---"},
        {"a lone carriage return ends no line", "---\rtools: write\r---\rx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A try block instead of EXPECT_THROW, because the message is compared too. ADD_FAILURE is
        // reached only when nothing was thrown.
        try {
            parseRole("user-voice", c.text);
            ADD_FAILURE() << "parsed";
        } catch (const Role::ParseError& error) {
            EXPECT_EQ(error.message(), "Role user-voice: ROLE.md has no YAML header");
        }
    }
}

TEST(RoleNames, AcceptOnlyTheSafeForm) {
    struct Case {
        const char* name;
        std::string role;
        bool valid;
    };
    // The limit is tested on both sides: 1 + 63 = 64 characters pass, 1 + 64 = 65 do not. The nul
    // case gives its length of 3, since a string built from the bare literal would end at the nul
    // and be the valid name "a".
    const Case cases[] = {
        {"single letter", "a", true},
        {"hyphen", "user-voice", true},
        {"underscore", "content_seo", true},
        {"64 characters", "a" + std::string(63, 'b'), true},
        {"65 characters", "a" + std::string(64, 'b'), false},
        {"empty", "", false},
        {"capital first", "Analyst", false},
        {"digit first", "9lives", false},
        {"slash", "a/b", false},
        {"dot dot", "..", false},
        {"dot inside", "a.b", false},
        {"trailing line feed", "analyst\n", false},
        {"space", "a b", false},
        {"capital inside", "aB", false},
        {"nul inside", std::string("a\0b", 3), false},
        {"non-ASCII letter", "r\xc3\xb4le", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidRoleName(c.role), c.valid);
    }
}

class LoadRoleTest : public ::testing::Test {
protected:
    test::TemporaryFolder m_temporary;
    // Must stay below m_temporary: members are initialised in the order of declaration, and this
    // one uses its path. The folder itself appears once a test creates something in it.
    fs::path m_roles = m_temporary.path() / "roles";
};

TEST_F(LoadRoleTest, ReadsTheRoleFolder) {
    writeFile(m_roles / "developer" / "ROLE.md", "---\nname: developer\ntools: write\n---\n\nShip it.\n");
    EXPECT_EQ(loadRole(m_roles, "developer"), (Role{"developer", Role::Tools::write, "Ship it."}));
}

TEST_F(LoadRoleTest, GivesNothingForAMissingRole) {
    // The role is absent at a different depth each time: no ROLE.md beside another file, an empty
    // folder, no role folder, and no roles folder at all. None of these throws.
    writeFile(m_roles / "analyst" / "NOTES.md", "---\n---\n");
    fs::create_directories(m_roles / "empty");
    EXPECT_EQ(loadRole(m_roles, "analyst"), std::nullopt);
    EXPECT_EQ(loadRole(m_roles, "empty"), std::nullopt);
    EXPECT_EQ(loadRole(m_roles, "nobody"), std::nullopt);
    EXPECT_EQ(loadRole(m_temporary.path() / "no-such-folder", "analyst"), std::nullopt);
}

// Every file here exists, so only the name check can keep these names from being read.
TEST_F(LoadRoleTest, NeverReadsAFileForAnInvalidName) {
    const std::string header = "---\ntools: write\n---\nleaked\n";
    // 65 characters, one over the limit.
    const std::string longName = "a" + std::string(64, 'b');
    writeFile(m_roles / "Analyst" / "ROLE.md", header);
    writeFile(m_roles / "9lives" / "ROLE.md", header);
    writeFile(m_roles / "a" / "b" / "ROLE.md", header);
    writeFile(m_roles / longName / "ROLE.md", header);
    // From the roles folder, the name ".." leads to this file.
    writeFile(m_temporary.path() / "ROLE.md", header);
    const std::string names[] = {"Analyst", "9lives", "a/b", longName, "..", "../roles/a"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadRole(m_roles, name), std::nullopt);
    }
}

TEST_F(LoadRoleTest, PassesParseAndReadFailuresOn) {
    // The file can be read, so the failure comes from its header, and it is thrown rather than
    // turned into an empty result.
    writeFile(m_roles / "pm" / "ROLE.md", "no header\n");
    EXPECT_THROW(loadRole(m_roles, "pm"), Role::ParseError);

    // The byte 0xff never occurs in UTF-8.
    writeFile(m_roles / "auditor" / "ROLE.md", "---\n---\nbad \xff byte\n");
    EXPECT_THROW(loadRole(m_roles, "auditor"), Role::ReadError);

    // These three bytes have the shape of a UTF-8 sequence but would encode U+D800, a surrogate,
    // which UTF-8 forbids.
    writeFile(m_roles / "researcher" / "ROLE.md", "---\n---\nlone surrogate \xed\xa0\x80\n");
    EXPECT_THROW(loadRole(m_roles, "researcher"), Role::ReadError);

    // A folder takes the place of the file: the path exists, so this is a read failure and not a
    // missing role.
    fs::create_directories(m_roles / "community" / "ROLE.md");
    EXPECT_THROW(loadRole(m_roles, "community"), Role::ReadError);

    // 2 << 20 is 2,097,152 bytes of body after a valid header of 8 bytes, so the size is what gets
    // the file refused.
    writeFile(m_roles / "lifecycle" / "ROLE.md", "---\n---\n" + std::string(2 << 20, 'x'));
    EXPECT_THROW(loadRole(m_roles, "lifecycle"), Role::ReadError);
}

TEST_F(LoadRoleTest, ReportsAnUnreadableFile) {
    // Root reads every file: as root the test runs again as an unprivileged user.
    if (::geteuid() == 0)
        return test::rerunAsUnprivilegedUser();
    writeFile(m_roles / "analyst" / "ROLE.md", "---\n---\nx\n");
    // Taken away only after writing, as the file could not be opened for writing afterwards.
    // Deleting it later depends on the permissions of its folder, which stay as they were.
    fs::permissions(m_roles / "analyst" / "ROLE.md", fs::perms::none);
    EXPECT_THROW(loadRole(m_roles, "analyst"), Role::ReadError);
}

// The library the application ships: every role of the team loads, and only roles that
// change the repository may write.
TEST(ShippedRoles, LoadWithTheirToolAccess) {
    struct Case {
        const char* name;
        Role::Tools tools;
    };
    // The test goes by this table and does not list the folder, so a role added to the library
    // needs a row here to be checked.
    const Case cases[] = {
        {"analyst", Role::Tools::readOnly},     {"researcher", Role::Tools::readOnly},
        {"user-voice", Role::Tools::readOnly},  {"lifecycle", Role::Tools::readOnly},
        {"content-seo", Role::Tools::write},    {"community", Role::Tools::readOnly},
        {"developer", Role::Tools::write},      {"pm", Role::Tools::readOnly},
        {"auditor", Role::Tools::readOnly},
    };
    const fs::path roles = fs::path(TESSARONT_SHARE_DIR) / "roles";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto role = loadRole(roles, c.name);
        // Has to be an ASSERT: the lines below dereference the optional. A role that is not found
        // therefore also ends the loop for the rows after it.
        ASSERT_TRUE(role.has_value());
        EXPECT_EQ(role->tools, c.tools);
        // A lower bound in bytes that an empty or badly cut prompt would miss: 500 fails, 501
        // passes.
        EXPECT_GT(role->prompt.size(), 500u);
    }
}

}
}
