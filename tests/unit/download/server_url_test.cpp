// The download server as a URL: which host settings select the WinHTTP
// transport, how a setting and the path become scheme, host, port and target,
// and how a redirect's Location is resolved and judged.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>

#include "download/server_url.h"

namespace {

// Turns a parsed URL back into text so that a whole result can be compared in one line. The check
// is EXPECT and not ASSERT because ASSERT returns without a value and so does not compile in a
// function that returns a string.
std::string urlText(const ServerUrl &url)
{
    char text[URL_TEXT_CAPACITY];
    EXPECT_EQ(1, formatServerUrl(&url, text, sizeof text));
    return text;
}

}  // namespace

TEST(ServerUrl, WhichSettingsAreUrls)
{
    struct Case {
        const char *setting;
        int url;
    } cases[] = {
        {"https://downloads.example.com", 1},
        {"http://downloads.example.com", 1},
        {"HTTPS://downloads.example.com", 1},
        {"Http://x", 1},
        {"https://", 1},  // a URL, if an unusable one (parseServerUrl says why)
        {"downloads.example.com", 0},
        {"127.0.0.1", 0},
        {"", 0},
        {"https:/x", 0},
        {"https:x", 0},
        {"ftp://x", 0},
        {" https://x", 0},
        {"httpss://x", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(c.url, isServerUrl(c.setting)) << c.setting;
}

TEST(ServerUrl, SettingAndPathMakeTheUrl)
{
    struct Case {
        const char *setting, *path;
        // For a row with ok 0 the remaining columns are fillers that no check reads.
        int ok;
        int secure, port;
        const char *host, *target, *text;
    } cases[] = {
        {"https://downloads.example.com", "/jre.zip?appName=Numo&arch=win64&appHash=1", 1, 1, 443,
         "downloads.example.com", "/jre.zip?appName=Numo&arch=win64&appHash=1",
         "https://downloads.example.com/jre.zip?appName=Numo&arch=win64&appHash=1"},
        {"http://downloads.example.com", "/a.zip", 1, 0, 80, "downloads.example.com", "/a.zip",
         "http://downloads.example.com/a.zip"},
        {"https://localhost:8443", "/a.zip", 1, 1, 8443, "localhost", "/a.zip", "https://localhost:8443/a.zip"},
        {"http://localhost:80", "/a", 1, 0, 80, "localhost", "/a", "http://localhost/a"},
        {"https://localhost:80", "/a", 1, 1, 80, "localhost", "/a", "https://localhost:80/a"},
        {"https://example.com/", "/a", 1, 1, 443, "example.com", "/a", "https://example.com/a"},
        {"https://example.com:", "/a", 1, 1, 443, "example.com", "/a", "https://example.com/a"},
        {"HTTPS://Example.COM", "/a", 1, 1, 443, "Example.COM", "/a", "https://Example.COM/a"},
        {"https://[::1]:8443", "/a", 1, 1, 8443, "[::1]", "/a", "https://[::1]:8443/a"},
        {"https://x:65535", "/a", 1, 1, 65535, "x", "/a", "https://x:65535/a"},
        {"https://x:00443", "/a", 1, 1, 443, "x", "/a", "https://x/a"},
        // A path without its leading slash gets one; blanks and bytes from
        // 0x80 up go out percent-encoded.
        {"https://x", "a.zip", 1, 1, 443, "x", "/a.zip", "https://x/a.zip"},
        {"https://x", "/My Runtime/j\xe9.zip?q=1", 1, 1, 443, "x", "/My%20Runtime/j%E9.zip?q=1",
         "https://x/My%20Runtime/j%E9.zip?q=1"},
        {"https://x", "", 1, 1, 443, "x", "/", "https://x/"},
        // Refused, each with its log line.
        {"https://", "/a", 0, 0, 0, "", "", ""},
        {"https://:8443", "/a", 0, 0, 0, "", "", ""},
        {"https://x:0", "/a", 0, 0, 0, "", "", ""},
        {"https://x:65536", "/a", 0, 0, 0, "", "", ""},
        {"https://x:99999999999999999999", "/a", 0, 0, 0, "", "", ""},
        {"https://x:-1", "/a", 0, 0, 0, "", "", ""},
        {"https://x:44a", "/a", 0, 0, 0, "", "", ""},
        {"https://user:secret@x", "/a", 0, 0, 0, "", "", ""},
        {"https://x/downloads", "/a", 0, 0, 0, "", "", ""},
        {"https://x//", "/a", 0, 0, 0, "", "", ""},
        {"https://x?q", "/a", 0, 0, 0, "", "", ""},
        {"https://x#f", "/a", 0, 0, 0, "", "", ""},
        {"https://x y", "/a", 0, 0, 0, "", "", ""},
        {"https://x_y", "/a", 0, 0, 0, "", "", ""},
        {"https://[::1", "/a", 0, 0, 0, "", "", ""},
        {"https://[]", "/a", 0, 0, 0, "", "", ""},
        {"https://[::1]x", "/a", 0, 0, 0, "", "", ""},
        {"x.example.com", "/a", 0, 0, 0, "", "", ""},
        {"https://x", "/a\r\nX-Injected: 1", 0, 0, 0, "", "", ""},
        {"https://x", "/a\tb", 0, 0, 0, "", "", ""},
        {"https://x", "/a\x7f", 0, 0, 0, "", "", ""},
    };
    for (const Case &c : cases) {
        ServerUrl url;
        // The parser reports a refusal on stdout, so the capture must start before the call.
        testing::internal::CaptureStdout();
        int ok = parseServerUrl(c.setting, c.path, &url);
        // Ends the capture before any check. The ASSERT below can leave the test, and googletest
        // allows only one stdout capture at a time, so one left open would break the next.
        std::string log = testing::internal::GetCapturedStdout();
        // ASSERT ends the whole table at the first wrong verdict, because the code below uses ok
        // to choose which checks apply to the row.
        ASSERT_EQ(c.ok, ok) << c.setting << " " << c.path << ": " << log;
        if (!ok) {
            // One line saying why, naming what was given.
            EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
            // A refused URL is not inspected, so the table promises nothing about what a failed
            // parse leaves in url.
            continue;
        }
        // An accepted URL must log nothing.
        EXPECT_EQ("", log) << c.setting;
        EXPECT_EQ(c.secure, url.secure) << c.setting;
        EXPECT_EQ(c.port, url.port) << c.setting;
        EXPECT_STREQ(c.host, url.host) << c.setting;
        EXPECT_STREQ(c.target, url.target) << c.setting << " " << c.path;
        EXPECT_EQ(c.text, urlText(url)) << c.setting;
    }
}

TEST(ServerUrl, TooLongPartsAreRefused)
{
    ServerUrl url;
    std::string host = "https://" + std::string(URL_HOST_CAPACITY - 1, 'h');
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, parseServerUrl(host.c_str(), "/a", &url));
    host += "h";
    EXPECT_EQ(0, parseServerUrl(host.c_str(), "/a", &url));
    // The slash plus capacity minus two letters is again capacity minus one characters, the
    // longest target that fits.
    std::string path = "/" + std::string(URL_TARGET_CAPACITY - 2, 'p');
    EXPECT_EQ(1, parseServerUrl("https://x", path.c_str(), &url));
    // Shows that the longest target arrives whole. It has to be read here, before the next call is
    // given the same url.
    EXPECT_EQ(path, url.target);
    path += "p";
    EXPECT_EQ(0, parseServerUrl("https://x", path.c_str(), &url));
    // Percent-encoding counts: 1,400 blanks need 4,200 bytes.
    EXPECT_EQ(0, parseServerUrl("https://x", ("/" + std::string(1400, ' ')).c_str(), &url));
    // The log text is dropped, since only the verdicts matter here, but the capture still has to
    // be closed for later tests.
    testing::internal::GetCapturedStdout();
}

TEST(ServerUrl, RedirectsAreResolvedAgainstTheirUrl)
{
    ServerUrl https, http;
    // This base has its own port, two folders and a query, so each row shows what is inherited.
    // "/final/jre.zip" keeps port 8443, but "//mirror.example.org/jre.zip" names a new host and
    // gets the default 443. "jre-1.zip" replaces only what follows "/releases/v1/", and "?other=1"
    // keeps the whole path.
    ASSERT_EQ(1, parseServerUrl("https://dl.example.com:8443", "/releases/v1/jre.zip?appName=N&arch=win64", &https));
    ASSERT_EQ(1, parseServerUrl("http://dl.example.com", "/releases/jre.zip?a=1", &http));
    struct Case {
        const ServerUrl *from;
        const char *location;
        // A step down to plain http has its own result, apart from the unusable ones. The way up,
        // from http to https, is followed.
        int result;
        const char *next;
    } cases[] = {
        // Absolute URLs, any scheme case.
        {&https, "https://cdn.example.net/a/jre.zip?sig=1", REDIRECT_FOLLOW, "https://cdn.example.net/a/jre.zip?sig=1"},
        {&https, "HTTPS://cdn.example.net:9443/x", REDIRECT_FOLLOW, "https://cdn.example.net:9443/x"},
        {&https, "https://cdn.example.net", REDIRECT_FOLLOW, "https://cdn.example.net/"},
        {&https, "https://cdn.example.net?x=1", REDIRECT_FOLLOW, "https://cdn.example.net/?x=1"},
        {&http, "https://dl.example.com/jre.zip", REDIRECT_FOLLOW, "https://dl.example.com/jre.zip"},
        {&http, "http://other.example.com:8080/jre.zip", REDIRECT_FOLLOW, "http://other.example.com:8080/jre.zip"},
        // Never from https down to plain http, however it is written.
        {&https, "http://dl.example.com/jre.zip", REDIRECT_TO_HTTP, ""},
        {&https, "HTTP://dl.example.com:8443/jre.zip", REDIRECT_TO_HTTP, ""},
        // Network-path and absolute-path references keep the scheme.
        {&https, "//mirror.example.org/jre.zip", REDIRECT_FOLLOW, "https://mirror.example.org/jre.zip"},
        {&http, "//mirror.example.org:81", REDIRECT_FOLLOW, "http://mirror.example.org:81/"},
        {&https, "/final/jre.zip", REDIRECT_FOLLOW, "https://dl.example.com:8443/final/jre.zip"},
        {&https, "/final/jre.zip?appName=N", REDIRECT_FOLLOW, "https://dl.example.com:8443/final/jre.zip?appName=N"},
        // A relative path replaces the last segment; the old query goes.
        {&https, "jre-1.zip", REDIRECT_FOLLOW, "https://dl.example.com:8443/releases/v1/jre-1.zip"},
        {&https, "v2/jre.zip?x", REDIRECT_FOLLOW, "https://dl.example.com:8443/releases/v1/v2/jre.zip?x"},
        {&https, "?other=1", REDIRECT_FOLLOW, "https://dl.example.com:8443/releases/v1/jre.zip?other=1"},
        // A fragment is dropped; surrounding blanks are not part of the value.
        {&https, "/a.zip#part", REDIRECT_FOLLOW, "https://dl.example.com:8443/a.zip"},
        {&https, "  /a.zip  ", REDIRECT_FOLLOW, "https://dl.example.com:8443/a.zip"},
        {&https, "/a b.zip", REDIRECT_FOLLOW, "https://dl.example.com:8443/a%20b.zip"},
        // Unusable.
        {&https, "", REDIRECT_UNUSABLE, ""},
        {&https, "   ", REDIRECT_UNUSABLE, ""},
        {&https, "#only", REDIRECT_UNUSABLE, ""},
        {&https, "ftp://dl.example.com/jre.zip", REDIRECT_UNUSABLE, ""},
        {&https, "file:///C:/Windows/jre.zip", REDIRECT_UNUSABLE, ""},
        {&https, "javascript:alert(1)", REDIRECT_UNUSABLE, ""},
        {&https, "https://", REDIRECT_UNUSABLE, ""},
        {&https, "https://user@dl.example.com/jre.zip", REDIRECT_UNUSABLE, ""},
        {&https, "https://dl.example.com:0/jre.zip", REDIRECT_UNUSABLE, ""},
        {&https, "https://dl.example.com:70000/jre.zip", REDIRECT_UNUSABLE, ""},
        {&https, "//", REDIRECT_UNUSABLE, ""},
        {&https, "/a\r\nSet-Cookie: x", REDIRECT_UNUSABLE, ""},
    };
    for (const Case &c : cases) {
        ServerUrl next;
        // Each row starts from a cleared url, so nothing from an earlier row can pass for a
        // result.
        memset(&next, 0, sizeof next);
        int result = resolveRedirect(c.from, c.location, &next);
        EXPECT_EQ(c.result, result) << "Location <" << c.location << ">";
        // The text is compared only if a redirect was both expected and reported. A wrong result
        // has already failed above, and next need not hold a URL then.
        if (result == REDIRECT_FOLLOW && c.result == REDIRECT_FOLLOW) {
            EXPECT_EQ(c.next, urlText(next)) << "Location <" << c.location << ">";
        }
    }
    // The slash plus a full capacity of letters is two characters more than the longest target
    // that fits, so a redirect is held to the same limit as a configured path.
    std::string longLocation = "/" + std::string(URL_TARGET_CAPACITY, 'l');
    ServerUrl next;
    EXPECT_EQ(REDIRECT_UNUSABLE, resolveRedirect(&https, longLocation.c_str(), &next));
}
