/*
 * Tests unpacking of zip and tar.xz archives, gzip streams and the zlib decompressor against files
 * made on the spot. Python scripts build the archives in a temporary folder, which lets a test
 * write entries that ordinary tools would not. CArchiveHelper::UnpackFile then unpacks them into a
 * folder beside them, and the test looks at the result and the files on disk. Damaged input has to
 * end in a plain failure, not in short data reported as whole.
 */
#include "core/app/HostHelpers.h"
#include "core/services/IKXZLib.h"
#include "core/services/Services.h"
#include "core/text/KXCharacterHelper.h"
#include "tests/support/Host.h"
#include "tests/support/Process.h"

#include <gmock/gmock.h>
#include <optional>
#include <sys/stat.h>

namespace
{

// Goes before the script of each test. It changes to the folder given as argument, so scripts use
// relative names. Tar entries get mode 6777, set-user and set-group bits included, to show what
// unpacking takes away. For links the third value of an entry is the target, not the content.
constexpr const char* kMakeArchives = R"(
import io, os, sys, tarfile, zipfile
os.chdir(sys.argv[1])
def tar(name, *entries):
    with tarfile.open(name, 'w:xz') as archive:
        for kind, path, content in entries:
            info = tarfile.TarInfo(path)
            info.type, info.mode = kind, 0o6777
            if kind == F: info.size = len(content)
            else: info.linkname = content
            archive.addfile(info, io.BytesIO(content.encode()))
def zip(name, *entries):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as archive:
        for path, content in entries: archive.writestr(path, content)
F, D, S, H = tarfile.REGTYPE, tarfile.DIRTYPE, tarfile.SYMTYPE, tarfile.LNKTYPE
)";

class Unpack : public testing::Test
{
protected:
    void Make(const std::string& script) { test::Python(kMakeArchives + script, {m_Folder.Path()}); }

    bool UnpackInto(const std::string& archive, const std::string& folder)
    {
        return CArchiveHelper::UnpackFile(KXString(m_Folder / archive), KXString(m_Folder / folder));
    }

    std::string Read(const std::string& name) { return test::ReadFile(m_Folder / name); }

    test::TempFolder m_Folder;
    test::Host m_Host;
};

// Nothing when the stream reports an error.
std::optional<std::string> ReadAll(IKXZLibStream* opened)
{
    // Takes ownership of the stream, which must not be null.
    const std::unique_ptr<IKXZLibStream> stream(opened);
    std::string bytes;
    char block[1000];
    int count = 0;
    while ((count = stream->Read(block, sizeof(block))) > 0)
        bytes.append(block, count);
    // Read gives 0 at a proper end and a negative count for an error. Bytes read before an error
    // are dropped.
    return count == 0 ? std::optional(bytes) : std::nullopt;
}

TEST_F(Unpack, ZipAndTarKeepFoldersProgramsAndInnerLinks)
{
    Make(R"(
zip('a.zip', ('empty/', ''), ('bin/lame', 'zip' * 50000), ('\u00e9.txt', 'accent'))
tar('a.tar.xz', (D, './', ''), (F, './bin/lame', 'tar'), (S, 'lib/link', '../bin/lame'), (H, 'same', 'bin/lame'))
)");
    ASSERT_TRUE(UnpackInto("a.zip", "new/out/"));
    EXPECT_EQ(Read("new/out/bin/lame").size(), 150000u);
    EXPECT_EQ(Read("new/out/é.txt"), "accent");
    EXPECT_TRUE(test::Exists(m_Folder / "new/out/empty"));

    // Unpacks over the first result, so the 150000 bytes of bin/lame must give way to "tar".
    ASSERT_TRUE(UnpackInto("a.tar.xz", "new/out"));
    EXPECT_EQ(Read("new/out/bin/lame") + Read("new/out/lib/link") + Read("new/out/same"), "tartartar");
    struct stat status = {};
    stat((m_Folder / "new/out/bin/lame").c_str(), &status);
    // The mask covers the special bits, the owner's rights and the write rights of group and
    // others. Of 6777 only the owner's 0700 may remain.
    EXPECT_EQ(status.st_mode & 07722, 0700u);
}

