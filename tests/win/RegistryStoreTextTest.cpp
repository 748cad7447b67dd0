// The settings store is a text file people edit with UTF-8 editors, while its values are the
// system's 1252 text: the file is UTF-8, a store of an earlier build (1252 bytes) still reads
// and keeps its lines until they are set, and the script that edits it keeps every line it does not
// mean to replace, whatever the locale.
#include "platform/win/RegistryStore.h"

#include "platform/win/Warning.h"
#include "win/ScopedTempDir.h"
#include "win/StoreFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using mor::win::RegistryStore;

namespace {

constexpr const char* kKey = "Morvest - 32-bit Korvane\\Mor3";
const std::string kKeyInFile = "Morvest - 32-bit Korvane\\\\Mor3";

struct Value {
    const char* name;
    std::string text;   // the system's 1252 text
    std::string inFile; // the data as the file holds it, in UTF-8
};

const Value kValues[] = {
    {"users",
     "c:\\korvan32\\s\xE9"
     "cu\\users",
     "c:\\\\korvan32\\\\s\xC3\xA9"
     "cu\\\\users"},
    {"machine", "Zo\xEB \x80", "Zo\xC3\xAB \xE2\x82\xAC"},
    {"sound", "caf\xE9.wav", "caf\xC3\xA9.wav"},
    {"unassigned", "\x81\x9D", "\xC2\x81\xC2\x9D"},
    {"plain", "COM1", "COM1"},
};

// A text as the store escapes it: a backslash doubled.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c == '\\' ? "\\\\" : std::string(1, c);
    }
    return out;
}

std::string Line(const std::string& value, const std::string& data) {
    return kKeyInFile + "\tSettings\t" + value + "\tstr\t" + data + "\n";
}

// A store of an earlier build (every value in 1252 bytes) reads as the same text. A save keeps
// its lines byte for byte, as it keeps the comments, a damaged line and a line holding a
// character beyond 1252; a value set to other data is written in UTF-8 where its line stood, and
// one written back as read stays as it was. A value whose 1252 bytes happen to read as UTF-8
// beyond 1252 is read as the 1252 it was written in.
TEST(RegistryStoreText, AnEarlierStoreIn1252ReadsAndKeepsItsLinesUntilOneIsSet) {
    ScopedTempDir dir;
    const std::string comment = "# s\xE9"
                                "cu, by hand\n";
    const std::string damaged = kKeyInFile + "\tSettings\tbroken\tint\tdouze\n";
    const std::string omega = kKeyInFile + "\tSettings\tomega\tstr\t\xCE\xA9\n";
    std::string old = "#MORREG 1\n";
    for (const Value& v : kValues) {
        old += Line(v.name, Escaped(v.text));
    }
    old += comment + damaged + omega;
    WriteStore(dir / "registry.txt", old);

    std::vector<std::string> warnings;
    mor::win::ScopedWarningHandler warned(
        [&](std::string_view text) { warnings.emplace_back(text); });
    RegistryStore store(dir / "registry.txt");
    for (const Value& v : kValues) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(store.GetString(kKey, "Settings", v.name, ""), v.text);
    }
    // Its bytes read as UTF-8 "Ω", which 1252 cannot hold: only the 1252 reading is a value
    // this system wrote.
    EXPECT_EQ(store.GetString(kKey, "Settings", "omega", ""), "\xCE\xA9");
    EXPECT_EQ(warnings.size(), 1u) << "the damaged line";
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), old) << "reading writes nothing";

    ASSERT_TRUE(store.WriteString(kKey, "Settings", "added", "\xE9t\xE9").ok());
    ASSERT_TRUE(store.WriteString(kKey, "Settings", "machine", "Zo\xEB \x80").ok()); // as read
    ASSERT_TRUE(store.WriteString(kKey, "Settings", "sound", "th\xE9.wav").ok());
    std::string expected = old + Line("added", "\xC3\xA9t\xC3\xA9");
    const std::string sound = Line("sound", "caf\xE9.wav");
    expected.replace(expected.find(sound), sound.size(), Line("sound", "th\xC3\xA9.wav"));
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), expected);

    RegistryStore again(dir / "registry.txt");
    for (const Value& v : kValues) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(again.GetString(kKey, "Settings", v.name, ""),
                  std::string(v.name) == "sound" ? "th\xE9.wav" : v.text);
    }
    EXPECT_EQ(again.GetString(kKey, "Settings", "added", ""), "\xE9t\xE9");
}

