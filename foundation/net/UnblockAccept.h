// unblockAccept: wakes a thread blocked in accept on a loopback listener of this process.
#pragma once

namespace tessaront {

// Connects to 127.0.0.1 at port and closes at once, sending nothing, so that a thread blocked in
// accept on that port returns. Reports nothing and never fails.
void unblockAccept(int port) noexcept;

}
