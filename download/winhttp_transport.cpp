// The WinHTTP transport. The calls used: WinHttpGetIEProxyConfigForCurrentUser,
// WinHttpOpen, WinHttpSetTimeouts, WinHttpGetProxyForUrl, WinHttpConnect,
// WinHttpOpenRequest, WinHttpSetOption, WinHttpSendRequest,
// WinHttpReceiveResponse, WinHttpQueryHeaders, WinHttpQueryDataAvailable,
// WinHttpReadData, WinHttpQueryAuthSchemes, WinHttpSetCredentials and
// WinHttpCloseHandle.
#include "download/winhttp_transport.h"

#include <windows.h>
#include <winhttp.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "download/http_header.h"
#include "download/proxy_logon.h"
#include "download/reply_store.h"
#include "download/server_url.h"
#include "download/socket.h"
#include "download/state.h"

namespace {

// What the steps below return when the attempt goes on; any other value is
// the attempt's event.
const int GO_ON = -1;

enum {
    READ_CAPACITY = 65536,  // bytes asked of one WinHttpReadData, straight into the archive buffer
    MAX_REDIRECTS = 10,
    CONNECT_TIMEOUT_MS = 60000,  // WinHTTP's own default, kept explicit
};

// The handles of one attempt, closed in reverse order when it ends. Each
// request (the first and every redirect) has a session of its own, opened
// with the proxy chosen for its URL: a session's proxy is fixed when it is
// opened (Wine 8 ignores WINHTTP_OPTION_PROXY on a request handle). The
// lookup session only runs the automatic proxy configuration.
struct Handles {
    HINTERNET lookup;
    HINTERNET session;
    HINTERNET connection;
    HINTERNET request;
};

void closeHandle(HINTERNET *handle)
{
    if (!*handle) return;
    if (!WinHttpCloseHandle(*handle)) printf("WinHttpCloseHandle failed (0x%x)!\n", (unsigned)GetLastError());
    *handle = NULL;
}

void closeRequest(Handles *handles)
{
    closeHandle(&handles->request);
    closeHandle(&handles->connection);
    closeHandle(&handles->session);
}

// ASCII text (hosts and targets are plain ASCII by now, proxy names come from
// the system) as a wide string; 0 when it does not fit.
int toWide(const char *text, wchar_t *out, size_t capacity)
{
    size_t length = strlen(text);
    if (length >= capacity) return 0;
    for (size_t i = 0; i <= length; i++) out[i] = (wchar_t)(unsigned char)text[i];
    return 1;
}

// A wide text from WinHTTP as bytes: characters beyond one byte become '?'.
void toNarrow(const wchar_t *text, size_t length, char *out)
{
    for (size_t i = 0; i < length; i++) out[i] = text[i] > 0xff ? '?' : (char)text[i];
}

const wchar_t *orNone(const wchar_t *text)
{
    return text && text[0] ? text : L"(none)";
}

int isSecureFailure(DWORD error)
{
    switch (error) {
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED_PROXY:
    case ERROR_WINHTTP_SECURE_FAILURE_PROXY:
        return 1;
    default:
        return 0;
    }
}

// Where a failed call leaves the attempt. stage tells what a lost or timed-out
// connection means there: before the request was sent it could not be made
// (DL_ERR_CONNECT, as a failed connect of the socket exchange); later it was
// lost (DL_DISCONNECTED, which the window resumes by itself). Once the body
// flows, every failure is a lost connection: the certificate was checked at
// the start, a connection cut inside a TLS record fails with a TLS error
// (SEC_E_INCOMPLETE_MESSAGE under Wine), and the archive's digest checks
// whatever arrives. One log line.
enum Stage { STAGE_CONNECT, STAGE_REPLY, STAGE_BODY };

int failed(const char *operation, Stage stage, int *reason)
{
    DWORD error = GetLastError();
    if (stage == STAGE_BODY) {
        logReceivedSoFar();
        printf("%s failed (0x%x)!\n", operation, (unsigned)error);
        return DL_DISCONNECTED;
    }
    if (isSecureFailure(error)) {
        printf("%s failed (0x%x): the secure connection was refused (certificate or TLS)!\n", operation,
               (unsigned)error);
        *reason = DL_ERR_SECURE;
        return DL_FAILED;
    }
    printf("%s failed (0x%x)!\n", operation, (unsigned)error);
    switch (error) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
        *reason = DL_ERR_CONNECT;
        return DL_FAILED;
    case ERROR_WINHTTP_TIMEOUT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
        if (stage == STAGE_REPLY) return DL_DISCONNECTED;
        *reason = DL_ERR_CONNECT;
        return DL_FAILED;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case ERROR_WINHTTP_INVALID_HEADER:
    case ERROR_WINHTTP_HEADER_COUNT_EXCEEDED:
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
    case ERROR_WINHTTP_CHUNKED_ENCODING_HEADER_SIZE_OVERFLOW:
        *reason = DL_ERR_HEADER;
        return DL_FAILED;
    default:
        if (stage == STAGE_REPLY) return DL_DISCONNECTED;
        *reason = DL_ERR_CONNECT;
        return DL_FAILED;
    }
}

