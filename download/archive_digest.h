#pragma once

// The SHA-256 of size bytes at data as 64 lower-case hexadecimal digits plus
// the NUL, computed by the platform's hashing service. 1 on success; 0 after a
// logged failure of that service.
int archiveSha256(const unsigned char *data, int size, char hex[65]);
