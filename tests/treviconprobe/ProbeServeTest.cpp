// trevicon-probe serve: the probe as its own process serves sample-recording's raw file on a
// loopback address of the test's own; a viewer socket of the test asks for fields, and each
// field it gets is the file's bytes at that field, as `cmp` compares them.

#include "afx/AfxTestSupport.h"

#include "platform/codec/kelvadi.h"
#include "platform/vb/VbWinsock.h"
#include "support/LoopbackAddress.h"
#include "support/ProgramRunner.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The probe, started in the background with its output in a file.
class ServingProbe {
public:
    ServingProbe(std::vector<std::string> args, const std::filesystem::path& output) {
        args.insert(args.begin(), MOR_TREVICON_PROBE);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServingProbe() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            Wait();
        }
    }
    bool Started() const { return m_pid > 0; }
    int Wait() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = 0;
};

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
    ServingProbe probe({"serve", raw.string(), "--address", address, "--seconds", "120"}, served);
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return Contents(served).find("serving 3 blocks") != std::string::npos; },
        std::chrono::seconds(60)))
        << Contents(served);

    mor::vb::VbWinsock viewer;
    Bytes received;
    viewer.onDataArrival = [&](int32_t) {
        const Bytes got = viewer.GetData();
        received.insert(received.end(), got.begin(), got.end());
    };
    viewer.RemoteHost = address;
    viewer.RemotePort = 1024;
    ASSERT_EQ(viewer.Connect().number, 0);
    ASSERT_TRUE(mor::afx::test::PumpUntil(
        [&] { return viewer.State() == mor::vb::VbSocketState::Connected; },
        std::chrono::seconds(30)));

    const std::string file = Contents(raw);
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
        const size_t before = received.size();
        const Bytes next{0xFF, 0xFF, 1, 0, 0, 0, 0, 0};
        ASSERT_EQ(viewer.SendData(next).number, 0);
        ASSERT_TRUE(mor::afx::test::PumpUntil(
            [&] {
                return received.size() >= before + 8 &&
                       received.size() >= before + 8 + kelvadi::be32(received.data() + before + 4);
            },
            std::chrono::seconds(30)));
        const Bytes reply(received.begin() + std::ptrdiff_t(before), received.end());
        EXPECT_EQ(reply[9], h);
        const size_t at = (size_t(tables.start[h]) - 2) * kelvadi::kSectorBytes;
        const size_t length = reply.size() - 17;
        const auto fieldFile = dir / ("field" + std::to_string(h) + ".bin");
        const auto diskFile = dir / ("disk" + std::to_string(h) + ".bin");
        WriteFileBytes(fieldFile, Bytes(reply.begin() + 17, reply.end()));
        WriteFileBytes(diskFile, Bytes(block.begin() + std::ptrdiff_t(at),
                                       block.begin() + std::ptrdiff_t(at + length)));
        EXPECT_EQ(
            programrunner::RunProgram("/usr/bin/cmp", {fieldFile.string(), diskFile.string()}, out),
            0)
            << Contents(out);
    }
    viewer.Close();
    EXPECT_EQ(probe.Wait(), 0);
    const std::string messages = Contents(served);
    EXPECT_NE(messages.find("Listening for remote connection request"), std::string::npos);
    EXPECT_NE(messages.find("Sending Wavelet number: 1"), std::string::npos) << messages;
}

} // namespace