// The user's proxy settings (Internet Options), read once per attempt.
struct ProxySettings {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG user;
    int automatic;  // automatic detection or a configuration script
};

void readProxySettings(ProxySettings *proxy)
{
    memset(proxy, 0, sizeof *proxy);
    if (!WinHttpGetIEProxyConfigForCurrentUser(&proxy->user)) {
        printf("WinHttpGetIEProxyConfigForCurrentUser failed (0x%x); no proxy settings.\n",
               (unsigned)GetLastError());
        memset(&proxy->user, 0, sizeof proxy->user);
        return;
    }
    proxy->automatic = proxy->user.fAutoDetect || (proxy->user.lpszAutoConfigUrl && proxy->user.lpszAutoConfigUrl[0]);
    printf("Proxy settings: automatic detection %s, configuration script %ls, proxy %ls, bypass %ls\n",
           proxy->user.fAutoDetect ? "on" : "off", orNone(proxy->user.lpszAutoConfigUrl),
           orNone(proxy->user.lpszProxy), orNone(proxy->user.lpszProxyBypass));
}

void freeProxySettings(ProxySettings *proxy)
{
    if (proxy->user.lpszAutoConfigUrl) GlobalFree(proxy->user.lpszAutoConfigUrl);
    if (proxy->user.lpszProxy) GlobalFree(proxy->user.lpszProxy);
    if (proxy->user.lpszProxyBypass) GlobalFree(proxy->user.lpszProxyBypass);
    memset(proxy, 0, sizeof *proxy);
}

int hasNamedProxy(const ProxySettings *proxy)
{
    return proxy->user.lpszProxy && proxy->user.lpszProxy[0];
}

// The proxy of one request: its session's access type, proxy list and
// bypass list (owned: freed with GlobalFree).
struct ProxyChoice {
    DWORD accessType;
    wchar_t *proxy;
    wchar_t *bypass;
    int source;  // a ProxySource: whether the user's credentials may ever go to it
};

wchar_t *copyWide(const wchar_t *text)
{
    if (!text || !text[0]) return NULL;
    size_t size = (wcslen(text) + 1) * sizeof(wchar_t);
    wchar_t *copy = (wchar_t *)GlobalAlloc(GMEM_FIXED, size);
    if (copy) memcpy(copy, text, size);
    return copy;
}

void freeProxyChoice(ProxyChoice *choice)
{
    if (choice->proxy) GlobalFree(choice->proxy);
    if (choice->bypass) GlobalFree(choice->bypass);
    choice->proxy = choice->bypass = NULL;
}

