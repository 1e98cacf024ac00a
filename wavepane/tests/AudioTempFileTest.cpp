/*
 * Exercises the temporary audio file, a format header followed directly by sample data, against
 * the bytes on disk. The tests cover exact headers, size and position keeping, refused files and
 * modes, links, and the naming and clean-up of temporary files. Most of them take a name from the
 * fixture, create or write the file, close it and open it again. The fixture remembers each name
 * it hands out and removes those files after the test.
 */
#include "platform/testsupport/testsupport.h"
#include "wavepane/document/AudioTempFile.h"
#include "wavepane/document/TempFileNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of crashing.
std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TempFileTest : public ::testing::Test {
protected:
    // MakeTempFileName leaves an empty file under the name, so Create in these tests meets an
    // existing file, and the name is recorded for removal.
    std::string NewName()
    {
        char name[1024];
        EXPECT_TRUE(wavepane::MakeTempFileName(testsupport::TempDir(), name, sizeof(name)));
        made.emplace_back(name);
        return name;
    }
    void TearDown() override
    {
        // The result is ignored, since a file may already be gone.
        for (auto& n : made) ::unlink(n.c_str());
    }
    std::vector<std::string> made;
};

TEST_F(TempFileTest, HeadersAreByteExact)
{
    struct Case {
        int rate, channels, bits, mask;
        std::vector<BYTE> header;
    };
    // Fields are little-endian. 44100 Hz with 2 channels of 16 bits has 4-byte frames and 176400
    // bytes a second, 0x2B110, stored as 10 b1 02 00. The plain header is 18 bytes and has no
    // place for the mask, so masks 3 and 0 expect the same bytes. Four channels with mask 0x33
    // need the extensible form: cbSize is 0x16 = 22, so the header is 18 + 22 = 40 bytes.
    const Case cases[] = {
        {44100,
         2,
         16,
         3,
         {0x01, 0x00, 0x02, 0x00, 0x44, 0xac, 0x00, 0x00, 0x10, 0xb1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00}},
        {8000,
         1,
         8,
         4,
         {0x01, 0x00, 0x01, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {44100,
         2,
         16,
         0,
         {0x01, 0x00, 0x02, 0x00, 0x44, 0xac, 0x00, 0x00, 0x10, 0xb1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00}},
        {44100, 4, 16, 0x33, {0xfe, 0xff, 0x04, 0x00, 0x44, 0xac, 0x00, 0x00, 0x20, 0x62, 0x05, 0x00, 0x08, 0x00,
                              0x10, 0x00, 0x16, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0,    0,    0,    0,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0}},
    };
    for (const Case& c : cases) {
        const std::string name = NewName();
        CAudioTempFile f;
        ASSERT_EQ(f.Create(name.c_str(), c.rate, c.channels, c.bits, c.mask), 1);
        EXPECT_EQ(f.m_Mode, CAudioTempFile::kCreated);
        EXPECT_EQ(f.m_HeaderSize, int(c.header.size()));
        f.Close();
        EXPECT_EQ(FileBytes(name), c.header) << c.channels << " channels, mask " << c.mask;
        struct stat st;
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        // The mask drops the file type bits; what remains must let only the owner read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(TempFileTest, ReadWriteSeekAndSizes)
{
    const std::string name = NewName();
    CAudioTempFile f;
    // This format has the 40-byte header, so an offset that assumed 18 bytes would show up below.
    ASSERT_EQ(f.Create(name.c_str(), 44100, 4, 16, 0x33), 1);
    std::vector<BYTE> data(100);
    for (int i = 0; i < 100; ++i) data[size_t(i)] = BYTE(i);
    ASSERT_EQ(f.Write(data.data(), 100), 1);
    EXPECT_EQ(f.m_DataSize, 100u);
    f.Close();

    ASSERT_EQ(f.Open(name.c_str(), CAudioTempFile::kReadWrite), 1);
    EXPECT_EQ(f.m_HeaderSize, 40);
    EXPECT_EQ(f.m_DataSize, 100u);
    ASSERT_EQ(f.Seek(0), 1);
    // Seek counts from the start of the data, Tell from the start of the file.
    EXPECT_EQ(f.Tell(), 40u);
    ASSERT_EQ(f.Seek(10), 1);
    BYTE two[2] = {0xAA, 0xBB};
    ASSERT_EQ(f.Write(two, 2), 1);
    EXPECT_EQ(f.m_DataSize, 100u) << "a write inside the data keeps its size";
    // Two bytes written at 99 end at 101, one past the old size.
    ASSERT_EQ(f.Seek(99), 1);
    ASSERT_EQ(f.Write(two, 2), 1);
    EXPECT_EQ(f.m_DataSize, 101u) << "a write past the end grows it";
    // From 95 to the new size of 101 there are 6 bytes left.
    ASSERT_EQ(f.Seek(95), 1);
    BYTE buf[64];
    EXPECT_EQ(f.Read(buf, 64), 6) << "a read beyond the end returns the rest";
    // At the end of the data a read gives 0; -1 is kept for a failed read.
    EXPECT_EQ(f.Read(buf, 64), 0);
    ASSERT_EQ(f.Seek(10), 1);
    EXPECT_EQ(f.Read(buf, 2), 2);
    EXPECT_EQ(buf[0], 0xAA);
    f.Close();
    EXPECT_FALSE(f.Failed());
}

TEST_F(TempFileTest, RefusesBadHeadersAndReportsShortFiles)
{
    const std::string name = NewName();
    CAudioTempFile f;
    // The empty file MakeTempFileName made holds no header.
    EXPECT_EQ(f.Open(name.c_str(), CAudioTempFile::kRead), 0);
    EXPECT_EQ(f.Open(name.c_str(), 0), 0);

    // An extensible header with cbSize above 22.
    std::vector<BYTE> big = {0xfe, 0xff, 0x02, 0x00, 0x44, 0xac, 0, 0, 0x10, 0xb1, 0x02, 0, 0x04, 0, 0x10, 0, 23, 0};
    // The file is long enough for its 23 extra bytes, so it is the cbSize that must be refused,
    // not a short file.
    big.resize(18 + 23 + 8);
    WriteBytes(name, big);
    EXPECT_EQ(f.Open(name.c_str(), CAudioTempFile::kRead), 0);

    // An extensible header cut short.
    std::vector<BYTE> cut(big.begin(), big.begin() + 30);
    // cbSize is now acceptable, but the header would need 40 bytes and the file has 30.
    cut[16] = 22;
    WriteBytes(name, cut);
    EXPECT_EQ(f.Open(name.c_str(), CAudioTempFile::kRead), 0);

    // Other modes are refused.
    ASSERT_EQ(f.Create(name.c_str(), 8000, 1, 16, 0), 1);
    f.Close();
    EXPECT_EQ(f.Open(name.c_str(), 3), 0);
    EXPECT_EQ(f.Open(name.c_str(), -1), 0);

    // A file that shrinks under the reader is a failed read, not the end of the data.
    ASSERT_EQ(f.Create(name.c_str(), 8000, 1, 16, 0), 1);
    std::vector<BYTE> data(1000, 7);
    ASSERT_EQ(f.Write(data.data(), data.size()), 1);
    f.Close();
    ASSERT_EQ(f.Open(name.c_str(), CAudioTempFile::kRead), 1);
    // This leaves the 18-byte header and 500 of the 1000 data bytes. The read of 800 lies within
    // the size found at Open, so it must report failure rather than a short count.
    ASSERT_EQ(truncate(name.c_str(), 18 + 500), 0);
    BYTE buf[800];
    EXPECT_EQ(f.Read(buf, 800), -1);
    EXPECT_TRUE(f.Failed());
    f.Close();

    // Paths that do not fit the name buffer are refused.
    std::string longName(1100, 'a');
    EXPECT_EQ(f.Create(longName.c_str(), 8000, 1, 16, 0), 0);
}

TEST_F(TempFileTest, CreateNeverWritesThroughALink)
{
    const std::string target = testsupport::TempDir() + "/victim.bin";
    WriteBytes(target, {1, 2, 3});
    // Neither path comes from NewName, so TearDown does not know them and the test unlinks both
    // itself.
    const std::string link = testsupport::TempDir() + "/trnlink.tmp";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    CAudioTempFile f;
    EXPECT_EQ(f.Create(link.c_str(), 8000, 1, 16, 0), 0);
    EXPECT_EQ(FileBytes(target), (std::vector<BYTE>{1, 2, 3}));
    ::unlink(link.c_str());
    ::unlink(target.c_str());
}

TEST_F(TempFileTest, TempNamesAndCleanup)
{
    // A folder of its own keeps the clean-up below away from the other tests' files.
    const std::string dir = testsupport::TempDir() + "/names";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    char a[1024], b[1024];
    ASSERT_TRUE(wavepane::MakeTempFileName(dir, a, sizeof(a)));  // no trailing separator
    ASSERT_TRUE(wavepane::MakeTempFileName(dir + "/", b, sizeof(b)));
    EXPECT_STRNE(a, b);
    // The leaf starts after the folder and one separator, so this also relies on the separator
    // having been added when dir had none.
    const std::string leaf = std::string(a).substr(dir.size() + 1);
    EXPECT_TRUE(wavepane::IsTempFileLeaf(leaf.c_str())) << leaf;
    EXPECT_EQ(std::string(a).substr(0, dir.size() + 1), dir + "/");

    struct LeafCase {
        const char* leaf;
        bool ours;
    };
    // The accepted names have one to four upper-case hexadecimal digits between trn and .tmp. Five
    // digits, none, lower-case digits, a G, or text before or after the pattern are refused.
    const LeafCase leaves[] = {{"trn1.tmp", true},   {"trnFFFF.tmp", true}, {"trn12345.tmp", false},
                               {"trn.tmp", false},   {"trnab.tmp", false},  {"trn1.tmpx", false},
                               {"xtrn1.tmp", false}, {"trn1.TMP", false},   {"trnG.tmp", false}};
    for (const auto& c : leaves) EXPECT_EQ(wavepane::IsTempFileLeaf(c.leaf), c.ours) << c.leaf;

    // Clean-up takes only regular files of the pattern; a link of the pattern is left, and so is its target.
    WriteBytes(dir + "/keep.tmp", {1});
    WriteBytes(dir + "/trn12345.tmp", {1});
    // A directory whose name fits the pattern must survive, as must the file with five digits.
    ASSERT_EQ(mkdir((dir + "/trnA.tmp").c_str(), 0700), 0);
    ASSERT_EQ(symlink((dir + "/keep.tmp").c_str(), (dir + "/trnB.tmp").c_str()), 0);
    wavepane::DeleteStaleTempFiles(dir);
    EXPECT_NE(access(a, F_OK), 0);
    EXPECT_NE(access(b, F_OK), 0);
    EXPECT_EQ(access((dir + "/keep.tmp").c_str(), F_OK), 0);
    EXPECT_EQ(access((dir + "/trn12345.tmp").c_str(), F_OK), 0);
    EXPECT_EQ(access((dir + "/trnA.tmp").c_str(), F_OK), 0);
    struct stat st;
    // lstat looks at the link itself; access would follow it and test keep.tmp instead.
    EXPECT_EQ(lstat((dir + "/trnB.tmp").c_str(), &st), 0);
}

}  // namespace
