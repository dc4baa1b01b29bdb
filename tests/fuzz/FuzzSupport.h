// Helpers shared by the fuzz targets: property checks that abort (so libFuzzer keeps the input
// that broke them), the input as text, chunk sizes drawn from the input, and the step label rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace tessaront::fuzz {

// Aborts, naming the property, when it does not hold.
inline void require(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", property);
    std::abort();
}

inline std::string_view inputText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Cuts a text into chunks of sizes drawn from the text itself, so one input always gives the
// same cuts, and inputs that differ get different ones.
class Chunks {
public:
    explicit Chunks(std::string_view text) : m_rest(text)
    {
        std::uint32_t hash = 2166136261u;
        for (unsigned char c : text)
            hash = (hash ^ c) * 16777619u;
        m_random.seed(hash);
    }

    // The next chunk; none once the text is used up.
    std::optional<std::string_view> next()
    {
        if (m_rest.empty())
            return std::nullopt;
        // Mostly small chunks, now and then a large one, so boundaries land everywhere.
        std::size_t size = m_random() % 8 == 0 ? 1 + m_random() % 4096 : 1 + m_random() % 16;
        std::string_view chunk = m_rest.substr(0, size);
        m_rest.remove_prefix(chunk.size());
        return chunk;
    }

private:
    std::string_view m_rest;
    std::minstd_rand m_random;
};

// Whether a step's target may leave the computer: one or two short plain words (a program and
// its subcommand, a file name, a tool name), 60 characters at most.
inline bool isSafeLabel(const std::string& label)
{
    if (label.empty() || label.size() > 60)
        return false;
    int spaces = 0;
    for (char c : label) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     std::string_view("._@+-:").find(c) != std::string_view::npos;
        if (c == ' ')
            ++spaces;
        else if (!plain)
            return false;
    }
    return spaces <= 1 && label.front() != ' ' && label.back() != ' ';
}

}
