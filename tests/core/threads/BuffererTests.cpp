/*
 * Pushes bytes through the buffering writers and checks that the output matches the input, or that
 * Close reports the loss. MemoryBufferer collects each batch in a string in place of a file, while
 * the last test writes through real streams. Output is compared after Close, since the last bytes
 * may be written only then.
 */
#include "core/services/IKXReader.h"
#include "core/services/Services.h"
#include "core/threads/CBufferer.h"
#include "tests/support/Files.h"
#include "tests/support/Host.h"

#include <gtest/gtest.h>

namespace
{

constexpr int kRing = CBuffererBase::kRingBytes;

std::string MakeBytes(int count)
{
    std::string bytes(count, 0);
    uint32_t state = 1;
    for (char& byte : bytes)
        byte = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
    return bytes;
}

class MemoryBufferer : public CBuffererBase
{
public:
    explicit MemoryBufferer(EModes mode = MODE_WRITE) : CBuffererBase(mode) {}

    std::string m_strOutput;
    std::vector<int> m_aryBatches;
    bool m_bValid = true;
    size_t m_nFailingBatch = 0;

protected:
    bool GetFileValid() override { return m_bValid; }
    void CloseFile() override {}

    int WriteFile(const void* data, int count) override
    {
        m_strOutput.append(static_cast<const char*>(data), count);
        m_aryBatches.push_back(count);
        // Batches count from 1, so the default 0 never matches. The data is stored before the
        // short count is returned, so the output is complete even for the failing batch.
        return m_aryBatches.size() == m_nFailingBatch ? count - 1 : count;
    }
};

TEST(KXCircleBuffer, HoldsItsSizeAndWraps)
{
    KXMemoryCircleBuffer ring(5, /*extra=*/true);
    // The sixth byte stays zero and ends the string for EXPECT_STREQ.
    unsigned char bytes[6] = {};
    ring.Add("abcd", 4);
    EXPECT_EQ(ring.Get(bytes, 4, /*consume=*/true), 4);
    ring.Add("vwxyz", 5);
    EXPECT_EQ(ring.GetFreeBytes(), 0);
    EXPECT_EQ(ring.Get(bytes, 5, /*consume=*/false), 5);
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), "vwxyz");
    EXPECT_EQ(ring.Get(nullptr, 5, /*consume=*/true), 0);
    EXPECT_EQ(ring.GetPendingBytes(), 5);
    EXPECT_EQ(KXMemoryCircleBuffer(5, /*extra=*/false).GetFreeBytes(), 4);
}

TEST(CBufferer, DeliversEveryByteInOrderAndInLargeBatches)
{
    const std::string bytes = MakeBytes(5 * kRing + 17);
    MemoryBufferer bufferer;
    bufferer.Start();
    int position = 0;
    for (; position < 200'000; ++position)
        bufferer.Write(&bytes[position], 1);
    bufferer.Write(nullptr, 0);
    bufferer.Write(&bytes[position], static_cast<int>(bytes.size()) - position);

    ASSERT_TRUE(bufferer.Close());
    EXPECT_TRUE(bufferer.m_strOutput == bytes);
    // The last batch is whatever remained at Close and may be smaller than kBatchBytes.
    bufferer.m_aryBatches.pop_back();
    for (const int batch : bufferer.m_aryBatches)
        EXPECT_GE(batch, CBuffererBase::kBatchBytes);

    bufferer.Write("late", 4);
    EXPECT_FALSE(bufferer.Close());
}

TEST(CBufferer, CloseReportsEveryLossAndNothingHangs)
{
    const std::string bytes = MakeBytes(3 * kRing);
    // Ten bytes test a small write. Three rings cannot fit at once, so Write must not wait for
    // room that a stopped or failing writer never makes.
    for (const int count : {10, 3 * kRing})
    {
        MemoryBufferer shortWrite;
        MemoryBufferer invalid;
        MemoryBufferer holding(CBuffererBase::MODE_HOLD);
        MemoryBufferer cancelled;
        shortWrite.m_nFailingBatch = 1;
        invalid.m_bValid = false;
        for (MemoryBufferer* bufferer : {&shortWrite, &invalid, &holding, &cancelled})
        {
            bufferer->Start();
            if (bufferer == &cancelled)
                bufferer->Stop();
            bufferer->Write(bytes.data(), count);
            EXPECT_FALSE(bufferer->Close());
        }
        EXPECT_EQ(std::ssize(shortWrite.m_strOutput), count);
        EXPECT_EQ(invalid.m_strOutput + holding.m_strOutput, "");
    }
}

TEST(CReaderBufferer, WritesAStreamAndFailsOnAFullDisk)
{
    const test::Host host;
    const test::TempFolder folder;
    const std::string bytes = MakeBytes(kRing + 5);

    const std::unique_ptr<IKXReader> stream(CreateGenericReader(KXString(folder / "out")));
    ASSERT_TRUE(stream && stream->Create());
    CReaderBufferer borrowing(CBuffererBase::MODE_WRITE, stream.get(), /*owned=*/false);
    borrowing.Write(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_TRUE(borrowing.Close());
    EXPECT_TRUE(stream->GetIsOpen());
    EXPECT_TRUE(test::ReadFile(folder / "out") == bytes);

    // Opening /dev/full succeeds and writing to it fails for lack of space, so the loss has to
    // show up in Close.
    IKXReader* full = CreateGenericReader(L"/dev/full");
    EXPECT_TRUE(full->Open());
    CReaderBufferer owning(CBuffererBase::MODE_WRITE, full, /*owned=*/true);
    owning.Write("x", 1);
    EXPECT_FALSE(owning.Close());
}

} // namespace
