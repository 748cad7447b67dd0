// trevicon-probe serve: the probe as its own process serves sample-recording's raw file on a
// loopback address of the test's own; a viewer socket of the test asks for fields, and each
// field it gets is the file's bytes at that field, as `cmp` compares them; the viewer's close
// ends the probe as the normal end of its session.

#include "afx/AfxTestSupport.h"

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbWinsock.h"
#include "support/BackgroundProgram.h"
#include "support/LoopbackAddress.h"
#include "support/ProgramRunner.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// A file that is missing or cannot be opened gives an empty string, so the test can poll the
// probe's output before anything has been written to it.
std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(ProbeServe, ServesTheFilesFieldsToAViewerAndEndsWhenItGoes) {
    mor::afx::test::EnsureQtApp();
    ScopedTempDir dir;
    const auto out = dir / "out.txt";
    ASSERT_EQ(
        programrunner::RunProgram(MOR_SAMPLE_RECORDING, {"--folder", dir.path().string()}, out), 0)
        << Contents(out);
    const std::filesystem::path raw = dir / "sample.raw";
    const std::string address = ProcessLoopbackAddress(2);

    const auto served = dir / "served.txt";
    programrunner::BackgroundProgram probe(
        {MOR_TREVICON_PROBE, "serve", raw.string(), "--address", address, "--seconds", "120"},
        served);
    ASSERT_TRUE(probe.Started());
    // The file is read again on each poll. Connecting waits for this line, since until the probe
    // listens a connection could be refused.
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contents(served).find("serving 3 blocks") != std::string::npos; },
        std::chrono::seconds(60)))
        << Contents(served);

    mor::vb::VbWinsock viewer;
    Bytes received;
    // TCP keeps no message boundaries, so one reply may come in several pieces. Each piece is
    // appended, and the waits below go by the number of bytes gathered.
    viewer.onDataArrival = [&](int32_t) {
        const Bytes got = viewer.GetData();
        received.insert(received.end(), got.begin(), got.end());
    };
    viewer.RemoteHost = address;
    // The probe is given an address but no port, so the viewer has to use this fixed one; the
    // address is what sets this run apart.
    viewer.RemotePort = 1024;
    ASSERT_EQ(viewer.Connect().number, 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return viewer.State() == mor::vb::VbSocketState::Connected; },
        std::chrono::seconds(30)));

    // The connection request as a control sends it (its mode and password digest) is answered.
    ASSERT_EQ(
        viewer.SendData(Bytes{0xFF, 0xFF, 5, 0, 0, 0, 0, 5, 0, 0x12, 0x34, 0x56, 0x78}).number, 0);
    // 11 bytes are the 8-byte header, whose last four bytes give the length 3, and that payload of
    // 3.
    ASSERT_TRUE(
        mor::afx::test::PumpUntil([&] { return received.size() >= 11; }, std::chrono::seconds(30)))
        << Contents(served);
    EXPECT_EQ(received, (Bytes{0xFF, 0xFF, 105, 0, 0, 0, 0, 3, 1, 2, 2}));
    received.clear();

    // This string has to live as long as block and info, which are views into its bytes and not
    // copies.
    const std::string file = Contents(raw);
    // Only the first of the three blocks is compared: the fields asked for below are its fields 0,
    // 1 and 2.
    const auto block = std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size())
                           .first(kelvadi::kBlockBytes);
    const auto info = block.subspan(kelvadi::kBlockInfoOffset, kelvadi::kBlockInfoBytes);
    kelvadi::BlockInfo read;
    kelvadi::FieldTables tables;
    ASSERT_EQ(kelvadi::read_block_info(info, read), kelvadi::Status::Ok);
    ASSERT_EQ(kelvadi::get_field_offsets(info, size_t(read.fieldCount) + 1, tables),
              kelvadi::Status::Ok);
    for (size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE("field " + std::to_string(h));
        // Replies pile up in one buffer, so this marks where the next one begins. The next field
        // is requested only once this reply is whole.
        const size_t before = received.size();
        const Bytes next{0xFF, 0xFF, 1, 0, 0, 0, 0, 0};
        ASSERT_EQ(viewer.SendData(next).number, 0);
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                // The size test comes first because the length is read from bytes 4 to 7 of the
                // header, which may not have arrived yet.
                return received.size() >= before + 8 &&
                       received.size() >= before + 8 + kelvadi::be32(received.data() + before + 4);
            },
            std::chrono::seconds(30)));
        const Bytes reply(received.begin() + std::ptrdiff_t(before), received.end());
        // The second payload byte carries the field's number in the block.
        EXPECT_EQ(reply[9], h);
        // The table counts in sectors, and sector 2 is the block's first byte: a start of 5 would
        // lie 3 * kSectorBytes into the block.
        const size_t at = (size_t(tables.start[h]) - 2) * kelvadi::kSectorBytes;
        // The field's own bytes follow the 8-byte header and 9 more payload bytes, so a reply of
        // 1017 bytes would hold 1000 of them.
        const size_t length = reply.size() - 17;
        const auto fieldFile = dir / ("field" + std::to_string(h) + ".bin");
        const auto diskFile = dir / ("disk" + std::to_string(h) + ".bin");
        WriteFileBytes(fieldFile, Bytes(reply.begin() + 17, reply.end()));
        WriteFileBytes(diskFile, Bytes(block.begin() + std::ptrdiff_t(at),
                                       block.begin() + std::ptrdiff_t(at + length)));
        // cmp exits with 0 only when both files are identical, in length as well as content;
        // otherwise its output is shown.
        EXPECT_EQ(
            programrunner::RunProgram("/usr/bin/cmp", {fieldFile.string(), diskFile.string()}, out),
            0)
            << Contents(out);
    }
    viewer.Close();
    // Waiting for the exit before reading the output means the messages checked below are
    // complete.
    EXPECT_EQ(probe.Wait(), 0);
    const std::string messages = Contents(served);
    EXPECT_NE(messages.find("Listening for remote connection request"), std::string::npos);
    EXPECT_NE(messages.find("Sending Wavelet number: 1"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Connection Request"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("over the cap"), std::string::npos) << messages;
    // The viewer's close is the session's normal end: said once, as no error, and nothing is
    // served after it.
    const size_t closed = messages.find("trevicon-probe: the viewer closed its connection\n");
    // The last check relies on this one: were the line absent, the search for "Sending" would
    // start at npos and find nothing, whatever was served.
    EXPECT_NE(closed, std::string::npos) << messages;
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("socket error"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Sending", closed), std::string::npos) << messages;
}

} // namespace
