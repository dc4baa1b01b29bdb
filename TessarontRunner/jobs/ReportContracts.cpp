// The checks of an agent's report drafts and the runner's small contract helpers.
#include "TessarontRunner/jobs/ReportContracts.h"

#include "foundation/text/TextCase.h"
#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"
#include "contracts/Records.h"

#include <unicode/uchar.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tessaront::Contracts {

namespace {

// The "Looked" limits count the entries examined, not the ones accepted: when the second of five
// hypotheses fails its checks, the first and third are still sent, but the fourth is never tried.
constexpr std::size_t hypothesesLooked = 3;
constexpr std::size_t verdictsLooked = 10;
constexpr std::size_t auditsLooked = 10;
constexpr std::size_t metricsLooked = 20;
constexpr std::size_t evidenceLooked = 10;
// Counts accepted links, unlike the limits above: ten good links that follow two bad entries are
// all taken.
constexpr std::size_t escalationLinks = 10;

// Returns a reference and not a copy, so callers can hold pointers to the text or array inside it
// for as long as value lives. The fallback is static because a local object would be gone on
// return.
const JSON& member(const JSON& value, std::string_view key) {
    static const JSON absent = JSON(JSON::Object{});
    const JSON* found = value.find(key);
    // A missing member is checked like an empty object: it fails every text rule.
    return found ? *found : absent;
}

// The first n entries of value when it is an array; none otherwise.
std::vector<JSON> firstEntries(const std::optional<JSON>& value, std::size_t n) {
    if (!value || !value->arrayValue())
        return {};
    const auto& all = *value->arrayValue();
    // Copies the entries, since callers may pass a temporary that is destroyed before their loop
    // body runs. Taking the smaller count keeps the end in range: 2 entries with n at 10 give 2.
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size()))};
}

// The ASCII part of the "\s" class of the link pattern (ICU's: Unicode White_Space).
bool isPatternSpace(char c) { return (c >= '\t' && c <= '\r') || c == ' '; }

// Whether the UTF-8 scalar at text[i] is a non-ASCII member of the "\s" class: next line or a
// separator (Zs, Zl, Zp).
bool separatorAt(std::string_view text, std::size_t i, std::size_t& size) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The caller advances by size, so it is set before any test. It stays 1 for whatever is no
    // separator, which walks other multi-byte characters byte by byte; their continuation bytes
    // (0x80 to 0xBF) never equal the lead bytes tested below.
    size = 1;
    // Here and in the tests below, the length is compared first, so a text that ends in the middle
    // of a sequence is not read past its end.
    if (byte(i) == 0xC2 && i + 1 < text.size() && (byte(i + 1) == 0xA0 || byte(i + 1) == 0x85)) {
        size = 2;
        return true;
    }
    if (byte(i) == 0xE1 && i + 2 < text.size() && byte(i + 1) == 0x9A && byte(i + 2) == 0x80) {
        size = 3;
        return true;
    }
    // Covers U+2000 to U+200A, U+2028, U+2029 and U+202F, and with the second byte 0x81 also
    // U+205F.
    if (byte(i) == 0xE2 && i + 2 < text.size()) {
        unsigned char b1 = byte(i + 1);
        unsigned char b2 = byte(i + 2);
        bool separator = (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
            || (b1 == 0x81 && b2 == 0x9F);
        if (separator) {
            size = 3;
            return true;
        }
    }
    if (byte(i) == 0xE3 && i + 2 < text.size() && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) {
        size = 3;
        return true;
    }
    return false;
}

bool holdsPatternSpace(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t size;
        // separatorAt gives size its value; when the first test already holds, the function
        // returns without reading size.
        if (isPatternSpace(text[i]) || separatorAt(text, i, size))
            return true;
        i += size;
    }
    return false;
}

// For optional text that may be shortened: an overlong value is kept in its cut form, and a
// missing or blank one leaves the key out.
void addClean(JSON& out, const JSON& value, std::string_view key, std::size_t limit) {
    if (auto text = cleanText(member(value, key), limit))
        out.set(std::string(key), *text);
}

// The key is still optional in out: a text that is missing, blank or over the limit is left out
// whole, without failing the draft.
void addRequired(JSON& out, const JSON& value, std::string_view key, std::size_t limit) {
    if (auto text = requiredText(member(value, key), limit))
        out.set(std::string(key), *text);
}

std::optional<JSON> checkedOption(const JSON& option) {
    auto label = requiredText(member(option, "label"), 120);
    auto consequences = requiredText(member(option, "consequences"), 500);
    const JSON& reversible = member(option, "reversible");
    // reversible is tested as a pointer, so an explicit false passes; only a missing or
    // non-boolean value fails the option.
    if (!label || !consequences || !reversible.boolValue())
        return std::nullopt;
    JSON checked = JSON::object({{"label", *label}, {"consequences", *consequences}, {"reversible", *reversible.boolValue()}});
    addRequired(checked, option, "cost", 200);
    return checked;
}

}

