/*
 * Builds an undo history from records that each name a real temporary file, then checks both the
 * chain of records and which files are still on disk. MadeRecord appends the name it makes to
 * names, so names[i] is the file of the i-th made record, and Exists asks the file system about
 * it. Files vanish at different moments: when a record is dropped, when a redo side is cut off, at
 * FreeAll or when the list is destroyed.
 */
#include "platform/testsupport/testsupport.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/document/UndoList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace {

bool Exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

CUndoRecord MadeRecord(std::vector<std::string>& names, int ownsFile = 0)
{
    CUndoRecord r;
    char name[1024];
    EXPECT_TRUE(wavepane::MakeTempFileName(testsupport::TempDir(), name, sizeof(name)));
    r.SetFileName(name);
    r.m_OwnsFile = ownsFile;
    // The vector's size and m_MarkerCount are set to the same 2, so a test can see both survive
    // when a neighbouring record is dropped.
    r.m_Markers.resize(2);
    r.m_MarkerCount = 2;
    names.emplace_back(name);
    return r;
}

TEST(UndoList, DepthLimitDropsExactlyTheOldestRecordAndItsFile)
{
    std::vector<std::string> names;
    CUndoList list;
    list.SetMaxDepth(2);
    list.Push(MadeRecord(names, 1));
    list.Push(MadeRecord(names));
    EXPECT_TRUE(Exists(names[0]));
    list.Push(MadeRecord(names));
    EXPECT_FALSE(Exists(names[0])) << "the dropped record's file is deleted";
    ASSERT_NE(list.m_pCurrent, nullptr);
    EXPECT_EQ(list.m_pCurrent->m_Depth, 2);
    EXPECT_EQ(list.m_pCurrent->m_pPrev->m_Depth, 1);
    EXPECT_EQ(list.m_pCurrent->m_pPrev->m_pPrev, nullptr);
    EXPECT_EQ(list.m_pCurrent->m_pPrev->m_MarkerCount, 2) << "the remaining records keep their markers";
    EXPECT_EQ(list.m_pCurrent->m_pPrev->m_Markers.size(), 2u);
    // From depth 2 the first step reaches the record at depth 1; the second has no previous record
    // and returns 0.
    EXPECT_EQ(list.StepBack(), 1);
    EXPECT_EQ(list.StepBack(), 0);
}

TEST(UndoList, DepthBounds)
{
    CUndoList list;
    // Results stay within 2 to 10001: 1001 passes unchanged, 20001 comes down to 10001, and 0 and
    // -5 come up to 2.
    const std::pair<int, int> cases[] = {{0, 2}, {1, 2}, {2, 2}, {1001, 1001}, {10001, 10001}, {20001, 10001}, {-5, 2}};
    for (auto [set, want] : cases) {
        list.SetMaxDepth(set);
        EXPECT_EQ(list.m_MaxDepth, want) << set;
    }
}

TEST(UndoList, PushAfterUndoDeletesTheRedoSide)
{
    std::vector<std::string> names;
    CUndoList list;
    list.Push(MadeRecord(names));
    list.Push(MadeRecord(names));
    list.Push(MadeRecord(names));
    // Two steps back from depth 3 make the first record current, which leaves names[1] and
    // names[2] as the redo side.
    ASSERT_EQ(list.StepBack(), 1);
    ASSERT_EQ(list.StepBack(), 1);
    list.Push(MadeRecord(names));
    EXPECT_FALSE(Exists(names[1]));
    EXPECT_FALSE(Exists(names[2]));
    EXPECT_TRUE(Exists(names[0]));
    EXPECT_EQ(list.StepForward(), 0);
    EXPECT_EQ(list.m_pCurrent->m_Depth, 2);
    EXPECT_EQ(list.m_FileNames.size(), 2u) << "deleted files are forgotten, so a reused name is never deleted later";
}

TEST(UndoList, FreeAllAndDestructionDeleteOnlyFilesMadeHere)
{
    std::vector<std::string> names;
    const std::string host = testsupport::TempDir() + "/trn9.tmp";
    std::ofstream(host) << "host";
    {
        CUndoList list;
        CUndoRecord adopted;
        adopted.SetFileName(host.c_str());
        adopted.m_MadeHere = 0;
        list.Push(adopted);
        list.Push(MadeRecord(names, 1));
        list.Push(MadeRecord(names));
        list.SetMaxDepth(2);
        list.Push(MadeRecord(names));  // drops the adopted record: its file stays
        EXPECT_TRUE(Exists(host));
        list.FreeAll();
        EXPECT_EQ(list.m_pCurrent, nullptr);
        EXPECT_FALSE(Exists(names[0])) << "a file made by opening goes with the history";
        EXPECT_TRUE(Exists(names[1]));
        EXPECT_TRUE(Exists(names[2]));
    }
    EXPECT_FALSE(Exists(names[1]));
    EXPECT_FALSE(Exists(names[2]));
    EXPECT_TRUE(Exists(host));
    unlink(host.c_str());
}

}  // namespace
