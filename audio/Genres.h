#pragma once

constexpr int kID3v1GenreCount = 148;

// The ID3v1 genres and their extensions, by number. Stored tags are compared with these exact spellings.
extern const char* const g_aryID3v1Genres[kID3v1GenreCount];
