/*
 * Gives the tests private, writable copies of fixture databases, a second view of the files
 * through command-line tools, and short ways to unwrap results. A test copies a fixture into its
 * scratch folder, opens the copy through the layer, and can then check the same file with the
 * sqlite3 tool. Results are either required to succeed, where a failure is recorded and thrown, or
 * reduced to a plain number or text to compare.
 */
#pragma once
// Shared by the database layer's tests: fixtures copied into a scratch folder, the sqlite3 tool
// as an independent reader, and file digests.

#include "platform/dao/Dao.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace daotest {

inline std::filesystem::path FixtureSource(const std::string& name) {
    return std::filesystem::path(DAO_FIXTURES) / (name + ".db");
}

// A fresh copy of a built fixture, named `as` in `folder`.
inline std::filesystem::path CopyFixture(const ScopedTempDir& folder, const std::string& name,
                                         const std::string& as) {
    const auto target = folder / as;
    std::filesystem::copy_file(FixtureSource(name), target,
                               std::filesystem::copy_options::overwrite_existing);
    // copy_file also copies the permissions, so a read-only fixture would give a copy that cannot
    // be written.
    std::filesystem::permissions(target, std::filesystem::perms(0644));
    return target;
}

// Returns what the command wrote to standard output. The exit status is dropped, so callers judge
// by the text.
inline std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "popen failed";
    }
    std::array<char, 4096> buffer{};
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    ::pclose(pipe);
    return output;
}

// A quote inside the text closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The sqlite3 tool's output for `sql` on `file`, read-only unless `write`.
inline std::string Sqlite3(const std::filesystem::path& file, const std::string& sql,
                           bool write = false) {
    // Errors are merged into the output, so an empty string means the tool ran without complaint.
    return Shell(std::string(DAO_SQLITE3) + (write ? " " : " -readonly ") +
                 ShellQuote(file.string()) + " " + ShellQuote(sql) + " 2>&1");
}

inline std::string IntegrityCheck(const std::filesystem::path& file) {
    return Sqlite3(file, "PRAGMA integrity_check");
}

inline std::string Sha256(const std::filesystem::path& file) {
    return Shell("sha256sum " + ShellQuote(file.string()) + " | cut -c1-64");
}

template <class T>
T Must(mor::Result<T> result) {
    // Throws as well as recording, because GoogleTest's ASSERT macros cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    if (!result.ok()) {
        throw std::runtime_error(result.error().message);
    }
    return std::move(result).value();
}

inline void Must(mor::Result<void> result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    if (!result.ok()) {
        throw std::runtime_error(result.error().message);
    }
}

// Gives 0 for success, so one comparison covers both outcomes.
template <class R>
int32_t Number(const R& result) {
    return result.ok() ? 0 : result.error().number;
}

inline std::string Text(const mor::Result<dao::Value>& value) {
    if (!value.ok()) {
        return "error " + std::to_string(value.error().number);
    }
    if (value.value().IsNull()) {
        return "Null";
    }
    return value.value().AsText().value_or("?");
}

// A failed read gives a value the tests do not expect, so the comparison fails without a throw.
inline int64_t Integer(const mor::Result<dao::Value>& value) {
    return value.ok() ? value.value().Integer() : -999999;
}

} // namespace daotest
