// sample-site [--root DIR] [--force | --if-absent]
// Writes the sample site: the data files kor.1st, kor.2nd and kor.3rd in c:\korvan32\data, the
// map pictures in c:\korvan32\graphics and the title picture c:\korvan32\splash.bmp, all under
// the drive root. It refuses while a console has the site open. With --if-absent it writes
// nothing where the console finds a site already (its names in any case, or those of an
// earlier build), and names the working folder it found.

#include "console/services/SiteHold.h"
#include "platform/base/TerminalLine.h"
#include "platform/win/WinPath.h"
#include "tools/sample-site/SampleSite.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: sample-site [--root DIR] [--force | --if-absent]\n"
                 "\n"
                 "Writes a small sample site for the console: the user file %s, the iconic file\n"
                 "%s and the non-iconic file %s, the map pictures in %s and the\n"
                 "title picture splash.bmp in %s, the console's working folder.\n"
                 "\n"
                 "  --root DIR  the drive root: c:\\ lies in DIR/c (default: %s)\n"
                 "  --force     replace a sample site written before\n"
                 "  --if-absent write nothing where the console finds a site (%s found\n"
                 "              as the console finds it, without regard to case); print the\n"
                 "              working folder either way\n"
                 "  --help      this text\n"
                 "\n"
                 "It writes nothing while a console has the site open.\n"
                 "\n"
                 "Sample logins (user name / password):\n"
                 "  %-6s / %-8s  %s, all privileges\n"
                 "  %-6s / %-8s  %s: alarms, events, maps, monitors, captures; no programming\n"
                 "\n"
                 "Start the console in %s so that it finds splash.bmp.\n",
                 samplesite::kUserFile, samplesite::kDataFile, samplesite::kThirdFile,
                 samplesite::kGraphicsFolder, samplesite::kWorkFolder,
                 mor::win::DriveRoot().string().c_str(), samplesite::kDataFile,
                 samplesite::kAdministrator.m_user, samplesite::kAdministrator.m_password,
                 samplesite::kAdministrator.m_fullName, samplesite::kOperator.m_user,
                 samplesite::kOperator.m_password, samplesite::kOperator.m_fullName,
                 samplesite::kWorkFolder);
}

// The site the console would open under `driveRoot`: its data file, found as the console finds
// it; none when there is no such file.
std::optional<std::filesystem::path> FoundSite(const std::filesystem::path& driveRoot) {
    const auto dataFile = mor::win::ToNativePath(samplesite::kDataFile, driveRoot);
    std::error_code error;
    if (!dataFile ||
        !std::filesystem::exists(std::filesystem::symlink_status(dataFile.value(), error))) {
        return std::nullopt;
    }
    return dataFile.value();
}

} // namespace

int main(int argc, char** argv) {
    samplesite::WriteOptions options;
    options.m_driveRoot = mor::win::DriveRoot();
    bool ifAbsent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp(stdout);
            return 0;
        }
        if (arg == "--force") {
            options.m_force = true;
        } else if (arg == "--if-absent") {
            ifAbsent = true;
        } else if (arg == "--root" && i + 1 < argc) {
            // Absolute at once: the data files are found by paths below it.
            std::error_code error;
            options.m_driveRoot = std::filesystem::absolute(argv[++i], error).lexically_normal();
            if (error) {
                std::fprintf(stderr, "sample-site: cannot find %s: %s\n", argv[i],
                             error.message().c_str());
                return 1;
            }
        } else {
            PrintHelp(stderr);
            return 2;
        }
    }
    if (options.m_force && ifAbsent) {
        PrintHelp(stderr);
        return 2;
    }
    if (ifAbsent) {
        if (const auto site = FoundSite(options.m_driveRoot)) {
            const auto work = mor::win::ToNativePath(samplesite::kWorkFolder, options.m_driveRoot);
            std::printf("site found: %s\n", site->string().c_str());
            std::printf("working folder %s\n",
                        (work ? work.value() : site->parent_path().parent_path()).c_str());
            return 0;
        }
    }
    // Not under a console that has the site open: its next save would undo this one.
    std::error_code error;
    const auto siteFolder = mor::win::ToNativePath(kSiteFolder, options.m_driveRoot);
    if (siteFolder.ok()) {
        std::filesystem::create_directories(siteFolder.value(), error);
    }
    const SiteHold hold = HoldSiteFolder(options.m_driveRoot);
    if (!hold.refusal.empty()) {
        mor::PrintLine(stderr, "sample-site: ", hold.refusal + "\nNothing was written.");
        return 1;
    }
    auto written = samplesite::WriteSampleSite(options);
    if (!written) {
        mor::PrintLine(stderr, "sample-site: ", written.error().message);
        return 1;
    }
    for (const auto& file : written.value().m_files) {
        std::printf("wrote %s\n", file.string().c_str());
    }
    std::printf("working folder %s\n", written.value().m_workFolder.string().c_str());
    return 0;
}
