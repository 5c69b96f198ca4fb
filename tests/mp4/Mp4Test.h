#pragma once

#include "mp4/CMp4File.h"
#include "mp4/base/CContainerAtom.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <list>

namespace test
{

// The bytes of atoms, written out without the library.
std::string Hex(std::string_view digits); // Blanks are passed over.
std::string Words(std::initializer_list<uint32_t> words);
std::string Zeros(size_t count);
std::string Atom(std::string_view type, const std::string& body = {});
std::string Full(std::string_view type, const std::string& body = {}); // Version 0, no flags.
std::string Large(std::string_view type, uint64_t size);               // The header alone.
std::string Handler(std::string_view type);
std::string Data(uint32_t dataType, const std::string& payload);
std::string SoundEntry(std::string_view type, const std::string& rest = {}, uint32_t channels = 2,
                       uint32_t version = 0);
std::string VideoEntry(std::string_view type, const std::string& rest = {}, uint32_t height = 9);

// A track of equal samples, one to a chunk.
struct Track
{
    std::vector<uint32_t> offsets = {};
    const char* handler = "soun";
    uint32_t sampleSize = 4;
    bool inThisFile = true;
    std::string entry = {};           // Its one sample description, if any.
    std::vector<uint32_t> sizes = {}; // One for each sample, in place of sampleSize.
    std::string location = {};        // Of its data, with its terminator.
};
std::string MakeTrack(const Track& track);
std::string MakeMovie(const std::string& rest);
extern const std::string kFileType; // 16 bytes.

// The message of the Exception that the work throws, or nothing.
std::string Thrown(const std::function<void()>& work);
std::string Dump(const CAtom& atom, int detail = 0);

// The first descendant of each type in turn, as in "udta/meta/ilst". Throws when it is missing or of another class.
template <class Class = CAtom>
Class& At(CAtom& root, std::string_view path = {})
{
    CAtom* atom = &root;
    while (!path.empty())
    {
        const std::string_view type = path.substr(0, path.find('/'));
        atom = dynamic_cast<CContainerAtom&>(*atom).FindChild(operator""_4cc(type.data(), type.size()));
        if (!atom)
            throw std::runtime_error("no " + std::string(type));
        path.remove_prefix(std::min(path.size(), type.size() + 1));
    }
    return dynamic_cast<Class&>(*atom);
}

class Mp4Test : public testing::Test
{
protected:
    // A reader over the bytes, and the first atom in them. Both last as long as the test.
    CGeneralReader& Stream(const std::string& bytes);
    template <class Class = CAtom>
    Class& Parse(const std::string& bytes, std::string_view path = {})
    {
        m_aryParsed.push_back(CAtom::Read(Stream(bytes), nullptr, CAtom::kUnlimited));
        if (!m_aryParsed.back())
            throw std::runtime_error("no atom");
        return At<Class>(*m_aryParsed.back(), path);
    }
    std::string Written(CAtom& atom);

    // Opens, reads and verifies the test's file.
    bool Load(CMp4File& file) const;
    // Where the library puts its own.
    static std::vector<std::string> ListTemporaryFiles();

    Host m_Host;
    TempFolder m_Folder;
    std::string m_strPath = m_Folder / "file.mp4";

private:
    std::list<CGeneralReader> m_aryReaders;
    std::vector<std::unique_ptr<CAtom>> m_aryParsed;
};

} // namespace test
