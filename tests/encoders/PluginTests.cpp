/*
 * Drives the encoders of the built plugin library through IKXEncoder and checks what they report,
 * register and write. Two tables steer much of it: kKinds holds the facts expected of the encoders
 * on offer, and kLossless the settings and formats whose samples must come back bit for bit. A
 * typical test creates an encoder by index, gives it settings and a destination, starts it with a
 * format, feeds PCM, finishes, and then reads or decodes m_strOutput. Two tests do without the
 * fixture: one looks at table positions, the other loads the library itself under another program
 * folder. The last test calls the WAV and AIFF writers directly.
 */
#include "core/app/COptionsHelper.h"
#include "core/app/CProcessInfo.h"
#include "core/containers/KXStringArray.h"
#include "encoders/writers/AIFFCreator.h"
#include "tests/encoders/PluginTest.h"
#include "tests/support/FileSizeLimit.h"

#include <array>
#include <bit>
#include <dlfcn.h>
#include <sys/mman.h>
#include <thread>

using namespace test;
using namespace std::string_literals;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

namespace
{

// Splitting at the bar gives whole settings because a bar inside a value is written as %7C. The
// caller compares the pieces in any order, so a test does not depend on how the encoder sorts
// them.
std::vector<std::string> SplitSettings(const std::string& settings)
{
    KXStringArray items;
    items.InitFromList(KXString(settings), L"|");
    std::vector<std::string> texts;
    for (const KXString& item : items)
        texts.push_back(item.ToUTF8());
    return texts;
}

// One row is checked both against what the encoder answers and against what registration stores.
// The figures are text because Info() gives text, so "0" and "" are different answers.
struct Kind
{
    int index;
    const char* name;
    const char* extension;
    const char* bitrate;
    const char* streaming;
    const char* configurable;
    bool options; // What Options() answers when no window can open.
};

constexpr Kind kKinds[] = {
    {0, "Monkey's Audio (APE)", "ape", "900", "0", "1", true},
    {2, "Uncompressed Wave", "wav", "1411200", "1", "1", false},
    {3, "MP3 Encoder", "mp3", "165", "1", "1", true},
    {4, "External Encoder", "", "1440", "0", "2", true},
    {6, "FLAC Encoder", "flac", "900", "0", "1", true},
    {9, "AIFF Encoder", "aif", "1411200", "1", "0", false},
    {10, "Apple Lossless Audio Codec (ALAC)", "m4a", "900", "0", "0", false},
    {11, "DSD", "dsf", "5644", "0", "1", true},
};

// One row is one parameter of the LosslessEncoder tests. It has to be a combination that the
// encoder accepts, since those tests assert that encoding succeeds.
struct Lossless
{
    int index;
    const wchar_t* settings;
    PcmFormat format;
};

// An empty format stands for PcmFormat's defaults. The APE row is not extensible, because that
// encoder refuses an extensible record, as ARefusedFormatLeavesTheDestinationAlone checks.
constexpr Lossless kLossless[] = {
    {ENCODER_INDEX_FLAC, L"", {}},
    {ENCODER_INDEX_FLAC, L"Ogg=1|Verify=1", {.bits = 24, .channels = 3, .extensible = true}},
    {ENCODER_INDEX_WAV, L"", {.bits = 24, .extensible = true}},
    {ENCODER_INDEX_APE, L"", {24, 2}},
    {ENCODER_INDEX_AIFF, L"", {}},
    {ENCODER_INDEX_AIFF, L"", {24, 2}},
    {ENCODER_INDEX_AIFF, L"", {32, 1}},
    {ENCODER_INDEX_ALAC, L"", {}},
    {ENCODER_INDEX_ALAC, L"", {.bits = 24, .channels = 1, .extensible = true}},
    {ENCODER_INDEX_ALAC, L"", {32, 2}},
};

struct LosslessEncoder : PluginTest, testing::WithParamInterface<Lossless>
{};

using Plugin = PluginTest;

} // namespace

