#pragma once

#include "core/files/CCancelHelper.h"
#include "core/files/KXFilename.h"
#include "core/services/IKXMessageBoxHelper.h"
#include "core/threads/KXThread.h"

class KXBuffer;

// One download. For the main thread it runs on a worker, behind a wait message that can cancel it; any other thread
// does the work itself.
class DependencyDownloadThread : public KXThread, public IKXWaitMessageCallback
{
public:
    ~DependencyDownloadThread() override { Stop(); }

    // Refuses every address but a local path and HTTPS, also behind a redirect.
    void SetHttpsOnly(bool httpsOnly) { m_bHttpsOnly = httpsOnly; }

    // Into the buffer or, when that is null, into the target. Returns when the download has ended.
    bool Download(const KXString& url, KXFilename& target, KXBuffer* buffer, const KXString& text);

    bool Cancel(bool cancel = true) override;
    bool KXWaitMessage_Cancel() override { return Cancel(true); }

protected:
    bool Thread() override;

private:
    bool DownloadInternal();

    bool m_bResult = false;
    CCancelHelper m_CancelHelper;
    KXString m_strURL;
    KXFilename m_Filename;
    KXBuffer* m_pBuffer = nullptr;
    bool m_bHttpsOnly = false;
};
