#include "download/http_header.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "common/decimal.h"
#include "common/text.h"

namespace {

// The versions whose status line is accepted: an HTTP/1.0 reply ends with
// its connection, which the exchange handles like any other end.
const char *const STATUS_PREFIXES[] = {"HTTP/1.1", "HTTP/1.0"};
const int STATUS_PREFIX_LENGTH = 8;
const char LENGTH_NAME[] = "Content-Length:";
const int LENGTH_NAME_LENGTH = 15;
const char RANGE_NAME[] = "Content-Range:";
const int RANGE_NAME_LENGTH = 14;

int isStatusPrefix(const char *line, int length)
{
    if (length < STATUS_PREFIX_LENGTH) return 0;
    for (const char *prefix : STATUS_PREFIXES) {
        if (memcmp(line, prefix, STATUS_PREFIX_LENGTH) == 0) return 1;
    }
    return 0;
}

// Field names are case-insensitive (RFC 9110); the name includes its colon.
int isField(const char *line, int length, const char *name)
{
    return textStartsWithNoCase(line, (size_t)length, name);
}

// The value of a length field: optional blanks or tabs, then one or more
// decimal digits and nothing else (no sign, no trailing blank).
int isPlainLength(const char *text, int length)
{
    int at = 0;
    while (at < length && (text[at] == ' ' || text[at] == '\t')) at++;
    if (at == length) return 0;
    for (; at < length; at++) {
        if (text[at] < '0' || text[at] > '9') return 0;
    }
    return 1;
}

// The optional sign and decimal digits at the start of text; 0 when it does
// not begin with a digit or sign.
int leadingStatusValue(const char *text, int length)
{
    DecimalNumber number;
    parseDecimal(text, (size_t)length, DECIMAL_SIGN, INT_MIN, INT_MAX, &number);
    return (int)number.value;
}

// A non-negative decimal without sign; advances *at. 0 when there is no digit
// or the value exceeds the signed 32-bit range.
int readUnsigned(const char *text, int length, int *at, int *value)
{
    DecimalNumber number;
    parseDecimal(text + *at, (size_t)(length - *at), 0, 0, INT_MAX, &number);
    if (number.digits == 0 || number.clamped) return 0;
    *at += (int)number.end;
    *value = (int)number.value;
    return 1;
}

void skipBlanks(const char *text, int length, int *at)
{
    while (*at < length && (text[*at] == ' ' || text[*at] == '\t')) (*at)++;
}

// "bytes first-last/complete" with optional blanks around it; 0 for any other
// form (for example "bytes */5000").
int parseContentRange(const char *text, int length, HttpReply *reply)
{
    int at = 0;
    int first, last, complete;
    skipBlanks(text, length, &at);
    if (length - at < 5 || memcmp(text + at, "bytes", 5) != 0) return 0;
    at += 5;
    if (at >= length || text[at] != ' ') return 0;
    skipBlanks(text, length, &at);
    if (!readUnsigned(text, length, &at, &first)) return 0;
    if (at >= length || text[at++] != '-') return 0;
    if (!readUnsigned(text, length, &at, &last)) return 0;
    if (at >= length || text[at++] != '/') return 0;
    if (!readUnsigned(text, length, &at, &complete)) return 0;
    skipBlanks(text, length, &at);
    if (at != length || first > last) return 0;
    reply->rangeFirst = first;
    reply->rangeLast = last;
    reply->rangeComplete = complete;
    return 1;
}

}  // namespace

void httpReplyReset(HttpReply *reply)
{
    reply->statusCode = 0;
    reply->contentLength = -1;
    reply->rangeFirst = -1;
    reply->rangeLast = -1;
    reply->rangeComplete = -1;
}

void headerScanReset(HeaderScan *scan)
{
    scan->state = HDR_STATUS;
    scan->lineLength = 0;
    scan->lineTooLong = 0;
    scan->headerBytes = 0;
    scan->headerTooLong = 0;
}

long parseNumber(const char *text, int length, int *consumed)
{
    if (length < 0) length = 0;
    // The first character that is not a blank starts the number (0 when there
    // is none); further white space is skipped as a C conversion would.
    int start = 0;
    while (start < length && text[start] == ' ') start++;
    if (start == length) start = 0;

    DecimalNumber number;
    parseDecimal(text + start, (size_t)(length - start), DECIMAL_SKIP_SPACE | DECIMAL_SIGN, INT_MIN, INT_MAX,
                 &number);
    *consumed = number.digits == 0 ? start : start + (int)number.end;
    return (long)number.value;
}