// The proxy for one URL. With automatic configuration the script (or
// detection) decides; when it finds nothing, the explicit proxy of the
// settings applies, else the request goes direct. One log line.
void chooseProxy(const ProxySettings *proxy, HINTERNET lookup, const char *urlText, ProxyChoice *choice)
{
    choice->accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    choice->proxy = choice->bypass = NULL;
    choice->source = PROXY_DIRECT;
    if (proxy->automatic && lookup) {
        wchar_t url[URL_TEXT_CAPACITY];
        toWide(urlText, url, URL_TEXT_CAPACITY);
        WINHTTP_AUTOPROXY_OPTIONS options;
        memset(&options, 0, sizeof options);
        int script = proxy->user.lpszAutoConfigUrl && proxy->user.lpszAutoConfigUrl[0];
        if (script) {
            options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
            options.lpszAutoConfigUrl = proxy->user.lpszAutoConfigUrl;
        }
        if (proxy->user.fAutoDetect) {
            options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
            options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        }
        // No logon to whatever serves the script: automatic detection may
        // find a server anyone on the network put up.
        options.fAutoLogonIfChallenged = FALSE;
        WINHTTP_PROXY_INFO info;
        memset(&info, 0, sizeof info);
        BOOL found = WinHttpGetProxyForUrl(lookup, url, &options, &info);
        if (!found && GetLastError() == ERROR_WINHTTP_LOGIN_FAILURE && script &&
            proxyLogonAllowed(PROXY_FROM_SCRIPT, 1)) {
            // The script the user's settings name asked for a login: once
            // more from that address alone, with the user's logon.
            printf("The proxy configuration script %ls asks for a login; trying once more with this user's "
                   "Windows logon.\n", proxy->user.lpszAutoConfigUrl);
            options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
            options.dwAutoDetectFlags = 0;
            options.fAutoLogonIfChallenged = TRUE;
            found = WinHttpGetProxyForUrl(lookup, url, &options, &info);
        }
        if (found) {
            if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY && info.lpszProxy && info.lpszProxy[0]) {
                printf("Proxy (automatic configuration): %ls\n", info.lpszProxy);
                choice->accessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
                choice->proxy = info.lpszProxy;
                choice->bypass = info.lpszProxyBypass && info.lpszProxyBypass[0] ? info.lpszProxyBypass : NULL;
                // With detection on, the script may be the one detection
                // found rather than the user's.
                choice->source = proxy->user.fAutoDetect ? PROXY_FROM_DISCOVERY : PROXY_FROM_SCRIPT;
                if (!choice->bypass && info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
                return;
            }
            if (info.lpszProxy) GlobalFree(info.lpszProxy);
            if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);
            printf("Proxy (automatic configuration): none, connecting directly.\n");
            return;
        }
        DWORD error = GetLastError();
        if (hasNamedProxy(proxy)) {
            printf("No proxy from the automatic configuration (0x%x); using the proxy %ls.\n", (unsigned)error,
                   proxy->user.lpszProxy);
        } else {
            printf("No proxy from the automatic configuration (0x%x); connecting directly.\n", (unsigned)error);
            return;
        }
    } else if (hasNamedProxy(proxy)) {
        printf("Proxy: %ls\n", proxy->user.lpszProxy);
    } else {
        printf("Proxy: none, connecting directly.\n");
        return;
    }
    choice->accessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    choice->proxy = copyWide(proxy->user.lpszProxy);
    choice->bypass = copyWide(proxy->user.lpszProxyBypass);
    choice->source = PROXY_FROM_SETTINGS;
    if (!choice->proxy) {
        choice->accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
        choice->source = PROXY_DIRECT;
    }
}

