/*
 * Checks how an HTTP/1.x reply header is read and how the request for it is written. The tests go
 * up in layers: a number, a single line, a whole reply cut into pieces, and a header held in one
 * block. A line is read according to a state, which goes from HDR_STATUS to HDR_FIELDS and ends in
 * HDR_DONE or HDR_INVALID. An HttpReply collects the values over the lines and a HeaderScan
 * remembers the place between pieces, so both are reset before each reply.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>

#include <string.h>

#include <string>
#include <vector>

#include "download/http_header.h"
#include "download/http_range.h"

// consumed is the index at which reading stopped, leading blanks included: "  42" gives 42 and 4,
// "12ab" gives 12 and 2. When no digits follow, it is the index after the leading spaces, as in "
// x" with 1, except that a text of nothing but spaces gives 0. Values outside the int range stop
// at INT_MAX or INT_MIN, though the result is a long.
TEST(ParseNumber, Table)
{
    struct Case {
        // A std::string rather than a char pointer, for the row with a NUL inside. That row's
        // literal is written in two parts because "\02" would be read as a single octal escape.
        std::string text;
        long value;
        int consumed;
    } cases[] = {
        {"123", 123, 3},
        {"5000", 5000, 4},
        {"  42", 42, 4},
        {" 42 ", 42, 3},
        {"", 0, 0},
        {"   ", 0, 0},         // nothing but blanks: the start is 0
        {" x", 0, 1},          // nothing converted: the start index
        {"abc", 0, 0},
        {"-5", -5, 2},
        {"+7", 7, 2},
        {"-", 0, 0},
        {" +", 0, 1},
        {"12ab", 12, 2},
        {"\t5", 5, 2},         // a tab is skipped by the conversion
        {" \t 5", 5, 4},
        {"\r\n7", 7, 3},
        {"007", 7, 3},
        {"2147483647", INT_MAX, 10},
        {"2147483648", INT_MAX, 10},
        {"99999999999999999999", INT_MAX, 20},
        {"-2147483648", INT_MIN, 11},
        {"-99999999999", INT_MIN, 12},
        {std::string("1\0" "2", 3), 1, 1},  // a NUL ends the number
        {"ff", 0, 0},               // decimal only: hexadecimal digits are not read
        {"101", 101, 3},
        {"12", 12, 2},
    };
    for (const Case &c : cases) {
        // A value that no row expects, so a call that leaves consumed unset is noticed.
        int consumed = -99;
        long value = parseNumber(c.text.data(), (int)c.text.size(), &consumed);
        EXPECT_EQ(c.value, value) << "text <" << c.text << ">";
        EXPECT_EQ(c.consumed, consumed) << "text <" << c.text << ">";
    }
}

// The number may sit inside a longer buffer: with length 3 the digits "456" behind it must not be
// read, although no NUL or blank separates them.
TEST(ParseNumber, ReadsExactlyLengthCharacters)
{
    const char text[] = "123456";
    int consumed = 0;
    EXPECT_EQ(123, parseNumber(text, 3, &consumed));
    EXPECT_EQ(3, consumed);
    // Length 0 reads nothing at all, not even the first digit.
    EXPECT_EQ(0, parseNumber(text, 0, &consumed));
    EXPECT_EQ(0, consumed);
}

namespace {

// The line is passed by pointer and length, without its CR LF.
int parseLine(int state, HttpReply *reply, const std::string &line)
{
    return parseHeaderLine(state, reply, line.data(), (int)line.size());
}

}  // namespace

// After the eight characters of the version, the next three that are not spaces form the status:
// "2 0 6 x" gives 206, and "HTTP/1.11 200" gives 120 from the second 1 and the "20". Fewer than
// three make the line invalid. The three are then read as a number up to the first character that
// does not fit, so "2x0" gives 2. HDR_FIELDS therefore says only that the line had the right form,
// not that the status is a sensible one.
TEST(ParseHeaderLine, StatusLines)
{
    struct Case {
        const char *line;
        int state;
        int status;
    } cases[] = {
        {"HTTP/1.1 200 OK", HDR_FIELDS, 200},
        {"HTTP/1.1 206 Partial Content", HDR_FIELDS, 206},
        {"HTTP/1.1 404 Not Found", HDR_FIELDS, 404},
        {"HTTP/1.1 299", HDR_FIELDS, 299},
        {"HTTP/1.1200", HDR_FIELDS, 200},
        {"HTTP/1.1   2 0 6 x", HDR_FIELDS, 206},  // spaces between the characters are skipped
        {"HTTP/1.1 2x0", HDR_FIELDS, 2},
        {"HTTP/1.1 abc", HDR_FIELDS, 0},
        {"HTTP/1.1 -12", HDR_FIELDS, -12},
        {"HTTP/1.1 +20", HDR_FIELDS, 20},
        {"HTTP/1.11 200", HDR_FIELDS, 120},
        {"HTTP/1.1 20", HDR_INVALID, 0},
        {"HTTP/1.1    ", HDR_INVALID, 0},
        {"HTTP/1.1", HDR_INVALID, 0},
        {"HTTP/1.", HDR_INVALID, 0},
        {"", HDR_INVALID, 0},
        {"HTTP/1.0 200 OK", HDR_FIELDS, 200},  // an HTTP/1.0 reply ends with its connection
        {"HTTP/1.0 404 Not Found", HDR_FIELDS, 404},
        {"HTTP/1.0", HDR_INVALID, 0},
        {"HTTP/1.2 200 OK", HDR_INVALID, 0},
        {"HTTP/0.9 200 OK", HDR_INVALID, 0},
        {"HTTP/1,1 200 OK", HDR_INVALID, 0},
        {"http/1.1 200 OK", HDR_INVALID, 0},  // the version is written in upper case (RFC 9112)
        {"http/1.0 200 OK", HDR_INVALID, 0},
        {" HTTP/1.1 200 OK", HDR_INVALID, 0},
        {"HTTP/2 200", HDR_INVALID, 0},
    };
    for (const Case &c : cases) {
        HttpReply reply;
        httpReplyReset(&reply);
        EXPECT_EQ(c.state, parseLine(HDR_STATUS, &reply, c.line)) << c.line;
        // An invalid line leaves the status at 0, its value after the reset.
        EXPECT_EQ(c.status, reply.statusCode) << c.line;
        // -1 means that no length has been seen, which is different from a length of 0.
        EXPECT_EQ(-1, reply.contentLength) << c.line;
    }
}

// A length of -1 has two meanings here, told apart by the state. With HDR_FIELDS the line was some
// other field and was passed over, as is "Content-Length : 5000", where the name is not followed
// at once by its colon. With HDR_INVALID it was a length field whose value cannot be relied on,
// and the whole header is refused. The empty line is what ends the header.
TEST(ParseHeaderLine, FieldLines)
{
    struct Case {
        const char *line;
        int state;
        int length;  // contentLength afterwards, starting from -1
    } cases[] = {
        {"", HDR_DONE, -1},
        {"Content-Length: 5000", HDR_FIELDS, 5000},
        {"Content-Length:5000", HDR_FIELDS, 5000},
        {"Content-Length:     5000", HDR_FIELDS, 5000},
        {"Content-Length:\t5000", HDR_FIELDS, 5000},
        {"Content-Length: 5000 ", HDR_INVALID, -1},  // a trailing blank is malformed
        {"Content-Length: 5000x", HDR_INVALID, -1},
        {"Content-Length: abc", HDR_INVALID, -1},
        {"Content-Length:   ", HDR_INVALID, -1},
        {"Content-Length:", HDR_INVALID, -1},        // no digits at all
        {"Content-Length: -5", HDR_INVALID, -1},     // plain digits only: no sign
        {"Content-Length: +5", HDR_INVALID, -1},
        {"Content-Length: -0", HDR_INVALID, -1},
        {"Content-Length: 0x10", HDR_INVALID, -1},
        {"Content-Length: 5,000", HDR_INVALID, -1},
        {"Content-Length: 5000, 5000", HDR_INVALID, -1},
        {"Content-Length: 5 000", HDR_INVALID, -1},
        {"Content-Length: \v5000", HDR_INVALID, -1},  // only blanks and tabs may lead
        {"Content-Length: 0", HDR_FIELDS, 0},
        {"Content-Length: 0005000", HDR_FIELDS, 5000},
        {"Content-Length: 2147483647", HDR_FIELDS, INT_MAX},
        // Beyond 32 bits the value saturates; it never wraps round to a small
        // number (2^64 + 5000 is not 5000).
        {"Content-Length: 2147483648", HDR_FIELDS, INT_MAX},
        {"Content-Length: 99999999999", HDR_FIELDS, INT_MAX},
        {"Content-Length: 4294972296", HDR_FIELDS, INT_MAX},            // 2^32 + 5000
        {"Content-Length: 18446744073709556616", HDR_FIELDS, INT_MAX},  // 2^64 + 5000
        {"Content-Length: 36893488147419108232", HDR_FIELDS, INT_MAX},  // 2^65 + 5000
        {"content-length: 5000", HDR_FIELDS, 5000},  // field names are case-insensitive
        {"CONTENT-LENGTH: 5000", HDR_FIELDS, 5000},
        {"cOnTeNt-LeNgTh:5000", HDR_FIELDS, 5000},
        {"content-length: 5k", HDR_INVALID, -1},
        {"Content_Length: 5000", HDR_FIELDS, -1},
        {"Content-Length : 5000", HDR_FIELDS, -1},
        {"Content-Lengt", HDR_FIELDS, -1},
        {"Content-Length", HDR_FIELDS, -1},
        {"X-Content-Length: 5", HDR_FIELDS, -1},
        {"Server: nginx", HDR_FIELDS, -1},
        {":", HDR_FIELDS, -1},
    };
    for (const Case &c : cases) {
        HttpReply reply;
        httpReplyReset(&reply);
        EXPECT_EQ(c.state, parseLine(HDR_FIELDS, &reply, c.line)) << c.line;
        EXPECT_EQ(c.length, reply.contentLength) << c.line;
    }
}

// Two length fields must agree: lengths that differ leave the end of the body
// in doubt, so the header is invalid.
TEST(ParseHeaderLine, RepeatedLengthsMustAgree)
{
    // state and length are what holds after the second line. The values are compared as numbers,
    // so 10 and 010 agree, and on a conflict the first length stays in the reply.
    struct Case {
        const char *first, *second;
        int state, length;
    } cases[] = {
        {"Content-Length: 10", "Content-Length: 10", HDR_FIELDS, 10},
        {"Content-Length: 10", "content-length:10", HDR_FIELDS, 10},
        {"Content-Length: 10", "Content-Length: 010", HDR_FIELDS, 10},
        {"Content-Length: 10", "Content-Length: 20", HDR_INVALID, 10},
        {"Content-Length: 20", "Content-Length: 10", HDR_INVALID, 20},
        {"Content-Length: 0", "Content-Length: 5000", HDR_INVALID, 0},
        {"Content-Length: 5000", "CONTENT-LENGTH: 4000", HDR_INVALID, 5000},
        {"Content-Length: 5000", "Content-Length: x", HDR_INVALID, 5000},
    };
    for (const Case &c : cases) {
        HttpReply reply;
        httpReplyReset(&reply);
        testing::internal::CaptureStdout();
        // Both lines go to the same reply without a reset between them, since the second is judged
        // against the first.
        EXPECT_EQ(HDR_FIELDS, parseLine(HDR_FIELDS, &reply, c.first)) << c.first;
        EXPECT_EQ(c.state, parseLine(HDR_FIELDS, &reply, c.second)) << c.first << " then " << c.second;
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.length, reply.contentLength) << c.first << " then " << c.second;
        // The row with the value "x" is refused as malformed before any comparison, so the message
        // about differing lengths must be absent there. It is the only second line with a
        // lower-case x, which is how it is recognised.
        bool differs = c.state == HDR_INVALID && strchr(c.second, 'x') == nullptr;
        EXPECT_EQ(differs, log.find("differs from the earlier") != std::string::npos) << log;
    }
}

// A range that cannot be used does not make the header invalid, unlike a bad length: the state
// stays HDR_FIELDS and all three numbers are -1. Blanks at the end are accepted here, and a number
// beyond the int range is refused instead of being cut to INT_MAX, since a wrong position would
// put the bytes in the wrong place.
TEST(ParseHeaderLine, ContentRange)
{
    struct Case {
        const char *line;
        int first, last, complete;
    } cases[] = {
        {"Content-Range: bytes 1000-4999/5000", 1000, 4999, 5000},
        {"Content-Range:bytes 0-0/1", 0, 0, 1},
        {"Content-Range: bytes 1000-4999/5000  ", 1000, 4999, 5000},
        {"Content-Range: bytes  7-9/10", 7, 9, 10},
        {"Content-Range: bytes */5000", -1, -1, -1},
        {"Content-Range: bytes 10-5/5000", -1, -1, -1},
        {"Content-Range: bytes 1000-4999/*", -1, -1, -1},
        {"Content-Range: bytes 1000-4999", -1, -1, -1},
        {"Content-Range: bytes=1000-4999/5000", -1, -1, -1},
        {"Content-Range: 1000-4999/5000", -1, -1, -1},
        {"Content-Range: bytes -1000-4999/5000", -1, -1, -1},
        {"Content-Range: bytes 1000-4999/99999999999", -1, -1, -1},
        {"Content-Range: bytes 1000-4999/5000x", -1, -1, -1},
        {"content-range: bytes 1000-4999/5000", 1000, 4999, 5000},  // names are case-insensitive
        {"CONTENT-RANGE: bytes 1-2/3", 1, 2, 3},
        {"Content-Ranges: bytes 1-2/3", -1, -1, -1},
    };
    for (const Case &c : cases) {
        HttpReply reply;
        httpReplyReset(&reply);
        EXPECT_EQ(HDR_FIELDS, parseLine(HDR_FIELDS, &reply, c.line)) << c.line;
        EXPECT_EQ(c.first, reply.rangeFirst) << c.line;
        EXPECT_EQ(c.last, reply.rangeLast) << c.line;
        EXPECT_EQ(c.complete, reply.rangeComplete) << c.line;
    }
    // A malformed range after a good one leaves no range.
    HttpReply reply;
    httpReplyReset(&reply);
    parseLine(HDR_FIELDS, &reply, "Content-Range: bytes 1-2/3");
    parseLine(HDR_FIELDS, &reply, "Content-Range: bytes */3");
    EXPECT_EQ(-1, reply.rangeFirst);
}

