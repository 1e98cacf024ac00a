// Saving and tagging through a symbolic link: the link stays, its target gets the new content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "suite/files/AudioWriter.h"
#include "suite/files/TagStore.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// Replaces a WAV file and then its title through a symbolic link, and checks after each step that
// the link is still a link and that the real file changed. IsLink uses lstat, which looks at the
// link itself where stat would follow it.
bool IsLink(const std::string& p)
{
    struct stat st {};
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(FilesLinks, SavingAndTaggingThroughALinkKeepTheLink)
{
    const std::string pcmSource = Tone("link_src.wav", 8000, 1, 16, 0.5, 440);
    const std::vector<uint8_t> pcm = WavData(pcmSource);
    const std::string real = Path("ringtone.wav");
    // The old content is a longer tone of another pitch, so samples left over from it would break
    // the comparison with the new ones.
    WriteAll(real, ReadAll(Tone("link_old.wav", 8000, 1, 16, 2.0, 1000)));
    const std::string link = Path("link.wav");
    ASSERT_EQ(symlink("ringtone.wav", link.c_str()), 0);  // relative, as links usually are

    FormatSettings settings;
    OutputPlan plan;
    ASSERT_TRUE(BuildOutputPlan(kSaveWavBlocks, link, settings, nullptr, &plan));
    const PcmFormat format{8000, 1, 16, 0};
    AudioWriter w;
    ASSERT_TRUE(w.Open(link, plan));
    // A block is the format header followed directly by the samples.
    std::vector<uint8_t> block(BlockHeaderSize(format));
    WriteBlockHeader(format, block.data());
    block.insert(block.end(), pcm.begin(), pcm.end());
    ASSERT_TRUE(w.WriteBlock(block.data(), block.size()));
    ASSERT_TRUE(w.Close());
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(WavData(real), pcm);

    TagStore tags;
    tags.tags.title = "Through a link";
    ASSERT_TRUE(tags.Write(link, 2));
    EXPECT_TRUE(IsLink(link));
    TagStore back;
    // Read by its real name, so the title is proven to be in the target.
    ASSERT_TRUE(back.Read(real, 2));
    EXPECT_EQ(back.tags.title, "Through a link");
}
