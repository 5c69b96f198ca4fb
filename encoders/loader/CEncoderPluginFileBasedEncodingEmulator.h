#pragma once

#include "core/threads/KXThread.h"
#include "tags/CWAVInfo.h"

class CEncoderPlugin;
class IKXEncoderCallback;

// Feeds a WAVE file to an encoder that takes only buffers, and reports as a file-based encoder would, except that
// OnEncodeFinished also follows OnEncodeFailed. The encoder must be started with the source's format before Start.
class CEncoderPluginFileBasedEncodingEmulator : public KXThread
{
public:
    // The callback may be null.
    CEncoderPluginFileBasedEncodingEmulator(CEncoderPlugin& plugin, IKXEncoderCallback* callback)
        : m_Plugin(plugin), m_pCallback(callback)
    {}
    ~CEncoderPluginFileBasedEncodingEmulator() override { Stop(kNoTimeout); }

    // Null unless the file holds integer or floating-point PCM.
    CWAVInfo* OpenSource(const KXString& filename);

protected:
    bool Thread() override;
    int ProcessMainThreadMessage(int message, int64_t value) override;

private:
    int64_t FeedEncoder(int64_t totalFrames);
    void PostProgress(int percent);
    void FinishRun(bool complete);

    CEncoderPlugin& m_Plugin;
    IKXEncoderCallback* m_pCallback;
    CWAVInfo m_Source;
    int m_nLastPercent = -1;
};
