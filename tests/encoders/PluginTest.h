#pragma once

#include "audio/WaveFormat.h"
#include "core/text/KXCharacterHelper.h"
#include "encoders/loader/CEncoderPlugin.h"
#include "platform/RunLoop.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"
#include "tests/support/Wave.h"

#include <gmock/gmock.h>

namespace test
{

// A path of the system, by its bytes, as the libraries take it.
inline KXString ToPath(const std::string& bytes)
{
    return KXString(KXCharacterHelper::DecodeFileSystemName(bytes));
}

// Makes the data folder, and so the temporary one, a folder whose name is not UTF-8. A base of a fixture, so that it
// comes before the host.
class DataFolderNotUTF8
{
protected:
    DataFolderNotUTF8() { setenv("XDG_DATA_HOME", m_strDataFolder.c_str(), 1); }
    ~DataFolderNotUTF8() { unsetenv("XDG_DATA_HOME"); }
    DataFolderNotUTF8(const DataFolderNotUTF8&) = delete;
    DataFolderNotUTF8& operator=(const DataFolderNotUTF8&) = delete;

    const std::string m_strDataFolder = std::string(std::getenv("HOME")) + "/data \xFF";
};

// For tests of the built plug-in, reached through its exports.
class PluginTest : public testing::Test
{
protected:
    using Encoder = std::unique_ptr<IKXEncoder>;

    // As the library gives it: without settings.
    Encoder CreateBare(int index, IKXEncoderCallback* callback = nullptr) const
    {
        return Encoder(m_Library.GetFunction<CreateEncoderFunction>("CreateEncoder")(index, callback));
    }

    // Ready to write to the output, or to another destination.
    Encoder Create(int index, const wchar_t* settings = L"", const std::string& destination = {},
                   IKXEncoderCallback* callback = nullptr) const
    {
        Encoder encoder = CreateBare(index, callback);
        encoder->SetInfo(L"Settings", settings);
        encoder->SetInfo(L"Add Output Extension", L"0");
        encoder->SetInfo(L"Destination Filename", ToPath(destination.empty() ? m_strOutput : destination));
        return encoder;
    }

    int Call(const char* name) const { return m_Library.GetFunction<int()>(name)(); }

    static std::string Info(IKXEncoder& encoder, const wchar_t* key)
    {
        KXString text;
        text.FromBSTR(encoder.GetInfo(key), /*free=*/true);
        return text.ToUTF8();
    }

    static bool Start(IKXEncoder& encoder, const PcmFormat& format = {}, int64_t totalBytes = kUnknownTotalBytes)
    {
        const std::string record = MakeFormatRecord(format);
        return encoder.StartBufferBased(reinterpret_cast<const tWAVEFORMATEX*>(record.data()), totalBytes);
    }

    // In buffers of many lengths, most of which end inside a sample.
    static bool Feed(IKXEncoder& encoder, std::string pcm)
    {
        constexpr size_t kLengths[] = {1, 1, 0, 2, 7, 1001, 3, 16384, 5, 40'001};
        for (size_t offset = 0, turn = 0; offset < pcm.size(); ++turn)
        {
            const size_t length = std::min(kLengths[turn % std::size(kLengths)], pcm.size() - offset);
            if (!encoder.EncodeBufferBased(reinterpret_cast<unsigned char*>(&pcm[offset]), static_cast<int>(length)))
                return false;
            offset += length;
        }
        return true;
    }

    static bool EncodeAll(IKXEncoder& encoder, const PcmFormat& format, const std::string& pcm,
                          int64_t totalBytes = kUnknownTotalBytes)
    {
        return Start(encoder, format, totalBytes) && Feed(encoder, pcm) && encoder.FinishBufferBased();
    }

    Host m_Host;
    KXLoadLibrary m_Library{KXString(BuiltPath("Plugins/libKXEncoder.dylib"))};
    TempFolder m_Folder;
    std::string m_strOutput = m_Folder / "out";
};

// Records what a file-based run reports: "40%", "failed -1 Canceled", "finished".
class CallbackLog : public IKXEncoderCallback
{
public:
    void OnEncodeFinished(IKXEncoder*) override { Record("finished"); }
    void OnEncodeProgress(IKXEncoder*, int percent) override { Record(std::to_string(percent) + "%"); }
    void OnEncodeFailed(IKXEncoder*, int status, const wchar_t* message) override
    {
        Record("failed " + std::to_string(status) + " " + KXString(message).ToUTF8());
    }

    // Runs the main thread's loop until something other than progress has come.
    bool WaitForEnd()
    {
        return WaitUntil([this] {
            while (platform::RunLoop::RunOnce(0))
            {}
            return !m_aryCalls.empty() && !m_aryCalls.back().ends_with('%');
        });
    }

    std::vector<std::string> m_aryCalls;

private:
    void Record(const std::string& call)
    {
        EXPECT_TRUE(pthread_equal(pthread_self(), m_MainThread)) << call;
        m_aryCalls.push_back(call);
    }

    pthread_t m_MainThread = pthread_self();
};

} // namespace test
