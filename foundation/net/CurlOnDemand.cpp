// The libcurl functions this program calls, loading libcurl.so.4 on the first call. libcurl and
// the libraries it pulls in (TLS, Kerberos, LDAP, SSH, …) are a large part of the cost of
// starting a program linked to them, and the application needs none of them before its window
// is on screen; so no target links libcurl, and these forward to the library once it is open.
// The two variadic calls cannot be forwarded so; their callers take them from CurlOnDemand.h.
#define CURL_DISABLE_TYPECHECK
#include "foundation/net/CurlOnDemand.h"

#include "foundation/LibraryOnDemand.h"

namespace {

// The name carries the major ABI version, so the loader looks for a library that matches the types
// in curl/curl.h. It is also handed to every bind call below.
constexpr const char* soname = "libcurl.so.4";

// One pointer per libcurl function, filled once by curl(). Taking each type with decltype from the
// header's own declaration keeps the signatures in step with it, and as an unevaluated operand it
// needs no symbol at link time. A new function needs a field here, a bind line in curl() and a
// forwarder below.
struct Curl {
    decltype(&::curl_global_init) globalInit;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slistAppend;
    decltype(&::curl_slist_free_all) slistFreeAll;
    decltype(&::curl_easy_strerror) easyStrerror;
    decltype(&::curl_easy_init) easyInit;
    // The two variadic entries use the aliases from CurlOnDemand.h because their pointers are
    // handed out to callers as they are.
    tessaront::CurlOnDemand::SetOption easySetopt;
    tessaront::CurlOnDemand::GetInfo easyGetinfo;
    decltype(&::curl_easy_reset) easyReset;
    decltype(&::curl_easy_cleanup) easyCleanup;
    decltype(&::curl_multi_init) multiInit;
    decltype(&::curl_multi_add_handle) multiAddHandle;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle;
    decltype(&::curl_multi_poll) multiPoll;
    decltype(&::curl_multi_wakeup) multiWakeup;
    decltype(&::curl_multi_perform) multiPerform;
    decltype(&::curl_multi_info_read) multiInfoRead;
    decltype(&::curl_multi_strerror) multiStrerror;
    decltype(&::curl_multi_cleanup) multiCleanup;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) urlCleanup;
    decltype(&::curl_url_set) urlSet;
    decltype(&::curl_url_get) urlGet;
};

// Opened on the first call from any thread (a function-local static starts once).
const Curl& curl() {
    // If this initializer throws, the static stays unset and the next call runs it again. It must
    // not call any forwarder below: that would enter curl() again while the static is still being
    // initialized.
    static const Curl loaded = [] {
        using tessaront::LibraryOnDemand::bind;
        void* library = tessaront::LibraryOnDemand::open(soname);
        Curl c{};
        // Each line pairs a field with a symbol name that the compiler cannot check against it. A
        // wrong but existing name would build and then call through the wrong signature.
        bind(c.globalInit, library, soname, "curl_global_init");
        bind(c.free, library, soname, "curl_free");
        bind(c.slistAppend, library, soname, "curl_slist_append");
        bind(c.slistFreeAll, library, soname, "curl_slist_free_all");
        bind(c.easyStrerror, library, soname, "curl_easy_strerror");
        bind(c.easyInit, library, soname, "curl_easy_init");
        bind(c.easySetopt, library, soname, "curl_easy_setopt");
        bind(c.easyGetinfo, library, soname, "curl_easy_getinfo");
        bind(c.easyReset, library, soname, "curl_easy_reset");
        bind(c.easyCleanup, library, soname, "curl_easy_cleanup");
        bind(c.multiInit, library, soname, "curl_multi_init");
        bind(c.multiAddHandle, library, soname, "curl_multi_add_handle");
        bind(c.multiRemoveHandle, library, soname, "curl_multi_remove_handle");
        bind(c.multiPoll, library, soname, "curl_multi_poll");
        bind(c.multiWakeup, library, soname, "curl_multi_wakeup");
        bind(c.multiPerform, library, soname, "curl_multi_perform");
        bind(c.multiInfoRead, library, soname, "curl_multi_info_read");
        bind(c.multiStrerror, library, soname, "curl_multi_strerror");
        bind(c.multiCleanup, library, soname, "curl_multi_cleanup");
        bind(c.url, library, soname, "curl_url");
        bind(c.urlCleanup, library, soname, "curl_url_cleanup");
        bind(c.urlSet, library, soname, "curl_url_set");
        bind(c.urlGet, library, soname, "curl_url_get");
        return c;
    }();
    // The table is const once built, so threads read it without a lock. Its pointers are good only
    // while the library stays loaded.
    return loaded;
}

}

// Returns the pointer instead of calling it, since C++ cannot pass a received "..." on to another
// variadic function. Merely asking for the pointer already loads the library.
tessaront::CurlOnDemand::SetOption tessaront::CurlOnDemand::easySetopt() { return curl().easySetopt; }
tessaront::CurlOnDemand::GetInfo tessaront::CurlOnDemand::easyGetinfo() { return curl().easyGetinfo; }

extern "C" {

// HTTPClient::send reaches this before any other libcurl call, so for a first request the library
// is loaded here.
CURLcode curl_global_init(long flags) { return curl().globalInit(flags); }
void curl_free(void* p) { curl().free(p); }
// Gives null on failure and leaves the old list intact, so a caller must keep its old pointer
// until it has checked the result.
curl_slist* curl_slist_append(curl_slist* list, const char* data) { return curl().slistAppend(list, data); }
void curl_slist_free_all(curl_slist* list) { curl().slistFreeAll(list); }
const char* curl_easy_strerror(CURLcode code) { return curl().easyStrerror(code); }
CURL* curl_easy_init(void) { return curl().easyInit(); }

void curl_easy_reset(CURL* handle) { curl().easyReset(handle); }
void curl_easy_cleanup(CURL* handle) { curl().easyCleanup(handle); }
CURLM* curl_multi_init(void) { return curl().multiInit(); }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) { return curl().multiAddHandle(multi, easy); }
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) { return curl().multiRemoveHandle(multi, easy); }
CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeout, int* ready) {
    return curl().multiPoll(multi, extra, count, timeout, ready);
}
// HTTPClient calls this from a stop callback, possibly on another thread, while the transfer's
// thread sits in curl_multi_poll.
CURLMcode curl_multi_wakeup(CURLM* multi) { return curl().multiWakeup(multi); }
CURLMcode curl_multi_perform(CURLM* multi, int* running) { return curl().multiPerform(multi, running); }
// The message belongs to the multi handle; a caller copies what it needs before removing the easy
// handle, as HTTPClient::send does with the result.
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return curl().multiInfoRead(multi, left); }
const char* curl_multi_strerror(CURLMcode code) { return curl().multiStrerror(code); }
CURLMcode curl_multi_cleanup(CURLM* multi) { return curl().multiCleanup(multi); }
CURLU* curl_url(void) { return curl().url(); }
void curl_url_cleanup(CURLU* url) { curl().urlCleanup(url); }
CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags) {
    return curl().urlSet(url, part, text, flags);
}
// On success *text is a string allocated by libcurl, which the caller releases with curl_free.
CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags) {
    return curl().urlGet(url, part, text, flags);
}

}
