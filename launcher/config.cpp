#include "launcher/config.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "common/setting_checks.h"
#include "common/sha256.h"
#include "common/string_resource.h"
#include "common/text.h"
#include "discovery/inventory.h"
#include "download/server_url.h"
#include "launcher/config_text.h"
#include "launcher/windows_machine.h"

// Loads string resource id, cut to limit - 1 characters. An absent or empty
// string gives an empty text and 0.
static int loadSetting(UINT id, char *buffer, int limit)
{
    return loadStringResource(GetModuleHandleA(NULL), id, buffer, limit);
}

// Loads a numeric setting: its text enters the hash as loaded, then is parsed.
static int loadNumberSetting(UINT id, uint32_t *hash, char *text)
{
    loadSetting(id, text, 11);
    hashText(hash, text);
    return parseSettingNumber(text);
}

// Prints text with its line breaks as \r and \n, so that it stays one log line.
static void printOneLine(const char *text)
{
    for (const char *p = text; *p; p++) {
        if (*p == '\r')
            fputs("\\r", stdout);
        else if (*p == '\n')
            fputs("\\n", stdout);
        else
            putchar(*p);
    }
}

static void setDefaults(LaunchConfig *cfg)
{
    memset(cfg, 0, sizeof *cfg);
    textCopy(cfg->name, sizeof cfg->name, "Quill Autodeployer");
    textCopy(cfg->reqf, sizeof cfg->reqf, "Numo-1.2.jar");
    textCopy(cfg->args, sizeof cfg->args, "-jar Numo-1.2.jar");
    cfg->jminMajor = 1;
    cfg->jminMinor = 8;
    cfg->jmaxMajor = -1;
    cfg->jmaxMinor = -1;
    textCopy(cfg->jdir, sizeof cfg->jdir, "\\Quill Autodeployer");
    cfg->strp = 0;
    cfg->cwd = 1;
    cfg->regView = KEY_WOW64_32KEY;
    cfg->windowsMachine = JRE_MACHINE_X86;
    cfg->archiveMachine = JRE_MACHINE_X86;
    cfg->options = OPTION_FILES_USER;
}

void loadConfig(LaunchConfig *cfg) { loadConfigFor(cfg, detectWindowsMachine()); }

