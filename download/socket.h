// The thin layer over Windows Sockets that one download attempt uses: start the
// library, open one blocking IPv4 TCP connection with 5-second send and receive
// time-outs, close it, release the library. Every step logs one line.
#pragma once

// Send and receive time-out of every connection, in milliseconds.
enum { SOCKET_TIMEOUT_MS = 5000 };

// The value that stands for a failed or absent connection.
enum { SOCKET_INVALID = -1 };

int sockInit();
int sockConnect(const char *host, int port);
int sockIsValid(int socket);
int sockClose(int socket);
int sockDispose();