// Once a header is complete or refused, no further line can bring it back, not even one that would
// be correct as a status line or as the end of the header.
TEST(ParseHeaderLine, OtherStatesAreInvalid)
{
    for (int state : {(int)HDR_DONE, (int)HDR_INVALID, 7}) {
        HttpReply reply;
        httpReplyReset(&reply);
        EXPECT_EQ(HDR_INVALID, parseLine(state, &reply, "HTTP/1.1 200 OK")) << state;
        EXPECT_EQ(HDR_INVALID, parseLine(state, &reply, "")) << state;
    }
}

namespace {

// What a scan leaves behind. The two flags tell which limit refused the header, as HDR_INVALID
// alone does not.
struct ScanResult {
    int state = HDR_STATUS;
    int bodyOffset = -1;  // offset of the first body byte in the whole reply
    HttpReply reply;
    int tooLong = 0;
    int headerTooLong = 0;
};

// Feeds the reply through the header scan in the pieces that the cut offsets
// make, as receives would deliver them.
ScanResult scanInPieces(const std::string &bytes, const std::vector<size_t> &cuts)
{
    ScanResult result;
    httpReplyReset(&result.reply);
    HeaderScan scan;
    headerScanReset(&scan);
    size_t begin = 0;
    // The cuts must be in rising order and not beyond the end of the reply; the reply's size is
    // added so that the last piece reaches the end.
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        // Only a cut that goes backwards is skipped. A cut equal to the one before gives an empty
        // piece, which the scan must accept without a change.
        if (end < begin) continue;
        // Pieces after the end of the header belong to the body, and after a refusal they are of
        // no interest; neither may reach the scan.
        if (scan.state != HDR_DONE && scan.state != HDR_INVALID) {
            int used = 0;
            result.state = headerScanChunk(&scan, &result.reply, bytes.data() + begin, (int)(end - begin), &used);
            // used counts from the start of this piece, so begin has to be added: a header that
            // ends 10 bytes into a piece starting at 300 puts the body at 310.
            if (result.state == HDR_DONE) result.bodyOffset = (int)(begin + used);
        }
        begin = end;
    }
    result.tooLong = scan.lineTooLong;
    result.headerTooLong = scan.headerTooLong;
    return result;
}