// A store a user wrote in a UTF-8 editor reads as the text the editor showed.
TEST(RegistryStoreText, AValueTypedInAUtf8EditorReadsAsItsText) {
    ScopedTempDir dir;
    std::string file = "#MORREG 1\r\n";
    for (const Value& v : kValues) {
        file += kKeyInFile + "\tSettings\t" + v.name + "\tstr\t" + v.inFile + "\r\n";
    }
    WriteStore(dir / "registry.txt", file);
    RegistryStore store(dir / "registry.txt");
    for (const Value& v : kValues) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(store.GetString(kKey, "Settings", v.name, ""), v.text);
    }
}

// scripts/store-set.sh in a UTF-8 locale, where grep takes a line of 1252 bytes for binary:
// the value named is replaced where it stands (its names without regard to case), every other
// line stays byte for byte, and the console's store reads the result.
TEST(RegistryStoreText, TheStoreScriptKeepsEveryLineItDoesNotReplaceInAUtf8Locale) {
    ScopedTempDir dir;
    const std::string kept[] = {
        Line("users", "c:\\\\korvan32\\\\s\xE9"
                      "cu\\\\users"),                                   // earlier build
        Line("machine", "Zo\xC3\xAB"),                                  // UTF-8
        "# " + kKeyInFile + "\tSerialPorts\tCOM1\tstr\tthe old port\n", // names within
        kKeyInFile + "\tSerialPorts\tCOM2\tstr\t/dev/ttyS1\r\n",        // Windows editor
        std::string("\x00\xFF junk\n", 8),                              // not text at all
    };
    const std::string replaced = kKeyInFile + "\tSERIALPORTS\tcom1\tstr\t/dev/old\n";
    const std::string store =
        "#MORREG 1\n" + kept[0] + kept[1] + replaced + kept[2] + kept[3] + kept[4];
    WriteStore(dir / "registry.txt", store);

    const std::string command = "LC_ALL=C.UTF-8 '" + std::string(STORE_SET_SCRIPT) + "' '" +
                                (dir / "registry.txt").string() + "' '" + kKey +
                                "' SerialPorts COM1 '/srv/s\xC3\xA9"
                                "cu/port'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string after = ReadBytes(dir / "registry.txt");
    // Replaced where it stands, under the names it had.
    const std::string expected = "#MORREG 1\n" + kept[0] + kept[1] + kKeyInFile +
                                 "\tSERIALPORTS\tcom1\tstr\t/srv/s\xC3\xA9"
                                 "cu/port\n" +
                                 kept[2] + kept[3] + kept[4];
    EXPECT_EQ(after, expected);
    const auto perms = std::filesystem::status(dir / "registry.txt").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    RegistryStore read(dir / "registry.txt");
    EXPECT_EQ(read.GetString(kKey, "SerialPorts", "COM1", ""), "/srv/s\xE9"
                                                               "cu/port");
    EXPECT_EQ(read.GetString(kKey, "Settings", "users", ""), "c:\\korvan32\\s\xE9"
                                                             "cu\\users");
    EXPECT_EQ(read.GetString(kKey, "Settings", "machine", ""), "Zo\xEB");
}

// A store that is not there yet is made with its header; a tab in what is to be stored is
// refused and leaves the store as it was.
TEST(RegistryStoreText, TheStoreScriptMakesAStoreAndRefusesATab) {
    ScopedTempDir dir;
    const std::string file = (dir / "registry.txt").string();
    const std::string script = std::string("LC_ALL=C.UTF-8 '") + STORE_SET_SCRIPT + "' '" + file;
    ASSERT_EQ(std::system((script + "' Classes Trevicon.Vidmora CLSID '{6C2A}'").c_str()), 0);
    const std::string made = "#MORREG 1\nClasses\tTrevicon.Vidmora\tCLSID\tstr\t{6C2A}\n";
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), made);
    EXPECT_NE(std::system((script + "' Classes Trevicon.Vidmora CLSID 'a\tb' 2>/dev/null").c_str()),
              0);
    EXPECT_EQ(ReadBytes(dir / "registry.txt"), made);
}

} // namespace
