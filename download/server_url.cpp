#include "download/server_url.h"

#include <stdio.h>
#include <string.h>

#include "common/decimal.h"
#include "common/text.h"

namespace {

const char HTTPS[] = "https://";
const char HTTP[] = "http://";

int isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int isIpv6Character(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

// The scheme of text, moving *rest past "http://" or "https://"; 0 when it
// has neither.
int readScheme(const char *text, const char **rest, int *secure)
{
    size_t length = strlen(text);
    if (textStartsWithNoCase(text, length, HTTPS)) {
        *secure = 1;
        *rest = text + strlen(HTTPS);
        return 1;
    }
    if (textStartsWithNoCase(text, length, HTTP)) {
        *secure = 0;
        *rest = text + strlen(HTTP);
        return 1;
    }
    return 0;
}

// "host[:port]" of exactly length characters into url. 0 with *why set when
// it is not a usable authority.
int readAuthority(const char *text, size_t length, ServerUrl *url, const char **why)
{
    if (memchr(text, '@', length)) {
        *why = "a user name or password";
        return 0;
    }
    size_t hostEnd = 0;
    if (length > 0 && text[0] == '[') {
        // An IPv6 literal keeps its brackets, as WinHTTP takes it.
        hostEnd = 1;
        while (hostEnd < length && isIpv6Character(text[hostEnd])) hostEnd++;
        if (hostEnd >= length || text[hostEnd] != ']' || hostEnd == 1) {
            *why = "a malformed IPv6 address";
            return 0;
        }
        hostEnd++;
    } else {
        while (hostEnd < length && isHostCharacter(text[hostEnd])) hostEnd++;
        if (hostEnd == 0) {
            *why = "no host name";
            return 0;
        }
    }
    if (hostEnd >= sizeof url->host) {
        *why = "a host name that is too long";
        return 0;
    }
    memcpy(url->host, text, hostEnd);
    url->host[hostEnd] = '\0';
    url->port = url->secure ? 443 : 80;
    if (hostEnd == length) return 1;
    if (text[hostEnd] != ':') {
        *why = "a character that cannot stand in a host name";
        return 0;
    }
    // An empty port means the scheme's own (RFC 3986).
    size_t portStart = hostEnd + 1;
    if (portStart == length) return 1;
    DecimalNumber port;
    parseDecimal(text + portStart, length - portStart, 0, 1, 65535, &port);
    if (port.digits == 0 || port.clamped || portStart + port.end != length) {
        *why = "a port that is not a number from 1 to 65535";
        return 0;
    }
    url->port = (int)port.value;
    return 1;
}

// Copies a request target into out: bytes from 0x80 up and blanks are
// percent-encoded (so that what goes out is plain ASCII); control characters
// are refused. A target not beginning with '/' gets one. 0 when refused or too long.
int copyTarget(const char *target, size_t length, char *out, size_t capacity)
{
    static const char HEX[] = "0123456789ABCDEF";
    size_t used = 0;
    if (length == 0 || target[0] != '/') {
        if (used + 1 >= capacity) return 0;
        out[used++] = '/';
    }
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)target[i];
        if (c < 0x20 || c == 0x7f) return 0;
        if (c == ' ' || c >= 0x80) {
            if (used + 3 >= capacity) return 0;
            out[used++] = '%';
            out[used++] = HEX[c >> 4];
            out[used++] = HEX[c & 15];
        } else {
            if (used + 1 >= capacity) return 0;
            out[used++] = (char)c;
        }
    }
    out[used] = '\0';
    return 1;
}

}  // namespace

int isServerUrl(const char *hostSetting)
{
    const char *rest;
    int secure;
    return readScheme(hostSetting, &rest, &secure);
}

