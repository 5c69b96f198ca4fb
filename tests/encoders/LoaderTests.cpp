/*
 * Exercises the host's side of the encoder plug-ins: finding a registration, opening the library
 * behind it, storing settings by context, narrowing the list, and encoding from buffers or whole
 * files. Loader registers the encoders and works with plug-in objects of its own. Emulator adds
 * one opened plug-in whose callbacks go to a log; a file run is started, goes on in the
 * background, and is judged by the order of the logged calls once it has ended. Several tests then
 * decode the output and compare it with the source.
 */
#include "core/app/COptionsHelper.h"
#include "encoders/installer/DependencyInstaller.h"
#include "encoders/loader/CEncoderPlugins.h"
#include "tests/encoders/PluginTest.h"
#include "tests/support/FileSizeLimit.h"

#include <dlfcn.h>
#include <filesystem>
#include <thread>

using namespace test;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace
{

class Loader : public PluginTest
{
protected:
    // The plug-ins are looked up by name among the stored registrations, so these must exist
    // before a test body runs.
    Loader() { Call("DllRegisterServer"); }

    static std::string GetSettings(const wchar_t* name, const wchar_t* context)
    {
        return CEncoderPlugin(name, context).GetInfo(L"Settings").ToUTF8();
    }

    static std::vector<std::string> GetNames(const CEncoderPlugins& list)
    {
        std::vector<std::string> names;
        for (const CEncoderPlugin* plugin : list.GetEncoders())
            names.push_back(plugin->GetName().ToUTF8());
        return names;
    }
};

class Emulator : public Loader
{
protected:
    Emulator() { m_Plugin.Open(&m_Log, /*force=*/true); }

    bool StartRun(const std::string& wave)
    {
        WriteFile(m_strSource, wave);
        return m_Plugin.StartFileInput(KXString(m_strSource), KXString(m_strOutput), true, false);
    }

    std::string m_strSource = m_Folder / "in.wav";
    // Declared ahead of the plug-in, which holds its address: members are destroyed in reverse
    // order, so the log outlives whatever the plug-in still reports.
    CallbackLog m_Log;
    CEncoderPlugin m_Plugin{L"FLAC Encoder"};
};

} // namespace

TEST_F(Loader, OpensOnlyRegistrationsOfItsVersion)
{
    CEncoderPlugin plugin(L"FLAC Encoder");
    unsigned char byte = 0;
    // Nothing has been opened yet, and both calls say so with 8. Further down, an open plug-in
    // answers 8 to null data, but -1 to good data without a run.
    EXPECT_EQ(plugin.InitBufferInput(KXString(m_strOutput), true, nullptr, true, -1, false), 8);
    EXPECT_EQ(plugin.EncodeBuffer(&byte, 1), 8);
    EXPECT_FALSE(plugin.FinishBufferInput());

    EXPECT_EQ(plugin.GetInfo(L"Extension"), L"flac");
    EXPECT_FALSE(plugin.Open(nullptr, /*force=*/false));
    EXPECT_TRUE(plugin.Open(nullptr, /*force=*/true));
    EXPECT_EQ(plugin.EncodeBuffer(nullptr, 1), 8);
    EXPECT_EQ(plugin.EncodeBuffer(&byte, 1), -1);

    // The neighbours of version 5 on either side. Both must be turned down, by a direct open and
    // by the list alike.
    for (const int version : {4, 6})
    {
        COptionsHelper(L"Plugins\\Encoders\\FLAC Encoder", true).Set(L"IVersion", version);
        EXPECT_FALSE(CEncoderPlugin(L"FLAC Encoder").Open(nullptr, true));
        EXPECT_FALSE(CEncoderPlugins({}, CONVERT_MODE_ENCODE, {}).GetEncoder(L"FLAC Encoder"));
    }
}

TEST_F(Loader, StoresSettingsByContext)
{
    CEncoderPlugin(L"FLAC Encoder", L"Disk Writer").SetOptions(L"Quality=2");
    EXPECT_EQ(COptionsHelper(L"Plugins\\Encoders\\FLAC Encoder").Get(L"Settings (Disk Writer)", L""), L"Quality=2");
    EXPECT_THAT(GetSettings(L"FLAC Encoder", L"Disk Writer"), HasSubstr("Quality=2"));
    EXPECT_THAT(GetSettings(L"FLAC Encoder", L""), HasSubstr("Quality=6"));

    // This encoder keeps settings only for a named context: what is stored without one reads back
    // empty, while FLAC falls back to its defaults.
    for (const wchar_t* context : {L"", L"Disk Writer"})
        CEncoderPlugin(L"Uncompressed Wave", context).SetOptions(L"NOHDR=1");
    EXPECT_EQ(GetSettings(L"Uncompressed Wave", L""), "");
    EXPECT_EQ(GetSettings(L"Uncompressed Wave", L"Disk Writer"), "NOHDR=1");
}

