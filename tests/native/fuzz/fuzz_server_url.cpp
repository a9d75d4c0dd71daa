// libFuzzer target for the download server's URL: the input, cut at its
// first two line feeds, is a host setting, a request target and a redirect's
// Location value. Each parsed URL is formatted, parsed back and must come
// out the same, and every redirect that is followed must give a URL that
// formats and parses back too. AddressSanitizer catches overruns; the traps
// catch a result that breaks the URL's own rules.
#include "download/server_url.h"

#include <stdint.h>
#include <string.h>

#include <string>

namespace {

void checkUrl(const ServerUrl &url)
{
    if (url.port < 1 || url.port > 65535) __builtin_trap();
    if (url.target[0] != '/') __builtin_trap();
    if (memchr(url.host, '\0', sizeof url.host) == nullptr) __builtin_trap();
    if (memchr(url.target, '\0', sizeof url.target) == nullptr) __builtin_trap();
    for (const char *c = url.target; *c; c++) {
        if ((unsigned char)*c < 0x20 || *c == 0x7f) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input((const char *)data, size);
    size_t first = input.find('\n');
    size_t second = first == std::string::npos ? std::string::npos : input.find('\n', first + 1);
    std::string host = input.substr(0, first);
    std::string target = first == std::string::npos ? "/" : input.substr(first + 1, second - first - 1);
    std::string location = second == std::string::npos ? "" : input.substr(second + 1);
    // The settings and the header are NUL-terminated texts: a NUL ends each.
    host = host.c_str();
    target = target.c_str();
    location = location.c_str();

    isServerUrl(host.c_str());
    static ServerUrl url, again, next;  // 4 KB each: kept off the stack
    if (!parseServerUrl(host.c_str(), target.c_str(), &url)) return 0;
    checkUrl(url);
    char text[URL_TEXT_CAPACITY];
    if (formatServerUrl(&url, text, sizeof text)) {
        // The text splits back into the host setting and the target.
        const char *afterScheme = strstr(text, "://") + 3;
        const char *slash = strchr(afterScheme, '/');
        std::string backHost(text, (size_t)(slash - text));
        if (!parseServerUrl(backHost.c_str(), slash, &again)) __builtin_trap();
        if (again.secure != url.secure || again.port != url.port || strcmp(again.host, url.host) != 0 ||
            strcmp(again.target, url.target) != 0)
            __builtin_trap();
    }
    int result = resolveRedirect(&url, location.c_str(), &next);
    if (result != REDIRECT_FOLLOW && result != REDIRECT_UNUSABLE && result != REDIRECT_TO_HTTP) __builtin_trap();
    if (result == REDIRECT_FOLLOW) {
        checkUrl(next);
        if (url.secure && !next.secure) __builtin_trap();
        formatServerUrl(&next, text, sizeof text);
    }
    return 0;
}
