/*
 * Names the libcurl functions in use once, in a macro, and expands that list into a struct of
 * function pointers. Get hands out one shared table, which the loader fills by walking the same
 * list. Callers go through its members, as in curl.multi_init(), so the program does not have to
 * be linked against libcurl.
 */
#pragma once

#include <curl/curl.h>

// Each entry is a function name without its curl_ prefix, and one entry yields both the member and
// its lookup. The loader joins the lookups with &&, so a single name that the installed library
// lacks makes Get return null, however seldom that function is called.
#define ORVANE_CURL_FUNCTIONS(X)                                                                                       \
    X(global_init)                                                                                                     \
    X(easy_init)                                                                                                       \
    X(easy_setopt)                                                                                                     \
    X(easy_getinfo)                                                                                                    \
    X(easy_strerror)                                                                                                   \
    X(easy_cleanup)                                                                                                    \
    X(multi_init)                                                                                                      \
    X(multi_add_handle)                                                                                                \
    X(multi_perform)                                                                                                   \
    X(multi_poll)                                                                                                      \
    X(multi_wakeup)                                                                                                    \
    X(multi_info_read)                                                                                                 \
    X(multi_remove_handle)                                                                                             \
    X(multi_cleanup)                                                                                                   \
    X(slist_append)                                                                                                    \
    X(slist_free_all)

// libcurl, which with all it needs takes longer to load than a short encode runs, so it is opened on first use.
struct CCurlLibrary
{
    // Null when the library is not installed.
    static const CCurlLibrary* Get();

// The types come from the libcurl header. decltype does not evaluate its operand, so naming the
// function here creates no reference to its symbol.
#define ORVANE_DECLARE(name) decltype(&curl_##name) name = nullptr;
    ORVANE_CURL_FUNCTIONS(ORVANE_DECLARE)
#undef ORVANE_DECLARE
};