TEST_F(Loader, CountsOnWhenTheDestinationIsTaken)
{
    WriteFile(m_strOutput + ".wav", "precious");
    CEncoderPlugin plugin(L"Uncompressed Wave");
    ASSERT_TRUE(plugin.Open(nullptr, true));
    ASSERT_EQ(plugin.InitBufferInput(KXString(m_strOutput), /*keepDestinationName=*/false, nullptr, true, -1, true), 0);
    ASSERT_TRUE(plugin.FinishBufferInput());
    EXPECT_THAT(m_Folder.List(), ElementsAre("out (1).wav", "out.wav"));
    EXPECT_EQ(Probe(m_Folder / "out (1).wav", "sample_rate"), "44100");
}

TEST_F(Loader, TheListNarrowsAndReadsItsContext)
{
    // Both registrations have the right version but no working encoder. The list drops the first
    // by its name and keeps the second, so being listed does not mean that a plug-in can be
    // opened.
    for (const wchar_t* name : {L"MP3 Encoder VBR", L"Broken"})
        COptionsHelper(L"Plugins\\Encoders\\" + KXString(name), true).Set(L"IVersion", 5);
    EXPECT_THAT(GetNames(CEncoderPlugins({}, CONVERT_MODE_ENCODE, {})),
                AllOf(Contains("Broken"), Not(Contains("MP3 Encoder VBR"))));

    COptionsHelper context(L"Disk Writer");
    context.Set(L"Encoder Normalization Level", 80);
    context.Set(L"Encode On The Fly", 0);
    KXStringArray filter;
    // The filter compares names exactly: the lower-case entry lets no encoder through, while an
    // encoder that cannot be opened still passes.
    filter.InitFromList(L"FLAC Encoder|AIFF Encoder|Broken|uncompressed wave", L"|");
    CEncoderPlugins list(L"FLAC Encoder", CONVERT_MODE_ENCODE, L"Disk Writer", &filter);
    EXPECT_THAT(GetNames(list), testing::UnorderedElementsAre("AIFF Encoder", "Broken", "FLAC Encoder"));
    EXPECT_EQ(list.GetSelectedEncoder()->GetName(), L"FLAC Encoder");
    EXPECT_EQ(list.GetNormalizationLevel(), 80);
    EXPECT_TRUE(list.GetDeleteWaveFiles() && !list.GetEncodeOnTheFly() && !list.GetEnableNormalization());

    context.Set(L"Encoder Name", L"AIFF Encoder");
    list.UpdateFromOptions();
    list.SelectEncoder(L"flac encoder");
    // Leaves one encoder out of three. The selection has to end on it, never on an entry that was
    // removed.
    list.RemoveUnsupportedEncoders(/*streamingOnly=*/true);
    EXPECT_THAT(GetNames(list), ElementsAre("AIFF Encoder"));
    EXPECT_EQ(list.GetSelectedEncoder(), list.GetEncoder(L"AIFF Encoder"));
}