// The body holds an empty line and a text like a status line, so a scan that ran on past the
// header would change the result. The numbers fit together: bytes 1000 to 4999 are 4000 bytes.
const std::string NGINX_REPLY =
    "HTTP/1.1 206 Partial Content\r\n"
    "Server: nginx/1.22.1\r\n"
    "Date: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
    "Content-Type: application/zip\r\n"
    "Content-Length: 4000\r\n"
    "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
    "Connection: keep-alive\r\n"
    "ETag: \"65920080-1388\"\r\n"
    "Content-Range: bytes 1000-4999/5000\r\n"
    "\r\n"
    "PK\x03\x04 body bytes\r\n\r\nHTTP/1.1 500 not a header\r\n";
// "PK" first occurs at the start of the body, so its position is the length of the header with its
// empty line. This constant must stay below NGINX_REPLY, because globals of one file are set up in
// the order they are written.
const int NGINX_HEADER_LENGTH = (int)NGINX_REPLY.find("PK");

// how names the cuts, without which a failure inside the loops below could not be traced to its
// case.
void expectNginxReply(const ScanResult &r, const std::string &how)
{
    EXPECT_EQ(HDR_DONE, r.state) << how;
    EXPECT_EQ(NGINX_HEADER_LENGTH, r.bodyOffset) << how;
    EXPECT_EQ(206, r.reply.statusCode) << how;
    EXPECT_EQ(4000, r.reply.contentLength) << how;
    EXPECT_EQ(1000, r.reply.rangeFirst) << how;
    EXPECT_EQ(4999, r.reply.rangeLast) << how;
    EXPECT_EQ(5000, r.reply.rangeComplete) << how;
}

}  // namespace

