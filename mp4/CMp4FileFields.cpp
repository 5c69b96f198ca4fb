/*
 * Turns a field name into the four-character code of its metadata item by searching a constant
 * table from the top, without touching any state of a file object, so it works before a file is
 * opened.
 */
#include "mp4/CMp4File.h"

namespace
{

// Two names may share a code, as "Title Sort Order" and "Title Sort" both give "sonm", so a code
// need not lead back to one name. A name that differs from an earlier one only in case would never
// be reached.
constexpr std::pair<const wchar_t*, uint32_t> kItemCodes[] = {
    {L"Album", "©alb"_4cc},
    {L"Artist", "©ART"_4cc},
    {L"Album Artist", "aART"_4cc},
    {L"Comment", "©cmt"_4cc},
    {L"Date", "©day"_4cc},
    {L"Name", "©nam"_4cc},
    {L"Genre", "gnre"_4cc},
    {L"Track #", "trkn"_4cc},
    {L"Disc #", "disk"_4cc},
    {L"Composer", "©wrt"_4cc},
    {L"Conductor", "©con"_4cc},
    {L"Director", "©dir"_4cc},
    {L"Producer", "©prd"_4cc},
    {L"Publisher", "©pub"_4cc},
    {L"Work", "©wrk"_4cc},
    {L"Movement", "©mvn"_4cc},
    {L"Movement Number", "©mvi"_4cc},
    {L"Movement Count", "©mvc"_4cc},
    {L"Show Work Movement", "shwm"_4cc},
    {L"BPM", "tmpo"_4cc},
    {L"Compilation", "cpil"_4cc},
    {L"Access Rating", "rtng"_4cc},
    {L"Grouping", "©grp"_4cc},
    {L"stik", "stik"_4cc},
    {L"Podcast", "pcst"_4cc},
    {L"Category", "catg"_4cc},
    {L"Keywords", "keyw"_4cc},
    {L"Feed URL", "purl"_4cc},
    {L"Episode Global ID", "egid"_4cc},
    {L"Description", "desc"_4cc},
    {L"Lyrics", "©lyr"_4cc},
    {L"TV Network Name", "tvnn"_4cc},
    {L"TV Show Name", "tvsh"_4cc},
    {L"Number of Episodes", "tven"_4cc},
    {L"Season", "tves"_4cc},
    {L"Purchased Date", "purd"_4cc},
    {L"Gapless Playback", "pgap"_4cc},
    {L"Title Sort Order", "sonm"_4cc},
    {L"Title Sort", "sonm"_4cc},
    {L"Artist Sort Order", "soar"_4cc},
    {L"Artist Sort", "soar"_4cc},
    {L"Album Artist Sort Order", "soaa"_4cc},
    {L"Album Artist Sort", "soaa"_4cc},
    {L"Album Sort Order", "soal"_4cc},
    {L"Album Sort", "soal"_4cc},
    {L"Composer Sort Order", "soco"_4cc},
    {L"Composer Sort", "soco"_4cc},
    {L"Show Name Sort Order", "sosn"_4cc},
    {L"Show Name Sort", "sosn"_4cc},
};

} // namespace

uint32_t CMp4File::GetItemCode(const KXString& field)
{
    for (const auto& [name, code] : kItemCodes)
    {
        // The whole name has to match: "album artist" passes over "Album" and "Artist" and stops
        // at the third row with "aART".
        if (field.IsEqualNoCase(name))
            return code;
    }
    // No row holds the code 0, so this result cannot be mistaken for a match.
    return 0;
}
