// The reply header of one download attempt, parsed line by line: pure
// functions over bytes, no sockets, so that every split and malformed form of
// a header can be tested on its own.
#pragma once

// States of the reply header parser.
enum HeaderState {
    HDR_INVALID = -1,
    HDR_STATUS = 0,  // the status line is expected
    HDR_FIELDS = 1,  // header fields follow
    HDR_DONE = 2,    // the header has ended; everything after it is body
};

// Size of one receive of the header, the longest header line (without CR LF) accepted, and
// the longest header as a whole (status line to the empty line, every CR and
// LF counted): a reply whose header goes on past it is refused, so that a
// server that never ends its header cannot keep the download reading (and
// logging) for ever.
enum { HTTP_RECEIVE_CAPACITY = 2048, HTTP_LINE_CAPACITY = 2048, HTTP_HEADER_CAPACITY = 65536 };

// The largest receive of the body, straight into the archive buffer: large
// pieces are what lets a fast link be read at its rate (every receive is a
// system call, and under Wine a round trip to its server), while a stop is
// still noticed within one piece.
enum { BODY_RECEIVE_CAPACITY = 65536 };

// What the reply header declared; fresh for every attempt.
struct HttpReply {
    int statusCode;     // 0 until the status line is read
    int contentLength;  // -1 when no Content-Length line was read; the value saturates at 2147483647
    // The last well-formed "Content-Range: bytes first-last/complete" line;
    // all three -1 when there is none.
    int rangeFirst;
    int rangeLast;
    int rangeComplete;
};

void httpReplyReset(HttpReply *reply);

// The header scan of one attempt: the parser state and the line collected so
// far, which persists across receives so that a line may arrive in pieces.
struct HeaderScan {
    int state;
    int lineLength;
    int lineTooLong;    // set when a line outgrew the buffer (the state is then HDR_INVALID)
    int headerBytes;    // bytes of the header consumed so far, CR and LF included
    int headerTooLong;  // set when the header outgrew HTTP_HEADER_CAPACITY (the state is then HDR_INVALID)
    char line[HTTP_LINE_CAPACITY];
};

void headerScanReset(HeaderScan *scan);

// Walks the chunk while the header has not ended: CR bytes are dropped, LF ends
// a line, which goes to parseHeaderLine. Stops at HDR_DONE (just after its LF)
// or HDR_INVALID (also for a line longer than HTTP_LINE_CAPACITY or a header
// longer than HTTP_HEADER_CAPACITY, each with its log line). Returns the state reached; *used is the number of chunk
// bytes consumed, so that chunk + *used is the first body byte.
int headerScanChunk(HeaderScan *scan, HttpReply *reply, const char *chunk, int count, int *used);

// Parses a header held whole in text (as WinHTTP hands it over): the same
// lines through parseHeaderLine, each ended by LF with a CR before it
// dropped, and the same limit on the header as a whole; a line may be of any
// length, since none is copied. Returns HDR_DONE at the empty line, else
// HDR_INVALID (also for a text that ends before it).
int parseWholeHeader(HttpReply *reply, const char *text, int length);

// The next header state after one line (its bytes without CR and LF). The
// status line is "HTTP/1.1" or "HTTP/1.0" and the status; field names are
// matched without regard to case. A Content-Length must be plain decimal
// digits (after optional blanks or tabs); one that is not, or a second one
// with another value, makes the header invalid.
int parseHeaderLine(int state, HttpReply *reply, const char *line, int length);

// Reads a signed decimal number from exactly length characters (no NUL
// needed), after leading white space; the value is clamped to the signed
// 32-bit range. *consumed is the number of characters used, leading spaces
// included, or the index of the first non-blank when nothing could be
// converted.
long parseNumber(const char *text, int length, int *consumed);
