/*
 * Judges a logon purely from proxy source and attempt number.
 */
#include "download/proxy_logon.h"

int proxyLogonAllowed(int source, int attempt)
{
    // Attempt 2 fails here just as 0 does.
    if (attempt != 1) return 0;
    return source == PROXY_FROM_SETTINGS || source == PROXY_FROM_SCRIPT;
}
