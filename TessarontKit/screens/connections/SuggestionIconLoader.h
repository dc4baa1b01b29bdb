// SuggestionIconLoader: the icons of suggested connections, fetched and decoded off the GUI
// thread, at most once per address while it is kept, and handed to the cards that asked. An image
// is read at the size it is shown, after its size was read from its header: one whose pixels
// would not fit the kit's limits is not decoded at all. The images kept are few and small.
#pragma once

#include "TessarontKit/app/WorkScope.h"

#include <QImage>

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessaront {

class SuggestionIconLoader {
public:
    // fetch: the bytes of an address (SuggestionIcons::fetch in the application); called off the
    // GUI thread.
    using Fetch = std::function<std::optional<std::string>(const std::string& address, const CancellationToken&)>;
    // The most images kept; one asked for again after it was dropped is fetched again.
    static constexpr std::size_t keptImages = 32;
    // The longest side an image is read at: 32 points at twice the pixels.
    static constexpr int shownPixels = 64;

    SuggestionIconLoader(WorkContext work, Fetch fetch);

    // Calls loaded on the GUI thread with the image once it is there; never for an address that
    // fails. A kept image is handed at once.
    void load(const std::string& address, std::function<void(const QImage&)> loaded);
    // How many images are kept now.
    std::size_t kept() const { return m_recent.size(); }

    // bytes read as an image whose longer side is at most shownPixels, proportions kept; a null
    // image for data that is no image, whose size its header does not tell, or that is too large
    // to decode. Any thread.
    static QImage decode(const std::string& bytes);

private:
    void keep(const std::string& address, const QImage& image);

    WorkScope m_scope;
    Fetch m_fetch;
    // Most recently used first.
    std::list<std::pair<std::string, QImage>> m_recent;
    std::map<std::string, std::list<std::pair<std::string, QImage>>::iterator> m_index;
    std::map<std::string, std::vector<std::function<void(const QImage&)>>> m_waiting;
};

}
