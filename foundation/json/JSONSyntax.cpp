// The slow, plain walk over a JSON text: one byte at a time, an explicit stack of open arrays and
// objects (so no depth of input reaches the call stack), stopping at the first fault.
#include "foundation/json/JSONSyntax.h"

#include "foundation/text/UTF8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace tessaront::JSONSyntax {

namespace {

// Every reading method starts at the shared cursor m_at, moves it past what it accepted and
// returns true, or records the fault through fail() and returns false, which its callers pass
// straight up. A Walker serves one text: nothing resets the cursor, and run() gives its result
// away.
class Walker {
public:
    Walker(std::string_view text, std::size_t maxDepth) : m_text(text), m_maxDepth(maxDepth) {}

    // Alternates between two states: a value is due, or one has just ended and a comma, a closing
    // bracket or the end must follow. For [1,2] the bracket leaves a value due, 1 ends it, the
    // comma makes one due again, and the closing bracket empties m_open so that only space may
    // follow.
    Check run() {
        bool valueDue = true;
        while (true) {
            if (valueDue) {
                if (!value())
                    break;
                // An array or object just opened wants its first value (or was closed at once).
                valueDue = m_opened;
                continue;
            }
            skipSpace();
            if (m_open.empty()) {
                if (!atEnd())
                    fail(m_at);
                break;
            }
            if (atEnd()) {
                fail(m_at);
                break;
            }
            // m_open holds closing characters, so one comparison checks both that a container ends
            // and that the bracket is of its kind. In [1} the brace matches neither this nor the
            // comma, and is the fault.
            if (peek() == m_open.back()) {
                ++m_at;
                m_open.pop_back();
                continue;
            }
            if (peek() != ',') {
                fail(m_at);
                break;
            }
            ++m_at;
            // In an object a comma must lead to another key, so {"a":1,} fails at the brace. In an
            // array the next value() refuses a bracket after a comma.
            if (m_open.back() == '}' && !key())
                break;
            valueDue = true;
        }
        return std::move(m_check);
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Call only when atEnd() is false. The cast keeps bytes from 0x80 up above the ASCII ones in
    // comparisons, whatever the sign of char.
    unsigned char peek() const { return static_cast<unsigned char>(m_text[m_at]); }

    // Takes an offset from 0 and stores a place from 1, leaving 0 free for "no place known". A
    // text of 5 bytes that ends too early gives 6.
    bool fail(std::size_t at, JSONReadFailure::Reason reason = JSONReadFailure::Reason::notJSON) {
        m_check.failure = JSONReadFailure{reason, at + 1};
        return false;
    }

    void skipSpace() {
        while (!atEnd()) {
            unsigned char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    // Reads a scalar, or opens an array or object (m_opened tells whether its first value is
    // due next; an empty one is closed at once).
    bool value() {
        m_opened = false;
        skipSpace();
        if (atEnd())
            return fail(m_at);
        switch (peek()) {
        case '{':
        case '[':
            return open(peek());
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    bool open(unsigned char bracket) {
        // Tested before the bracket is taken, so with a limit of 512 the 513th nested container is
        // refused even when it is empty.
        if (m_open.size() >= m_maxDepth)
            return fail(m_at, JSONReadFailure::Reason::tooDeep);
        char closing = bracket == '{' ? '}' : ']';
        ++m_at;
        skipSpace();
        if (!atEnd() && peek() == static_cast<unsigned char>(closing)) {
            ++m_at;
            // m_opened is still false here, so run() treats the empty container as a finished
            // value.
            return true;
        }
        m_open.push_back(closing);
        m_opened = true;
        // An object's first key is read here, so that run() finds a value due after either kind of
        // bracket.
        return closing == '}' ? key() : true;
    }

    // A key and its colon.
    bool key() {
        skipSpace();
        if (atEnd() || peek() != '"')
            return fail(m_at);
        if (!string())
            return false;
        skipSpace();
        if (atEnd() || peek() != ':')
            return fail(m_at);
        ++m_at;
        return true;
    }

    // Stops at the first differing byte: "trux" fails at its fourth. A longer word such as "truex"
    // passes here and fails in run(), which does not expect the x.
    bool literal(std::string_view word) {
        for (char c : word) {
            if (atEnd() || m_text[m_at] != c)
                return fail(m_at);
            ++m_at;
        }
        return true;
    }

    // Four hexadecimal digits after "\u".
    bool hexUnit(unsigned& unit) {
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            if (atEnd())
                return fail(m_at);
            unsigned char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return fail(m_at);
            unit = unit * 16 + digit;
            ++m_at;
        }
        return true;
    }

    bool escape() {
        ++m_at; // the backslash
        if (atEnd())
            return fail(m_at);
        unsigned char c = peek();
        // strchr also finds the terminating zero of its list, so without the second test a
        // backslash before a zero byte would pass as an escape.
        if (std::strchr("\"\\/bfnrt", c) != nullptr && c != 0) {
            ++m_at;
            return true;
        }
        if (c != 'u')
            return fail(m_at);
        ++m_at;
        unsigned unit;
        if (!hexUnit(unit))
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return fail(m_at - 1); // a low surrogate with no high one before it
        if (unit < 0xD800 || unit > 0xDBFF)
            return true;
        // A high surrogate needs a low one right after it.
        if (atEnd() || peek() != '\\')
            return fail(m_at);
        ++m_at;
        if (atEnd() || peek() != 'u')
            return fail(m_at);
        ++m_at;
        // The high half's value may be overwritten, as only the validity of the pair matters.
        if (!hexUnit(unit))
            return false;
        if (unit < 0xDC00 || unit > 0xDFFF)
            return fail(m_at - 1);
        return true;
    }

    bool string() {
        ++m_at; // the opening quote
        while (true) {
            if (atEnd())
                return fail(m_at);
            unsigned char c = peek();
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
                continue;
            }
            if (c < 0x20)
                return fail(m_at);
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            auto bytes = reinterpret_cast<const unsigned char*>(m_text.data());
            if (std::size_t length = UTF8::wellFormedLength(bytes + m_at, m_text.size() - m_at)) {
                m_at += length;
                continue;
            }
            // A byte that starts nothing is the fault; else the first byte that breaks the
            // sequence (or the end).
            std::size_t valid;
            UTF8::decodeScalar(m_text, m_at, valid);
            // Bytes 0xC2 to 0xF4 can lead a longer sequence; 0x80 to 0xBF only continue one, and
            // the rest occur nowhere in UTF-8.
            return fail(c < 0xC2 || c > 0xF4 ? m_at : m_at + valid);
        }
    }

    std::size_t digits() {
        std::size_t start = m_at;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++m_at;
        return m_at - start;
    }

    // Also receives every byte that starts no other value, and refuses it unless it is a minus or
    // a digit.
    bool number() {
        std::size_t start = m_at;
        bool negative = peek() == '-';
        if (negative)
            ++m_at;
        if (atEnd())
            return fail(m_at);
        std::size_t integerStart = m_at;
        // A leading zero ends the integer part, so in 01 the number is 0 and run() fails at the 1.
        if (peek() == '0') {
            ++m_at;
        } else if (peek() >= '1' && peek() <= '9') {
            digits();
        } else {
            return fail(m_at);
        }
        std::size_t integerDigits = m_at - integerStart;
        bool integral = true;
        if (!atEnd() && peek() == '.') {
            integral = false;
            ++m_at;
            if (digits() == 0)
                return fail(m_at);
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            integral = false;
            ++m_at;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_at;
            if (digits() == 0)
                return fail(m_at);
        }
        std::string_view literal = m_text.substr(start, m_at - start);
        if (integral) {
            std::string_view magnitude = m_text.substr(integerStart, integerDigits);
            // The 64-bit limits are compared as text, which cannot overflow: without leading
            // zeros, the longer number is larger, and equal lengths sort as their values do.
            // 18446744073709551616 is thus wide by its last digit.
            std::string_view largest = negative ? "9223372036854775808" : "18446744073709551615";
            // Ends are recorded in ascending order, as widenIntegers needs. A wide integer still
            // goes on to the range test below, since one of 400 digits exceeds a double.
            if (magnitude.size() > largest.size() || (magnitude.size() == largest.size() && magnitude > largest))
                m_check.wideIntegerEnds.push_back(m_at);
            else
                return true;
        }
        double parsed;
        auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), parsed);
        (void)end;
        // Out of range covers both extremes: 1e400 is refused at its first byte, while 1e-400 is
        // let through.
        if (error == std::errc::result_out_of_range && overflows(literal))
            return fail(start, JSONReadFailure::Reason::numberTooLarge);
        return true;
    }

    // Whether a literal that a double cannot hold is too large rather than too small: the
    // power of ten of its first significant digit is positive.
    static bool overflows(std::string_view literal) {
        std::size_t at = literal.starts_with('-') ? 1 : 0;
        long long place = 0; // power of ten of the first significant digit, before the exponent
        bool found = false, beforePoint = true;
        long long integerDigits = 0, leadingFractionZeros = 0;
        for (; at < literal.size() && literal[at] != 'e' && literal[at] != 'E'; ++at) {
            char c = literal[at];
            if (c == '.') {
                beforePoint = false;
                continue;
            }
            if (beforePoint) {
                if (found || c != '0') {
                    found = true;
                    ++integerDigits;
                }
            } else if (!found) {
                if (c != '0')
                    found = true;
                else
                    ++leadingFractionZeros;
            }
        }
        // Zero is never too large, whatever its exponent.
        if (!found)
            return false;
        // 123.4 gives 2, and 0.005, with two zeros after the point, gives -3.
        place = integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
        long long exponent = 0;
        if (at < literal.size()) {
            ++at;
            bool negativeExponent = false;
            if (literal[at] == '+' || literal[at] == '-')
                negativeExponent = literal[at++] == '-';
            // The cap keeps a long exponent from overflowing; number() has made sure that at least
            // one digit stands here.
            for (; at < literal.size(); ++at)
                exponent = std::min(exponent * 10 + (literal[at] - '0'), 1LL << 40);
            if (negativeExponent)
                exponent = -exponent;
        }
        // The sign suffices because the literal is already known to be out of range, far from 1:
        // 0.001e400 gives -3 + 400, too large.
        return place + exponent > 0;
    }

    // A view only: the caller's text must outlive the walk.
    std::string_view m_text;
    std::size_t m_maxDepth;
    std::size_t m_at = 0;
    // The closing bracket of each open container, innermost last.
    std::string m_open;
    bool m_opened = false;
    // May hold ends of wide integers even when a later fault is recorded.
    Check m_check;
};

}

// Places count from the start of the text given here, so a caller that cut off a prefix must add
// its length back.
Check check(std::string_view text, std::size_t maxDepth) {
    return Walker(text, maxDepth).run();
}

}
