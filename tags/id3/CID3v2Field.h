#pragma once

#include "tags/id3/CID3v2Frame.h"

enum ID3V2_FIELD_FLAGS : int
{
    ID3V2_FIELD_NUMBER_OF_TOTAL = 0x1,  // Stored as "3/12"; callers see and set the number alone.
    ID3V2_FIELD_GENRE = 0x2,            // May be stored as an ID3v1 number, "(17)".
    ID3V2_FIELD_REPLAY_GAIN = 0x4,      // Stored as "+1.50 dB".
    ID3V2_FIELD_REPLAY_PEAK = 0x8,      // Stored with six decimals.
    ID3V2_FIELD_MULTIPLE_VALUES = 0x10, // Each piece between ";" is a string of its own.
    ID3V2_FIELD_DATE = 0x20,            // Stored as ISO 8601; callers use KXDateTime's day numbers.
    ID3V2_FIELD_BASE64 = 0x40,          // Stored as Base64 of the text's terminated UTF-8.
    ID3V2_FIELD_YEAR = 0x80,            // The year of an ISO 8601 date; a new year keeps the rest of the date.

    ID3V2_FIELD_SORT_POSITION = 0x10000, // The frames are written in the order of such rows.
    ID3V2_FIELD_KEEP_FRAMES = 0x20000,   // Setting the field leaves the frames of this row.
    ID3V2_FIELD_WRITE_V23 = 0x40000,
    ID3V2_FIELD_WRITE_V24 = 0x80000,
    ID3V2_FIELD_ANY_DESCRIPTION = 0x100000,

    ID3V2_FIELD_WRITE = ID3V2_FIELD_WRITE_V23 | ID3V2_FIELD_WRITE_V24,
    ID3V2_FIELD_ANY_FLAGS = -1, // As a mask it accepts every row, also one without flags.
};

// The fields that have rules of their own.
constexpr const wchar_t* kFieldComment = L"Comment";
constexpr const wchar_t* kFieldDate = L"Date";
constexpr const wchar_t* kFieldYear = L"Year";
constexpr const wchar_t* kFieldImageFile = L"Image File";
constexpr const wchar_t* kFieldFeedURL = L"Feed URL";
constexpr const wchar_t* kFieldEpisodeURL = L"Episode URL";
constexpr const wchar_t* kFieldPodcastFlag = L"iTunes Podcast Flag";

// Not for callers: saving fills these from the ordinary fields.
constexpr const wchar_t* kInternalPodcastDescription = L"!@#$% iTunes Podcast Description !@#$%";
constexpr const wchar_t* kInternalPodcastFeedURL = L"!@#$% iTunes Podcast Feed URL !@#$%";
constexpr const wchar_t* kInternalPodcastEpisodeURL = L"!@#$% iTunes Podcast Episode URL !@#$%";
constexpr const wchar_t* kInternalPodcastFlag = L"!@#$% iTunes Podcast Flag !@#$%";
constexpr const wchar_t* kInternalPodcastDate = L"!@#$% iTunes Podcast Date !@#$%";

// A user field is also read from a comment whose description is this and the field's name.
constexpr const wchar_t* kUserCommentPrefix = L"Quillor: ";

// A row of the field table: one kind of frame that can hold the field of this name.
class CID3v2Field
{
public:
    CID3v2Field(const char* id, KXString name, KXString description, int flags, int pictureType);

    bool HasID(const unsigned char* id) const;
    bool HasFlag(int flag) const { return (m_nFlags & flag) != 0; }
    bool MeetsMask(int mask) const { return mask == ID3V2_FIELD_ANY_FLAGS || HasFlag(mask); }
    bool Matches(const CID3v2Frame& frame) const;

    // Between the text in a frame and the text that callers see. `stored` is the text that the value replaces.
    KXString ConvertFromStored(KXString value) const;
    KXString ConvertToStored(const KXString& value, const KXString& stored) const;

    // The body of this row's frame for a converted value. Empty when there can be none, as for an unreadable picture.
    KXBuffer BuildBody(const KXString& value) const;

    unsigned char m_aryID[kID3FrameIDBytes];
    KXString m_strName;
    KXString m_strDescription;
    int m_nFlags;
    int m_nPictureType;

private:
    bool GetIsDate() const;
    KXBuffer BuildTextBody(ID3V2_FRAME_TYPES type, const KXString& value) const;
};
