// The proxy logon rule: the first try never logs on; the one retry does only
// for a proxy the user's settings lead to.
#include <gtest/gtest.h>

#include "download/proxy_logon.h"

TEST(ProxyLogon, Table)
{
    struct Case {
        int source;
        int attempt;
        int allowed;
    } cases[] = {
        {PROXY_FROM_SETTINGS, 0, 0}, {PROXY_FROM_SCRIPT, 0, 0}, {PROXY_FROM_DISCOVERY, 0, 0}, {PROXY_DIRECT, 0, 0},
        {PROXY_FROM_SETTINGS, 1, 1}, {PROXY_FROM_SCRIPT, 1, 1}, {PROXY_FROM_DISCOVERY, 1, 0}, {PROXY_DIRECT, 1, 0},
        // Once only, and nothing for a try that is not one.
        {PROXY_FROM_SETTINGS, 2, 0}, {PROXY_FROM_SCRIPT, 5, 0}, {PROXY_FROM_SETTINGS, -1, 0}, {42, 1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.allowed, proxyLogonAllowed(c.source, c.attempt)) << "source " << c.source << ", try " << c.attempt;
    }
}