TEST(HeaderScan, WholeReply)
{
    expectNginxReply(scanInPieces(NGINX_REPLY, {}), "whole");
}

// Both ends are included: cut 0 makes the first piece empty and the last cut makes the final piece
// empty. In between, the cut falls inside names, numbers and CR LF pairs.
TEST(HeaderScan, SplitAtEveryOffset)
{
    for (size_t cut = 0; cut <= NGINX_REPLY.size(); cut++) {
        expectNginxReply(scanInPieces(NGINX_REPLY, {cut}), "cut at " + std::to_string(cut));
    }
}

TEST(HeaderScan, SplitAtEveryPairOfOffsetsInTheHeader)
{
    // Steps of 3 keep the number of pairs down to about a third, while the second cut still takes
    // every offset from the first one on.
    for (size_t first = 0; first <= (size_t)NGINX_HEADER_LENGTH; first += 3) {
        // Goes two bytes into the body, so that the end of the header also falls in the middle of
        // a piece. Equal cuts give an empty piece between two full ones.
        for (size_t second = first; second <= (size_t)NGINX_HEADER_LENGTH + 2; second++) {
            expectNginxReply(scanInPieces(NGINX_REPLY, {first, second}),
                             "cuts at " + std::to_string(first) + " and " + std::to_string(second));
        }
    }
}

