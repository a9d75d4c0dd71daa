// The folder a runtime is installed into (<chosen folder><jdir>\): which
// folders are accepted, checked alike by installer mode for its command-line
// argument and by launcher mode for the user's choice before the installer
// copy is started, and whether this user can write it without elevation.
#pragma once

#include <stddef.h>

#include "common/user_texts.h"

enum {
    // The longest install folder, its trailing backslash included. Windows'
    // file functions take paths of at most 259 characters (MAX_PATH less
    // the NUL), and the runtime's own files lie up to some 60 characters
    // below the install folder (jre\lib\security\policy\unlimited\...).
    INSTALL_FOLDER_MAX_LENGTH = 200,
    // Its bytes at most: three a UTF-16 unit in UTF-8.
    INSTALL_FOLDER_MAX_BYTES = 3 * INSTALL_FOLDER_MAX_LENGTH,
    // Room for a reason text; it completes "The install folder ... is refused: ".
    INSTALL_FOLDER_REASON_CAPACITY = 512,
};

// The rules on the text alone. An accepted folder is an absolute path on a
// drive (X:\...) in canonical form: no device prefix (\\?\ or \\.\), no
// network (UNC) path, no second colon (a file's stream), no forward slash,
// no character that names cannot hold, no . or .. component, no reserved
// device name (CON, NUL, COM1, ...), no component ending in a dot or a blank,
// at most INSTALL_FOLDER_MAX_LENGTH characters (UTF-16 units, as the file
// functions count them) with its trailing backslash.
// Doubled backslashes name the same folders and are accepted (the drive's
// root joined with jdir gives C:\\Bracken\). 1 when accepted; 0 with reason
// (capacity bytes) saying why, such as "it is a network (UNC) path", in that
// language (English for the log, the user's for a box).
int checkInstallFolderText(const char *folder, char *reason, size_t capacity,
                           LANGID language = TEXT_LANGUAGE_ENGLISH);

// checkInstallFolderText, then the drive: it must be a local fixed drive
// (not a network, removable, CD or RAM drive, and one that exists).
int checkInstallFolder(const char *folder, char *reason, size_t capacity, LANGID language = TEXT_LANGUAGE_ENGLISH);

enum InstallFolderProbe {
    PROBE_NEEDS_ELEVATION = 0,  // this user cannot make or write the folder
    PROBE_WRITABLE = 1,         // made, and a probe file written and removed in it
    PROBE_LINK = 2,             // a link is on its path (logged)
};

// The probe file's name, inside the install folder.
extern const char INSTALL_PROBE_NAME[];

// Tries whether this user can install into the folder (an accepted one)
// without elevation: makes its missing folders without following links,
// then writes a probe file in it and removes it again. The folders made
// stay, for the installer copy to use.
int probeInstallFolder(const char *folder);
