// The line framing of the stdio transport.
#include "TessarontRunner/mcp/StdioFraming.h"

namespace tessaront {

bool StdioFraming::feed(std::string_view bytes, const std::function<void(std::string_view line)>& onLine)
{
    // Only the new bytes can hold the next line feed.
    std::size_t scanned = m_buffer.size();
    m_buffer.append(bytes);
    std::size_t start = 0;
    for (std::size_t end; (end = m_buffer.find('\n', scanned)) != std::string::npos; start = scanned = end + 1) {
        if (end - start > m_cap)
            break;
        onLine(std::string_view(m_buffer).substr(start, end - start));
    }
    m_buffer.erase(0, start);
    return m_buffer.size() <= m_cap;
}

}
