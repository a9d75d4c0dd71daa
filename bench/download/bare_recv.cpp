// bare_recv HOST PATH [RECEIVE_SIZE]: one HTTP/1.1 GET on port 80, the body read
// with 64 KiB receives (or RECEIVE_SIZE bytes each) into one buffer of the declared length; prints the byte count and
// the elapsed time from connecting to the last byte. The baseline against
// which the downloader's throughput is measured.
#include <winsock2.h>
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv)
{
    // Exit status 2 stands for wrong arguments, 1 for a failed or incomplete transfer.
    if (argc < 3) return 2;
    int receiveSize = argc > 3 ? atoi(argv[3]) : 65536;
    // The upper limit is the size of chunk, which each body receive fills from its start. atoi
    // gives 0 for text that is no number, so that is refused too.
    if (receiveSize < 1 || receiveSize > 65536) return 2;
    WSADATA wsa;
    if (WSAStartup(0x0202, &wsa) != 0) return 1;
    LARGE_INTEGER start, end, frequency;
    QueryPerformanceFrequency(&frequency);
    // Winsock is already started here, but the name lookup below still counts towards the time.
    QueryPerformanceCounter(&start);

    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    struct hostent *entry = gethostbyname(argv[1]);
    if (s == INVALID_SOCKET || !entry) return 1;
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(80);
    memcpy(&address.sin_addr, entry->h_addr_list[0], 4);
    if (connect(s, (struct sockaddr *)&address, sizeof address) != 0) return 1;
    char request[4096];
    // No "Connection: close" is sent, so the server may keep the connection open; the body's end
    // is therefore told by Content-Length. The identity encoding asks for the body uncompressed.
    int length = snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity\r\n\r\n",
                          argv[2], argv[1]);
    if (send(s, request, length, 0) != length) return 1;

    static char chunk[65536];
    char header[8192];
    int headerLength = 0;
    char *bodyStart = nullptr;
    int pending = 0;
    while (!bodyStart) {
        // One byte stays free for the terminator that strstr needs. A full buffer without the
        // blank line asks for 0 bytes, gets 0 and ends the run.
        int n = recv(s, header + headerLength, (int)sizeof header - 1 - headerLength, 0);
        if (n <= 0) return 1;
        headerLength += n;
        header[headerLength] = '\0';
        bodyStart = strstr(header, "\r\n\r\n");
        if (bodyStart) {
            bodyStart += 4;
            // The receive that completes the header may already hold body bytes. With 1000 bytes
            // in the buffer and the body starting at offset 300, pending is 700, and these must be
            // copied before receiving goes on.
            pending = headerLength - (int)(bodyStart - header);
        }
    }
    const char *field = strstr(header, "Content-Length:");
    if (!field) return 1;
    // 15 is the length of "Content-Length:"; strtol skips the space after it.
    long total = strtol(field + 15, nullptr, 10);
    char *body = (char *)malloc((size_t)total);
    if (!body) return 1;
    memcpy(body, bodyStart, (size_t)pending);
    long received = pending;
    while (received < total) {
        int n = recv(s, chunk, receiveSize, 0);
        if (n <= 0) break;
        // Cuts the last piece to what body still has room for.
        if (n > total - received) n = (int)(total - received);
        memcpy(body + received, chunk, (size_t)n);
        received += n;
    }
    QueryPerformanceCounter(&end);
    double ms = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    printf("BARE received=%ld total=%ld ms=%.1f\n", received, total, ms);
    closesocket(s);
    WSACleanup();
    return received == total ? 0 : 1;
}
