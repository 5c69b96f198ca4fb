#include "host/app/WaveTrailer.h"

#include "audio/ByteOrder.h"

#include <algorithm>
#include <fstream>

namespace
{

constexpr size_t kIDBytes = 4;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kBlankCheckBytes = 4096;

// Taggers append these without a chunk around them, or leave the chunk's size wrong.
constexpr std::string_view kTagMarks[] = {"ID3", "id3 ", "TAG", "APETAGEX", "LIST"};

// The end of the chunk or tag that begins here, or -1 when there is none. A second data chunk is audio.
int64_t FindEnd(std::ifstream& file, int64_t position, int64_t fileEnd)
{
    uint8_t header[kChunkHeaderBytes];
    file.clear();
    if (!file.seekg(position).read(reinterpret_cast<char*>(header), sizeof header))
        return -1;

    const std::string_view text(reinterpret_cast<const char*>(header), sizeof header);
    if (std::ranges::any_of(kTagMarks, [&](std::string_view mark) { return text.starts_with(mark); }))
        return fileEnd;

    const bool hasID = std::all_of(header, header + kIDBytes, [](uint8_t c) { return c >= ' ' && c <= '~'; });
    const int64_t end = position + std::ssize(header) + LoadLittleEndian<uint32_t>(header + kIDBytes);
    return hasID && !text.starts_with("data") && end <= fileEnd ? end : -1;
}

} // namespace

int64_t CountStrayBytes(const std::string& path, int64_t audioEnd, int64_t fileEnd)
{
    std::ifstream file(path, std::ios::binary);
    for (int64_t position = audioEnd;;)
    {
        // Not every writer pads a chunk of odd length.
        int64_t end = FindEnd(file, position, fileEnd);
        if (end < 0)
            end = FindEnd(file, position + 1, fileEnd);
        if (end < 0)
            return fileEnd - position;
        position = end;
    }
}

bool GetIsBlank(const std::string& path, int64_t from)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(from);
    char block[kBlankCheckBytes];
    while (file.read(block, sizeof block) || file.gcount() > 0)
    {
        if (std::any_of(block, block + file.gcount(), [](char c) { return c != 0; }))
            return false;
    }
    return file.eof();
}
