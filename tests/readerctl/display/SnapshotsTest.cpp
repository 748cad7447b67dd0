// Snapshot files: the numbering from the names in a folder (whatever order it lists them in,
// past 9999, other names ignored, a name taken meanwhile passed over), deleting them, the
// room left to the caller, the snapshot command, and SaveFile as JPEG or bitmap with a save
// that fails at the system-call seam.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/base/Cp1252.h"
#include "platform/imaging/JpegWriter.h"
#include "platform/win/SysCalls.h"
#include "readerctl/display/Snapshots.h"
#include "readerctl/display/frmSnapshot.h"

#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace mor::readerctl {
namespace {

namespace fs = std::filesystem;
using test::row::GenericStringCommand;

// A file that cannot be opened reads as an empty string, because the stream iterator is then at
// its end at once. A comparison with expected bytes therefore also fails when the file is missing.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is truncated first. The temporary stream closes at the end of the statement, so
// the bytes are in the file before the next line looks at the folder.
void Touch(const fs::path& file, const std::string& bytes = "old") {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each test gets its own folder of snapshots, seen from two sides: as the native path in folder
// and as c:\snaps for the code under test. The library's shared snapshot object is dropped before
// and after each test, so a number found in one test cannot reach the next.
class SnapshotTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        afx::test::EnsureQtApp();
        ResetLibraryStateForTests();
        ReleaseLibrarySnapshot();
        // Directory c under the root plays drive C, so c:\snaps and this path are the same folder.
        // The base SetUp has to run first, since the path is built from root.
        folder = root.path() / "c" / "snaps";
        fs::create_directories(folder);
        control.settings.Strings.SaveFolder = "c:\\snaps";
        // A picture of 2 x 2 red pixels to save.
        control.picture1.SetPictureSize(40, 30);
        // One flat colour over the whole picture means that any pixel read back from a saved file,
        // even the corner (39, 29), can be checked against the same values.
        control.picture1.ImageDC().FillSolidRect(0, 0, 40, 30, RGB(200, 30, 20));
    }
    void TearDown() override {
        ReleaseLibrarySnapshot();
        ResetLibraryStateForTests();
        DriveRootTest::TearDown();
    }
    fs::path folder;
    test::FakeControlContext control;
};

// One folder listing with two expectations: found is sIndex right after construction, and next is
// the name the following snapshot gets, without its extension.
struct NumberingCase {
    const char* name;
    std::vector<const char*> files; // made in this order
    int32_t found;
    const char* next;
};

TEST_F(SnapshotTest, NumberingTakesTheGreatestSnapshotNumber) {
    const NumberingCase cases[] = {
        {"empty folder", {}, 0, "snap0001"},
        {"3 then 7", {"snap0003.bmp", "snap0007.bmp"}, 7, "snap0008"},
        {"7 then 3: the last listed no longer decides",
         {"snap0007.bmp", "snap0003.bmp"},
         7,
         "snap0008"},
        {"past 9999 the numbers go on", {"snap9999.bmp", "snap10000.bmp"}, 10000, "snap10001"},
        {"other names are ignored; the extension in any case counts",
         {"snapshot.bmp", "Snap0050.bmp", "snap0002.jpg", "snap12.bmp.txt", "snap0004.BMP",
          "snap99999999999.bmp"},
         4,
         "snap0005"},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, or the files and the snapshot of the case before
        // would raise the number.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* file : c.files) {
            Touch(folder / file);
        }
        // The constructor does the counting, so the case's files must already be in the folder
        // here.
        frmSnapshot snapshot("c:\\snaps");
        EXPECT_EQ(snapshot.sIndex, c.found);
        Result<std::string> taken = snapshot.TakeSnapshot("c:\\snaps", "BMnew");
        ASSERT_TRUE(taken) << taken.error().message;
        EXPECT_EQ(taken.value(), c.next);
        EXPECT_EQ(ReadAll(folder / (std::string(c.next) + ".bmp")), "BMnew");
        // TakeSnapshot returns the bare name, while snapshotfile keeps the full path with drive
        // and extension.
        EXPECT_EQ(snapshot.snapshotfile, std::string("c:\\snaps\\") + c.next + ".bmp");
        for (const char* file : c.files) {
            EXPECT_EQ(ReadAll(folder / file), "old") << file << " untouched";
        }
    }
}

