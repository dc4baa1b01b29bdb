// Grapheme boundaries through ICU's character break iterator, read straight from the UTF-8 bytes.
#include "foundation/text/Graphemes.h"

#include "foundation/text/UTF8.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>

namespace tessaront::Graphemes {

namespace {

// Calls more(end) with the byte offset after each grapheme of text, in order, until it answers
// false. Without ICU's break rules (data missing) each scalar counts as one.
template <class More>
void eachEnd(std::string_view text, More more) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks;
    std::unique_ptr<UText, UText* (*)(UText*)> utext(nullptr, &utext_close);
    // The iterator's offsets are 32-bit.
    if (text.size() <= std::size_t(std::numeric_limits<int32_t>::max())) {
        breaks.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        utext.reset(utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status));
        if (U_SUCCESS(status) && breaks)
            breaks->setText(utext.get(), status);
    }
    if (U_FAILURE(status) || !breaks || !utext) {
        for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
            UTF8::decodeScalar(text, at, length);
            if (!more(at + length))
                return;
        }
        return;
    }
    breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next())
        if (!more(std::size_t(end)))
            return;
}

}

std::size_t count(std::string_view text) {
    std::size_t graphemes = 0;
    eachEnd(text, [&](std::size_t) {
        ++graphemes;
        return true;
    });
    return graphemes;
}

std::string_view prefix(std::string_view text, std::size_t n) {
    if (n == 0)
        return text.substr(0, 0);
    std::size_t taken = 0;
    std::size_t length = text.size();
    eachEnd(text, [&](std::size_t end) {
        if (++taken < n)
            return true;
        length = end;
        return false;
    });
    return text.substr(0, length);
}

void each(std::string_view text, const std::function<void(std::string_view)>& visit) {
    std::size_t start = 0;
    eachEnd(text, [&](std::size_t end) {
        visit(text.substr(start, end - start));
        start = end;
        return true;
    });
}

}