TEST_F(Plugin, CreatesAndRegistersEachEncoderAtItsIndex)
{
    // A value left from before must not survive registration: Stale is set to 1, and after
    // DllRegisterServer a fresh helper has to fall back to the default 0.
    COptionsHelper(L"Plugins\\Encoders\\FLAC Encoder", true).Set(L"Stale", 1);
    EXPECT_EQ(Call("DllRegisterServer"), 0);
    EXPECT_EQ(COptionsHelper(L"Plugins\\Encoders\\FLAC Encoder", true).Get(L"Stale", 0), 0);

    for (const Kind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        const Encoder encoder = Create(kind.index);
        // The odd capitals check that keys are matched without regard to case.
        EXPECT_EQ(Info(*encoder, L"dISPLAY nAME"), kind.name);
        EXPECT_EQ(Info(*encoder, L"Estimated Bitrate"), kind.bitrate);
        EXPECT_EQ(Info(*encoder, L"Streaming"), kind.streaming);
        EXPECT_EQ(Info(*encoder, L"Configurable"), kind.configurable);

        const COptionsHelper key(L"Plugins\\Encoders\\" + KXString(kind.name), /*allUsers=*/true);
        EXPECT_EQ(key.Get(L"IVersion", 0), 5);
        EXPECT_EQ(key.Get(L"Index", -1), kind.index);
        EXPECT_EQ(key.Get(L"Ext", L"?").ToUTF8(), kind.extension);
        EXPECT_EQ(key.Get(L"Version", L"?"), L"1.0.1");
        EXPECT_EQ(key.Get(L"Path", L"?").ToUTF8(), BuiltPath("Plugins/libKXEncoder.dylib"));
    }
    // These are the gaps between the indices in kKinds, and one number beyond either end. Each has
    // to give no encoder rather than a neighbouring one.
    for (const int index : {-1, 1, 5, 7, 8, 12})
        EXPECT_FALSE(CreateBare(index)) << index;

    // Settings saved under the key must go too. They are written through a helper made without the
    // second argument, and the loop below wants no child key left for either value of it.
    COptionsHelper(L"Plugins\\Encoders\\FLAC Encoder").Set(L"Settings", L"Quality=1");
    EXPECT_EQ(Call("DllUnregisterServer"), 0);
    for (const bool allUsers : {true, false})
    {
        KXStringArray names;
        COptionsHelper(L"Plugins\\Encoders", allUsers).GetChildren(names);
        EXPECT_EQ(names.GetCount(), 0);
    }
}

// Windows live on the main thread only: elsewhere none opens and nothing is written.
TEST_F(Plugin, OptionsOffTheMainThreadChangeNothing)
{
    for (const Kind& kind : kKinds)
    {
        SCOPED_TRACE(kind.name);
        const Encoder encoder = Create(kind.index, L"Quality=9|SampleRate=1|Compression=5");
        const std::string before = Info(*encoder, L"Settings");
        // Starts as the opposite of what is expected, so the check fails if the thread never
        // stores an answer. The join comes before the read, so the two threads do not touch it at
        // once.
        bool answer = !kind.options;
        std::thread([&] { answer = encoder->Options(); }).join();
        EXPECT_EQ(answer, kind.options);
        EXPECT_EQ(Info(*encoder, L"Settings"), before);
    }
}

// A pointer to a virtual function holds its offset in the table, on some processors plus 1.
template <class Operation>
int GetPosition(Operation operation)
{
    // The first of the two words is the byte offset, and the division drops the extra 1. With
    // 8-byte pointers, position 2 is held as 16 or 17, and both give 2.
    return static_cast<int>(std::bit_cast<std::array<uintptr_t, 2>>(operation)[0] / sizeof(void*));
}

// A host built elsewhere reaches the encoder, and the encoder the host's callback, by place in the table: the
// callback's later operation comes after the three that every host has.
TEST(PluginInterfaces, OperationsKeepTheirPositions)
{
    EXPECT_THAT((std::vector{GetPosition(&IKXEncoder::StartFileBased), GetPosition(&IKXEncoder::Options),
                             GetPosition(&IKXEncoder::SetInfo)}),
                testing::ElementsAre(2, 7, 10));
    EXPECT_THAT((std::vector{GetPosition(&IKXEncoderCallback::OnEncodeFinished),
                             GetPosition(&IKXEncoderCallback::OnEncodeFailed),
                             GetPosition(&IKXEncoderCallback::OnEncodeProgress),
                             GetPosition(&IKXEncoderCallback::OnOptionsAccepted)}),
                testing::ElementsAre(0, 1, 2, 3));
}