void loadConfigFor(LaunchConfig *cfg, int windowsMachine)
{
    setDefaults(cfg);
    cfg->windowsMachine = windowsMachine;
    // On ARM64 Windows the 64-bit view holds both ARM64 and x64 runtimes;
    // discovery tells them apart by their headers.
    if (cfg->windowsMachine == JRE_MACHINE_ARM64) {
        printf("Process is running on ARM64 windows.\n");
        cfg->regView = KEY_WOW64_64KEY;
    } else if (cfg->windowsMachine == JRE_MACHINE_X64) {
        printf("Process is running on 64 bit windows.\n");
        cfg->regView = KEY_WOW64_64KEY;
    } else {
        printf("Process is running on 32 bit windows.\n");
        cfg->regView = KEY_WOW64_32KEY;
    }
    cfg->archiveMachine = archiveMachineFor(cfg->windowsMachine, "", "");

    // Without string 1 the whole record keeps its defaults, name included.
    char name[sizeof cfg->name];
    if (loadSetting(1, name, 64) == 0) return;
    textCopy(cfg->name, sizeof cfg->name, name);

    uint32_t hash = 5381;
    char number[11];
    hashText(&hash, cfg->name);
    loadSetting(2, cfg->reqf, sizeof cfg->reqf);
    hashText(&hash, cfg->reqf);
    loadSetting(3, cfg->args, sizeof cfg->args);
    hashText(&hash, cfg->args);
    cfg->jminMajor = loadNumberSetting(4, &hash, number);
    cfg->jminMinor = loadNumberSetting(5, &hash, number);
    cfg->jmaxMajor = loadNumberSetting(6, &hash, number);
    bool jmaxGiven = number[0] != '\0';
    cfg->jmaxMinor = loadNumberSetting(7, &hash, number);
    hashText(&hash, number);  // string 7 enters the hash twice
    // No maximum at all means no upper bound, as the packer writes it (read
    // as 0.0 it would let no runtime fit).
    if (!jmaxGiven) {
        cfg->jmaxMajor = -1;
        cfg->jmaxMinor = -1;
    }

    // On ARM64 Windows the ARM64 archive is downloaded when its host and
    // path are set; otherwise the 64-bit one, which runs there emulated.
    if (cfg->windowsMachine == JRE_MACHINE_ARM64) {
        char arm64Host[256];
        char arm64Path[256];
        loadSetting(24, arm64Host, sizeof arm64Host);
        loadSetting(25, arm64Path, sizeof arm64Path);
        cfg->archiveMachine = archiveMachineFor(cfg->windowsMachine, arm64Host, arm64Path);
        if (cfg->archiveMachine != JRE_MACHINE_ARM64)
            printf("No ARM64 runtime archive configured (strings 24 and 25), so the 64-bit one is downloaded.\n");
    }
    ArchiveStrings archive = archiveStrings(cfg->archiveMachine);
    loadSetting(archive.host, cfg->host, 256);
    loadSetting(archive.path, cfg->path, 256);
    // The archive digest, like host and path, is chosen by machine and
    // takes no part in the settings hash. A longer text is loaded whole so
    // that it cannot be cut down to something that looks well-formed.
    char digest[128];
    loadSetting(archive.digest, digest, sizeof digest);

    loadSetting(12, cfg->jdir, sizeof cfg->jdir);
    hashText(&hash, cfg->jdir);
    loadSetting(13, cfg->temp, sizeof cfg->temp);
    hashText(&hash, cfg->temp);
    cfg->strp = loadNumberSetting(14, &hash, number);
    cfg->cwd = loadNumberSetting(15, &hash, number) != 0 ? 1 : 0;

    // The runtime choice and the publisher's "No JRE found" words follow the
    // fifteen in the hash; absent ones add nothing to it. The checked ones
    // are loaded whole, so that a cut cannot make a bad text look good.
    char rtdir[512];
    loadSetting(18, rtdir, sizeof rtdir);
    hashText(&hash, rtdir);
    char rtpref[32];
    loadSetting(19, rtpref, sizeof rtpref);
    hashText(&hash, rtpref);
    loadSetting(20, cfg->nojre, sizeof cfg->nojre);
    hashText(&hash, cfg->nojre);
    char nojreurl[2048];
    loadSetting(21, nojreurl, sizeof nojreurl);
    hashText(&hash, nojreurl);
    int rtdirInside = isFolderInside(rtdir);
    int rtdirFits = textCopy(cfg->rtdir, sizeof cfg->rtdir, rtdir);
    if (!rtdirInside || !rtdirFits) cfg->rtdir[0] = '\0';
    cfg->rtpref = parseRuntimePreference(rtpref);
    int nojreurlWeb = isWebAddress(nojreurl);
    int nojreurlFits = textCopy(cfg->nojreurl, sizeof cfg->nojreurl, nojreurl);
    if (!nojreurlWeb || !nojreurlFits) cfg->nojreurl[0] = '\0';

    // Not part of the settings hash: it does not change what is downloaded.
    char single[sizeof cfg->single];
    loadSetting(22, single, sizeof single);
    if (strcmp(single, "1") == 0) {
        textCopy(cfg->single, sizeof cfg->single, cfg->name);
    } else if (strcmp(single, "0") != 0) {
        textCopy(cfg->single, sizeof cfg->single, single);
    }
    // Not part of the hash either: the runtime is the same whatever options it
    // is given.
    char options[32];
    loadSetting(23, options, sizeof options);
    cfg->options = parseOptionFilesSetting(options);

    cfg->appHash = hash;
    // path holds at most 255 characters; the query adds at most 231 more, so
    // the 512-byte buffer always has room.
    appendRequestQuery(cfg->path, sizeof cfg->path, cfg->name, cfg->archiveMachine, cfg->appHash);

    printf("Loaded info from string table:\n");
    printf("cwd: %i\n", cfg->cwd);
    printf("name: %s\n", cfg->name);
    printf("reqf: %s\n", cfg->reqf);
    printf("temp: %s\n", cfg->temp);
    printf("strp: %i\n", cfg->strp);
    printf("args: %s\n", cfg->args);
    printf("jmin: %i.%i\n", cfg->jminMajor, cfg->jminMinor);
    if (cfg->jmaxMajor == -1) printf("jmax: no upper bound\n");
    else printf("jmax: %i.%i\n", cfg->jmaxMajor, cfg->jmaxMinor);
    printf("jdir: %s\n", cfg->jdir);
    // A host setting with its own scheme is a URL already (downloaded through
    // WinHTTP); a bare host name is served over plain HTTP.
    // No server, no address: nothing is downloaded, and no line says otherwise.
    if (cfg->host[0] == '\0') {
    } else if (isServerUrl(cfg->host)) printf("url: %s%s\n", cfg->host, cfg->path);
    else printf("url: http://%s%s\n", cfg->host, cfg->path);
    if (isSha256Hex(digest)) {
        for (int i = 0; i < 64; i++) cfg->archiveSha256[i] = static_cast<char>(tolower((unsigned char)digest[i]));
        cfg->archiveSha256[64] = '\0';
        printf("sha256: %s\n", cfg->archiveSha256);
    } else if (digest[0] == '\0') {
        printf("sha256: (none)\n");
    } else {
        printf("sha256: (not 64 hexadecimal digits: %s)\n", digest);
    }
    if (rtdir[0] == '\0' || cfg->rtdir[0] != '\0')
        printf("rtdir: %s\n", rtdir);
    else if (!rtdirInside)
        printf("rtdir: %s (not a folder inside the program's folder, so not searched)\n", rtdir);
    else
        printf("rtdir: %s (longer than %u characters, so not searched)\n", rtdir, (unsigned)sizeof cfg->rtdir - 1);
    if (cfg->rtpref != RUNTIME_PREF_INVALID) {
        printf("rtpref: %s\n", runtimePreferenceWord(cfg->rtpref));
    } else {
        printf("rtpref: %s (not one of %s, so any is used)\n", rtpref, RUNTIME_PREFERENCE_WORDS);
        cfg->rtpref = RUNTIME_PREF_ANY;
    }
    printf("nojre: ");
    printOneLine(cfg->nojre);
    printf("\n");
    if (nojreurl[0] == '\0' || cfg->nojreurl[0] != '\0')
        printf("nojreurl: %s\n", nojreurl);
    else if (!nojreurlWeb)
        printf("nojreurl: %s (not an http:// or https:// address, so not offered)\n", nojreurl);
    else
        printf("nojreurl: %s (longer than %u characters, so not offered)\n", nojreurl,
               (unsigned)sizeof cfg->nojreurl - 1);
    if (cfg->single[0] != '\0') printf("single: %s\n", cfg->single);
    if (cfg->options != OPTION_FILES_INVALID) {
        printf("options: %s\n", optionFilesWord(cfg->options));
    } else {
        printf("options: %s (not one of %s, so user is used)\n", options, OPTION_FILES_WORDS);
        cfg->options = OPTION_FILES_USER;
    }
}
