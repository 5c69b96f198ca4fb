/*
 * Writes the container front to back and then its front again. Open fills the place of descriptor,
 * header and seek table with zeros, AddFrame notes where a frame starts and appends its data, and
 * Finish returns to write the tables, whose contents are complete only then. The number of seek
 * entries is fixed at construction, since the frames lie right behind them. The digest takes in
 * the frame data as stored, then header and seek table, in that order.
 */
#include "codecs/ape/FileWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace APE
{

namespace
{

constexpr uint16_t kFileVersion = 3990;
constexpr uint32_t kDescriptorBytes = 52;
constexpr uint32_t kHeaderBytes = 24;
constexpr uint16_t kDecoderMakesWaveHeader = 32;
constexpr size_t kWordBytes = 4;

size_t CountSeekEntries(const WaveFormat& format, int level, int64_t maxAudioBytes)
{
    // Some decoders look for a tag 128 bytes before the end, and fail on a shorter file.
    constexpr int64_t kMinEntries = 16;
    constexpr int64_t kMaxBlocks = std::numeric_limits<uint32_t>::max();
    const int64_t blocks =
        maxAudioBytes < 0 ? kMaxBlocks : std::min(maxAudioBytes / format.GetBlockBytes(), kMaxBlocks);
    // The added entry is for a last frame that is not full: an unknown length at the extra high
    // level gives 14563 + 1. The minimum of 16 puts 76 + 64 = 140 bytes ahead of the first frame.
    return static_cast<size_t>(std::max(blocks / GetBlocksPerFrame(level) + 1, kMinEntries));
}

// Stores the low byte first. The type of the value sets the width of the field, so another
// argument type would shift all fields after it.
template <typename T>
void Append(std::vector<uint8_t>& bytes, T value)
{
    for (size_t i = 0; i < sizeof value; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
}

} // namespace

FileWriter::FileWriter(const WaveFormat& format, int level, int64_t maxAudioBytes)
    : m_Format(format), m_nLevel(level), m_arySeekTable(CountSeekEntries(format, level, maxAudioBytes))
{
    MD5Init(&m_Digest);
}

Status FileWriter::Open(const char* path)
{
    m_pFile.reset(std::fopen(path, "wbe"));
    if (!m_pFile)
        return Status::OpenFailed;
    const bool written = Write(std::vector<uint8_t>(GetFrameDataOffset())) && std::fflush(m_pFile.get()) == 0;
    return written ? Status::Ok : Status::WriteFailed;
}

Status FileWriter::AddFrame(std::span<const uint8_t> frame, uint32_t blocks)
{
    const uint64_t offset = GetFrameDataOffset() + m_nFrameDataBytes;
    // Seek entries have 32 bits. The extra word is room for the padding that Finish adds.
    if (m_nFrames == m_arySeekTable.size() || offset + frame.size() + kWordBytes > std::numeric_limits<uint32_t>::max())
    {
        errno = EFBIG;
        return Status::TooLarge;
    }
    // A frame may start inside a word: with 16 entries, a first frame of 10 bytes puts the second
    // at 150.
    m_arySeekTable[m_nFrames++] = static_cast<uint32_t>(offset);
    m_nLastFrameBlocks = blocks;
    return WriteFrameData(frame) ? Status::Ok : Status::WriteFailed;
}

Status FileWriter::Finish()
{
    constexpr uint8_t kPadding[kWordBytes] = {};
    // Two bytes left over get two zeros, and none left over gets a whole word of four. Either way
    // nothing stays unwritten.
    if (!WriteFrameData({kPadding, kWordBytes - m_aryUnwritten.size()}))
        return Status::WriteFailed;

    const std::vector<uint8_t> tables = MakeHeaderAndSeekTable();
    std::array<uint8_t, MD5_DIGEST_LENGTH> digest;
    MD5Update(&m_Digest, tables.data(), tables.size());
    MD5Final(digest.data(), &m_Digest);

    const bool written = std::fseek(m_pFile.get(), 0, SEEK_SET) == 0 && Write(MakeDescriptor(digest)) && Write(tables);
    // Released first, or the deleter would close the file a second time. Closing writes what is
    // still buffered, so it can fail too.
    const bool closed = std::fclose(m_pFile.release()) == 0;
    return written && closed ? Status::Ok : Status::WriteFailed;
}

uint64_t FileWriter::GetFrameDataOffset() const
{
    return kDescriptorBytes + kHeaderBytes + m_arySeekTable.size() * sizeof(uint32_t);
}

// The fields must add up to kDescriptorBytes: the version is widened to four bytes, and the size
// of the frame data takes eight.
std::vector<uint8_t> FileWriter::MakeDescriptor(std::span<const uint8_t> digest) const
{
    constexpr uint32_t kNoWaveHeader = 0;
    constexpr uint32_t kNoWaveTrailer = 0;
    std::vector<uint8_t> bytes;
    for (const uint8_t letter : {'M', 'A', 'C', ' '})
        Append(bytes, letter);
    Append<uint32_t>(bytes, kFileVersion);
    Append(bytes, kDescriptorBytes);
    Append(bytes, kHeaderBytes);
    Append(bytes, static_cast<uint32_t>(m_arySeekTable.size() * sizeof(uint32_t)));
    Append(bytes, kNoWaveHeader);
    Append(bytes, m_nFrameDataBytes);
    Append(bytes, kNoWaveTrailer);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    return bytes;
}

std::vector<uint8_t> FileWriter::MakeHeaderAndSeekTable() const
{
    std::vector<uint8_t> bytes;
    Append(bytes, static_cast<uint16_t>(m_nLevel));
    Append(bytes, kDecoderMakesWaveHeader);
    Append(bytes, GetBlocksPerFrame(m_nLevel));
    Append(bytes, m_nLastFrameBlocks);
    Append(bytes, m_nFrames);
    Append(bytes, m_Format.bitsPerSample);
    Append(bytes, m_Format.channels);
    Append(bytes, m_Format.sampleRate);
    for (const uint32_t offset : m_arySeekTable)
        Append(bytes, offset);
    return bytes;
}

// Frame data is stored in reversed words, which run on from one frame into the next. They are turned a piece at a
// time, so that no frame is held twice.
bool FileWriter::WriteFrameData(std::span<const uint8_t> bytes)
{
    constexpr size_t kPieceBytes = 64 * 1024;
    m_nFrameDataBytes += bytes.size();
    while (!bytes.empty())
    {
        const size_t taken = std::min(bytes.size(), kPieceBytes);
        m_aryUnwritten.insert(m_aryUnwritten.end(), bytes.begin(), bytes.begin() + std::ssize(bytes.first(taken)));
        bytes = bytes.subspan(taken);

        // Up to three bytes wait for the next call: 1 2 3 4 5 is written as 4 3 2 1, and 5 is
        // kept.
        const std::span words(m_aryUnwritten.data(), m_aryUnwritten.size() / kWordBytes * kWordBytes);
        for (auto word = words.begin(); word != words.end(); word += kWordBytes)
            std::reverse(word, word + kWordBytes);
        MD5Update(&m_Digest, words.data(), words.size());
        if (!Write(words))
            return false;
        m_aryUnwritten.erase(m_aryUnwritten.begin(), m_aryUnwritten.begin() + std::ssize(words));
    }
    return true;
}

bool FileWriter::Write(std::span<const uint8_t> bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), m_pFile.get()) == bytes.size();
}

} // namespace APE
