/*
 * Builds MP4 atoms as plain byte strings and runs the library on them. The builders nest: numbers
 * become big-endian words, a size and type go in front of a body, and entries, tracks and movies
 * stack up from these. The fixture saves such bytes in the test's folder, keeps readers open on
 * them, and writes atoms back out as bytes to compare.
 */
#include "tests/mp4/Mp4Test.h"

#include "core/files/KXFileSystem.h"

#include <filesystem>

namespace test
{

std::string Hex(std::string_view digits)
{
    std::string packed(digits), bytes;
    std::erase(packed, ' ');
    // An odd last digit makes a byte of its own: "123" gives 12 03.
    for (size_t i = 0; i < packed.size(); i += 2)
        bytes += static_cast<char>(std::stoi(packed.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string Words(std::initializer_list<uint32_t> words)
{
    std::string bytes;
    for (const uint32_t word : words)
    {
        for (const int shift : {24, 16, 8, 0})
            bytes += static_cast<char>(word >> shift);
    }
    return bytes;
}

std::string Zeros(size_t count)
{
    return std::string(count, '\0');
}

std::string Atom(std::string_view type, const std::string& body)
{
    // The size counts its own eight header bytes, so an empty body gives 8. A type shorter than
    // four characters makes substr throw.
    return Words({static_cast<uint32_t>(body.size() + 8)}).append(type.substr(type.size() - 4)) + body;
}

std::string Full(std::string_view type, const std::string& body)
{
    return Atom(type, Zeros(4) + body);
}

std::string Large(std::string_view type, uint64_t size)
{
    // A 32-bit size of 1 tells a reader that the 64-bit size follows the type.
    return Words({1}).append(type) + Words({static_cast<uint32_t>(size >> 32), static_cast<uint32_t>(size)});
}

std::string Handler(std::string_view type)
{
    return Full("hdlr", Zeros(4).append(type) + Zeros(12));
}

std::string Data(uint32_t dataType, const std::string& payload)
{
    return Atom("data", Words({dataType, 0}) + payload);
}

std::string SoundEntry(std::string_view type, const std::string& rest, uint32_t channels, uint32_t version)
{
    // The rate is 16.16 fixed point, and 44100 shifted by 16 passes the range of a signed int,
    // hence the unsigned literal.
    return Atom(type, Words({0, 1, version << 16, 0, channels << 16 | 16, 0, 44100u << 16}) + rest);
}

std::string VideoEntry(std::string_view type, const std::string& rest, uint32_t height)
{
    return Atom(type, Words({0, 1, 2, 3, 4, 5, 16 << 16 | height, 72, 73, 0}) + Hex("0001") + std::string(32, 'n') +
                          Hex("0018 ffff") + rest);
}

std::string MakeTrack(const Track& track)
{
    const auto count = static_cast<uint32_t>(track.offsets.size());
    std::string offsets = Words({count});
    for (const uint32_t offset : track.offsets)
        offsets += Words({offset});
    // A common size other than 0 means that no table follows. The count comes from the offsets, so
    // a table needs as many sizes as there are offsets.
    std::string sizes = Words({track.sizes.empty() ? track.sampleSize : 0, count});
    for (const uint32_t size : track.sizes)
        sizes += Words({size});
    const std::string tables = Full("stsd", Words({!track.entry.empty()}) + track.entry) +
                               Full("stts", Words({1, count, 10})) + Full("stsc", Words({1, 1, 1, 1})) +
                               Full("stsz", sizes) + Full("stco", offsets);
    const std::string place =
        Atom("dinf", Full("dref", Words({1}) + Atom("url ", Words({track.inThisFile}) + track.location)));
    // The media duration matches the 10 ticks per sample in stts: three samples last 30 ticks, 0.3
    // seconds at 100 ticks a second.
    return Atom("trak", Full("tkhd", Words({0, 0, 1, 0, 500}) + Zeros(60)) +
                            Atom("mdia", Full("mdhd", Words({0, 0, 100, 10 * count, 0})) + Handler(track.handler) +
                                             Atom("minf", place + Atom("stbl", tables))));
}

std::string MakeMovie(const std::string& rest)
{
    return Atom("moov", Full("mvhd", Words({0, 0, 1000, 500}) + Zeros(80)) + rest);
}

const std::string kFileType = Atom("ftyp", "isom" + Zeros(4));

std::string Thrown(const std::function<void()>& work)
{
    try
    {
        work();
        return {};
    }
    catch (const Exception& error)
    {
        return error.GetMessage().ToUTF8();
    }
}

std::string Dump(const CAtom& atom, int detail)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    atom.Print(detail, 0, file);
    // Closing flushes the stream and settles text and size, so both are read only afterwards. The
    // buffer is then ours to free.
    std::fclose(file);
    const std::string dump(text, size);
    std::free(text);
    return dump;
}

CGeneralReader& Mp4Test::Stream(const std::string& bytes)
{
    const std::string path = m_Folder / std::to_string(m_aryReaders.size());
    WriteFile(path, bytes);
    // A list never moves its elements, so references handed out earlier outlast later calls.
    EXPECT_TRUE(m_aryReaders.emplace_back().Open(KXString(path), /*forWriting=*/false));
    return m_aryReaders.back();
}

std::string Mp4Test::Written(CAtom& atom)
{
    const std::string path = m_Folder / "written";
    CGeneralReader out;
    EXPECT_TRUE(out.Open(KXString(path), /*forWriting=*/true));
    // The sizes are brought up to date before Put, and the bytes written must come to the same
    // total.
    const uint64_t size = atom.UpdateSize();
    atom.Put(out);
    EXPECT_EQ(out.GetPosition(), size);
    EXPECT_TRUE(out.Close(/*closeStream=*/false));
    return ReadFile(path);
}

bool Mp4Test::Load(CMp4File& file) const
{
    return file.Open(KXString(m_strPath), /*forWriting=*/false) && file.Read() && file.Verify();
}

std::vector<std::string> Mp4Test::ListTemporaryFiles()
{
    std::vector<std::string> paths;
    // The order of the entries is unspecified, and a missing folder throws.
    for (const auto& entry : std::filesystem::directory_iterator(KXFileSystem::GetDirectoryTempKX().ToUTF8()))
        paths.push_back(entry.path());
    return paths;
}

} // namespace test