TEST(HeaderScan, OneByteAtATime)
{
    std::vector<size_t> cuts;
    // Starts at 1, as a cut at 0 would only add an empty piece. The line being read must be kept
    // over many calls here, since no call sees more than one byte.
    for (size_t i = 1; i < NGINX_REPLY.size(); i++) cuts.push_back(i);
    expectNginxReply(scanInPieces(NGINX_REPLY, cuts), "bytewise");
}

// A line ends at its LF, and a CR is dropped wherever it stands: "2\r00" is read as 200 and "1\r2"
// as 12. A header whose last LF has not come yet stays in HDR_FIELDS, waiting for more, and is not
// an error.
TEST(HeaderScan, LineFeedsAloneAndStrayCarriageReturns)
{
    struct Case {
        std::string reply;
        int state, status, length;
    } cases[] = {
        {"HTTP/1.1 200 OK\nContent-Length: 12\n\nbody", HDR_DONE, 200, 12},
        {"HTTP/1.1 200 OK\r\nContent-Le\rngth: 12\r\n\r\n", HDR_DONE, 200, 12},
        {"HTTP/1.1 2\r00 OK\r\r\nContent-Length: 1\r2\r\r\n\r\r\n", HDR_DONE, 200, 12},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r", HDR_FIELDS, 200, 12},  // the end not yet seen
        {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n", HDR_DONE, 200, 12},
        {"HTTP/1.0 200 OK\r\ncontent-length: 12\r\n\r\n", HDR_DONE, 200, 12},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\nContent-Length: 13\r\n\r\n", HDR_INVALID, 200, 12},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12 \r\n\r\n", HDR_INVALID, 200, -1},
    };
    for (const Case &c : cases) {
        ScanResult r = scanInPieces(c.reply, {});
        EXPECT_EQ(c.state, r.state) << c.reply;
        // Refused replies are checked as well: they keep what was read before the bad line.
        EXPECT_EQ(c.status, r.reply.statusCode) << c.reply;
        EXPECT_EQ(c.length, r.reply.contentLength) << c.reply;
    }
}