// A session for one request, with the proxy chosen and the time-outs of the
// socket exchange for sending and receiving.
int openSession(Handles *handles, const ProxyChoice *choice, int *reason)
{
    if (choice->accessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
        handles->session = WinHttpOpen(L"Quill", WINHTTP_ACCESS_TYPE_NAMED_PROXY, choice->proxy,
                                       choice->bypass ? choice->bypass : WINHTTP_NO_PROXY_BYPASS, 0);
    } else {
        handles->session = WinHttpOpen(L"Quill", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (!handles->session) {
        printf("WinHttpOpen failed (0x%x)!\n", (unsigned)GetLastError());
        *reason = DL_ERR_SOCKETS;
        return DL_FAILED;
    }
    if (!WinHttpSetTimeouts(handles->session, 0, CONNECT_TIMEOUT_MS, SOCKET_TIMEOUT_MS, SOCKET_TIMEOUT_MS))
        return failed("WinHttpSetTimeouts", STAGE_CONNECT, reason);
    return GO_ON;
}

// Opens the request for url on the session, with redirects left to us and
// the header limited as the socket exchange limits it.
int openRequest(Handles *handles, const ServerUrl *url, int *reason)
{
    wchar_t host[URL_HOST_CAPACITY];
    wchar_t target[URL_TARGET_CAPACITY];
    toWide(url->host, host, URL_HOST_CAPACITY);
    toWide(url->target, target, URL_TARGET_CAPACITY);
    handles->connection = WinHttpConnect(handles->session, host, (INTERNET_PORT)url->port, 0);
    if (!handles->connection) return failed("WinHttpConnect", STAGE_CONNECT, reason);
    // The target is sent as it is: the settings' query is already encoded.
    DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY |
                  (url->secure ? WINHTTP_FLAG_SECURE : 0);
    handles->request = WinHttpOpenRequest(handles->connection, L"GET", target, NULL, WINHTTP_NO_REFERER,
                                          WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
    if (!handles->request) return failed("WinHttpOpenRequest", STAGE_CONNECT, reason);
    // No logon of WinHTTP's own, to a server or a proxy: the one retry below
    // decides (download/proxy_logon.h).
    DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    if (!WinHttpSetOption(handles->request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof policy))
        return failed("WinHttpSetOption (logon policy)", STAGE_CONNECT, reason);
    DWORD disable = WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(handles->request, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable))
        return failed("WinHttpSetOption (redirects)", STAGE_CONNECT, reason);
    // Windows refuses a longer header itself (ERROR_WINHTTP_HEADER_SIZE_OVERFLOW);
    // Wine 8 accepts the option but does not apply it, and then the header
    // scan below refuses it once it is in.
    DWORD headerLimit = HTTP_HEADER_CAPACITY;
    if (!WinHttpSetOption(handles->request, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerLimit,
                          sizeof headerLimit))
        return failed("WinHttpSetOption (header size)", STAGE_CONNECT, reason);
    return GO_ON;
}

// Sends the request and waits for the reply's header.
int exchange(Handles *handles, int ranged, int received, int *reason)
{
    wchar_t headers[128];
    if (ranged) swprintf(headers, 128, L"Accept-Encoding: identity\r\nRange: bytes=%d-\r\n", received);
    else swprintf(headers, 128, L"Accept-Encoding: identity\r\n");
    printf("%ls", headers);
    if (!WinHttpSendRequest(handles->request, headers, (DWORD)-1L, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        return failed("WinHttpSendRequest", STAGE_CONNECT, reason);
    printf("Receiving HTTP Reply:\n");
    if (!WinHttpReceiveResponse(handles->request, NULL)) return failed("WinHttpReceiveResponse", STAGE_REPLY, reason);
    return GO_ON;
}

// After a 407 from a proxy that may be given the user's logon: the request
// is sent once more, answering the proxy's NTLM or Negotiate challenge with
// the user's own credentials (WinHTTP's meaning of no name and no password).
// 1 when it was sent again; 0 when nothing may or can be sent (logged), and
// the 407 stands.
int retryWithProxyLogon(Handles *handles, int source, int ranged, int received, int *reason, int *result)
{
    if (!proxyLogonAllowed(source, 1)) {
        printf("The proxy asks for a login; only a proxy named in the user's settings (or by their configuration "
               "script) is given one.\n");
        return 0;
    }
    DWORD supported = 0, first = 0, target = 0;
    if (!WinHttpQueryAuthSchemes(handles->request, &supported, &first, &target) ||
        target != WINHTTP_AUTH_TARGET_PROXY) {
        printf("The proxy asks for a login but names no way to give it (0x%x).\n", (unsigned)GetLastError());
        return 0;
    }
    DWORD scheme = (supported & WINHTTP_AUTH_SCHEME_NEGOTIATE) ? WINHTTP_AUTH_SCHEME_NEGOTIATE
                   : (supported & WINHTTP_AUTH_SCHEME_NTLM)    ? WINHTTP_AUTH_SCHEME_NTLM
                                                               : 0;
    if (scheme == 0) {
        printf("The proxy asks for a login by name and password (schemes 0x%lx), which the launcher does not "
               "hold.\n", (unsigned long)supported);
        return 0;
    }
    DWORD policy = WINHTTP_AUTOLOGON_SECURITY_LEVEL_LOW;
    if (!WinHttpSetOption(handles->request, WINHTTP_OPTION_AUTOLOGON_POLICY, &policy, sizeof policy) ||
        !WinHttpSetCredentials(handles->request, WINHTTP_AUTH_TARGET_PROXY, scheme, NULL, NULL, NULL)) {
        printf("The proxy's login cannot be prepared (0x%x).\n", (unsigned)GetLastError());
        return 0;
    }
    printf("The proxy asks for a login; trying once more with this user's Windows logon.\n");
    *result = exchange(handles, ranged, received, reason);
    return 1;
}

// The reply's header as the server sent it (WinHTTP keeps its lines), through
// the same line parser as the socket exchange's, with the same limit on the
// whole header. A long line is no fault here: WinHTTP holds it, and CDNs send
// long policy headers.
int scanReplyHeader(HINTERNET request, HttpReply *reply, int *reason)
{
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, NULL, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
        printf("WinHttpQueryHeaders failed (0x%x)!\n", (unsigned)GetLastError());
        *reason = DL_ERR_HEADER;
        return DL_FAILED;
    }
    wchar_t *raw = (wchar_t *)malloc(size + sizeof(wchar_t));
    if (!raw) {
        printf("Not enough memory for the HTTP response header!\n");
        *reason = DL_ERR_MEMORY;
        return DL_FAILED;
    }
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        printf("WinHttpQueryHeaders failed (0x%x)!\n", (unsigned)GetLastError());
        free(raw);
        *reason = DL_ERR_HEADER;
        return DL_FAILED;
    }
    size_t length = size / sizeof(wchar_t);
    char *text = (char *)raw;  // narrowed in place: each byte lands before the character it came from
    toNarrow(raw, length, text);
    // The raw header ends with its empty line; should WinHTTP leave it out,
    // the text ends there all the same (the buffer has room for two more
    // bytes: it held two bytes a character).
    size_t end = length;
    int endsWithEmptyLine = (end >= 2 && memcmp(text + end - 2, "\n\n", 2) == 0) ||
                            (end >= 4 && memcmp(text + end - 4, "\r\n\r\n", 4) == 0);
    if (!endsWithEmptyLine) {
        if (end == 0 || text[end - 1] != '\n') text[end++] = '\n';
        text[end++] = '\n';
    }
    int state = parseWholeHeader(reply, text, (int)end);
    free(raw);
    if (state != HDR_DONE) {
        printf("Invalid HTTP response header!\n");
        *reason = DL_ERR_HEADER;
        return DL_FAILED;
    }
    return GO_ON;
}

int isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location of a redirect as bytes: 1 when read, 0 when there is none,
// -1 when it is too long to follow.
int readLocation(HINTERNET request, char *out, size_t capacity)
{
    wchar_t location[URL_TEXT_CAPACITY];
    DWORD size = sizeof location;
    out[0] = '\0';
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
        snprintf(out, capacity, "(a location longer than %d characters)", URL_TEXT_CAPACITY - 1);
        return -1;
    }
    size_t length = size / sizeof(wchar_t);
    if (length >= capacity) length = capacity - 1;
    toNarrow(location, length, out);
    out[length] = '\0';
    // The value goes into log lines; a control character in it is refused
    // with the rest of the value anyway, so it may show as '?'.
    char *control = out;
    for (; *control; control++) {
        if ((unsigned char)*control < 0x20 || *control == 0x7f) break;
    }
    if (*control) {
        for (char *c = control; *c; c++) {
            if ((unsigned char)*c < 0x20 || *c == 0x7f) *c = '?';
        }
        return -1;
    }
    return 1;
}

// Follows redirects until a reply that is not one, its header parsed into
// reply. GO_ON to go on with the body, else the event.
int requestArchive(Handles *handles, const ProxySettings *proxy, ServerUrl *url, int ranged, int received,
                   HttpReply *reply, int *reason)
{
    for (int redirects = 0;; redirects++) {
        char urlText[URL_TEXT_CAPACITY];
        formatServerUrl(url, urlText, sizeof urlText);
        ProxyChoice choice;
        chooseProxy(proxy, handles->lookup, urlText, &choice);
        int result = openSession(handles, &choice, reason);
        int source = choice.source;
        freeProxyChoice(&choice);
        if (result != GO_ON) return result;
        result = openRequest(handles, url, reason);
        if (result != GO_ON) return result;
        printf("\n");
        printf("Sending HTTP Request:\n");
        printf("GET %s\n", urlText);
        result = exchange(handles, ranged, received, reason);
        if (result != GO_ON) return result;
        httpReplyReset(reply);
        result = scanReplyHeader(handles->request, reply, reason);
        if (result != GO_ON) return result;
        if (reply->statusCode == 407 && retryWithProxyLogon(handles, source, ranged, received, reason, &result)) {
            if (result != GO_ON) return result;
            httpReplyReset(reply);
            result = scanReplyHeader(handles->request, reply, reason);
            if (result != GO_ON) return result;
        }
        if (!isRedirect(reply->statusCode)) return GO_ON;

        char location[URL_TEXT_CAPACITY];
        int found = readLocation(handles->request, location, sizeof location);
        if (found == 0) return GO_ON;  // a redirect without a Location: refused as its status
        ServerUrl next;
        int resolved = found > 0 ? resolveRedirect(url, location, &next) : REDIRECT_UNUSABLE;
        *reason = reply->statusCode;
        if (resolved == REDIRECT_TO_HTTP) {
            printf("Redirect from %s to %s refused: https may not lead to plain http!\n", urlText, location);
            return DL_FAILED;
        }
        if (resolved != REDIRECT_FOLLOW) {
            printf("Redirect to %s refused: not a usable http or https address!\n", location);
            return DL_FAILED;
        }
        if (redirects >= MAX_REDIRECTS) {
            printf("More than %d redirects; the one to %s refused!\n", MAX_REDIRECTS, location);
            return DL_FAILED;
        }
        *reason = 0;
        *url = next;
        formatServerUrl(url, urlText, sizeof urlText);
        printf("Redirected (%d) to %s\n", reply->statusCode, urlText);
        closeRequest(handles);
    }
}

// The body of an accepted reply, read until the archive is complete.
int receiveBody(WorkerCallback callback, HINTERNET request, const HttpReply *reply, int *start, int *reason)
{
    const DownloadState &state = downloadState;
    // The header's end is a stored chunk of its own, as in the socket exchange.
    if (!storeReplyBody("", 0, reply, start, reason)) return DL_FAILED;
    callback(DL_PROGRESS, 0);
    for (;;) {
        // The stop request comes first, so that it is honoured within one read.
        if (!dlIsRunning()) {
            logReceivedSoFar();
            return DL_STOPPED;
        }
        if (state.received >= state.total) {
            printf("Download complete.\n");
            return DL_COMPLETE;
        }
        // Waits for the next bytes (or the receive time-out), then reads what
        // has come: a read never waits to fill its buffer, so a slow link
        // shows its progress and a stop is noticed after what came. Never
        // more than the archive still needs: Wine 8 reads past the reply's
        // length from what the server sends, and would wait for bytes that
        // never come.
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available))
            return failed("WinHttpQueryDataAvailable", STAGE_BODY, reason);
        if (available == 0) {
            logReceivedSoFar();
            printf("Connection closed before the download was complete!\n");
            return DL_DISCONNECTED;
        }
        int room = 0;
        unsigned char *target = receiveTarget(READ_CAPACITY, &room);
        DWORD wanted = (DWORD)room;
        if (wanted > available) wanted = available;
        DWORD count = 0;
        if (!WinHttpReadData(request, target, wanted, &count)) return failed("WinHttpReadData", STAGE_BODY, reason);
        if (count == 0) {
            logReceivedSoFar();
            printf("Connection closed before the download was complete!\n");
            return DL_DISCONNECTED;
        }
        if (!storeReceivedInPlace((int)count, reason)) return DL_FAILED;
        callback(DL_PROGRESS, 0);
    }
}

}  // namespace

