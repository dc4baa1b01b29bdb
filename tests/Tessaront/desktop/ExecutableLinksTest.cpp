// The executable opens libcurl, libsecret and libcrypto at their first call (the forwarders in
// foundation/net/CurlOnDemand.cpp, foundation/secrets/SecretServiceOnDemand.cpp and
// foundation/crypto/CryptoOnDemand.cpp), which keeps them off the way to the first frame. A
// function of theirs called without a forwarder needs the library linked, and that link would
// bring the load at start back unnoticed: the dynamic section of bin/tessaront names none.
#include "tests/support/ChildCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tessaront {
namespace {

const std::filesystem::path executable = std::filesystem::path(TESSARONT_BINARY_DIR) / "bin" / "tessaront";

// The libraries the dynamic section of file names (its NEEDED entries), as readelf -d shows them.
std::vector<std::string> neededLibraries(const std::filesystem::path& file) {
    auto run = test::captureChild({"readelf", "--dynamic", "--wide", file.string()}, {.environment = {{"LC_ALL", "C"}}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> needed;
    static const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), entry), end; it != end; ++it)
        needed.push_back((*it)[1].str());
    return needed;
}

TEST(ExecutableLinks, NoneOfTheLibrariesOpenedOnDemandDirectly) {
    ASSERT_TRUE(std::filesystem::exists(executable));
    auto needed = neededLibraries(executable);
    // The reading itself works: the executable does need Qt.
    EXPECT_NE(std::find_if(needed.begin(), needed.end(), [](const auto& name) { return name.starts_with("libQt6Core."); }),
              needed.end());
    for (const auto& name : needed) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.starts_with("libcurl")) << "bin/tessaront links libcurl directly";
        EXPECT_FALSE(name.starts_with("libsecret")) << "bin/tessaront links libsecret directly";
        EXPECT_FALSE(name.starts_with("libcrypto")) << "bin/tessaront links libcrypto directly";
    }
}

}
}
