/*
 * Builds test files in memory and opens them for the tag tests. The string builders nest from the
 * inside out: frames go into a tag, a tag into a chunk, and chunks into a RIFF or RF64 file, with
 * sizes taken from the strings passed in. WatchedStream hands its calls to a real file but counts
 * bytes and cuts reads and writes short at limits a test can change while the stream is open.
 */
#include "tests/tags/TagFixtures.h"

#include "core/services/Services.h"

#include <algorithm>
#include <cerrno>
#include <random>

namespace test
{

std::string Little(uint64_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>(value >> (8 * i));
    return text;
}

std::string Big(uint64_t value, int bytes)
{
    const std::string little = Little(value, bytes);
    return {little.rbegin(), little.rend()};
}

// Four bytes of seven bits each, highest first, so 257 becomes 0 0 2 1. The value must stay below
// 268435456, as higher bits are dropped.
std::string Synchsafe(size_t value)
{
    std::string text;
    for (int shift = 21; shift >= 0; shift -= 7)
        text += static_cast<char>(value >> shift & 0x7F);
    return text;
}

// The length is also the seed, so equal lengths give equal bytes on each run. The extra word
// covers a length that is no multiple of eight.
std::string Noise(size_t bytes)
{
    std::mt19937_64 random(bytes);
    std::vector<uint64_t> words(bytes / sizeof(uint64_t) + 1);
    std::ranges::generate(words, std::ref(random));
    return {reinterpret_cast<const char*>(words.data()), bytes};
}

KXBuffer ToBuffer(std::string_view bytes)
{
    return CopyBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string ToString(const KXBuffer& buffer)
{
    return std::string(AsText(AsBytes(buffer)));
}

std::string Frame(int version, std::string_view id, std::string_view body, int formatFlags)
{
    const std::string sizeAndFlags =
        version == 2 ? Big(body.size(), 3)
                     : (version == 3 ? Big(body.size(), 4) : Synchsafe(body.size())) + Big(formatFlags, 2);
    return std::string(id) + sizeAndFlags + std::string(body);
}

std::string Tag(int version, std::string_view frames, size_t padding, int flags)
{
    // The size counts the padding but not the ten-byte tag header.
    return "ID3" + Little(version, 2) + Little(flags, 1) + Synchsafe(frames.size() + padding) + std::string(frames) +
           std::string(padding, '\0');
}

std::string Chunk(std::string_view id, std::string_view body)
{
    return std::string(id) + Little(body.size(), 4) + std::string(body) + std::string(body.size() % 2, '\0');
}

std::string FormatFields(int tag, int channels, int rate, int bits)
{
    const int blockAlign = channels * bits / 8;
    return Little(tag, 2) + Little(channels, 2) + Little(rate, 4) + Little(rate * blockAlign, 4) +
           Little(blockAlign, 2) + Little(bits, 2);
}

std::string CDFormatChunk()
{
    return Chunk("fmt ", FormatFields(WAVE_FORMAT_PCM, 2, 44100, 16));
}

std::string Riff(std::string_view chunks)
{
    return "RIFF" + Little(chunks.size() + 4, 4) + "WAVE" + std::string(chunks);
}

std::string Rf64(std::string_view chunks, uint64_t dataBytes, std::string_view spare, int tableLength)
{
    // 40 is the 4 bytes of "WAVE", the 8-byte ds64 header and its 28 fixed bytes: three 8-byte
    // numbers and the table length.
    const std::string sizes = Little(40 + spare.size() + chunks.size(), 8) + Little(dataBytes, 8) + Little(0, 8);
    return "RF64\xFF\xFF\xFF\xFFWAVE" + Chunk("ds64", sizes + Little(tableLength, 4) + std::string(spare)) +
           std::string(chunks);
}

std::string DataChunk64(std::string_view audio)
{
    return Chunk("data", audio).replace(4, 4, Little(kChunkSizeUnknown, 4));
}

WatchedStream::WatchedStream(const std::string& path) : m_pFile(CreateGenericReader(KXString(path)))
{
    EXPECT_TRUE(m_pFile->Open());
}

int WatchedStream::Read(void* buffer, int bytes)
{
    // With m_nUnreadableFrom at 52 and the position at 44, a request for 400 bytes gets 8; at or
    // past the limit it gets 0.
    const int read =
        m_pFile->Read(buffer, static_cast<int>(std::clamp<long long>(m_nUnreadableFrom - GetPosition(), 0, bytes)));
    m_nBytesRead += read;
    return read;
}

int WatchedStream::Write(const void* data, int bytes)
{
    if (m_nWrites++ == m_nFailingWrite)
        bytes /= 2;
    const int room = static_cast<int>(std::clamp<long long>(m_nDiskBytes - GetPosition(), 0, bytes));
    const int written = m_pFile->Write(data, room);
    m_nBytesWritten += written;
    // Set after the inner write, which may change errno itself. A write that was merely halved
    // above does not get this error.
    if (room < bytes)
        errno = ENOSPC;
    return written;
}

int WaveTest::Open(CWAVInfo& wave, bool onlyPCM, bool allChunks) const
{
    return wave.Open(KXString(m_strPath), onlyPCM, allChunks);
}

int WaveTest::OpenBytes(CWAVInfo& wave, std::string_view bytes, bool onlyPCM, bool allChunks) const
{
    WriteFile(m_strPath, bytes);
    return Open(wave, onlyPCM, allChunks);
}

std::string WaveTest::Field(CWAVInfo& wave, const wchar_t* name)
{
    KXString value;
    return wave.Get(name, value) ? value.ToUTF8() : "(none)";
}

std::string WaveTest::ReadAudio(CWAVInfo& wave)
{
    std::string audio(std::max(wave.GetDataBytes(), 0LL), '\0');
    long long bytes = 0;
    // Asking for LLONG_MAX blocks relies on ReadBlocks to stop where the data ends, as the buffer
    // holds no more.
    EXPECT_EQ(wave.ReadBlocks(audio.data(), 0, LLONG_MAX, &bytes, /*restorePosition=*/false), 0);
    return audio.substr(0, bytes);
}

std::string WaveTest::ChunkOrder(const CWAVInfo& wave)
{
    std::string order;
    for (const CIFFChunk& chunk : wave.GetChunks())
        order += (order.empty() ? "" : "|") + Little(chunk.m_nID, 4);
    return order;
}

} // namespace test
