/*
 * Holds what the caller sets for coming loads: limits, permissions, the progress window and the
 * download parameters. The parameters are one flat list of alternating names and values.
 * SetDownloadParameters replaces that list and fills in defaults, so the Add methods have to be
 * called after it and before the load. GetResponseHeader works on the headers that the last load
 * left.
 */
#include "core/files/CFileLoader.h"

CFileLoader::CFileLoader()
{
    // The reset also fills in defaults, so a new loader already asks for gzip.
    ResetDownloadParameters();
}

bool CFileLoader::SetCancel(CCancelHelper* cancel)
{
    // A cancel may come from another thread, so the pointer changes under the lock.
    const KXSingleLock lock(&m_Lock);
    m_pCancel = cancel ? cancel : &m_Cancel;
    return true;
}

bool CFileLoader::SetMaximumLength(long long length, bool failWhenLonger)
{
    m_nMaximumLength = length;
    m_bFailWhenLonger = failWhenLonger;
    return true;
}

bool CFileLoader::SetProgressUI(bool show, int delayMS, bool cancellable, const KXString& title, bool titleOnly,
                                const KXString& text)
{
    m_bShowProgress = show;
    m_nProgressDelayMS = delayMS;
    m_bCancellable = cancellable;
    m_strTitle = title;
    m_bTitleOnly = titleOnly;
    m_strProgressText = text;
    return true;
}

bool CFileLoader::SetAllowReader(bool allow)
{
    m_bAllowReader = allow;
    return true;
}

bool CFileLoader::SetAllowInternet(bool allow)
{
    m_bAllowInternet = allow;
    return true;
}

bool CFileLoader::SetHttpsOnly(bool httpsOnly)
{
    m_bHttpsOnly = httpsOnly;
    return true;
}

// Drops all earlier parameters and the earlier body. With a body and no request type the request
// becomes a POST. Headers from the caller are taken as they are: neither the content type nor the
// gzip line is added to them.
bool CFileLoader::SetDownloadParameters(const KXStringArray* parameters, const void* body, int length, bool copy)
{
    m_aryDownloadParameters = parameters ? *parameters : KXStringArray();
    const bool hasBody = body && length > 0;
    if (hasBody && FindDownloadParameter(IKXReader::kOptionRequestType) < 0)
        AddDownloadParameter(IKXReader::kOptionRequestType, L"POST");
    if (FindDownloadParameter(IKXReader::kOptionHeaders) < 0)
    {
        KXStringArray headers;
        if (hasBody)
            headers.Add(L"Content-Type: text/xml");
        AddDownloadParametersRequestHeaders(headers, /*gzip=*/true);
    }
    return SetDownloadParametersData(body, length, copy);
}

bool CFileLoader::SetDownloadParametersData(const void* body, long long length, bool copy)
{
    if (copy)
        m_BodyCopy.FromBuffer(body, length);
    else
        m_BodyCopy.Empty(/*freeMemory=*/true);
    // Set only after the copy was made or freed, because the pointer may lead into m_BodyCopy.
    m_pBody = copy ? m_BodyCopy.GetData() : body;
    m_nBodyLength = copy ? m_BodyCopy.GetSize() : length;
    return true;
}

// Replaces the whole header parameter, where AddDownloadParametersRequestHeader extends it. A list
// that ends up empty changes nothing, since AddDownloadParameter refuses an empty value.
bool CFileLoader::AddDownloadParametersRequestHeaders(const KXStringArray& headers, bool gzip)
{
    KXStringArray lines = headers;
    if (gzip)
        lines.Add(L"Accept-Encoding: gzip");
    lines.RemoveString(KXString());
    lines.RemoveDuplicates();
    AddDownloadParameter(IKXReader::kOptionHeaders, lines.GetList(L'\n'));
    return true;
}

bool CFileLoader::AddDownloadParametersRequestHeader(const KXString& name, const KXString& value)
{
    KXString lines = GetDownloadParameter(IKXReader::kOptionHeaders);
    // All headers share one value with a line for each, so a second header goes behind a line
    // feed.
    lines.AppendFormat(L"%s%s: %s", lines.IsEmpty() ? L"" : L"\n", name, value);
    return AddDownloadParameter(IKXReader::kOptionHeaders, lines);
}

bool CFileLoader::AddDownloadParameter(const KXString& name, const KXString& value)
{
    if (name.IsEmpty() || value.IsEmpty())
        return false;
    // Setting a name again, in whatever case, overwrites its value in place.
    const int index = FindDownloadParameter(name);
    if (index < 0)
    {
        m_aryDownloadParameters.Add(name);
        m_aryDownloadParameters.Add(value);
    }
    else if (index + 1 < m_aryDownloadParameters.GetCount())
        m_aryDownloadParameters[index + 1] = value;
    return true;
}

KXString CFileLoader::GetDownloadParameter(const KXString& name) const
{
    const int index = FindDownloadParameter(name);
    return index >= 0 && index + 1 < m_aryDownloadParameters.GetCount() ? m_aryDownloadParameters[index + 1]
                                                                        : KXString();
}

int CFileLoader::FindDownloadParameter(const KXString& name) const
{
    return m_aryDownloadParameters.FindString(name, /*caseSensitive=*/false);
}

KXString CFileLoader::GetResponseHeader(const KXString& name) const
{
    KXStringArray lines;
    lines.InitFromList(m_strAllHeaders, L"\n");
    // The colon is part of the match, so that Content does not find Content-Length.
    const KXString start = name + L':';
    for (const KXString& line : lines)
    {
        if (line.BeginsWith(start, /*noCase=*/true))
            return line.Mid(start.GetLength()).Trim();
    }
    return {};
}