int winhttpRun(WorkerCallback callback, int *reason)
{
    DownloadState &state = downloadState;
    // Only this worker writes data, received and total while it runs.
    int ranged = state.data != nullptr;
    ServerUrl url;
    if (!parseServerUrl(state.host, state.path, &url)) {
        *reason = DL_ERR_CONNECT;
        return DL_FAILED;
    }
    ProxySettings proxy;
    readProxySettings(&proxy);
    Handles handles = {NULL, NULL, NULL, NULL};
    if (proxy.automatic) {
        handles.lookup = WinHttpOpen(L"Quill", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0);
        if (!handles.lookup) printf("WinHttpOpen failed (0x%x); no automatic proxy configuration.\n",
                                    (unsigned)GetLastError());
    }
    HttpReply reply;
    int event = requestArchive(&handles, &proxy, &url, ranged, state.received, &reply, reason);
    int start = STORE_APPEND;
    if (event == GO_ON) event = acceptReplyHeader(&reply, ranged, reason, &start) ? GO_ON : DL_FAILED;
    if (event == GO_ON) event = receiveBody(callback, handles.request, &reply, &start, reason);
    closeRequest(&handles);
    closeHandle(&handles.lookup);
    freeProxySettings(&proxy);
    printf("WinHTTP session closed.\n");
    return event;
}