TEST(HeaderScan, LineLongerThanBufferIsInvalid)
{
    std::string prefix = "HTTP/1.1 200 OK\r\nX-Long: ";
    // One below the limit, the limit itself and one above it, then a line of 5000 characters.
    for (int lineLength : {(int)HTTP_LINE_CAPACITY - 1, (int)HTTP_LINE_CAPACITY, (int)HTTP_LINE_CAPACITY + 1, 5000}) {
        // "X-Long: " has 8 characters, so the line has exactly lineLength without its CR LF, which
        // is how the limit counts it.
        std::string line = "X-Long: " + std::string(lineLength - 8, 'a');
        std::string reply = "HTTP/1.1 200 OK\r\n" + line + "\r\nContent-Length: 3\r\n\r\nabc";
        // reply.size() - 5 falls just before the last CR LF, as that and "abc" are the final five
        // bytes.
        for (size_t cut : {(size_t)0, (size_t)20, (size_t)2050, reply.size() - 5}) {
            ScanResult r = scanInPieces(reply, {cut});
            int expected = lineLength <= HTTP_LINE_CAPACITY ? HDR_DONE : HDR_INVALID;
            EXPECT_EQ(expected, r.state) << "line of " << lineLength << " cut at " << cut;
            EXPECT_EQ(lineLength > HTTP_LINE_CAPACITY, r.tooLong) << "line of " << lineLength;
            // The length field comes after the long line, so reading 3 shows that the scan went on
            // properly with the next line.
            if (expected == HDR_DONE) {
                EXPECT_EQ(3, r.reply.contentLength) << lineLength;
            }
        }
    }
}

