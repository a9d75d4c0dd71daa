// bare_winhttp http|https HOST PORT PATH: one GET through WinHTTP, the body
// read as the downloader reads it (WinHttpQueryDataAvailable, then at most
// 64 KiB straight into one buffer of the declared length), with nothing else:
// no proxy lookup, no log, no events. Prints the byte count and the time from
// WinHttpOpen to the last byte. The yardstick that tells Wine's WinHTTP from
// the downloader's own work.
#include <windows.h>
#include <winhttp.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

int main(int argc, char **argv)
{
    if (argc != 5) return 2;
    int secure = strcmp(argv[1], "https") == 0;
    wchar_t host[256], path[2048];
    if (!MultiByteToWideChar(CP_ACP, 0, argv[2], -1, host, 256)) return 2;
    if (!MultiByteToWideChar(CP_ACP, 0, argv[4], -1, path, 2048)) return 2;
    INTERNET_PORT port = (INTERNET_PORT)atoi(argv[3]);
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);

    HINTERNET session = WinHttpOpen(L"bare_winhttp", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? WinHttpConnect(session, host, port, 0) : nullptr;
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                        secure ? WINHTTP_FLAG_SECURE : 0)
                                   : nullptr;
    if (!request || !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
        printf("BARE failed (0x%lx)\n", (unsigned long)GetLastError());
        return 1;
    }
    wchar_t lengthText[32];
    DWORD lengthSize = sizeof lengthText;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, lengthText,
                             &lengthSize, WINHTTP_NO_HEADER_INDEX))
        return 1;
    long total = wcstol(lengthText, nullptr, 10);
    unsigned char *body = (unsigned char *)malloc(total > 0 ? (size_t)total : 1);
    if (!body) return 1;
    long received = 0;
    while (received < total) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available) || available == 0) break;
        DWORD wanted = (DWORD)(total - received);
        if (wanted > available) wanted = available;
        if (wanted > 65536) wanted = 65536;
        DWORD got = 0;
        if (!WinHttpReadData(request, body + received, wanted, &got) || got == 0) break;
        received += (long)got;
    }
    QueryPerformanceCounter(&end);
    double ms = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    printf("BARE received=%ld total=%ld ms=%.1f\n", received, total, ms);
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
    free(body);
    return received == total ? 0 : 1;
}