// Bytes that are no UTF-8 stay the bytes of the name.
TEST_F(Unpack, FindsItsFilesInAFolderWhoseNameIsNoUTF8)
{
    const std::string folder = "d\xE9j\xE0/";
    const auto path = [&](const char* name) {
        return KXString(KXCharacterHelper::DecodeFileSystemName(m_Folder / folder + name));
    };
    test::WriteFile(m_Folder / folder + "in", test::Output({"gzip"}, "gzip"));
    const std::unique_ptr<IKXZLib> zlib(CreateZLib());
    IKXZLibStream* opened = zlib->OpenGZipFile(path("in"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ReadAll(opened) == "gzip");

    Make(R"(os.chdir(b'd\xe9j\xe0'); zip('a.zip', ('f', 'zip')))");
    ASSERT_TRUE(CArchiveHelper::UnpackFile(path("a.zip"), path("out/")));
    EXPECT_EQ(Read(folder + "out/f"), "zip");
}

TEST_F(Unpack, NothingLandsOrLeadsOutsideTheFolder)
{
    test::WriteFile(m_Folder / "outside/victim", "mine");
    // The ways out are parent folders, absolute paths, and links that the archive or the folder
    // already has. In 7 the link a/up leads to out/outside, which is inside, but a hard link to it
    // one level higher would lead outside. In 6 the target passes through a link to the folder
    // itself.
    Make(R"(
victim = os.path.abspath('outside/victim')
zip('0', ('../outside/victim', 'x'))
tar('1', (F, 'a/../../outside/victim', 'x'))
tar('2', (F, victim, 'x'))
tar('3', (S, 'link', '../outside'), (F, 'link/victim', 'x'))
tar('4', (S, 'link', victim))
tar('5', (H, 'link', '../outside/victim'))
tar('6', (S, 'here', '.'), (S, 'link', 'here/../outside'))
tar('7', (S, 'a/up', '../outside'), (H, 'link', 'a/up'))
tar('8', (tarfile.FIFOTYPE, 'link', ''))
tar('9', (F, 'planted/victim', 'x'))
tar('over', (F, 'planted file', 'x'))
os.mkdir('out')
os.symlink('../outside', 'out/planted')
os.symlink(victim, 'out/planted file')
)");
    for (int index = 0; index <= 9; ++index)
    {
        EXPECT_FALSE(UnpackInto(std::to_string(index), "out")) << index;
        EXPECT_FALSE(test::Exists(m_Folder / "out/link")) << index;
    }
    // A link standing where the file itself goes is replaced, not followed, so this succeeds and
    // the victim keeps its text.
    EXPECT_TRUE(UnpackInto("over", "out"));
    EXPECT_EQ(Read("outside/victim"), "mine");
}

TEST_F(Unpack, DamagedArchivesFail)
{
    Make(R"(
noise = os.urandom(100000).hex()
zip('good.zip', ('a', noise))
tar('good.xz', (F, 'a', noise))
)");
    for (const char* name : {"good.zip", "good.xz"})
    {
        std::string bytes = Read(name);
        test::WriteFile(m_Folder / "cut", bytes.substr(0, bytes.size() / 2));
        // One bit differs and the length is right, so only decoding or a checksum can notice.
        bytes[bytes.size() / 2] ^= 1;
        test::WriteFile(m_Folder / "flipped", bytes);
        EXPECT_FALSE(UnpackInto("cut", "out")) << name;
        EXPECT_FALSE(UnpackInto("flipped", "out")) << name;
    }

    test::WriteFile(m_Folder / "page", "<html>Not found</html>");
    test::WriteFile(m_Folder / "empty", "");
    for (const char* name : {"page", "empty", "absent"})
        EXPECT_FALSE(UnpackInto(name, "out")) << name;
    // The archive is good, but "page" is a file and cannot hold a folder.
    EXPECT_FALSE(UnpackInto("good.zip", "page/out"));
}

TEST_F(Unpack, GZipStreamsTellACleanEndFromDamage)
{
    // 199,999 digits and the line break are 200,000 bytes, exactly 200 blocks of ReadAll, so the
    // end falls on a block's edge.
    const std::string text = test::Python("import os; print(os.urandom(100000).hex()[1:])");
    const std::string packed = test::Output({"gzip"}, text);
    std::string badChecksum = packed;
    // A gzip member ends with a four-byte checksum and a four-byte length; the sixth byte from the
    // end is in the checksum.
    badChecksum[packed.size() - 6] ^= 1;

    const std::unique_ptr<IKXZLib> zlib(CreateZLib());
    // Members that follow each other are joined, and zeros behind the last are padding. A single
    // byte of another member is damage, as is a missing last byte.
    for (const auto& [input, expected] : std::initializer_list<std::pair<std::string, std::optional<std::string>>>{
             {packed, text},
             {packed + packed + std::string(9, '\0'), text + text},
             {test::Output({"gzip"}), ""},
             {packed.substr(0, packed.size() - 1), std::nullopt},
             {packed + packed.substr(0, 1), std::nullopt},
             {badChecksum, std::nullopt},
             {text, std::nullopt}})
    {
        test::WriteFile(m_Folder / "in", input);
        EXPECT_TRUE(ReadAll(zlib->OpenGZipMemory(input.data(), static_cast<int>(input.size()))) == expected);
        EXPECT_TRUE(ReadAll(zlib->OpenGZipFile(KXString(m_Folder / "in"))) == expected) << input.size();
    }
    EXPECT_FALSE(zlib->OpenGZipFile(KXString(m_Folder / "absent")));
}

TEST_F(Unpack, TheDecompressorWantsAWholeStreamAndEnoughRoom)
{
    const std::string packed = test::Python("import sys, zlib; sys.stdout.buffer.write(zlib.compress(b'ab' * 50))");
    const std::unique_ptr<IKXZLib> zlib(CreateZLib());
    const std::unique_ptr<IKXZLibDecompressor> decompressor(zlib->CreateDecompressor());
    char output[200];
    // The room goes in as the space in output and comes back as the number of bytes written.
    const auto inflate = [&](size_t inputBytes, int room) {
        return decompressor->Decompress(packed.data(), static_cast<int>(inputBytes), output, &room) ? room : -1;
    };
    EXPECT_EQ(inflate(packed.size(), 200), 100);
    EXPECT_EQ(std::string_view(output + 96, 4), "abab");
    EXPECT_EQ(inflate(packed.size(), 99), -1);
    // A zlib stream ends with its checksum, so the output would be complete here, yet the stream
    // is not.
    EXPECT_EQ(inflate(packed.size() - 1, 200), -1);
}

} // namespace
