// The texts the user reads, in the user's language: the program's string
// tables hold one table per language (resources/texts/*.rc, and whatever a
// publisher put in with the packer); this run takes the table of the user's
// interface language, else of its primary language, else English. A text
// missing from that table comes from the English one, and without that from
// the built-in English of common/text_table.cpp.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "common/text_table.h"

enum { TEXT_LANGUAGE_ENGLISH = 0x0409 };

// Chooses among available languages for a user whose interface language is
// ui: ui itself; for Chinese, the table of the same script (Hong Kong and
// Macao read Traditional, Singapore Simplified); another of its primary
// language; English. Pure: the choice's rules, for tests.
LANGID pickTextLanguage(LANGID ui, const LANGID *available, int count);

// The language of this run's texts: picked once, from GetUserDefaultUILanguage
// and the languages of the program's text tables.
LANGID userTextLanguage();
// Makes language the one of this run's texts (tests of a window in a language).
void useTextLanguage(LANGID language);

// Text id in that language, UTF-8, cut to capacity at a character boundary.
void loadUserText(int id, LANGID language, char *out, size_t capacity);

// Text id with its placeholders filled in; 1 when it fit (else cut, 0).
int formatUserTextIn(LANGID language, char *dest, size_t capacity, int id, const TextArg *args, int count);
// The same in this run's language: a text without placeholders, or one with
// its arguments (an array, counted by the compiler).
int formatUserTextWith(char *dest, size_t capacity, int id, const TextArg *args, int count);

inline int formatUserText(char *dest, size_t capacity, int id)
{
    return formatUserTextWith(dest, capacity, id, nullptr, 0);
}

template <size_t N>
int formatUserText(char *dest, size_t capacity, int id, const TextArg (&args)[N])
{
    return formatUserTextWith(dest, capacity, id, args, (int)N);
}