// The folder is counted at construction, so files that appear later are not in sIndex.
// TakeSnapshot has to find them when it tries the names: from 3 it tries 4 and 5, finds both taken
// and writes 6.
TEST_F(SnapshotTest, ATakenNameIsPassedOverAndNothingIsWrittenOver) {
    Touch(folder / "snap0003.bmp");
    frmSnapshot snapshot("c:\\snaps");
    ASSERT_EQ(snapshot.sIndex, 3);
    // Another program writes the next two names meanwhile.
    Touch(folder / "snap0004.bmp", "theirs 4");
    Touch(folder / "snap0005.bmp", "theirs 5");
    Result<std::string> taken = snapshot.TakeSnapshot("c:\\snaps", "ours");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.value(), "snap0006");
    // sIndex moves to the number really used, not just one up, so the next call does not try 4 and
    // 5 again.
    EXPECT_EQ(snapshot.sIndex, 6);
    EXPECT_EQ(ReadAll(folder / "snap0004.bmp"), "theirs 4");
    EXPECT_EQ(ReadAll(folder / "snap0005.bmp"), "theirs 5");
    EXPECT_EQ(ReadAll(folder / "snap0006.bmp"), "ours");
    // The last number there is: no snapshot, nothing written.
    snapshot.sIndex = frmSnapshot::kLastNumber;
    // With no number left the call fails; it does not wrap round to a low number.
    EXPECT_FALSE(snapshot.TakeSnapshot("c:\\snaps", "ours"));
}

TEST_F(SnapshotTest, AWriteThatFailsLeavesNoPartOfASnapshot) {
    frmSnapshot snapshot("c:\\snaps");
    {
        // The inner block limits the fault to this one call; the real write is back when the fault
        // object goes out of scope.
        win::ScopedSysCallFaults faults({{win::SysCall::Write, 1, ENOSPC}});
        EXPECT_FALSE(snapshot.TakeSnapshot("c:\\snaps", "picture"));
    }
    EXPECT_FALSE(fs::exists(folder / "snap0001.bmp"));
    // A failed write does not use up its number: sIndex stays 0, so the next try is snap0001
    // again.
    EXPECT_EQ(snapshot.sIndex, 0);
}

// A snapshot that cannot be taken names its folder as it lies on disk: read in UTF-8, the very
// bytes of the folder the test made.
TEST_F(SnapshotTest, ASnapshotNotTakenNamesTheFolderAsItLiesOnDisk) {
    // The accented e is the single byte E9 here but the pair C3 A9 in the name on disk, so a
    // message that mixed up the two encodings would not match below.
    const std::string given = "c:\\Soci\xE9t\xE9 Zo\xEB"; // the system's text
    const fs::path onDisk = root.path() / "c" / "Soci\xC3\xA9t\xC3\xA9 Zo\xC3\xAB";
    fs::create_directories(onDisk);
    frmSnapshot snapshot(given);
    // Starting from the last number makes the call fail for want of a name, before there is a file
    // to write.
    snapshot.sIndex = frmSnapshot::kLastNumber;
    const Result<std::string> noName = snapshot.TakeSnapshot(given, "picture");
    ASSERT_FALSE(noName);
    // The message itself is in the system's code page. It is converted to UTF-8 before it is
    // compared with the native path, which is UTF-8 already.
    EXPECT_EQ(Cp1252ToUtf8(noName.error().message), "no free snapshot name after snap" +
                                                        std::to_string(frmSnapshot::kLastNumber) +
                                                        " in " + onDisk.string());
    // Back at 0 the call finds the free name snap0001 and gets as far as the write, which gives
    // the second kind of failure.
    snapshot.sIndex = 0;
    win::ScopedSysCallFaults faults({{win::SysCall::Write, 1, ENOSPC}});
    const Result<std::string> full = snapshot.TakeSnapshot(given, "picture");
    ASSERT_FALSE(full);
    // This message names the file, not just the folder, and ends with the system's text for
    // ENOSPC.
    EXPECT_EQ(Cp1252ToUtf8(full.error().message),
              "cannot write " + (onDisk / "snap0001.bmp").string() + ": No space left on device");
}

