/*
 * Runs one download, on a worker thread when the main thread asks and directly otherwise. Download
 * puts the job into members, starts the worker and waits; Thread and DownloadInternal work from
 * those members, and the answer comes back in m_bResult. Cancel reaches the running transfer
 * through m_CancelHelper.
 */
#include "encoders/installer/DependencyDownloadThread.h"

#include "core/app/KXProcess.h"
#include "core/files/CFileLoader.h"
#include "core/services/Services.h"

namespace
{

constexpr int kWaitMessageDelayMilliseconds = 500;

} // namespace

bool DependencyDownloadThread::Download(const KXString& url, KXFilename& target, KXBuffer* buffer, const KXString& text)
{
    m_bResult = false;
    m_strURL = url;
    m_Filename = target;
    m_pBuffer = buffer;
    if (!KXProcess::GetInMainThread())
        return m_bResult = DownloadInternal();

    IKXMessageBoxHelper* messages = GetKXMessageBoxHelper();
    const std::unique_ptr<IKXWaitMessage> waitMessage(
        messages ? messages->ShowWaitMessage(text, kWaitMessageDelayMilliseconds, this) : nullptr);
    if (!Start())
        return false;
    WaitUntilFinished();
    return m_bResult;
}

bool DependencyDownloadThread::Cancel(bool cancel)
{
    if (cancel && GetRunning())
        m_CancelHelper.SetCancel(true);
    return KXThread::Cancel(cancel);
}

bool DependencyDownloadThread::Thread()
{
    // A transfer that completes just as it is cancelled still counts as failed.
    m_bResult = DownloadInternal() && !GetCancel();
    return m_bResult;
}

bool DependencyDownloadThread::DownloadInternal()
{
    CFileLoader loader;
    loader.SetCancel(&m_CancelHelper);
    loader.SetHttpsOnly(m_bHttpsOnly);
    if (m_pBuffer)
        return loader.LoadBuffer(m_strURL, *m_pBuffer);
    // A load that reports success but leaves no file is a failure too.
    return loader.LoadFile(m_strURL, m_Filename) && m_Filename.GetFileExists();
}