// The header as a whole is capped: a server that keeps sending header lines
// (each of them short) is refused once 65,536 header bytes have come, CR and
// LF counted, however the bytes are cut into receives.
TEST(HeaderScan, HeaderLongerThanCapacityIsInvalid)
{
    const std::string start = "HTTP/1.1 200 OK\r\n";
    const std::string end = "Content-Length: 3\r\n\r\n";
    // A header of exactly the capacity is still accepted; the first size refused is one byte more.
    for (int total : {(int)HTTP_HEADER_CAPACITY - 1, (int)HTTP_HEADER_CAPACITY, (int)HTTP_HEADER_CAPACITY + 1,
                      (int)HTTP_HEADER_CAPACITY * 3}) {
        // Filler lines of at most 100 bytes bring the header to exactly total bytes.
        std::string header = start;
        int filler = total - (int)start.size() - (int)end.size();
        while (filler > 0) {
            int line = filler > 100 ? 100 : filler;
            // A filler line needs at least 4 bytes, for "X:" and CR LF. With 103 bytes left, a
            // line of 100 would leave 3, too few for another; taking 95 leaves 8.
            if (filler - line > 0 && filler - line < 5) line -= 5;  // leave room for a whole line
            header += "X:" + std::string(line - 4, 'a') + "\r\n";
            filler -= line;
        }
        header += end;
        // Checks the filler arithmetic itself: a header one byte off would test the wrong side of
        // the limit.
        ASSERT_EQ((size_t)total, header.size());
        std::string reply = header + "abc";
        // The cuts lie around the limit because the count must run on from piece to piece; one
        // that started again with each piece would let a long header through.
        for (size_t cut : {(size_t)0, (size_t)1000, (size_t)HTTP_HEADER_CAPACITY - 1, (size_t)HTTP_HEADER_CAPACITY,
                           (size_t)HTTP_HEADER_CAPACITY + 1}) {
            testing::internal::CaptureStdout();
            ScanResult r = scanInPieces(reply, {cut});
            std::string log = testing::internal::GetCapturedStdout();
            int fits = total <= HTTP_HEADER_CAPACITY;
            EXPECT_EQ(fits ? HDR_DONE : HDR_INVALID, r.state) << "header of " << total << " cut at " << cut;
            EXPECT_EQ(fits ? 0 : 1, r.headerTooLong) << "header of " << total;
            // The three body bytes do not count towards the limit, and the body starts right
            // behind the header.
            EXPECT_EQ(fits ? total : -1, r.bodyOffset) << "header of " << total;
            EXPECT_EQ(fits, log.find("HTTP response header longer than 65536 bytes!") == std::string::npos)
                << "header of " << total;
            // A refused header is logged only up to the cap.
            EXPECT_LT(log.size(), (size_t)HTTP_HEADER_CAPACITY + 1000) << "header of " << total;
        }
    }
}

