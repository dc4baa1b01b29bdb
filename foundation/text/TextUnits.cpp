// UTF-16 measures over UTF-8 text, decoded scalar by scalar without building a UTF-16 copy.
#include "foundation/text/TextUnits.h"

#include "foundation/text/UTF8.h"

#include <vector>

namespace tessaront::TextUnits {

namespace {

using UTF8::replacement;

// Decodes the scalar at text[i]; an invalid sequence gives U+FFFD for its longest valid start.
char32_t decode(std::string_view text, std::size_t i, std::size_t& size) {
    return UTF8::decodeScalar(text, i, size);
}

// One decoded scalar with the place it came from; offset and size index the text given to scalars,
// so it means something only beside that same text.
struct Scalar {
    char32_t value;
    std::size_t offset;
    std::size_t size;
};

std::vector<Scalar> scalars(std::string_view text) {
    std::vector<Scalar> out;
    // A scalar takes at least one byte, so the byte count bounds the entries and push_back never
    // reallocates.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t size;
        char32_t value = decode(text, i, size);
        out.push_back({value, i, size});
        i += size;
    }
    return out;
}

// Scalars from U+10000 up need a surrogate pair: U+1F600 counts 2, while U+FFFD, standing for a
// broken sequence, counts 1.
std::size_t units(char32_t value) { return value >= 0x10000 ? 2 : 1; }

// Encodes c in its shortest UTF-8 form. U+FFFD takes the three-byte branch, where 0xE0 | 0xF, 0x80
// | 0x3F and 0x80 | 0x3D give EF BF BD.
void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Appends a scalar as it stands in text, or its repaired form when it was invalid there.
void appendScalar(std::string& out, std::string_view text, const Scalar& s) {
    if (s.value == replacement && s.size == 1 && static_cast<unsigned char>(text[s.offset]) >= 0x80)
        append(out, replacement);
    else
        out.append(text.substr(s.offset, s.size));
}

// Unicode White_Space, the set of "white space and newlines".
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

// The "\s" class of ICU's regular expressions is Unicode White_Space as well, vertical tab and
// next line included.
bool isRegexSpace(char32_t c) { return isWhiteSpace(c); }

// Decodes everything first because the end is trimmed backwards, scalar by scalar. The second loop
// stops at begin, so a text made up of trimmed characters alone gives an empty string.
template <typename Predicate>
std::string trimWith(std::string_view text, Predicate trim) {
    auto all = scalars(text);
    std::size_t begin = 0;
    std::size_t end = all.size();
    while (begin < end && trim(all[begin].value))
        ++begin;
    while (end > begin && trim(all[end - 1].value))
        --end;
    std::string out;
    for (std::size_t i = begin; i < end; ++i)
        appendScalar(out, text, all[i]);
    return out;
}

}

std::size_t length(std::string_view text) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t size;
        total += units(decode(text, i, size));
        i += size;
    }
    return total;
}

std::string prefix(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t taken = 0;
    for (std::size_t i = 0; i < text.size() && taken < n;) {
        std::size_t size;
        char32_t value = decode(text, i, size);
        // Reached only by a two-unit scalar with one unit left. For "a" and U+1F600 with n = 2,
        // taken is 1 and 1 + 2 > 2, so U+FFFD fills the last unit and the result measures 2.
        if (taken + units(value) > n) {
            append(out, replacement);
            break;
        }
        appendScalar(out, text, {value, i, size});
        taken += units(value);
        i += size;
    }
    return out;
}

std::string suffix(std::string_view text, std::size_t n) {
    auto all = scalars(text);
    std::size_t taken = 0;
    std::size_t first = all.size();
    bool cutPair = false;
    while (first > 0 && taken < n) {
        std::size_t u = units(all[first - 1].value);
        if (taken + u > n) {
            // For U+1F600 and "a" with n = 2, "a" is taken and the pair no longer fits. first
            // stays at "a", and the U+FFFD written before it stands for the pair's second half.
            cutPair = true;
            break;
        }
        taken += u;
        --first;
    }
    std::string out;
    if (cutPair)
        append(out, replacement);
    for (std::size_t i = first; i < all.size(); ++i)
        appendScalar(out, text, all[i]);
    return out;
}

std::string trimmed(std::string_view text) { return trimWith(text, isWhiteSpace); }

std::string trimmedOfBlanks(std::string_view text) {
    return trimWith(text, [](char32_t c) { return c == ' ' || c == '\t'; });
}

// Handles each white-space run as a whole: what precedes its last newline goes, what follows
// stays, so the next line keeps its indentation. In "a \n\n  b" the run starts at 1 and its last
// newline is at 3, which gives "a\n  b".
std::string collapseBlankLines(std::string_view text) {
    auto all = scalars(text);
    std::string out;
    std::size_t i = 0;
    while (i < all.size()) {
        if (!isRegexSpace(all[i].value)) {
            appendScalar(out, text, all[i]);
            ++i;
            continue;
        }
        std::size_t end = i;
        // all.size() means no newline was seen, as no scalar has that index.
        std::size_t lastNewline = all.size();
        while (end < all.size() && isRegexSpace(all[end].value)) {
            if (all[end].value == '\n')
                lastNewline = end;
            ++end;
        }
        // A match needs at least one space before its newline, so a run whose only newline
        // opens it stays as it is.
        std::size_t from = i;
        if (lastNewline != all.size() && lastNewline > i) {
            out += '\n';
            from = lastNewline + 1;
        }
        for (std::size_t k = from; k < end; ++k)
            appendScalar(out, text, all[k]);
        i = end;
    }
    return out;
}

// The result points into text's own bytes and is valid only as long as they are; a "\r" before the
// newline stays in it.
std::string_view firstLine(std::string_view text) {
    auto newline = text.find('\n');
    return newline == std::string_view::npos ? text : text.substr(0, newline);
}

}