TEST_F(Loader, ThreadsLoadEncodeAndUnloadSideBySide)
{
    // Drops the fixture's hold on the library, so that the threads really load and unload it.
    m_Library.Unload();
    const std::string lame = Output({"sh", "-c", "command -v lame"});
    // Points the installer at the lame found on PATH, so that no thread starts a download. The
    // name is cut behind its last slash: /usr/bin/lame becomes /usr/bin/.
    DependencyInstaller::RecordInstallation(DependencyInstaller::MP3_ENCODER,
                                            KXString(lame.substr(0, lame.rfind('/') + 1)));
    const std::string pcm = MakePcm({}, 5000);
    struct Run
    {
        const wchar_t* name;
        const wchar_t* settings = nullptr;
        bool lossless = true;
    };
    const Run runs[] = {{EncoderNames::kFlac},
                        {EncoderNames::kFlac, L"Ogg=1"},
                        {EncoderNames::kWav},
                        {EncoderNames::kAiff},
                        {EncoderNames::kAlac},
                        {EncoderNames::kApe},
                        {EncoderNames::kDsd, nullptr, false},
                        {EncoderNames::kMp3, nullptr, false}};
    const auto encode = [&](const Run& run, const std::string& path) {
        CEncoderPlugin plugin(run.name);
        plugin.Open(nullptr, /*force=*/true);
        IKXEncoder* encoder = plugin.GetEncoder();
        if (encoder && run.settings)
            encoder->SetInfo(L"Settings", run.settings);
        plugin.SetFilenamesInEncoder({}, KXString(path), true, false);
        EXPECT_TRUE(encoder && EncodeAll(*encoder, {}, pcm)) << KXString(run.name);
    };

    std::vector<std::jthread> threads;
    // Two threads share each entry of the table, as i / 2 picks it, and write to a file of their
    // own named after i. Clearing the vector joins them before the files are read.
    for (size_t i = 0; i < 2 * std::size(runs); ++i)
    {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 3; ++round)
                encode(runs[i / 2], m_Folder / std::to_string(i));
        });
    }
    threads.clear();

    for (size_t i = 0; i < 2 * std::size(runs); ++i)
    {
        const std::string path = m_Folder / std::to_string(i);
        if (runs[i / 2].lossless)
        {
            EXPECT_TRUE(DecodePcm(path, 16) == pcm) << KXString(runs[i / 2].name);
        }
        else
        {
            EXPECT_GT(DecodePcm(path, 16).size(), pcm.size() / 2) << KXString(runs[i / 2].name);
        }
    }
    // File 2 comes from entry 2 / 2 = 1, FLAC with Ogg switched on: the setting must reach that
    // encoder although plain FLAC runs beside it.
    EXPECT_EQ(Probe(m_Folder / "2", "codec_name"), "flac");
    EXPECT_EQ(ReadFile(m_Folder / "2").substr(0, 4), "OggS");
}

