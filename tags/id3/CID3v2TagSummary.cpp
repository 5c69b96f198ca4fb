/*
 * Turns one frame of a tag into a line for display: the frame ID, a label and a picture type in
 * parentheses where there are any, then a colon and the value. GetFrameSummary joins the parts,
 * and the helpers above it put a short text in place of what is too long or has no readable form.
 */
#include "tags/id3/CID3v2Tag.h"

#include "core/services/Services.h"

namespace
{

constexpr int kMaxLabelLength = 20;
// Two less than the limit, so that a cut label and its two dots make 20 characters again: a label
// of 25 keeps its first 18.
constexpr int kCutLabelLength = 18;
constexpr int kMaxValueLength = 128;

KXString TidyLabel(KXString label)
{
    if (label.Trim().BeginsWith(kUserCommentPrefix, /*noCase=*/true))
        label.RemoveLeft(KXString::GetLength(kUserCommentPrefix));
    return label.GetLength() > kMaxLabelLength ? label.Left(kCutLabelLength) + L".." : label;
}

KXString DescribePictureType(const CID3v2Frame& frame)
{
    const KXString type = frame.m_mapProperties.GetProperty(kPropertyPictureType);
    return type.GetInt() == ID3V2_PICTURE_FRONT_COVER ? TranslateString(L"Cover") : type;
}

KXString DescribeValue(const CID3v2Frame& frame)
{
    if (frame.GetType() == ID3V2_FRAME_OTHER)
        return TranslateString(L"<unknown data type>");
    KXString value = frame.m_mapProperties.GetProperty(kPropertyValue);
    if (value.GetLength() > kMaxValueLength)
        return TranslateString(L"<too large to display>");
    // Pairs go first, or each would leave its carriage return behind.
    value.Replace(L"\r\n", L"\\n");
    value.Replace(L"\n", L"\\n");
    return value;
}

} // namespace

KXString CID3v2Tag::GetFrameSummary(int index) const
{
    if (!m_aryFrames.GetIsValidIndex(index) || !m_aryFrames[index])
        return TranslateString(L"<invalid frame>");
    const CID3v2Frame& frame = *m_aryFrames[index];

    KXString label = frame.m_mapProperties.GetProperty(kPropertyDescription);
    if (label.IsEmpty())
    {
        // The field table names a frame that brings no description of its own.
        if (const int row = FindField(frame.m_Header.m_aryID, label, ID3V2_FIELD_ANY_FLAGS); row >= 0)
            label = m_aryFields[row]->m_strName;
    }
    label = TidyLabel(label);

    KXString line;
    line.FromANSI(reinterpret_cast<const char*>(frame.m_Header.m_aryID), kID3FrameIDBytes);
    if (!label.IsEmpty())
        line += L" (" + label + L")";
    if (const KXString picture = DescribePictureType(frame); !picture.IsEmpty())
        line += TranslateString(L" (") + picture + L")";
    return line + L": " + DescribeValue(frame);
}
