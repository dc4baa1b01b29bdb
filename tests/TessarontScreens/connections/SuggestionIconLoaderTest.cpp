// The icons of suggested connections: each image is read at the size it is shown once its header
// told its size (an image that would take too much is never decoded), decoding happens off the
// GUI thread, few images are kept, and eight icons of 5,600 x 5,600 pixels leave the memory of
// the process where it was.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/connections/SuggestionIcons.h"
#include "TessarontScreens/connections/SuggestionIconLoader.h"
#include "TessarontKit/service/Transport.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/OffscreenApplication.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A picture of width x height pixels with colour in all of them, as PNG (about 160 KB at
// 5,600 x 5,600).
std::string png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRect(0, 0, width, height).adjusted(width / 50, height / 50, -width / 50, -height / 50));
    painter.end();
    return encoded(image, "PNG");
}

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void bigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

void littleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A PNG whose header claims width x height and whose pixels never follow.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string chunk = "IHDR";
    bigEndian(chunk, width);
    bigEndian(chunk, height);
    chunk += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    std::string out("\x89PNG\r\n\x1a\n", 8);
    bigEndian(out, 13);
    out += chunk;
    bigEndian(out, crc32(chunk));
    return out;
}

// A BMP (a format read whole) whose header claims width x height of 32-bit pixels.
std::string bmpHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string out = "BM";
    littleEndian(out, 54 + width * height * 4, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 54, 4);
    littleEndian(out, 40, 4);
    littleEndian(out, width, 4);
    littleEndian(out, height, 4);
    littleEndian(out, 1, 2);
    littleEndian(out, 32, 2);
    littleEndian(out, 0, 4);
    littleEndian(out, width * height * 4, 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, 2835, 4);
    littleEndian(out, 0, 4);
    littleEndian(out, 0, 4);
    return out;
}

TEST(SuggestionIconLoaderTest, AnImageIsReadAtItsShownSizeOrNotAtAll) {
    test::offscreenApplication();
    struct Case {
        const char* name;
        std::string bytes;
        QSize size; // empty: refused
    } cases[] = {
        {"a huge PNG is scaled while it is read", png(5600, 5600), {64, 64}},
        {"proportions stay", png(1000, 500), {64, 32}},
        {"a very long one keeps a row", png(3000, 20), {64, 1}},
        {"a small one is not enlarged", png(40, 30), {40, 30}},
        {"a JPEG is scaled too", encoded(QImage(800, 800, QImage::Format_RGB32), "JPEG"), {64, 64}},
        {"a BMP read whole within its limit", encoded(QImage(300, 200, QImage::Format_RGB32), "BMP"), {64, 42}},
        {"a BMP header claiming 5000 x 5000", bmpHeaderOnly(5000, 5000), {}},
        {"a PNG header claiming 100000 x 100000", pngHeaderOnly(100000, 100000), {}},
        {"no image", "<html>not an icon</html>", {}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = SuggestionIconLoader::decode(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size);
    }
}

// The resident set and its peak, in KiB, as the kernel counts them.
struct Memory {
    long resident = 0;
    long peak = 0;
};

Memory memory() {
    Memory now;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            now.resident = std::stol(line.substr(6));
        else if (line.starts_with("VmHWM:"))
            now.peak = std::stol(line.substr(6));
    }
    return now;
}

// Starts counting the peak again from what is resident now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST(SuggestionIconLoaderTest, EightIconsOf5600PixelsLeaveTheMemoryWhereItWas) {
    test::offscreenApplication();
    const std::string big = png(5600, 5600);
    ASSERT_LT(big.size(), SuggestionIcons::sizeCap);
    test::LoopbackHTTPServer server([&](const test::ServerRequest&) {
        return test::ServerResponse{200, {{"Content-Type", "image/png"}}, big};
    });
    HTTPClientTransport transport;
    test::ManualMainQueue queue;
    ThreadPool pool;
    auto loader = std::make_unique<SuggestionIconLoader>(
        WorkContext{queue, pool}, [&](const std::string& address, const CancellationToken& cancel) {
            return SuggestionIcons::fetch(transport, address, cancel, SuggestionIcons::Sources::loopbackForTests);
        });
    resetPeak();
    auto before = memory();
    int loaded = 0;
    for (int i = 0; i < 8; ++i)
        loader->load(server.url() + "/icon-" + std::to_string(i) + ".png", [&](const QImage& image) {
            EXPECT_EQ(image.size(), QSize(64, 64));
            ++loaded;
        });
    ASSERT_TRUE(queue.runUntil([&] { return loaded == 8; }, 120s));
    auto after = memory();
    loader.reset();
    std::printf("memory (KiB): before %ld, peak while loading %ld, after %ld\n", before.resident, after.peak,
                after.resident);
    // One such icon decoded whole is 122 MiB; all eight kept whole, close to 1 GiB.
    EXPECT_LT(after.peak - before.resident, 48 * 1024);
    EXPECT_LT(after.resident - before.resident, 48 * 1024);
}

TEST(SuggestionIconLoaderTest, FewImagesAreKeptAndOneDroppedIsFetchedAgain) {
    test::offscreenApplication();
    const std::string small = png(16, 16);
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    std::map<std::string, int> fetches;
    SuggestionIconLoader loader({queue, pool}, [&](const std::string& address, const CancellationToken&) {
        ++fetches[address];
        return std::optional<std::string>(small);
    });
    auto settle = [&] {
        while (pool.runAll() + queue.drain() > 0) {
        }
    };
    auto address = [](std::size_t i) { return "https://icons.example/" + std::to_string(i) + ".png"; };
    int handed = 0;
    // Asked twice before it is there: fetched once, handed to both.
    loader.load(address(0), [&](const QImage&) { ++handed; });
    loader.load(address(0), [&](const QImage&) { ++handed; });
    EXPECT_EQ(handed, 0); // nothing decoded on the GUI thread while loading
    settle();
    EXPECT_EQ(handed, 2);
    EXPECT_EQ(fetches[address(0)], 1);
    for (std::size_t i = 1; i <= SuggestionIconLoader::keptImages + 4; ++i)
        loader.load(address(i), [](const QImage&) {});
    settle();
    EXPECT_EQ(loader.kept(), SuggestionIconLoader::keptImages);
    // The oldest were dropped: asked again, they are fetched again; a recent one is handed at once.
    loader.load(address(0), [](const QImage&) {});
    settle();
    EXPECT_EQ(fetches[address(0)], 2);
    bool atOnce = false;
    loader.load(address(SuggestionIconLoader::keptImages + 4), [&](const QImage&) { atOnce = true; });
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(fetches[address(SuggestionIconLoader::keptImages + 4)], 1);
}

}
}
