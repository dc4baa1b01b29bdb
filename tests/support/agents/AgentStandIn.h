// The stand-in agent tools of this folder ("claude", "codex") for one test: puts them first on
// the PATH of the application's environment, gives them a folder to record into and tells them
// what to replay. The environment is restored when the object dies.
#pragma once

#include "foundation/system/Environment.h"
#include "tests/support/TemporaryFolder.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaront::test {

class AgentStandIn {
public:
    // The variables the stand-in reads, without their common prefix.
    static constexpr const char* settings[] = {"STREAM", "STDERR", "COMMIT", "DIRTY", "HANG", "SIGNAL", "EXIT"};

    AgentStandIn() {
        m_oldPath = processEnvironmentValue("PATH").value_or("");
        m_oldTemporary = processEnvironmentValue("TMPDIR").value_or("");
        setProcessEnvironmentValue("PATH", folder().string() + (m_oldPath.empty() ? "" : ":" + m_oldPath));
        std::filesystem::create_directories(temporary());
        setProcessEnvironmentValue("TMPDIR", temporary().string());
        setProcessEnvironmentValue("TESSARONT_STANDIN_RECORD", record().string());
        for (const char* name : settings)
            set(name, "");
    }
    ~AgentStandIn() {
        setProcessEnvironmentValue("PATH", m_oldPath);
        setProcessEnvironmentValue("TMPDIR", m_oldTemporary);
        setProcessEnvironmentValue("TESSARONT_STANDIN_RECORD", "");
        for (const char* name : settings)
            set(name, "");
    }
    AgentStandIn(const AgentStandIn&) = delete;
    AgentStandIn& operator=(const AgentStandIn&) = delete;

    // This folder, which holds the stand-ins and their recorded streams.
    static std::filesystem::path folder() { return std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/agents"; }

    // Sets TESSARONT_STANDIN_<name>; the empty text turns a setting off.
    void set(const std::string& name, const std::string& value) {
        setProcessEnvironmentValue("TESSARONT_STANDIN_" + name, value);
    }
    // Replays streams/<name>.
    void replay(const std::string& name) { set("STREAM", (folder() / "streams" / name).string()); }

    // Where the stand-in records; empty until it ran.
    std::filesystem::path record() const { return m_folder.path() / "record"; }
    // The TMPDIR the code under test sees during the test.
    std::filesystem::path temporary() const { return m_folder.path() / "tmp"; }
    // What the agent left in the temporary folder.
    std::vector<std::filesystem::path> temporaryEntries() const {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(temporary()))
            out.push_back(entry.path());
        return out;
    }

    bool ran() const { return has("tool"); }
    bool has(const std::string& name) const { return std::filesystem::exists(record() / name); }
    // The text of one record.
    std::string recorded(const std::string& name) const {
        std::ifstream in(record() / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The arguments the stand-in was started with.
    std::vector<std::string> arguments() const {
        std::vector<std::string> out;
        std::string all = recorded("args");
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
            out.push_back(all.substr(start, end - start));
        return out;
    }

private:
    TemporaryFolder m_folder;
    std::string m_oldPath;
    std::string m_oldTemporary;
};

}
