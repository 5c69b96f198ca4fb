/*
 * Runs one reader interface against plain files, a pipe and a local HTTP server, checking the
 * returned counts and positions and what GetInfo tells after a failure. Make builds the reader
 * from a path or URL and keeps it in the fixture, where Read and Info reach it. The file tests
 * interleave reads, writes and seeks, since all of these share one position that has to hold even
 * when data is read ahead. The HTTP tests cover redirects, failing statuses and servers that stop
 * answering.
 */
#include "core/services/IKXReader.h"
#include "core/services/Services.h"
#include "tests/support/Host.h"
#include "tests/support/HttpServer.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using testing::HasSubstr;
using testing::Not;

namespace
{

class Reader : public testing::Test
{
protected:
    // Destroys the reader made before, so a reference from an earlier call must not be used
    // afterwards.
    IKXReader& Make(const std::string& name)
    {
        m_pReader.reset(CreateGenericReader(KXString(name)));
        return *m_pReader;
    }

    std::string Read(int bytes)
    {
        std::string data(bytes, '\0');
        // Shortens the string to what was delivered, so an end or a failure shows as a short or
        // empty one. Read has to return no negative count, which resize would take for a huge
        // size.
        data.resize(m_pReader->Read(data.data(), bytes));
        return data;
    }

    std::string Info(const wchar_t* name) { return KXString(m_pReader->GetInfo(name)).ToUTF8(); }

    test::Host m_Host;
    test::TempFolder m_Folder;
    // The space makes the URL form need %20, which the reader has to decode. Built from m_Folder,
    // so it has to be declared after it.
    const std::string m_strFile = m_Folder / "a b";
    KXReaderPtr m_pReader;
};

} // namespace

TEST_F(Reader, WritesSeeksReadsAndCutsAFileWithoutLoadingCurl)
{
    IKXReader& file = Make("file://" + m_Folder.Path() + "/a%20b");
    // A reader that has never opened anything is neither open nor closed.
    EXPECT_FALSE(file.Open() || file.GetIsOpen() || file.GetIsClosed());
    test::WriteFile(m_strFile, "what was there before");
    ASSERT_TRUE(file.Create());
    EXPECT_EQ(Info(IKXReader::kInfoError), "");
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.GetSize(), 10);
    // From 10 back 4 is 6, and 1 on is 7. The seek before the start fails with -1 and leaves the
    // position at 7, so the read that follows gets 789.
    EXPECT_EQ(file.Seek(-4, IKXReader::SeekEnd), 6);
    EXPECT_EQ(file.Seek(1, IKXReader::SeekCurrent), 7);
    EXPECT_EQ(file.Seek(-1, IKXReader::SeekBegin), -1);
    EXPECT_EQ(Read(100), "789");
    EXPECT_FALSE(file.GetIsStreaming());
    EXPECT_TRUE(file.Close() && file.GetIsClosed());
    EXPECT_EQ(file.Write("x", 1), 0);

    ASSERT_TRUE(file.Open());
    EXPECT_EQ(Read(2), "01");
    // The read has moved the position to 2. The write goes there, and the cut at 4 drops the rest.
    EXPECT_EQ(file.Write("ab", 2), 2);
    EXPECT_TRUE(file.SetEndOfFile());

    // Opens again without a Close in between. A refused write reports 0 bytes and not -1.
    ASSERT_TRUE(file.OpenReadOnly());
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_FALSE(file.SetEndOfFile());
    EXPECT_EQ(test::ReadFile(m_strFile), "01ab");
    // The map covers the whole process, so this holds only as long as nothing run earlier in it
    // has loaded the library.
    EXPECT_THAT(test::ReadFile("/proc/self/maps"), Not(HasSubstr("libcurl")));
}

TEST_F(Reader, OpensAnUnwritableFileForReadingButNoFolder)
{
    // Linux refuses to open a running program for writing, so Open has to fall back to reading.
    ASSERT_TRUE(Make("/proc/self/exe").Open());
    EXPECT_EQ(Read(4), "\177ELF");
    EXPECT_FALSE(Make(m_Folder.Path()).Open());
    EXPECT_EQ(Info(IKXReader::kInfoError), strerror(EISDIR));
}