int parseHeaderLine(int state, HttpReply *reply, const char *line, int length)
{
    printf("%.*s\n", length, line);
    if (state == HDR_STATUS) {
        if (!isStatusPrefix(line, length)) return HDR_INVALID;
        // The first three characters after the version that are not spaces,
        // with spaces between them skipped too.
        char status[3];
        int found = 0;
        for (int i = STATUS_PREFIX_LENGTH; i < length && found < 3; i++) {
            if (line[i] != ' ') status[found++] = line[i];
        }
        if (found < 3) return HDR_INVALID;
        reply->statusCode = leadingStatusValue(status, 3);
        return HDR_FIELDS;
    }
    if (state == HDR_FIELDS) {
        if (length == 0) return HDR_DONE;
        if (isField(line, length, LENGTH_NAME)) {
            const char *rest = line + LENGTH_NAME_LENGTH;
            int restLength = length - LENGTH_NAME_LENGTH;
            // A sign, a trailing blank, an empty value or anything but digits
            // makes the length malformed. A value too large for 32 bits
            // saturates (and can then never be held), rather than wrap round
            // to a small number.
            if (!isPlainLength(rest, restLength)) return HDR_INVALID;
            int consumed = 0;
            int value = (int)parseNumber(rest, restLength, &consumed);
            // Two lengths that differ leave the body's end in doubt.
            if (reply->contentLength >= 0 && reply->contentLength != value) {
                printf("Content-Length %d differs from the earlier %d!\n", value, reply->contentLength);
                return HDR_INVALID;
            }
            reply->contentLength = value;
            return HDR_FIELDS;
        }
        if (isField(line, length, RANGE_NAME)) {
            // Only a partial reply to a ranged request looks at the range; a
            // malformed one counts as absent, which such a reply then refuses.
            if (!parseContentRange(line + RANGE_NAME_LENGTH, length - RANGE_NAME_LENGTH, reply)) {
                reply->rangeFirst = reply->rangeLast = reply->rangeComplete = -1;
            }
        }
        return HDR_FIELDS;
    }
    return HDR_INVALID;
}

namespace {

void logHeaderTooLong()
{
    printf("HTTP response header longer than %d bytes!\n", HTTP_HEADER_CAPACITY);
}

}  // namespace

int parseWholeHeader(HttpReply *reply, const char *text, int length)
{
    int state = HDR_STATUS;
    int at = 0;
    while (at < length && state != HDR_DONE && state != HDR_INVALID) {
        const char *lineFeed = (const char *)memchr(text + at, '\n', (size_t)(length - at));
        int end = lineFeed ? (int)(lineFeed - text) : length;
        // The line with its LF must end within the limit.
        if (end >= HTTP_HEADER_CAPACITY) {
            logHeaderTooLong();
            return HDR_INVALID;
        }
        int lineLength = end - at;
        if (lineLength > 0 && text[end - 1] == '\r') lineLength--;
        if (!lineFeed) return HDR_INVALID;  // the header stops in the middle of a line
        state = parseHeaderLine(state, reply, text + at, lineLength);
        at = end + 1;
    }
    return state == HDR_DONE ? HDR_DONE : HDR_INVALID;
}

int headerScanChunk(HeaderScan *scan, HttpReply *reply, const char *chunk, int count, int *used)
{
    int i = 0;
    while (i < count && scan->state != HDR_DONE && scan->state != HDR_INVALID) {
        if (scan->headerBytes >= HTTP_HEADER_CAPACITY) {
            logHeaderTooLong();
            scan->headerTooLong = 1;
            scan->state = HDR_INVALID;
            break;
        }
        scan->headerBytes++;
        char c = chunk[i++];
        if (c == '\r') continue;
        if (c == '\n') {
            scan->state = parseHeaderLine(scan->state, reply, scan->line, scan->lineLength);
            scan->lineLength = 0;
            continue;
        }
        if (scan->lineLength >= HTTP_LINE_CAPACITY) {
            // Rejected rather than cut: a cut line could pass for another one.
            printf("HTTP response header line longer than %d bytes!\n", HTTP_LINE_CAPACITY);
            scan->lineTooLong = 1;
            scan->state = HDR_INVALID;
            break;
        }
        scan->line[scan->lineLength++] = c;
    }
    *used = i;
    return scan->state;
}