TEST_F(Loader, AHundredLoadsAndUnloadsLeaveNothing)
{
    m_Library.Unload();
    const auto countDescriptors = [] {
        // The iterator holds a descriptor of its own, which is counted both before and after and
        // so cancels out.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto descriptors = countDescriptors();
    for (int round = 0; round < 100; ++round)
    {
        CEncoderPlugin plugin(round % 2 ? EncoderNames::kFlac : EncoderNames::kWav);
        ASSERT_TRUE(plugin.Open(nullptr, /*force=*/true));
        plugin.SetFilenamesInEncoder({}, KXString(m_strOutput), true, false);
        ASSERT_TRUE(EncodeAll(*plugin.GetEncoder(), {}, "four"));
    }
    // RTLD_NOLOAD yields a handle only if the library is still in memory, so null proves that the
    // last unload took effect.
    EXPECT_FALSE(dlopen(BuiltPath("Plugins/libKXEncoder.dylib").c_str(), RTLD_LAZY | RTLD_NOLOAD));
    EXPECT_EQ(countDescriptors(), descriptors);
}

TEST_F(Emulator, EncodesAFileAndReportsEveryFifthPercent)
{
    // Twenty-five reads of 4 percent, from a header without a block align.
    const PcmFormat format = {24, 3, 8000};
    const std::string pcm = MakePcm(format, 50'000);
    // Bytes 32 and 33 hold the block align. With zero there, the frame size has to come from
    // channels and bits: 3 * 24 / 8 = 9 bytes.
    ASSERT_TRUE(StartRun(MakeWave(format, pcm).replace(32, 2, 2, '\0')));
    ASSERT_TRUE(m_Log.WaitForEnd());
    EXPECT_THAT(m_Log.m_aryCalls, ElementsAre("20%", "40%", "60%", "80%", "100%", "finished"));
    EXPECT_TRUE(DecodePcm(m_strOutput, format) == pcm);

    m_Log.m_aryCalls.clear();
    ASSERT_TRUE(StartRun(MakeWave(format, "")));
    ASSERT_TRUE(m_Log.WaitForEnd());
    EXPECT_THAT(m_Log.m_aryCalls, ElementsAre("100%", "finished"));

    EXPECT_FALSE(StartRun("no wave"));
}

TEST_F(Emulator, AFinishThatFailsAfterTheLastBlockIsAFailure)
{
    // Everything fits but the AIFF pad byte that the finish adds.
    CEncoderPlugin aiff(EncoderNames::kAiff);
    ASSERT_TRUE(aiff.Open(&m_Log, /*force=*/true));
    WriteFile(m_strSource, MakeWave({8, 1, 8000}, std::string(1001, '\x80')));
    // The AIFF header takes 54 bytes and the audio 1001. An odd length calls for one byte more,
    // the 1056th, and that one no longer fits.
    const FileSizeLimit limit(54 + 1001);
    ASSERT_TRUE(aiff.StartFileInput(KXString(m_strSource), KXString(m_strOutput), true, false));
    ASSERT_TRUE(m_Log.WaitForEnd());
    EXPECT_THAT(m_Log.m_aryCalls, ElementsAre("100%", "failed -1 Encoding error", "finished"));
}

TEST_F(Emulator, ACancelledRunFailsAndThenFinishes)
{
    // Hours of silence that take no room on the disk.
    std::string header = MakeWave({}, "");
    // The last four header bytes are the length of the audio. Set to the maximum, it lets the run
    // read on to the end of the enlarged file.
    WriteFile(m_strSource, header.replace(header.size() - 4, 4, "\xFF\xFF\xFF\xFF"));
    std::filesystem::resize_file(m_strSource, 4'000'000'000);

    for (const bool close : {false, true})
    {
        m_Log.m_aryCalls.clear();
        ASSERT_TRUE(m_Plugin.StartFileInput(KXString(m_strSource), KXString(m_strOutput), true, false));
        // Both calls must return only after the run has ended, since the log is read right away
        // without waiting. Close comes second because the plug-in has to stay open for the first
        // round. A progress call of 0% may or may not have come first.
        close ? m_Plugin.Close() : m_Plugin.StopFileInput();
        std::erase(m_Log.m_aryCalls, "0%");
        EXPECT_THAT(m_Log.m_aryCalls, ElementsAre("failed -1 Encoding error", "finished"));
    }
}

TEST_F(Emulator, FramesOfLessThanAByteAreRefusedNotReadOverAgain)
{
    // Without a block align, two channels of one bit make frames of a quarter byte.
    CEncoderPlugin wav(EncoderNames::kWav);
    ASSERT_TRUE(wav.Open(&m_Log, /*force=*/true));
    // The frame size worked out from 2 channels of 1 bit rounds down to zero bytes, and a reader
    // advancing by that would never get ahead.
    WriteFile(m_strSource, MakeWave({1, 2, 8000}, std::string(4000, '\x5A')).replace(32, 2, 2, '\0'));
    ASSERT_TRUE(wav.StartFileInput(KXString(m_strSource), KXString(m_strOutput), true, false));
    ASSERT_TRUE(m_Log.WaitForEnd());
    EXPECT_THAT(m_Log.m_aryCalls, ElementsAre("100%", "failed -1 Encoding error", "finished"));
    // At most the header, with none of the audio.
    EXPECT_FALSE(std::filesystem::exists(m_strOutput) && std::filesystem::file_size(m_strOutput) > 44);
}

TEST_F(Emulator, GivesAppleLosslessTheFileInWaveOrderWithItsSpeakers)
{
    struct Source
    {
        PcmFormat format;
        uint32_t mask; // None, or that of the extensible format.
        // For each decoded position, the channel of the source that belongs there. A 4 at the end
        // means that the fifth source channel comes out last.
        std::vector<size_t> decoded;
    };
    // A 6.1 with side surrounds has its back centre ahead of them in WAVE, and behind them where ffmpeg decodes.
    const Source sources[] = {
        {{16, 6, 48000}, 0, {0, 1, 2, 3, 4, 5}},
        {{16, 7, 48000, false, true}, 0x70F, {0, 1, 2, 3, 5, 6, 4}},
    };
    for (const Source& source : sources)
    {
        CEncoderPlugin alac(EncoderNames::kAlac);
        ASSERT_TRUE(alac.Open(&m_Log, /*force=*/true));
        m_Log.m_aryCalls.clear();
        const std::string pcm = MakePcm(source.format, 5000, Signal::Noise);
        std::string wave = MakeWave(source.format, pcm);
        // The speaker mask of the extensible header starts at byte 40. 0x70F names front left,
        // right and centre, low frequency, back centre and both sides.
        if (source.mask != 0)
            wave.replace(40, sizeof source.mask, reinterpret_cast<const char*>(&source.mask), sizeof source.mask);
        WriteFile(m_strSource, wave);
        ASSERT_TRUE(alac.StartFileInput(KXString(m_strSource), KXString(m_strOutput), true, false));
        ASSERT_TRUE(m_Log.WaitForEnd());
        EXPECT_EQ(m_Log.m_aryCalls.back(), "finished");

        const size_t sampleBytes = 2, frameBytes = source.decoded.size() * sampleBytes;
        std::string expected;
        // Rebuilds each frame in the decoder's order. With seven channels a frame has 14 bytes,
        // and its bytes 10 to 13 move ahead of bytes 8 and 9.
        for (size_t frame = 0; frame < pcm.size(); frame += frameBytes)
        {
            for (const size_t channel : source.decoded)
                expected += pcm.substr(frame + channel * sampleBytes, sampleBytes);
        }
        EXPECT_TRUE(DecodePcm(m_strOutput, source.format) == expected) << source.format;
    }
}
