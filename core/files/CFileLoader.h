#pragma once

#include "core/containers/KXBuffer.h"
#include "core/containers/KXStringArray.h"
#include "core/files/CCancelHelper.h"
#include "core/files/KXDateTime.h"
#include "core/files/KXFilename.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/services/IKXReader.h"

#include <functional>

// What LoadFile does about a target that exists.
enum FILE_LOADER_FILE_EXISTS_MODES : int
{
    FILE_LOADER_FILE_EXISTS_OVERWRITE,
    FILE_LOADER_FILE_EXISTS_RENAME,      // Loads to a free name, which it reports through the target.
    FILE_LOADER_FILE_EXISTS_RESUME,      // Continues a partial target where the source allows it.
    FILE_LOADER_FILE_EXISTS_IF_NEWER,    // Leaves a target that is current.
    FILE_LOADER_FILE_EXISTS_RESUME_KEEP, // Resumes, and never deletes the target on failure.
};

// Loads a local file or a URL, whole, into a buffer or a file, and decompresses a gzip-encoded answer.
// It does one load at a time, and every load resets the download parameters. Any thread may cancel.
class CFileLoader : public IKXWaitMessageCallback, public ICancelHelperCallback
{
public:
    CFileLoader();
    virtual ~CFileLoader() = default;

    // The token must outlive the loads; one that is set fails them at once. Null selects the loader's own.
    bool SetCancel(CCancelHelper* cancel);

    // Below 1 there is no limit.
    bool SetMaximumLength(long long length, bool failWhenLonger);
    bool SetProgressUI(bool show, int delayMS, bool cancellable, const KXString& title, bool titleOnly,
                       const KXString& text);
    bool SetAllowReader(bool allow);
    bool SetAllowInternet(bool allow);

    // Refuses to download from anything but HTTPS, also by way of a redirect. Local files are not affected.
    bool SetHttpsOnly(bool httpsOnly);

    // Parameters are names and values alternating. A body that is not copied must outlive the next load.
    bool SetDownloadParameters(const KXStringArray* parameters, const void* body, int length, bool copy);
    bool SetDownloadParametersData(const void* body, long long length, bool copy);
    bool AddDownloadParametersRequestHeaders(const KXStringArray& headers, bool gzip);
    bool AddDownloadParametersRequestHeader(const KXString& name, const KXString& value);
    bool AddDownloadParameter(const KXString& name, const KXString& value);
    KXString GetDownloadParameter(const KXString& name) const;

    // A load that was begun and failed leaves the buffer empty.
    bool LoadBuffer(const KXFilename& source, KXBuffer& buffer);

    // True when the target holds the source's content. A failure empties the target's name and deletes a file that
    // this load made or emptied.
    bool LoadFile(const KXFilename& source, KXFilename& target,
                  FILE_LOADER_FILE_EXISTS_MODES mode = FILE_LOADER_FILE_EXISTS_OVERWRITE);

    // The answers of the last load.
    const KXString& GetLocation() const { return m_strLocation; }
    const KXString& GetAllHeaders() const { return m_strAllHeaders; }
    const KXString& GetStatusCode() const { return m_strStatusCode; }
    KXString GetResponseHeader(const KXString& name) const;

    bool Cancel(bool cancel);
    bool KXWaitMessage_Cancel() override { return Cancel(true); }
    bool CancelHelper_Cancel(bool cancel) override { return Cancel(cancel); }

private:
    // Where one load goes: into the buffer or into the output.
    struct Load
    {
        const KXFilename source;
        KXBuffer* buffer = nullptr;
        KXFilename target = {};
        KXFilename aside = {}; // When not empty, the output is written here and replaces the target when whole.
        KXReaderPtr output = {};
        bool createOutput = true;  // Otherwise the output is open at its end.
        long long resumeAt = 0;    // The bytes that the output holds already.
        KXDateTime targetUTC = {}; // When not null, a source that is no newer is not loaded.
        bool created = false;      // The load has made or emptied the target.
        std::unique_ptr<IKXWaitMessage> waitMessage = {};
    };

    static constexpr int kDefaultProgressDelayMS = 4000;
    static constexpr int kReaderTimeoutMS = 20000;
    static constexpr int kStatusNotModified = 304;

    bool Run(const std::function<bool()>& work);
    bool LoadTarget(Load& load, FILE_LOADER_FILE_EXISTS_MODES mode);
    static const KXFilename& GetOutputName(const Load& load);
    bool LoadInternal(Load& load);
    bool LoadInternalNoReader(const Load& load);
    bool LoadInternalReader(Load& load);
    void SetStream(IKXReader* stream);
    bool OpenSource(const KXFilename& source);
    bool OpenSourceForResuming(Load& load);
    long long GetSourceSize(const KXFilename& source);
    bool GetIsTargetCurrent(const Load& load);
    bool GetIsTooLong(long long size) const;
    long long GetLengthToRead(long long size) const;
    bool Transfer(const Load& load, long long size);
    void ShowProgress(const Load& load, long long done, long long toRead) const;
    bool Decompress(const Load& load);
    int FindDownloadParameter(const KXString& name) const;
    void ResetDownloadParameters() { SetDownloadParameters(nullptr, nullptr, 0, /*copy=*/false); }

    CCancelHelper m_Cancel;
    CCancelHelper* m_pCancel = &m_Cancel;
    long long m_nMaximumLength = -1;
    bool m_bFailWhenLonger = false;

    bool m_bShowProgress = false;
    int m_nProgressDelayMS = kDefaultProgressDelayMS;
    bool m_bCancellable = true;
    bool m_bTitleOnly = false;
    KXString m_strTitle;
    KXString m_strProgressText = L"Working...";

    bool m_bAllowInternet = true;
    bool m_bAllowReader = true;
    bool m_bHttpsOnly = false;
    KXStringArray m_aryDownloadParameters;
    const void* m_pBody = nullptr;
    long long m_nBodyLength = 0;
    KXBuffer m_BodyCopy;

    KXString m_strLocation;
    KXString m_strAllHeaders;
    KXString m_strStatusCode;

    KXLock m_Lock; // Guards the replacing of the stream against Cancel.
    KXReaderPtr m_pStream;
    std::atomic<bool> m_bBusy = false;
};
