// When the download may send the user's Windows logon (NTLM or Negotiate) to
// a proxy. Never on the first request: a proxy that answers auto-discovery
// (WPAD, which anyone on the network can answer) and then asks for a login
// would otherwise collect the user's credentials. Only after a proxy the
// user's own settings lead to (the proxy they name, or one chosen by the
// configuration script they name) has refused the request for want of a
// login (407, or a failed login), and once.
#pragma once

enum ProxySource {
    PROXY_DIRECT = 0,        // no proxy
    PROXY_FROM_SETTINGS,     // the proxy named in the user's settings
    PROXY_FROM_SCRIPT,       // chosen by the configuration script the settings name
    PROXY_FROM_DISCOVERY,    // found by automatic detection alone
};

// 1 when the try (0 for the first, 1 for the retry after a refusal) may
// log on to a proxy of that source with the user's credentials.
int proxyLogonAllowed(int source, int attempt);
