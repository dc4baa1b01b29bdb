// Request framing: the head is searched for its blank line after every read, header names are
// folded to lower case, and Content-Length alone says how long the body is.
#include "TessarontRunner/guard/HTTPRequestParser.h"

#include "foundation/text/UTF8.h"

#include <charconv>

namespace tessaront {

namespace {

constexpr std::string_view headEnd = "\r\n\r\n";

std::string_view trimmedBlanks(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A decimal integer with an optional sign, the whole text; none otherwise.
std::optional<long long> decimal(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.starts_with('+'))
        return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    // Too large for the type: certainly above the body limit.
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? -1 : static_cast<long long>(HTTPRequestParser::mostBodyBytes) + 1;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

}

std::size_t HTTPRequestParser::missingBodyBytes() const {
    if (!m_headDone || m_state != State::needMore)
        return 0;
    return m_bodyLength > m_bytes.size() ? m_bodyLength - m_bytes.size() : 0;
}

HTTPRequestParser::State HTTPRequestParser::feed(std::string_view bytes) {
    if (m_state != State::needMore)
        return m_state;
    if (m_headDone) {
        std::size_t wanted = m_bodyLength - m_bytes.size();
        m_bytes.append(bytes.substr(0, wanted));
    } else {
        // The blank line may straddle the previous read, so the search starts a little before it.
        std::size_t from = m_bytes.size() >= headEnd.size() - 1 ? m_bytes.size() - (headEnd.size() - 1) : 0;
        m_bytes.append(bytes);
        auto end = m_bytes.find(headEnd, from);
        if (end == std::string::npos) {
            if (m_bytes.size() > mostHeadBytes)
                m_state = State::refused;
            return m_state;
        }
        if (end + headEnd.size() > mostHeadBytes) {
            m_state = State::refused;
            return m_state;
        }
        m_state = parseHead(end);
        if (m_state != State::needMore)
            return m_state;
    }
    if (m_bytes.size() >= m_bodyLength) {
        m_request.body = m_bytes.substr(0, m_bodyLength);
        m_bytes.clear();
        m_bytes.shrink_to_fit();
        m_state = State::complete;
    }
    return m_state;
}

HTTPRequestParser::State HTTPRequestParser::parseHead(std::size_t end) {
    std::string head = UTF8::sanitized(std::string_view(m_bytes).substr(0, end));
    std::string rest = m_bytes.substr(end + headEnd.size());
    m_headDone = true;

    std::string_view lines = head;
    bool first = true;
    while (true) {
        auto lineEnd = lines.find("\r\n");
        std::string_view line = lines.substr(0, lineEnd);
        if (first) {
            first = false;
            std::string_view words[2];
            std::size_t count = 0;
            std::size_t at = 0;
            while (at < line.size() && count < 2) {
                auto wordEnd = line.find(' ', at);
                if (wordEnd == std::string_view::npos)
                    wordEnd = line.size();
                if (wordEnd > at)
                    words[count++] = line.substr(at, wordEnd - at);
                at = wordEnd + 1;
            }
            if (count < 2)
                return State::refused;
            m_request.method = std::string(words[0]);
            m_request.path = std::string(words[1]);
        } else {
            auto colon = line.find(':');
            if (colon != std::string_view::npos)
                m_request.headers.insert_or_assign(lowered(trimmedBlanks(line.substr(0, colon))),
                                                   std::string(trimmedBlanks(line.substr(colon + 1))));
        }
        if (lineEnd == std::string_view::npos)
            break;
        lines.remove_prefix(lineEnd + 2);
    }

    // A body framed any other way cannot be read here; taking it as empty would hand on a request
    // that is not the one sent.
    if (m_request.headers.contains("transfer-encoding"))
        return State::refused;
    long long length = 0;
    if (auto entry = m_request.headers.find("content-length"); entry != m_request.headers.end())
        length = decimal(entry->second).value_or(0);
    if (length < 0 || length > static_cast<long long>(mostBodyBytes))
        return State::refused;
    m_bodyLength = static_cast<std::size_t>(length);
    m_bytes = rest.substr(0, m_bodyLength);
    return State::needMore;
}

}
