#include "host/reader/CCurlLibrary.h"

#include <dlfcn.h>

namespace
{

template <class Function>
bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library stays for the life of the process: its TLS back end cannot be unloaded safely.
bool Load(CCurlLibrary& curl)
{
    void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
#define ORVANE_BIND(name) Bind(library, "curl_" #name, curl.name)&&
    return library && ORVANE_CURL_FUNCTIONS(ORVANE_BIND) curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
#undef ORVANE_BIND
}

} // namespace

const CCurlLibrary* CCurlLibrary::Get()
{
    static CCurlLibrary curl;
    static const bool loaded = Load(curl);
    return loaded ? &curl : nullptr;
}