std::optional<std::string> requiredText(const JSON& value, std::size_t limit) {
    const std::string* text = value.stringValue();
    if (!text)
        return std::nullopt;
    std::string trimmed = TextUnits::trimmed(*text);
    // Measured after trimming, so surrounding white space does not count towards the limit.
    if (trimmed.empty() || TextUnits::length(trimmed) > limit)
        return std::nullopt;
    return trimmed;
}

std::optional<std::string> cleanText(const JSON& value, std::size_t limit) {
    const std::string* text = value.stringValue();
    if (!text)
        return std::nullopt;
    std::string cleaned = TextUnits::collapseBlankLines(TextUnits::trimmed(*text));
    if (cleaned.empty())
        return std::nullopt;
    // The ellipsis is one unit, so the cut leaves room for it: with a limit of 200, a text of 250
    // units becomes its first 199 and the ellipsis. The test for 0 keeps the unsigned subtraction
    // from wrapping.
    if (TextUnits::length(cleaned) > limit)
        return TextUnits::prefix(cleaned, limit > 0 ? limit - 1 : 0) + "\u2026";
    return cleaned;
}

bool isLink(std::string_view text) {
    std::string_view rest;
    if (text.starts_with("https://"))
        rest = text.substr(8);
    else if (text.starts_with("http://"))
        rest = text.substr(7);
    else
        return false;
    return !rest.empty() && !holdsPatternSpace(rest);
}

