/*
 * Turns path text into a QPainterPath and gives drawings a pixmap to go on. The parser splits the
 * text at spaces, collects numbers behind the current letter, and hands both to applyPathCommand()
 * once the next letter or the end of the text shows the command is complete.
 */
#include "TessarontScreens/controls/PathData.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <string>

namespace tessaront {

namespace {

std::optional<double> readNumber(std::string_view token) {
    // The character check keeps out words such as "inf" and "nan", which from_chars would accept
    // as numbers.
    if (token.empty() || token.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    // from_chars takes no leading '+'; the syntax allows one.
    if (token.front() == '+')
        token.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    // A number must use up its whole token: "1.5.2" stops at the second point and is refused, not
    // read as 1.5.
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

}

void applyPathCommand(std::optional<char> command, const std::vector<double>& numbers, QPainterPath& path) {
    if (!command)
        return;
    switch (*command) {
    case 'M':
        // A wrong count drops the whole command: "L 10" adds no line, and the next command
        // continues from the earlier position.
        if (numbers.size() == 2)
            path.moveTo(numbers[0], numbers[1]);
        break;
    case 'L':
        if (numbers.size() == 2)
            path.lineTo(numbers[0], numbers[1]);
        break;
    case 'C':
        if (numbers.size() == 6)
            path.cubicTo(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        break;
    case 'Z':
        path.closeSubpath();
        break;
    default:
        break;
    }
}

QPainterPath parsePathData(std::string_view text) {
    QPainterPath path;
    std::optional<char> command;
    std::vector<double> numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        auto space = text.find(' ', at);
        auto token = text.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at);
        at = space == std::string_view::npos ? text.size() : space + 1;
        if (token.empty())
            continue;
        if (std::isalpha(static_cast<unsigned char>(token.front()))) {
            // The letter just met ends the command before it: in "M 0 0 L 10 5" the move is
            // applied when L is read. Numbers ahead of the first letter are dropped here, as there
            // is no command yet.
            applyPathCommand(command, numbers, path);
            command = token.front();
            numbers.clear();
            // The rest of the token may be a number, so "M10 5" reads like "M 10 5".
            token.remove_prefix(1);
            if (token.empty())
                continue;
        }
        if (auto number = readNumber(token))
            numbers.push_back(*number);
    }
    // No letter follows the last command, so it is applied here.
    applyPathCommand(command, numbers, path);
    return path;
}

QPixmap pathImage(double size, const QColor& color, double devicePixelRatio, const std::function<void(QPainter&)>& draw) {
    // Rounded up so the drawing is not cut: 17 points at a ratio of 1.5 make 25.5, hence 26
    // pixels.
    int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // Set before the painter opens, so draw works in points and not in pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    draw(painter);
    return pixmap;
}

}
