// Links: the one rule for what the screens may hand to the person's browser, the host as a link's
// label shows it, and the opener every screen opens its links through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class BrowserOpener;

namespace Links {

// text as an address the browser may be given: an absolute http or https URL (in any case) of URL
// characters only, with a host, and without user information ("user:password@" before the host,
// which would make the address read as another site's); none for anything else, from a file path
// to another program's scheme.
std::optional<std::string> openable(std::string_view text);

// host as a link's label shows it: as written while it is plain ASCII, also after its escapes are
// read; a name with other characters, which can be drawn to look like a familiar one, in its ASCII
// form ("xn--" labels), so the label never shows a look-alike.
std::string hostLabel(std::string_view host);

}

// Opens the links of the screens under the rule, through the browser opener of this computer.
class LinkOpener {
public:
    // browser outlives the opener; none: nothing ever opens (a graph without a desktop).
    explicit LinkOpener(BrowserOpener* browser) : m_browser(browser) {}

    // Opens text when the rule allows it. Anything else, and a browser that cannot be started,
    // leave it be: a link is not worth a message.
    void open(std::string_view text) const;

private:
    BrowserOpener* m_browser;
};

}
