/*
 * Answers requests for icons from a small cache, or by one background job per address whose result
 * goes to all who asked meanwhile. m_waiting holds the callbacks while a job runs; m_recent and
 * m_index hold the finished images, and each change to one of these two must be matched in the
 * other.
 */
#include "TessarontKit/screens/connections/SuggestionIconLoader.h"

#include "TessarontKit/connections/SuggestionIcons.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tessaront {

SuggestionIconLoader::SuggestionIconLoader(WorkContext work, Fetch fetch)
    : m_scope(work.queue, work.pool), m_fetch(std::move(fetch)) {}

QImage SuggestionIconLoader::decode(const std::string& bytes) {
    // Wraps the bytes without copying them, so bytes must outlive the buffer and the reader, as it
    // does within this call.
    auto data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size, before a single pixel is decoded.
    auto size = reader.size();
    auto decoding = reader.supportsOption(QImageIOHandler::ScaledSize) ? SuggestionIcons::Decoding::scaledWhileRead
                                                                        : SuggestionIcons::Decoding::whole;
    if (!size.isValid() || !SuggestionIcons::mayDecode(size.width(), size.height(), decoding))
        return {};
    auto shown = size;
    if (size.width() > shownPixels || size.height() > shownPixels) {
        shown = size.scaled(shownPixels, shownPixels, Qt::KeepAspectRatio);
        // A very flat image would lose a side: 1000 x 5 scales to 64 x 0, made 64 x 1 here.
        shown = shown.expandedTo({1, 1});
        reader.setScaledSize(shown);
    }
    auto image = reader.read();
    if (!image.isNull() && image.size() != shown)
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void SuggestionIconLoader::load(const std::string& address, std::function<void(const QImage&)> loaded) {
    if (auto found = m_index.find(address); found != m_index.end()) {
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        loaded(found->second->second);
        return;
    }
    auto& waiting = m_waiting[address];
    waiting.push_back(std::move(loaded));
    // Someone is already waiting, so a job for this address is under way.
    if (waiting.size() > 1)
        return;
    auto fetch = m_fetch;
    m_scope.run(
        [fetch, address](const CancellationToken& cancel) -> QImage {
            auto bytes = fetch(address, cancel);
            return bytes ? decode(*bytes) : QImage();
        },
        [this, address](Outcome<QImage> outcome) {
            // Taken out before anything is called, and on failure too, so a later load() starts a
            // fresh fetch.
            auto callbacks = std::move(m_waiting[address]);
            m_waiting.erase(address);
            if (!outcome.succeeded() || outcome.get().isNull())
                return;
            const auto& image = outcome.get();
            keep(address, image);
            for (auto& callback : callbacks)
                callback(image);
        });
}

void SuggestionIconLoader::keep(const std::string& address, const QImage& image) {
    m_recent.emplace_front(address, image);
    m_index[address] = m_recent.begin();
    while (m_recent.size() > keptImages) {
        // The index entry goes first, because its key is read from the list's last element.
        m_index.erase(m_recent.back().first);
        m_recent.pop_back();
    }
}

}
