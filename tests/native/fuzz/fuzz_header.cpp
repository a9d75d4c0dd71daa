// libFuzzer target for the reply header: the same bytes go through the
// receive-by-receive scanner (cut into chunks whose sizes the first byte
// picks, so that lines arrive in pieces) and through the whole-header parser.
// AddressSanitizer catches reads and writes outside the buffers; the traps
// catch a scanner that consumes more than it was given or lets its line or
// header count pass the limits.
#include "download/http_header.h"

#include <stdint.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    int piece = 1 + data[0] % 64;
    // A copy of exactly the input's length, so that a read past it shows.
    std::vector<char> text(data + 1, data + size);
    int length = (int)text.size();

    static HeaderScan scan;  // 2 KB: kept off the stack
    HttpReply reply;
    headerScanReset(&scan);
    httpReplyReset(&reply);
    int state = HDR_STATUS;
    int at = 0;
    while (at < length && state != HDR_DONE && state != HDR_INVALID) {
        int count = length - at < piece ? length - at : piece;
        std::vector<char> chunk(text.begin() + at, text.begin() + at + count);
        int used = -1;
        state = headerScanChunk(&scan, &reply, chunk.data(), count, &used);
        if (used < 0 || used > count) __builtin_trap();
        if (scan.lineLength < 0 || scan.lineLength > HTTP_LINE_CAPACITY) __builtin_trap();
        if (scan.headerBytes > HTTP_HEADER_CAPACITY + count) __builtin_trap();
        at += used;
        if (state != HDR_DONE && state != HDR_INVALID && used != count) __builtin_trap();
    }
    // A header that ended was consumed up to its empty line, within the limit.
    if (state == HDR_DONE && scan.headerBytes > HTTP_HEADER_CAPACITY) __builtin_trap();
    if (reply.contentLength < -1) __builtin_trap();

    HttpReply whole;
    httpReplyReset(&whole);
    int wholeState = parseWholeHeader(&whole, length ? text.data() : "", length);
    if (wholeState != HDR_DONE && wholeState != HDR_INVALID) __builtin_trap();
    if (whole.contentLength < -1) __builtin_trap();
    return 0;
}