// Without the host's product information Monkey's Audio and DSD are not offered, and nothing else is lost.
TEST(PluginWithoutHost, OffersNeitherMonkeysAudioNorDsd)
{
    const TempFolder noSiblings;
    // The folder has to be changed before the library is loaded and attached, so that the encoders
    // are created with nothing of the host's beside them.
    CreateProcessInfo()->SetProgramFolder(KXString(noSiblings.Path()));
    void* library = dlopen(BuiltPath("Plugins/libKXEncoder.dylib").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    EXPECT_EQ(reinterpret_cast<int (*)(HINSTANCE)>(dlsym(library, "Attach"))(1), 0);

    auto* create = reinterpret_cast<CreateEncoderFunction*>(dlsym(library, "CreateEncoder"));
    std::vector<int> offered;
    for (int index = 0; index < ENCODER_INDEX_COUNT; ++index)
    {
        // The encoder is destroyed at the end of each round. None may outlive the dlclose below,
        // since its destructor is code inside the library.
        if (const std::unique_ptr<IKXEncoder> encoder(create(index, nullptr)); encoder)
            offered.push_back(index);
    }
    EXPECT_THAT(offered, testing::ElementsAre(2, 3, 4, 6, 9, 10));
    dlclose(library);
}

TEST_F(Plugin, SettingsLieOverTheDefaultsAndReadBackAsWritten)
{
    const Encoder encoder = CreateBare(ENCODER_INDEX_FLAC);
    EXPECT_EQ(Info(*encoder, L"Settings"), "");
    EXPECT_EQ(Info(*encoder, L"Auto Config For"), "-1");
    EXPECT_EQ(Info(*encoder, L"No Such Key"), "");
    EXPECT_FALSE(encoder->SetInfo(L"Version", L"6"));

    // Setting the text again replaces it and does not merge: Gone must be missing from the list
    // below.
    encoder->SetInfo(L"Settings", L"Gone=1");
    // Later values win and a default keeps its own spelling: quality=1 and then QUALITY=8 read
    // back as Quality=8. A name without a value becomes "Bare=", and A=1=2 stops at the second
    // equals sign. Escapes are decoded once and written anew, so %7c returns as %7C, the plain
    // space as %20, and %2541 stays %2541 instead of collapsing into %41.
    EXPECT_TRUE(encoder->SetInfo(L"settings", L"quality=1|Bare|A=1=2|QUALITY=8|Text=a%7cb%3Dc 100%2541%C3%A9|"));
    EXPECT_THAT(SplitSettings(Info(*encoder, L"Settings")),
                UnorderedElementsAre("Quality=8", "Verify=0", "AddPB=1", "AddST=1", "Ogg=0", "Bare=", "A=1",
                                     "Text=a%7Cb%3Dc%20100%2541%C3%A9"));
}

TEST_F(Plugin, TheDestinationGetsTheExtensionOfTheSettings)
{
    // Ogg counts when it is not zero, as 2 shows, but NOHDR has to be exactly 1: with 2 the name
    // stays .wav. L16 and L24 matter only together with NOHDR=1, and L24 wins where both are set.
    const struct
    {
        int index;
        const wchar_t* settings;
        const char* destination;
    } cases[] = {
        {ENCODER_INDEX_FLAC, L"", "/x/song.flac"},
        {ENCODER_INDEX_FLAC, L"Ogg=2", "/x/song.ogg"},
        {ENCODER_INDEX_WAV, L"NOHDR=1", "/x/song.wav"},
        {ENCODER_INDEX_WAV, L"NOHDR=1|L16=1", "/x/song.l16"},
        {ENCODER_INDEX_WAV, L"NOHDR=2|L16=1", "/x/song.wav"},
        {ENCODER_INDEX_WAV, L"NOHDR=1|L16=1|L24=1", "/x/song.l24"},
    };
    for (const auto& c : cases)
    {
        const Encoder encoder = CreateBare(c.index);
        encoder->SetInfo(L"Settings", c.settings);
        // Comes after the settings, since the extension added here is taken from those the encoder
        // already holds.
        encoder->SetInfo(L"Destination Filename", L"/x/song");
        EXPECT_EQ(Info(*encoder, L"Destination Filename"), c.destination);
    }
}

TEST_P(LosslessEncoder, TakesRaggedBuffersOfAnUnknownTotalTwiceOver)
{
    const auto& [index, settings, format] = GetParam();
    const Encoder encoder = Create(index, settings);
    // Both runs use one encoder and one file. The second is much shorter, so samples or file
    // contents left over from the first would show in the comparison.
    for (const size_t frames : {30'001, 77})
    {
        const std::string pcm = MakePcm(format, frames);
        ASSERT_TRUE(EncodeAll(*encoder, format, pcm));
        EXPECT_TRUE(DecodePcm(m_strOutput, format) == pcm);
    }
}

TEST_P(LosslessEncoder, FailsOnAFullDiskAndRecovers)
{
    const auto& [index, settings, format] = GetParam();
    // On Linux /dev/full can be opened, but writes to it fail for want of space, so the failure
    // comes from writing and not from opening.
    const Encoder encoder = Create(index, settings, "/dev/full");
    const std::string pcm = MakePcm(format, 100);
    // Nothing has been started yet, so even a good buffer must be refused.
    EXPECT_FALSE(Feed(*encoder, pcm));
    EXPECT_FALSE(EncodeAll(*encoder, format, pcm));

    encoder->SetInfo(L"Destination Filename", KXString(m_strOutput));
    EXPECT_TRUE(EncodeAll(*encoder, format, pcm));

    // Abandoned in the middle of a run.
    EXPECT_TRUE(Start(*encoder, format) && Feed(*encoder, pcm));
}

// Without a prefix the tests are named LosslessEncoder.<name>/<n>, where n is the row in kLossless
// counted from 0.
INSTANTIATE_TEST_SUITE_P(, LosslessEncoder, testing::ValuesIn(kLossless));

TEST_F(Plugin, ARefusedFormatLeavesTheDestinationAlone)
{
    const PcmFormat floats = {.bits = 32, .floating = true};
    constexpr const char* kFlacBits = "FLAC takes integer samples of 8, 16 or 24 bits";
    constexpr const char* kFlacChannels = "FLAC takes 1 to 8 channels";
    constexpr const char* kFlacRates = "FLAC takes rates up to 65,535 Hz, and multiples of 10 Hz up to 655,350 Hz";
    constexpr const char* kAiffBits = "AIFF takes integer samples of up to 32 bits";
    constexpr const char* kAiffChannels = "AIFF takes 1 to 32,767 channels";
    constexpr const char* kAlacBits = "Apple Lossless takes integer samples of 16, 20, 24 or 32 bits";
    constexpr const char* kAlacChannels = "Apple Lossless takes 1 to 8 channels";
    constexpr const char* kApeBits = "Monkey's Audio takes integer samples of 8, 16 or 24 bits";
    constexpr const char* kApeChannels = "Monkey's Audio takes one or two channels";
    constexpr const char* kNoRate = "the format gives no sample rate";
    // Rows sit just past a limit where they can: 65,536 Hz is over 65,535 and no multiple of 10,
    // while 2,822,400 is a multiple of 10 but over 655,350. The widest rows use 8 bits, so that a
    // frame of 65,535 channels still fits the 16-bit nBlockAlign.
    const struct
    {
        int index;
        PcmFormat format;
        const char* error;
    } cases[] = {
        {ENCODER_INDEX_FLAC, floats, kFlacBits},
        {ENCODER_INDEX_FLAC, {.bits = 16, .floating = true, .extensible = true}, kFlacBits},
        {ENCODER_INDEX_FLAC, {.bits = 32}, kFlacBits},
        {ENCODER_INDEX_FLAC, {.rate = 0}, kFlacRates},
        {ENCODER_INDEX_FLAC, {.channels = 0}, kFlacChannels},
        {ENCODER_INDEX_FLAC, {.channels = 9}, kFlacChannels},
        {ENCODER_INDEX_FLAC, {.rate = 2822400}, kFlacRates},
        {ENCODER_INDEX_FLAC, {.rate = 65536}, kFlacRates},
        {ENCODER_INDEX_AIFF, floats, kAiffBits},
        {ENCODER_INDEX_AIFF, {.bits = 64, .extensible = true}, kAiffBits},
        {ENCODER_INDEX_AIFF, {.rate = 0}, kNoRate},
        {ENCODER_INDEX_AIFF, {.channels = 0}, kAiffChannels},
        {ENCODER_INDEX_AIFF, {.bits = 8, .channels = 32768}, kAiffChannels},
        {ENCODER_INDEX_AIFF, {.bits = 8, .channels = 65535}, kAiffChannels},
        {ENCODER_INDEX_ALAC, floats, kAlacBits},
        {ENCODER_INDEX_ALAC, {.bits = 32, .floating = true, .extensible = true}, kAlacBits},
        {ENCODER_INDEX_ALAC, {.bits = 8}, kAlacBits},
        {ENCODER_INDEX_ALAC, {.bits = 28}, kAlacBits},
        {ENCODER_INDEX_ALAC, {.rate = 0}, kNoRate},
        {ENCODER_INDEX_ALAC, {.channels = 0}, kAlacChannels},
        {ENCODER_INDEX_ALAC, {.channels = 9}, kAlacChannels},
        {ENCODER_INDEX_APE, floats, kApeBits},
        {ENCODER_INDEX_APE, {.bits = 32}, kApeBits},
        {ENCODER_INDEX_APE,
         {.bits = 16, .extensible = true},
         "Monkey's Audio takes a plain format record, not an extensible one"},
        {ENCODER_INDEX_APE, {.rate = 0}, kNoRate},
        {ENCODER_INDEX_APE, {.channels = 0}, kApeChannels},
        {ENCODER_INDEX_APE, {.bits = 8, .channels = 3}, kApeChannels},
    };
    // One file serves for all the refusals and is read once at the end, so an encoder that opened
    // it for writing before checking the format would be caught.
    WriteFile(m_strOutput, "precious");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << ": " << c.format);
        const Encoder encoder = Create(c.index);
        EXPECT_FALSE(encoder->StartBufferBased(nullptr, 0));
        EXPECT_FALSE(Start(*encoder, c.format, 1'000'000));
        EXPECT_EQ(Info(*encoder, L"Last Error"), c.error);
    }
    const tWAVEFORMATEX mpeg = {WAVE_FORMAT_MPEG, 2, 44100, 0, 0, 16, 0};
    const Encoder wav = Create(ENCODER_INDEX_WAV);
    EXPECT_FALSE(wav->StartBufferBased(&mpeg, 0));
    EXPECT_EQ(Info(*wav, L"Last Error"), "WAV takes integer and floating-point samples");
    EXPECT_EQ(ReadFile(m_strOutput), "precious");
}

TEST_F(Plugin, FlacRefusesStepsOutOfTurnWithoutHarmingTheRun)
{
    const Encoder encoder = Create(ENCODER_INDEX_FLAC);
    EXPECT_FALSE(encoder->FinishBufferBased());

    const std::string pcm = MakePcm({}, 9000);
    // The cut at 20,001 bytes falls inside a 16-bit sample, so the encoder has to keep the odd
    // byte until the next Feed.
    ASSERT_TRUE(Start(*encoder, {}, std::ssize(pcm)) && Feed(*encoder, pcm.substr(0, 20'001)));
    // A second Start during a run must fail without replacing the format: the rest of the 16-bit
    // data still follows and has to decode unchanged.
    EXPECT_FALSE(Start(*encoder, {24, 6}, 100'000'000));
    EXPECT_EQ(Info(*encoder, L"Last Error"), "settings error");
    ASSERT_TRUE(Feed(*encoder, pcm.substr(20'001) + "cut") && encoder->FinishBufferBased());
    EXPECT_TRUE(DecodePcm(m_strOutput, 16) == pcm);

    EXPECT_FALSE(Feed(*encoder, pcm));
    EXPECT_THAT(Info(*encoder, L"Last Error"), HasSubstr("(state: FLAC__STREAM_ENCODER_UNINITIALIZED)"));
}

TEST_F(Plugin, FlacWithoutATotalHasPaddingButNoSeekTable)
{
    ASSERT_TRUE(EncodeAll(*Create(ENCODER_INDEX_FLAC), {}, MakePcm({}, 44100 * 4)));
    const std::string blocks = Output({"metaflac", "--list", m_strOutput});
    // 44,100 * 4 = 176,400 frames. Nobody announced that number, so it can only reach the header
    // once the run has ended.
    EXPECT_THAT(blocks, HasSubstr("total samples: 176400\n"));
    EXPECT_THAT(blocks, HasSubstr("(PADDING)\n  is last: true\n  length: 4096\n"));
    EXPECT_THAT(blocks, testing::Not(HasSubstr("SEEKTABLE")));
}

TEST_F(Plugin, HeadersAndPadBytesAreExact)
{
    const auto encode = [this](int index, const wchar_t* settings, const PcmFormat& format, const std::string& pcm) {
        const std::string path = m_Folder / "new/folder/out";
        EXPECT_TRUE(EncodeAll(*Create(index, settings, path), format, pcm));
        return ReadFile(path);
    };
    // The extensible input gets a plain header: format tag 1, 24,000 bytes a second (8000 * 3) and
    // 3 bytes a frame. The s suffix keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(encode(ENCODER_INDEX_WAV, L"", {.bits = 24, .channels = 1, .rate = 8000, .extensible = true}, "abc"),
              "RIFF\x27\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1F\0\0\xC0\x5D\0\0\3\0\x18\0data\3\0\0\0abc"s);
    // AIFF stores 8-bit samples signed, so 80 FF 00 becomes 00 7F 80, each less 128. The last zero
    // pads three bytes of samples to an even length.
    EXPECT_EQ(encode(ENCODER_INDEX_AIFF, L"", {8, 1, 44100}, "\x80\xFF\x00"s),
              "FORM\0\0\0\x31"
              "AIFFCOMM\0\0\0\x12\0\1\0\0\0\3\0\x08\x40\x0E\xAC\x44\0\0\0\0\0\0"
              "SSND\0\0\0\x0B\0\0\0\0\0\0\0\0\x00\x7F\x80\0"s);
    // Offset 20 is the start of the COMM fields: the channels in two bytes, then the frames in
    // four. 32,767 bytes are one frame of the most channels allowed.
    EXPECT_EQ(encode(ENCODER_INDEX_AIFF, L"", {8, 32767, 44100}, std::string(32767, 'x')).substr(20, 6),
              "\x7F\xFF\0\0\0\1"s);
    EXPECT_EQ(encode(ENCODER_INDEX_WAV, L"L16=1", {}, "abcde").substr(44), "badce");
    // The swap goes by the width of the format, not by the setting's name: with 24-bit samples L16
    // reverses threes, abc to cba, and leaves the unfinished gh alone. The 32-bit samples below
    // are not swapped.
    EXPECT_EQ(encode(ENCODER_INDEX_WAV, L"NOHDR=1|L16=1", {24, 1}, "abcdefgh"), "cbafedgh");
    EXPECT_EQ(encode(ENCODER_INDEX_WAV, L"NOHDR=1|L24=1", {32, 1}, "abcdefgh"), "abcdefgh");
}

TEST_F(Plugin, APadByteWithoutRoomFailsTheFinishAndClosesTheFile)
{
    const Encoder encoder = Create(ENCODER_INDEX_AIFF);
    ASSERT_TRUE(Start(*encoder, {8, 1}) && Feed(*encoder, std::string(1001, '\x80')));
    {
        // The header takes 54 bytes, 12 + 26 + 16. With 1001 bytes of samples the file is then at
        // its limit, and the pad byte is the one write that fails.
        const FileSizeLimit limit(54 + 1001);
        EXPECT_FALSE(encoder->FinishBufferBased());
    }
    // The failed finish has already closed the file, so this one has nothing to do. The size below
    // shows that the pad byte was not added late.
    EXPECT_TRUE(encoder->FinishBufferBased());
    EXPECT_EQ(ReadFile(m_strOutput).size(), 54u + 1001);
}

TEST_F(Plugin, AWriteThatTheHeaderCouldNotCountIsRefusedWhole)
{
    // Address space only: a refused buffer is never touched.
    constexpr int64_t kSpace = int64_t{1} << 32;
    auto* zeros =
        static_cast<uint8_t*>(mmap(nullptr, kSpace, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(zeros, MAP_FAILED);
    uint8_t samples[1000] = {};

    CWAVCreator wave;
    ASSERT_EQ(wave.CreateWAV(KXString(m_strOutput), {}, -1), 0);
    EXPECT_EQ(wave.WritePCMData(samples, 1000), 0);
    // The RIFF size is 36 plus the samples. Here 36 + 1000 + (2^32 - 36 - 1000) is exactly 2^32,
    // one more than 32 bits can hold.
    EXPECT_EQ(wave.WritePCMData(zeros, kSpace - 36 - 1000), -1);
    EXPECT_EQ(wave.FinalizeWAV(), 0);
    EXPECT_EQ(DecodePcm(m_strOutput, 16).size(), 1000u);

    AIFFCreator aiff;
    ASSERT_EQ(aiff.CreateAIFF(KXString(m_strOutput), {}, kSpace), 0);
    EXPECT_EQ(aiff.WritePCMData(samples, 1000), 0);
    // The same sum with the 46 bytes that an AIFF header has after its FORM size, 54 - 8. A
    // refused write must leave the count alone, so the file still closes with its first 1000
    // bytes.
    EXPECT_EQ(aiff.WritePCMData(zeros, kSpace - 46 - 1000), -1);
    EXPECT_EQ(aiff.FinalizeAIFF(), 0);
    EXPECT_EQ(DecodePcm(m_strOutput, 16).size(), 1000u);
    munmap(zeros, kSpace);
}
