/*
 * Reuses a live page through weak pointers, so the caller must keep the returned one.
 */
#include "TessarontKit/projectpage/ProjectPages.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"

namespace tessaront {

std::shared_ptr<ProjectPageModel> ProjectPages::open(const std::string& projectId) {
    // Sweeping on each opening keeps dead entries from piling up.
    std::erase_if(m_pages, [](const auto& entry) { return entry.second.expired(); });
    if (auto alive = m_pages[projectId].lock())
        return alive;
    auto page = m_make(projectId);
    m_pages[projectId] = page;
    return page;
}

}
