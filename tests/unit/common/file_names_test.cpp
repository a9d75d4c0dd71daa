// Names Windows does not take as written: reserved device names, and names
// ending in a dot or a blank.
#include <gtest/gtest.h>

#include <string.h>

#include "common/file_names.h"

TEST(ReservedDeviceName, Table)
{
    struct Case {
        const char *component;
        int device;
    } cases[] = {
        {"CON", 1}, {"con", 1}, {"Prn", 1}, {"AUX", 1}, {"nul", 1},
        {"COM1", 1}, {"com9", 1}, {"LPT1", 1}, {"lpt9", 1}, {"COM0", 1}, {"lpt0", 1},
        // The superscript ports (UTF-8) and the console's own names.
        {"COM\xc2\xb9", 1}, {"com\xc2\xb2", 1}, {"COM\xc2\xb3.txt", 1}, {"LPT\xc2\xb9", 1},
        {"lpt\xc2\xb2 ", 1}, {"LPT\xc2\xb3", 1}, {"CONIN$", 1}, {"conout$", 1}, {"CONIN$.txt", 1},
        // With an extension, or several, and with blanks before the dot.
        {"CON.txt", 1}, {"nul.tar.gz", 1}, {"Aux.", 1}, {"NUL .txt", 1}, {"COM1  .log", 1}, {"NUL ", 1},
        // Look-alikes that are ordinary names.
        {"CONFIG", 0}, {"CONSOLE.txt", 0}, {"nul_x", 0}, {"NULL", 0}, {"COM10", 0}, {"LPT00", 0},
        {"COM\xc2\xb4", 0}, {"COM\xc2\xb9x", 0}, {"COM\xc2", 0}, {"CONIN", 0}, {"CONOUT", 0}, {"CONIN$$", 0},
        {"COM", 0}, {"LPT", 0}, {"xCON", 0}, {" CON", 0}, {"CO", 0}, {"", 0}, {".CON", 0}, {"jre", 0},
        {"COMA", 0}, {"LPT1x", 0},
    };
    for (const Case &c : cases) {
        int got = isReservedDeviceName(c.component, strlen(c.component));
        EXPECT_EQ(c.device, got) << "<" << c.component << "> gave " << got;
    }
}

TEST(ReservedDeviceName, LooksOnlyAtTheGivenLength)
{
    // A component inside a longer text: "NUL" of "NUL\\x", "CONFIG" cut to "CON".
    EXPECT_EQ(1, isReservedDeviceName("NUL\\x", 3));
    EXPECT_EQ(1, isReservedDeviceName("CONFIG", 3));
    EXPECT_EQ(0, isReservedDeviceName("NUL\\x", 5));
    EXPECT_EQ(1, isReservedDeviceName("com1/rest", 4));
}

TEST(EndsWithDotOrBlank, Table)
{
    struct Case {
        const char *component;
        int ends;
    } cases[] = {
        {"jre.", 1}, {"jre ", 1}, {"a. ", 1}, {".", 1}, {"..", 1}, {" ", 1},
        {"jre", 0}, {".jre", 0}, {" jre", 0}, {"a.b", 0}, {"...x", 0}, {"", 0},
    };
    for (const Case &c : cases) {
        int got = endsWithDotOrBlank(c.component, strlen(c.component));
        EXPECT_EQ(c.ends, got) << "<" << c.component << "> gave " << got;
    }
}
