// The download server as a URL: a host setting that begins with "https://" or
// "http://" names the scheme, the host and an optional port, and the request
// target (the path setting with its query) completes it. Redirects are
// resolved against the URL they came from. Pure text work, no network, so
// that every form can be tested on its own.
#pragma once

#include <stddef.h>

enum {
    URL_HOST_CAPACITY = 256,     // host name (or bracketed IPv6 literal) and NUL
    URL_TARGET_CAPACITY = 4096,  // path and query and NUL
    URL_TEXT_CAPACITY = 4400,    // the whole URL as text
};

struct ServerUrl {
    int secure;  // 1 for https, 0 for http
    char host[URL_HOST_CAPACITY];
    int port;    // 1 to 65535; 443 or 80 when the URL names none
    char target[URL_TARGET_CAPACITY];  // begins with '/'
};

// 1 when a host setting begins with "http://" or "https://" (letters in any
// case): the download then goes through the WinHTTP transport.
int isServerUrl(const char *hostSetting);

// Fills url from a host setting "http[s]://host[:port]" (a single trailing
// slash allowed) and the request target. 0, with one log line saying why,
// when the setting names no host, a user name, a path, a port outside 1 to
// 65535, or when the target holds a control character or is too long.
int parseServerUrl(const char *hostSetting, const char *target, ServerUrl *url);

// "scheme://host[:port]target", the port only when it is not the scheme's
// own. 0 when it does not fit.
int formatServerUrl(const ServerUrl *url, char *out, size_t capacity);

enum RedirectResult {
    REDIRECT_TO_HTTP = -1,   // an https URL redirected to http: refused
    REDIRECT_UNUSABLE = 0,   // not an http(s) URL, a malformed one, or too long
    REDIRECT_FOLLOW = 1,     // *to holds the next URL
};

// Resolves a Location value (absolute URL, "//host/path", "/path" or a path
// relative to the current one; a fragment is dropped) against from.
int resolveRedirect(const ServerUrl *from, const char *location, ServerUrl *to);