// A header held whole (WinHTTP's raw header): the same line parser and the
// same limit on the whole, without the line buffer's limit.
TEST(ParseWholeHeader, Table)
{
    // Up to the body but with the empty line, which a header held whole must contain to be
    // complete.
    std::string nginxHeader = NGINX_REPLY.substr(0, NGINX_HEADER_LENGTH);
    std::string longLine = "X-Policy: " + std::string(5000, 'p');
    // Pads a header with filler lines up to total bytes. The + 2 in the loop keeps room for the
    // closing empty line, and a rest of fewer than 4 bytes is left unfilled because no line fits
    // into it.
    auto padded = [](int total) {
        std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n";
        while ((int)header.size() + 2 < total) {
            int line = total - 2 - (int)header.size();
            if (line > 1000) line = 1000;
            if (line < 4) break;
            header += "X:" + std::string(line - 4, 'f') + "\r\n";
        }
        return header + "\r\n";
    };
    // Text that merely stops is refused here, where the scan would wait for more. A last line
    // without its LF is not read at all, so its length stays -1. The rows over the limit still
    // give 200 and 3, because those lines stand at the front.
    struct Case {
        std::string text;
        int state, status, length;
    } cases[] = {
        {nginxHeader, HDR_DONE, 206, 4000},
        {"HTTP/1.0 200 OK\r\ncontent-length: 12\r\n\r\n", HDR_DONE, 200, 12},
        {"HTTP/1.1 200 OK\nContent-Length: 12\n\n", HDR_DONE, 200, 12},
        {"HTTP/1.1 200 OK\r\n" + longLine + "\r\nContent-Length: 12\r\n\r\n", HDR_DONE, 200, 12},
        {padded(HTTP_HEADER_CAPACITY), HDR_DONE, 200, 3},
        {padded(HTTP_HEADER_CAPACITY + 1), HDR_INVALID, 200, 3},
        {padded(HTTP_HEADER_CAPACITY * 2), HDR_INVALID, 200, 3},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n", HDR_INVALID, 200, 12},  // no empty line
        {"HTTP/1.1 200 OK\r\nContent-Length: 12", HDR_INVALID, 200, -1},       // ends inside a line
        {"", HDR_INVALID, 0, -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\nContent-Length: 13\r\n\r\n", HDR_INVALID, 200, 12},
        {"HTTP/1.1 200 OK\r\nContent-Length: +12\r\n\r\n", HDR_INVALID, 200, -1},
        {"HTTP/2 200\r\nContent-Length: 12\r\n\r\n", HDR_INVALID, 0, -1},
    };
    // padded can fall short of its total, so the two sizes at the limit are confirmed before the
    // table relies on them.
    ASSERT_EQ((size_t)HTTP_HEADER_CAPACITY, padded(HTTP_HEADER_CAPACITY).size());
    ASSERT_EQ((size_t)HTTP_HEADER_CAPACITY + 1, padded(HTTP_HEADER_CAPACITY + 1).size());
    for (const Case &c : cases) {
        HttpReply reply;
        httpReplyReset(&reply);
        testing::internal::CaptureStdout();
        int state = parseWholeHeader(&reply, c.text.data(), (int)c.text.size());
        std::string log = testing::internal::GetCapturedStdout();
        // Keeps a failure message short, as some of the texts run to more than 100,000 bytes.
        std::string head = c.text.substr(0, 60);
        EXPECT_EQ(c.state, state) << head << " (" << c.text.size() << " bytes)";
        EXPECT_EQ(c.status, reply.statusCode) << head;
        EXPECT_EQ(c.length, reply.contentLength) << head;
        bool tooLong = c.text.size() > (size_t)HTTP_HEADER_CAPACITY;
        // The message must come for the texts over the limit and for no other, including those
        // refused for another reason.
        EXPECT_EQ(tooLong, log.find("HTTP response header longer than 65536 bytes!") != std::string::npos) << head;
    }
}

// Without ranged there is no Range line, and received and total have no effect. With it, the range
// runs from the bytes already held to total itself: 1000 of 5000 gives 1000-5000. HTTP allows the
// last position to lie past the end, and the reply then stops at the last byte, 4999.
TEST(BuildRequest, FirstAndRangedAttempts)
{
    struct Case {
        const char *host, *path;
        int ranged, received, total;
        const char *expected;
    } cases[] = {
        {"dl.example.org", "/jre.zip?appName=Quill&arch=win64&appHash=123", 0, 0, -1,
         "GET /jre.zip?appName=Quill&arch=win64&appHash=123 HTTP/1.1\r\n"
         "Host: dl.example.org\r\n"
         "Accept-Encoding: identity\r\n"
         "Content-Length: 0\r\n\r\n"},
        {"127.1.2.3", "/a", 1, 1000, 5000,
         "GET /a HTTP/1.1\r\nHost: 127.1.2.3\r\nAccept-Encoding: identity\r\n"
         "Range: bytes=1000-5000\r\nContent-Length: 0\r\n\r\n"},
        {"h", "/", 1, 0, 2147483647,
         "GET / HTTP/1.1\r\nHost: h\r\nAccept-Encoding: identity\r\n"
         "Range: bytes=0-2147483647\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const Case &c : cases) {
        int length = -1;
        char *request = buildRequest(c.host, c.path, c.ranged, c.received, c.total, &length);
        ASSERT_NE(nullptr, request);
        // Built from the returned length, not up to a NUL, since the length is what tells a sender
        // how many bytes to send.
        EXPECT_EQ(std::string(c.expected), std::string(request, length));
        EXPECT_EQ((int)strlen(c.expected), length);
        // The request is a heap block that belongs to the caller.
        free(request);
    }
    // A path of 40,001 characters shows that the request is sized by its parts: a fixed buffer of
    // common size would cut it or overflow.
    std::string longPath = "/" + std::string(40000, 'p');
    int length = -1;
    char *request = buildRequest("host", longPath.c_str(), 1, 1, 2, &length);
    ASSERT_NE(nullptr, request);
    std::string expected = "GET " + longPath + " HTTP/1.1\r\nHost: host\r\nAccept-Encoding: identity\r\n"
                           "Range: bytes=1-2\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(expected, std::string(request, length));
    free(request);
}
