// libcurl's two variadic calls, taken from the library that is opened on first use
// (CurlOnDemand.cpp). Called through these pointers, every argument reaches libcurl as it would in
// a direct call.
#pragma once

#include <curl/curl.h>

namespace tessaront::CurlOnDemand {

using SetOption = CURLcode (*)(CURL*, CURLoption, ...);
using GetInfo = CURLcode (*)(CURL*, CURLINFO, ...);

// curl_easy_setopt and curl_easy_getinfo of the opened library.
SetOption easySetopt();
GetInfo easyGetinfo();

}