// Deleting matches more names than counting does: snapshot.bmp and Snap0002.BMP are never
// numbered, yet both go. other.bmp shows that the folder is not simply emptied.
TEST_F(SnapshotTest, DeletingTakesEverySnapshotWhateverItsCase) {
    for (const char* file : {"snap0001.bmp", "Snap0002.BMP", "snapshot.bmp", "other.bmp"}) {
        Touch(folder / file);
    }
    frmSnapshot snapshot("c:\\snaps");
    ASSERT_TRUE(snapshot.DeleteSnapshots("c:\\snaps"));
    // The count starts over with the files gone; it was 1 after construction, from snap0001.bmp.
    EXPECT_EQ(snapshot.sIndex, 0);
    EXPECT_FALSE(fs::exists(folder / "snap0001.bmp"));
    EXPECT_FALSE(fs::exists(folder / "Snap0002.BMP"));
    EXPECT_FALSE(fs::exists(folder / "snapshot.bmp"));
    EXPECT_TRUE(fs::exists(folder / "other.bmp"));
}

// The bytes a fake disk has free, per call.
unsigned long long g_bytesFree = 0;
// Stands in for the free-space call: 0 means success and the size goes out through the pointer.
// The size comes from a global so that a test can change it while the table is installed.
int FakeFreeBytes(const char*, unsigned long long* bytesFree) {
    *bytesFree = g_bytesFree;
    return 0;
}
// Fails the way a system call does, with -1 and errno set, and leaves the output untouched.
int FailingFreeBytes(const char*, unsigned long long*) {
    errno = EIO;
    return -1;
}

TEST_F(SnapshotTest, RoomIsCountedInBytesFreeToTheCaller) {
    // Starting from the real table keeps the other calls working; just the free-space entry is
    // replaced.
    win::SysCallTable table = win::RealSysCalls();
    table.freeBytes = FakeFreeBytes;
    win::ScopedSysCallTable fake(table);
    frmSnapshot snapshot("c:\\snaps");
    struct Case {
        unsigned long long bytes;
        bool enough;
    };
    // The size asked for is in units of 1,048,576 bytes: 1.5 of them make 1,572,864, which is just
    // enough, and one byte less is not. 5 << 32 has its low 32 bits all zero, so a size cut to 32
    // bits would read as a full disk.
    for (const Case& c :
         {Case{1'572'864, true}, Case{1'572'863, false}, Case{5ull << 32, true}, Case{0, false}}) {
        SCOPED_TRACE(c.bytes);
        g_bytesFree = c.bytes;
        EXPECT_EQ(snapshot.ThereIsEnoughSpace("c:\\snaps", 1.5), c.enough);
        EXPECT_EQ(snapshot.FreeSpaceAvailable("c:\\snaps"), double(c.bytes));
    }
    // A folder yet to be made is measured where it would be.
    g_bytesFree = 2'000'000;
    // 2,000,000 bytes is above the 1,572,864 needed, so a false here would mean that the missing
    // folder itself was taken for a failure.
    EXPECT_TRUE(snapshot.ThereIsEnoughSpace("c:\\snaps\\not\\yet", 1.5));
    // A disk that cannot tell has no room.
    table.freeBytes = FailingFreeBytes;
    win::ScopedSysCallTable failing(table);
    EXPECT_FALSE(snapshot.ThereIsEnoughSpace("c:\\snaps", 1.5));
    EXPECT_EQ(snapshot.FreeSpaceAvailable("c:\\snaps"), 0.0);
}