int parseServerUrl(const char *hostSetting, const char *target, ServerUrl *url)
{
    const char *rest = nullptr;
    memset(url, 0, sizeof *url);
    if (!readScheme(hostSetting, &rest, &url->secure)) {
        printf("Download server %s does not begin with https:// or http://!\n", hostSetting);
        return 0;
    }
    size_t length = strlen(rest);
    // One trailing slash is allowed ("https://example.com/"); any other path
    // belongs in the path setting.
    if (length > 0 && rest[length - 1] == '/') length--;
    if (memchr(rest, '/', length) || memchr(rest, '?', length) || memchr(rest, '#', length)) {
        printf("Download server %s holds a path; the archive's path belongs in the path setting!\n", hostSetting);
        return 0;
    }
    const char *why = "";
    if (!readAuthority(rest, length, url, &why)) {
        printf("Download server %s has %s!\n", hostSetting, why);
        return 0;
    }
    if (!copyTarget(target, strlen(target), url->target, sizeof url->target)) {
        // Not echoed: a control character would break the log line.
        printf("Download path holds a control character or is longer than %d bytes!\n", URL_TARGET_CAPACITY - 1);
        return 0;
    }
    return 1;
}

int formatServerUrl(const ServerUrl *url, char *out, size_t capacity)
{
    int defaultPort = url->port == (url->secure ? 443 : 80);
    if (defaultPort) return textFormat(out, capacity, "%s%s%s", url->secure ? HTTPS : HTTP, url->host, url->target);
    return textFormat(out, capacity, "%s%s:%d%s", url->secure ? HTTPS : HTTP, url->host, url->port, url->target);
}

int resolveRedirect(const ServerUrl *from, const char *location, ServerUrl *to)
{
    // Blanks around the value are not part of it; a fragment is never sent.
    while (*location == ' ' || *location == '\t') location++;
    size_t length = strcspn(location, "#");
    while (length > 0 && (location[length - 1] == ' ' || location[length - 1] == '\t')) length--;
    if (length == 0) return REDIRECT_UNUSABLE;

    ServerUrl next;
    memset(&next, 0, sizeof next);
    const char *rest = nullptr;
    const char *why = "";
    size_t schemeLength = strspn(location, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    if (schemeLength > 0 && schemeLength < length && location[schemeLength] == ':') {
        // An absolute URL: only http and https are followed.
        char absolute[URL_TEXT_CAPACITY];
        if (length >= sizeof absolute) return REDIRECT_UNUSABLE;
        memcpy(absolute, location, length);
        absolute[length] = '\0';
        if (!readScheme(absolute, &rest, &next.secure)) return REDIRECT_UNUSABLE;
        size_t authority = strcspn(rest, "/?");
        if (!readAuthority(rest, authority, &next, &why)) return REDIRECT_UNUSABLE;
        if (!copyTarget(rest + authority, strlen(rest + authority), next.target, sizeof next.target))
            return REDIRECT_UNUSABLE;
    } else if (length >= 2 && location[0] == '/' && location[1] == '/') {
        // "//host/path": the scheme stays.
        next.secure = from->secure;
        const char *start = location + 2;
        size_t remaining = length - 2;
        size_t authority = 0;
        while (authority < remaining && start[authority] != '/' && start[authority] != '?') authority++;
        if (!readAuthority(start, authority, &next, &why)) return REDIRECT_UNUSABLE;
        if (!copyTarget(start + authority, remaining - authority, next.target, sizeof next.target))
            return REDIRECT_UNUSABLE;
    } else {
        next.secure = from->secure;
        memcpy(next.host, from->host, sizeof next.host);
        next.port = from->port;
        if (location[0] == '/') {
            if (!copyTarget(location, length, next.target, sizeof next.target)) return REDIRECT_UNUSABLE;
        } else {
            // Relative to the current path's folder (its query dropped); a
            // query alone replaces only the query.
            char merged[URL_TARGET_CAPACITY];
            size_t pathLength = strcspn(from->target, "?");
            size_t folder = pathLength;
            if (location[0] != '?') {
                while (folder > 0 && from->target[folder - 1] != '/') folder--;
            }
            if (folder + length >= sizeof merged) return REDIRECT_UNUSABLE;
            memcpy(merged, from->target, folder);
            memcpy(merged + folder, location, length);
            if (!copyTarget(merged, folder + length, next.target, sizeof next.target)) return REDIRECT_UNUSABLE;
        }
    }
    if (from->secure && !next.secure) return REDIRECT_TO_HTTP;
    *to = next;
    return REDIRECT_FOLLOW;
}