TEST_F(Reader, ReportsAWriteThatFailsHalfWay)
{
    IKXReader& file = Make(m_strFile);
    ASSERT_TRUE(file.Create());
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit small = {4, before.rlim_max};
    // By default this signal ends the process. Ignored, it lets the write past the limit fail with
    // EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int written = file.Write("0123456789", 10);
    // Kept at once, as later calls may change errno. The limit is lifted before the checks because
    // it applies to any file the process writes, reports included.
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(written, 4);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Info(IKXReader::kInfoError), strerror(EFBIG));
}

TEST_F(Reader, CloseEndsAReadThatWaitsForAPipe)
{
    ASSERT_EQ(mkfifo(m_strFile.c_str(), S_IRWXU), 0);
    // Opening for both directions does not wait for a peer on Linux. It also keeps a writer on the
    // pipe, so the reader never sees an end and has to wait for the other 97 bytes.
    const int writer = open(m_strFile.c_str(), O_RDWR);
    IKXReader& pipe = Make(m_strFile);
    ASSERT_TRUE(pipe.Open() && pipe.GetIsStreaming() && pipe.GetSize() < 0);

    auto read = std::async(std::launch::async, [&] { return Read(100); });
    EXPECT_EQ(write(writer, "abc", 3), 3);
    int waiting = 0;
    // Nothing left in the pipe means that the reader has taken the three bytes. Closing earlier
    // could end the read before it had them.
    EXPECT_TRUE(test::WaitUntil([&] { return ioctl(writer, FIONREAD, &waiting) == 0 && waiting == 0; }));
    pipe.Close();
    EXPECT_EQ(read.get(), "abc");
    close(writer);
}

TEST_F(Reader, StreamsTheLastAnswerOfARedirectAsItWasSent)
{
    test::HttpServer server;
    // The body is not really gzip, so it can only arrive intact if the stream does not decode it.
    const std::string url = server.Serve("/new", {.headers = {"content-encoding:gzip"}, .body = "0123456789"});
    IKXReader& stream = Make(server.Serve("/old", test::Redirect("/new")));
    ASSERT_TRUE(stream.Open());
    EXPECT_EQ(Info(IKXReader::kInfoLocation), url);
    // Only the headers of the last answer are listed, none of the redirect. The header sent
    // without a space after its colon gets one here.
    EXPECT_EQ(Info(IKXReader::kInfoAllHeaders), "Connection: close\ncontent-encoding: gzip\nContent-Length: 10");
    EXPECT_EQ(Info(IKXReader::kInfoContentEncoding), "gzip");
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(Read(4), "0123");
    EXPECT_EQ(stream.GetPosition(), 4);
    // A stream cannot go back. The failed seek leaves the position at 4, so the rest follows
    // without a gap.
    EXPECT_EQ(stream.Seek(0, IKXReader::SeekBegin), -1);
    EXPECT_EQ(Read(100), "456789");
    EXPECT_EQ(Info(IKXReader::kInfoError), "");

    Make(url).SetParameters(L"USE_CACHE|1|HTTPREQUEST_TYPE|HEAD");
    ASSERT_TRUE(m_pReader->Open());
    // The size comes from the headers, as an answer to HEAD has no body.
    EXPECT_EQ(m_pReader->GetSize(), 10);
    EXPECT_EQ(server.Requests().back().method, "HEAD");
}

TEST_F(Reader, FailsToOpenWithTheStatusKept)
{
    test::HttpServer server;
    test::WriteFile(m_Folder / "secret", "x");
    // The third case redirects to itself and has to be given up at some point. The fourth points
    // to an existing local file, which must not be opened: the status stays at 302 and no byte is
    // read.
    const std::pair<test::HttpResponse, const char*> cases[] = {
        {{.status = 304}, "304"},
        {{.status = 503}, "503"},
        {test::Redirect("/"), "302"},
        {test::Redirect("file://" + (m_Folder / "secret")), "302"},
    };
    for (const auto& [response, status] : cases)
    {
        EXPECT_FALSE(Make(server.Serve("/", response)).Open());
        EXPECT_EQ(Info(IKXReader::kInfoStatusCode), status);
        EXPECT_NE(Info(IKXReader::kInfoError), "");
        EXPECT_EQ(Read(1), "");
    }
}