bool isHypothesisId(std::string_view text) {
    // The size is in bytes, which equals the number of characters for any id that passes, as the
    // loop admits ASCII only.
    if (text.empty() || text.size() > 200)
        return false;
    for (char c : text) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::string normalizePairingCode(std::string_view text) {
    auto upper = TextCase::upper(text);
    std::string out;
    // Walks upper and not text, because changing case can change the byte length. decodeScalar
    // sets length, which both moves the loop on and selects the bytes to copy. For example, "ab3-k
    // 9z" becomes "AB3K9Z".
    for (std::size_t at = 0, length = 0; at < upper.size(); at += length) {
        char32_t c = UTF8::decodeScalar(upper, at, length);
        if (c != '-' && !u_isUWhiteSpace(static_cast<UChar32>(c)))
            out.append(upper, at, length);
    }
    return out;
}

// Works in two tiers: a fault in the verdict, the question or the options rejects the whole draft
// with a reason, while a fault in any other member only drops or defaults that member.
EscalationCheck validateEscalation(const JSON& value) {
    if (!value.objectValue())
        return EscalationCheck::rejected("an escalation must be an object");
    auto verdict = requiredText(member(value, "verdict"), 300);
    if (!verdict)
        return EscalationCheck::rejected("verdict is missing or too long");
    auto question = requiredText(member(value, "question"), 1000);
    if (!question)
        return EscalationCheck::rejected("question is missing or too long");
    const JSON::Array* options = member(value, "options").arrayValue();
    if (!options || options->size() < 2 || options->size() > 3)
        return EscalationCheck::rejected("an escalation needs 2 or 3 options");
    JSON::Array checkedOptions;
    for (const JSON& option : *options) {
        auto checked = checkedOption(option);
        // One bad option rejects the escalation even when two good ones remain, so the person is
        // not shown a choice with a part silently removed.
        if (!checked)
            return EscalationCheck::rejected("every option needs a label, consequences and reversible");
        checkedOptions.push_back(std::move(*checked));
    }
    // A missing or non-boolean urgent counts as false.
    const bool* urgent = member(value, "urgent").boolValue();
    JSON draft = JSON::object({
        {"verdict", *verdict},
        {"question", *question},
        {"options", JSON(std::move(checkedOptions))},
        {"urgent", urgent && *urgent},
    });
    addRequired(draft, value, "whatWasDone", 2000);
    addRequired(draft, value, "recommendation", 1000);
    addRequired(draft, value, "ifNoAnswer", 500);
    if (const JSON::Array* evidence = member(value, "evidence").arrayValue()) {
        JSON::Array links;
        for (const JSON& entry : *evidence) {
            if (links.size() == escalationLinks)
                break;
            if (const std::string* text = entry.stringValue(); text && isLink(*text))
                links.push_back(*text);
        }
        if (!links.empty())
            draft.set("evidence", JSON(std::move(links)));
    }
    return EscalationCheck{std::move(draft), {}};
}

std::optional<JSON> validateReport(const JSON& value) {
    if (!value.objectValue())
        return std::nullopt;
    // Cleaned before its first line is taken below, so the limit applies to the whole text. A
    // title is the one thing a report cannot do without.
    auto title = cleanText(member(value, "title"), 200);
    if (!title)
        return std::nullopt;
    JSON::Array metrics;
    for (const JSON& entry : firstEntries(value.member("metrics"), metricsLooked)) {
        auto name = cleanText(member(entry, "name"), 100);
        const double* number = member(entry, "value").numberValue();
        // JSON has no form for NaN or infinity, so such a metric is skipped. A value of 0 is kept,
        // since number is tested as a pointer.
        if (!name || !number || !std::isfinite(*number))
            continue;
        JSON metric = JSON::object({{"name", *name}, {"value", *number}});
        addClean(metric, entry, "unit", 20);
        metrics.push_back(std::move(metric));
    }
    JSON::Array evidence;
    for (const JSON& entry : firstEntries(value.member("evidence"), evidenceLooked)) {
        auto label = cleanText(member(entry, "label"), 200);
        if (!label)
            continue;
        JSON item = JSON::object({{"label", *label}});
        const std::string* url = member(entry, "url").stringValue();
        // A bad or overlong url costs the item only its link; the label is still sent.
        if (url && TextUnits::length(*url) <= 2000 && isLink(*url))
            item.set("url", *url);
        evidence.push_back(std::move(item));
    }
    // metrics and evidence are set even when empty, whereas the three texts added afterwards
    // appear only when they hold something.
    JSON report = JSON::object({
        {"title", std::string(TextUnits::firstLine(*title))},
        {"metrics", JSON(std::move(metrics))},
        {"evidence", JSON(std::move(evidence))},
    });
    addClean(report, value, "findings", 4000);
    addClean(report, value, "expected", 500);
    addClean(report, value, "next", 500);
    return report;
}

std::vector<JSON> validateHypotheses(const JSON& value) {
    std::vector<JSON> out;
    for (const JSON& entry : firstEntries(value, hypothesesLooked)) {
        if (!entry.objectValue())
            continue;
        auto title = cleanText(member(entry, "title"), 200);
        auto evidence = cleanText(member(entry, "evidence"), 1000);
        auto change = cleanText(member(entry, "change"), 1000);
        // These three texts are mandatory, and lacking one drops the entry alone; the others are
        // still checked.
        if (!title || TextUnits::firstLine(*title).empty() || !evidence || !change)
            continue;
        JSON hypothesis = JSON::object({
            {"title", std::string(TextUnits::firstLine(*title))},
            {"evidence", *evidence},
            {"change", *change},
        });
        // The remaining texts are optional. Each is cut at its own limit, so a long "expect" never
        // costs the hypothesis.
        for (auto [key, limit] : std::initializer_list<std::pair<std::string_view, std::size_t>>{
                 {"metric", 100}, {"expect", 300}, {"window", 200}, {"stopIf", 300}, {"qualitative", 300}, {"cost", 100}})
            addClean(hypothesis, entry, key, limit);
        out.push_back(std::move(hypothesis));
    }
    return out;
}

std::vector<JSON> validateVerdicts(const JSON& value) {
    std::vector<JSON> out;
    for (const JSON& entry : firstEntries(value, verdictsLooked)) {
        if (!entry.objectValue())
            continue;
        const std::string* id = member(entry, "hypothesisId").stringValue();
        auto note = cleanText(member(entry, "note"), 1000);
        const std::string* status = member(entry, "status").stringValue();
        // The comparison is exact: "Kept" or "rolled back" drops the verdict. An overlong note, by
        // contrast, is merely cut.
        bool knownStatus = status && (*status == "kept" || *status == "rolled_back" || *status == "inconclusive");
        if (!id || !isHypothesisId(*id) || !note || !knownStatus)
            continue;
        out.push_back(JSON::object({{"hypothesisId", *id}, {"status", *status}, {"note", *note}}));
    }
    return out;
}

// Only the form of the id is checked, as no job is passed in. Two audits of one hypothesis both
// stay.
std::vector<JSON> validateAudits(const JSON& value) {
    std::vector<JSON> out;
    for (const JSON& entry : firstEntries(value, auditsLooked)) {
        if (!entry.objectValue())
            continue;
        const std::string* id = member(entry, "hypothesisId").stringValue();
        auto note = cleanText(member(entry, "note"), 1000);
        if (!id || !isHypothesisId(*id) || !note)
            continue;
        out.push_back(JSON::object({{"hypothesisId", *id}, {"note", *note}}));
    }
    return out;
}

}
