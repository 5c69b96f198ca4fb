#include "audio/ByteOrder.h"
#include "encoders/CApeEncoder.h"
#include "tests/support/Signals.h"
#include "tests/encoders/EncoderFixture.h"

using namespace test;
using ApeEncoder = EncoderFixture<CApeEncoder>;

namespace
{

template <typename T>
T ReadField(const std::string& path, size_t offset)
{
    return LoadLittleEndian<T>(reinterpret_cast<const uint8_t*>(ReadFile(path).data()) + offset);
}

constexpr size_t kSeekTableBytesOffset = 16;
constexpr size_t kLevelOffset = 52;

} // namespace

TEST_F(ApeEncoder, WritesTheChosenLevelAndReplacesAnyOther)
{
    const std::string pcm = MakePcm(Signal::Music, 24, 2, 5000);
    for (const auto& [setting, level] : {std::pair{1000, 1000}, {4000, 4000}, {5000, 2000}, {2500, 2000}, {0, 2000}})
    {
        m_Encoder.SetInfo(L"Settings", KXString("Compression=" + std::to_string(setting)));
        ASSERT_TRUE(Encode(MakeFormat(24, 2, 96000), pcm));
        EXPECT_EQ(ReadField<uint16_t>(m_strPath, kLevelOffset), level);
    }
    EXPECT_TRUE(DecodePcm(m_strPath, 24) == pcm);
}

TEST_F(ApeEncoder, SizesTheSeekTableForAFifthMoreThanAnnounced)
{
    constexpr int64_t kFrameBytes = 73728 * 4;
    for (const auto& [total, entries] :
         {std::pair<int64_t, uint32_t>{100 * kFrameBytes, 121}, {10000 * kFrameBytes, 12001}, {-1, 58255}})
    {
        ASSERT_TRUE(Encode(MakeFormat(16, 2, 44100), "four", total));
        EXPECT_EQ(ReadField<uint32_t>(m_strPath, kSeekTableBytesOffset), 4 * entries);
    }
}

TEST_F(ApeEncoder, FailsWithoutAStartAndOnAnExtensibleRecord)
{
    EXPECT_FALSE(Feed("four"));
    EXPECT_FALSE(m_Encoder.FinishBufferBased());
    EXPECT_FALSE(m_Encoder.StartBufferBased(nullptr, -1));

    CAudioFormat format;
    format.SetExtensible(true);
    EXPECT_FALSE(m_Encoder.StartBufferBased(&format, -1));
    EXPECT_FALSE(Feed("four"));
    EXPECT_FALSE(m_Encoder.FinishBufferBased());
    EXPECT_FALSE(Exists(m_strPath));
}
