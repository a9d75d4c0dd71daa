#include "download/socket.h"

#include <winsock2.h>

#include <stdio.h>
#include <string.h>

int sockInit()
{
    printf("Initialising Winsock... \n");
    // The start-up data is not needed after the call; the library is started
    // and released once per download attempt.
    WSADATA data;
    if (WSAStartup(0x0202, &data) != 0) {
        printf("Could not initialize sockets: %d\n", WSAGetLastError());
        return 0;
    }
    printf("Initialised.\n");
    return 1;
}

int sockDispose()
{
    printf("Disposing Winsock... \n");
    if (WSACleanup() != 0) {
        printf("Could not dispose sockets: %d\n", WSAGetLastError());
        return 0;
    }
    printf("Disposed.\n");
    return 1;
}

int sockConnect(const char *host, int port)
{
    SOCKET handle = socket(AF_INET, SOCK_STREAM, 0);
    if (handle == INVALID_SOCKET) {
        printf("Could not create socket: %d\n", WSAGetLastError());
        return SOCKET_INVALID;
    }
    // A socket abandoned by a later failing step is released by the
    // sockDispose that the caller performs next.
    DWORD timeout = SOCKET_TIMEOUT_MS;
    if (setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, (const char *)&timeout, sizeof timeout) != 0) {
        printf("Could not set SO_SNDTIMEO: %d\n", WSAGetLastError());
        return SOCKET_INVALID;
    }
    if (setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, (const char *)&timeout, sizeof timeout) != 0) {
        printf("Could not set SO_RCVTIMEO: %d\n", WSAGetLastError());
        return SOCKET_INVALID;
    }
    printf("Socket created.\n");

    printf("Resolving %s...\n", host);
    struct hostent *entry = gethostbyname(host);
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
        printf("Failed to resolve DNS...\n");
        return SOCKET_INVALID;
    }

    // Only the first address of the list is tried.
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)(port & 0xffff));
    size_t addressLength = entry->h_length > 0 ? (size_t)entry->h_length : 0;
    if (addressLength > sizeof address.sin_addr) addressLength = sizeof address.sin_addr;
    memcpy(&address.sin_addr, entry->h_addr_list[0], addressLength);

    // inet_ntoa's text lives in a per-thread buffer; keep a copy for the
    // failure line, which needs it after connect.
    char dotted[16];
    snprintf(dotted, sizeof dotted, "%s", inet_ntoa(address.sin_addr));
    printf("Connecting to %s : %d\n", dotted, port);
    if (connect(handle, (const struct sockaddr *)&address, 16) < 0) {
        printf("Connection to name %s at %s : %d failed...\n", host, dotted, port);
        return SOCKET_INVALID;
    }
    printf("Socket connected.\n");
    return (int)handle;
}

int sockIsValid(int socket)
{
    return socket != SOCKET_INVALID;
}

int sockClose(int socket)
{
    if (closesocket((SOCKET)(unsigned int)socket) != 0) {
        printf("Could not close socket!\n");
        return 0;
    }
    printf("Socket closed.\n");
    return 1;
}
