// PageContext: what every page of the main view is given besides its models, the same for every
// section: where work runs, the clock its times are written by, the opener of its links, the
// window's one sheet host and the navigation. The main view owns it for as long as its pages live.
#pragma once

#include "TessarontKit/app/WorkScope.h"

namespace tessaront {

class LinkOpener;
class Navigation;
class SheetHost;
class WallClock;

struct PageContext {
    WorkContext work;
    const WallClock& clock;
    const LinkOpener& links;
    SheetHost& sheets;
    Navigation& navigation;
};

}