TEST_F(Reader, GivesUpOnASilentServer)
{
    test::HttpServer server;
    Make(server.Serve("/", {.silent = true})).SetTimeout(50);
    EXPECT_FALSE(m_pReader->Open());

    ASSERT_TRUE(Make(server.Serve("/", {.body = "0123456789", .cutAfter = 0, .stall = true})).Open());
    // Set only once the stream is open, so it has to apply to the wait for a body that never
    // comes. In the first case the wait is for the answer itself.
    m_pReader->SetTimeout(50);
    EXPECT_EQ(Read(10), "");
    EXPECT_THAT(Info(IKXReader::kInfoError), HasSubstr("in time"));
}

namespace
{

// The read calls that the process has made so far.
long long CountReadCalls()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    long long count = -1;
    // The file holds pairs of a name and a number, and count keeps the number read last when the
    // loop stops at its name.
    while (io >> field >> count && field != "syscr:")
        ;
    return count;
}

} // namespace

// As a walk over chunk headers does: the small reads cost few system calls, and what the stream reads is what the file
// holds, also after a write, a seek back or a change through another descriptor.
TEST_F(Reader, ReadsSmallPiecesAheadAndStaysTrueToTheFile)
{
    constexpr int kPieces = 100'000;
    constexpr int kPieceBytes = 10;
    std::string bytes(kPieces * kPieceBytes, '\0');
    // The multiple of 7 alone would repeat every 256 bytes. The second term shifts it slowly, so
    // that data from a wrong place is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    test::WriteFile(m_strFile, bytes);

    IKXReader& file = Make(m_strFile);
    ASSERT_TRUE(file.Open());
    const long long before = CountReadCalls();
    for (int piece = 0; piece < kPieces; ++piece)
    {
        const long long position = static_cast<long long>(piece) * kPieceBytes;
        // Each read takes 8 of 10 bytes, so every piece but the first needs a seek over the 2 that
        // remain.
        ASSERT_TRUE(file.GetPosition() == position || file.Seek(position, IKXReader::SeekBegin) == position);
        ASSERT_EQ(Read(8), bytes.substr(position, 8));
    }
    // A million bytes in fewer than 100 calls means over 10,000 bytes a call, so seeks within the
    // data read ahead must not throw it away.
    EXPECT_LT(CountReadCalls() - before, 100);

    EXPECT_EQ(file.Seek(-10, IKXReader::SeekEnd), kPieces * kPieceBytes - 10);
    EXPECT_EQ(Read(100), bytes.substr(bytes.size() - 10));
    EXPECT_EQ(file.Seek(4, IKXReader::SeekBegin), 4);
    EXPECT_EQ(Read(2), bytes.substr(4, 2));
    // The reader stands at 6 although more has been read ahead. The write has to land at 6, and 7
    // bytes on is 13, where the next read has to continue.
    EXPECT_EQ(file.Write("written", 7), 7);
    EXPECT_EQ(file.GetPosition(), 13);
    EXPECT_EQ(Read(3), bytes.substr(13, 3));
    EXPECT_EQ(file.Seek(6, IKXReader::SeekBegin), 6);
    EXPECT_EQ(Read(7), "written");
    EXPECT_EQ(file.Seek(-7, IKXReader::SeekCurrent), 6);
    EXPECT_TRUE(Read(1 << 17) == "written" + bytes.substr(13, (1 << 17) - 7));

    test::WriteFile(m_strFile, "changed");
    // The file was changed behind the reader's back and is now 7 bytes long. After the seek
    // nothing kept from before may be returned.
    EXPECT_EQ(file.Seek(0, IKXReader::SeekBegin), 0);
    EXPECT_EQ(Read(100), "changed");
    EXPECT_TRUE(file.Close());
}