// The command reports through an event, not its return value: it succeeds in both halves, and the
// text is either the new name or Disk Full.
TEST_F(SnapshotTest, TheSnapshotCommandTellsTheNameOrDiskFull) {
    Touch(folder / "snap0003.bmp");
    ASSERT_TRUE(TakeSnapshot(control));
    EXPECT_EQ(control.events.Of<GenericStringCommand>(),
              (std::vector<GenericStringCommand>{{0, "snap0004"}}));
    const std::string bitmap = ReadAll(folder / "snap0004.bmp");
    // Decoding with Qt checks the file independently of the code that wrote it, and the far corner
    // shows that no row or column is lost.
    const QImage image =
        QImage::fromData(reinterpret_cast<const uchar*>(bitmap.data()), int(bitmap.size()), "BMP");
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(QColor(image.pixel(39, 29)), QColor(200, 30, 20));

    win::SysCallTable table = win::RealSysCalls();
    table.freeBytes = FakeFreeBytes;
    // One byte short of the 1.5 x 1,048,576 that the space check wants.
    g_bytesFree = 1'572'863;
    win::ScopedSysCallTable fake(table);
    ASSERT_TRUE(TakeSnapshot(control));
    EXPECT_EQ(control.events.Of<GenericStringCommand>().back(),
              (GenericStringCommand{0, "Disk Full"}));
    // snap0005 would have been the next name, so its absence shows that the space is checked
    // before a file is made.
    EXPECT_FALSE(fs::exists(folder / "snap0005.bmp"));
}

TEST_F(SnapshotTest, DeletingAsksFirst) {
    Touch(folder / "snap0001.bmp");
    afx::ScriptedPrompts prompts;
    prompts.AnswerMessageBox(IDNO);
    // Answering No is not an error: the command still succeeds and leaves the files alone.
    ASSERT_TRUE(AskDeleteSnapshots(control));
    EXPECT_TRUE(fs::exists(folder / "snap0001.bmp"));
    prompts.AnswerMessageBox(IDYES);
    ASSERT_TRUE(AskDeleteSnapshots(control));
    EXPECT_FALSE(fs::exists(folder / "snap0001.bmp"));
    // Two calls, two messages: each asks exactly once.
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[0].text, "Do you want to delete all snapshot files?");
    EXPECT_EQ(prompts.Messages()[0].caption, "Message");
}

// One save: the name given, the SaveFolder setting it leaves behind, where the bytes land and in
// which format.
struct SaveCase {
    const char* name;
    const char* fileName;
    const char* saveFolder; // afterwards
    const char* written;    // native, from the drive root ("" : the current folder)
    bool jpeg;
};

TEST_F(SnapshotTest, SaveFileWritesJpegOnlyForALowerCaseJpgName) {
    Touch(folder / "snap0009.bmp");
    const SaveCase cases[] = {
        {"jpg: a JPEG, the folder without its backslash", "c:\\snaps\\one.jpg", "c:\\snaps",
         "c/snaps/one.jpg", true},
        {"JPG: a bitmap", "c:\\snaps\\two.JPG", "c:\\snaps", "c/snaps/two.JPG", false},
        {"no extension: a bitmap, the whole path is the folder", "c:\\snaps\\still",
         "c:\\snaps\\still", "c/snaps/still", false},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the count of 9 from an earlier case could still be there when the third
        // case expects 0.
        ReleaseLibrarySnapshot();
        afx::ScriptedPrompts prompts;
        SaveFile(control, c.fileName);
        EXPECT_TRUE(prompts.Messages().empty());
        EXPECT_EQ(control.settings.Strings.SaveFolder, c.saveFolder);
        const std::string bytes = ReadAll(root.path() / c.written);
        ASSERT_GE(bytes.size(), 2u);
        // FF D8 opens a JPEG stream and BM a bitmap, so the format is judged by content and not by
        // the file's name.
        EXPECT_EQ(bytes.substr(0, 2), c.jpeg ? std::string("\xFF\xD8") : std::string("BM"));
        const QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
        ASSERT_EQ(image.size(), QSize(40, 30));
        const QColor pixel(image.pixel(20, 15));
        // JPEG is lossy, so a channel may be off by up to 8; a bitmap must give back the exact
        // value.
        EXPECT_NEAR(pixel.red(), 200, c.jpeg ? 8 : 0);
        EXPECT_NEAR(pixel.green(), 30, c.jpeg ? 8 : 0);
        // The numbering follows the snapshots of the new folder.
        EXPECT_EQ(LibrarySnapshot("").sIndex, std::string(c.saveFolder) == "c:\\snaps" ? 9 : 0);
    }
}

