// The launcher's version: the version information of every launcher
// (version.rc) and the second line of every log. The three forms below are
// one version; change them together.
#pragma once

#define QUILL_VERSION_NUMBERS 1, 0, 0, 0
#define QUILL_VERSION_RESOURCE_TEXT "1.0.0.0\0"
#define QUILL_VERSION_TEXT "1.0.0"
