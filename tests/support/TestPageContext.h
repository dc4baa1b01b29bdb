// TestPageContext: a page's context for the screens' tests and the gallery: the test's queue and
// pool, its clock (one stopped at a given moment, as a rule), a link opener that records what it
// was asked to open instead of starting a browser, the window's sheet host and a navigation of
// its own.
#pragma once

#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/service/WallClock.h"
#include "TessarontKit/shell/Navigation.h"
#include "foundation/net/BrowserOpener.h"

#include <string>
#include <vector>

namespace tessaront::test {

class TestPageContext {
public:
    TestPageContext(WorkContext work, SheetHost& sheets, WallClock clock)
        : clock(std::move(clock)), context{work, this->clock, m_links, sheets, navigation} {}
    TestPageContext(const TestPageContext&) = delete;
    TestPageContext& operator=(const TestPageContext&) = delete;

    // The addresses the pages had opened, in order (only those the link rule let through).
    const std::vector<std::string>& opened() const { return m_browser.opened; }

private:
    struct RecordingBrowser final : BrowserOpener {
        std::vector<std::string> opened;
        void open(const std::string& url) override { opened.push_back(url); }
    };
    RecordingBrowser m_browser;
    LinkOpener m_links{&m_browser};

public:
    WallClock clock;
    Navigation navigation;
    PageContext context;
};

}