TEST_F(SnapshotTest, SaveFileUnderABareNameGoesToTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the checks.
    fs::current_path(folder);
    SaveFile(control, "bare.bmp");
    fs::current_path(before);
    // A bare name has no folder part, so the setting becomes empty and no longer says c:\snaps.
    EXPECT_EQ(control.settings.Strings.SaveFolder, "");
    EXPECT_EQ(ReadAll(folder / "bare.bmp").substr(0, 2), "BM");
}

TEST_F(SnapshotTest, AFailedSaveLeavesTheOldFileWholeAndSaysSo) {
    for (const char* name : {"still.bmp", "still.jpg"}) {
        SCOPED_TRACE(name);
        Touch(folder / name, "the old picture");
        afx::ScriptedPrompts prompts;
        {
            // A failing rename can spoil the save only because the picture is written under
            // another name first and then moved over the old file. That order is what keeps the
            // old picture whole.
            win::ScopedSysCallFaults faults({{win::SysCall::Rename, 1, EIO}});
            SaveFile(control, std::string("c:\\snaps\\") + name);
        }
        EXPECT_EQ(ReadAll(folder / name), "the old picture");
        const std::vector<std::string> texts = prompts.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(),
                  std::string("Failed to save the picture to the file: 'c:\\snaps\\") + name + "'");
        // Nothing is left beside it.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
            ++files;
        }
        // A temporary file left behind would make this 2.
        EXPECT_EQ(files, 1);
        // The next name needs an empty folder again, or its count would include this file.
        fs::remove(folder / name);
    }
}

TEST(JpegWriter, RowsBottomUpWithPaddingComeOutUpright) {
    // 101 pixels wide: 303 bytes of pixels and 1 of padding a row; top row red, bottom blue.
    constexpr int kWidth = 101, kHeight = 8;
    constexpr size_t kStride = 304;
    // The filler EE matches neither red nor blue, so padding taken for pixels would show in the
    // result.
    std::vector<uint8_t> rows(kStride * kHeight, 0xEE);
    for (int memoryRow = 0; memoryRow < kHeight; ++memoryRow) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &rows[size_t(memoryRow) * kStride + size_t(3 * x)];
            // With 8 rows, memory rows 4 to 7 form the upper half of the picture. Bytes run blue,
            // green, red, so p[2] is the red one.
            const bool top = memoryRow >= kHeight / 2; // bottom-up: the last rows are the top
            p[0] = top ? 0 : 255;
            p[1] = 0;
            p[2] = top ? 255 : 0;
        }
    }
    const imaging::BgrRows picture{rows.data(), kWidth, kHeight, kStride,
                                   imaging::RowOrder::BottomUp};
    Result<std::string> best = imaging::EncodeJpeg(picture, 100);
    Result<std::string> worst = imaging::EncodeJpeg(picture, 1);
    ASSERT_TRUE(best);
    ASSERT_TRUE(worst);
    // The same picture at quality 1 must come out smaller than at 100, which shows that the
    // quality reaches the encoder.
    EXPECT_LT(worst.value().size(), best.value().size());
    const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(best.value().data()),
                                          int(best.value().size()), "JPG");
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    // Wide limits leave room for JPEG loss but still tell red from blue, so an upside-down picture
    // fails.
    EXPECT_GT(QColor(image.pixel(50, 0)).red(), 200);
    EXPECT_LT(QColor(image.pixel(50, 0)).blue(), 60);
    EXPECT_GT(QColor(image.pixel(50, kHeight - 1)).blue(), 200);
    EXPECT_GT(QColor(image.pixel(kWidth - 1, kHeight - 1)).blue(), 200) << "padding not shown";
    // Quality runs from 1 to 100; the values just outside are refused, not clamped.
    EXPECT_FALSE(imaging::EncodeJpeg(picture, 0));
    EXPECT_FALSE(imaging::EncodeJpeg(picture, 101));
    // A row of 101 pixels needs 303 bytes, so a stride of 300 would run each row into the next and
    // the last one past its end.
    EXPECT_FALSE(
        imaging::EncodeJpeg({rows.data(), kWidth, kHeight, 300, imaging::RowOrder::TopDown}, 90))
        << "rows too short for the width";
}

} // namespace
} // namespace mor::readerctl
