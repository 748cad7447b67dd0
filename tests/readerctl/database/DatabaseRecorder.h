#pragma once
// A recording database class object (clsDBAccess or clsrqdbaccess) whose message boxes, log
// lines, percent events and file-play events are kept for the tests to look at.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

template <class Database, class Record>
struct DatabaseRecorder {
    Database db;
    std::vector<std::string> messages;
    std::vector<std::string> logLines;
    std::vector<float> percents;
    int filePlays = 0;
    DatabaseRecorder() {
        db.SetPrompt([this](const std::string& text, unsigned, const std::string&) {
            messages.push_back(text);
        });
        db.SetLog([this](const std::string& line) { logLines.push_back(line); });
        db.PositionAsPercentage = [this](float percent) { percents.push_back(percent); };
        db.PositionFilePlay = [this] { ++filePlays; };
    }
    int32_t Open(const std::filesystem::path& file, bool readOnly = true) {
        uint8_t format = 9;
        return db.OpenDatabase(file.string(), "RecordStream", format, readOnly);
    }
    Record Next() {
        Record record;
        EXPECT_EQ(db.GetNextRecordFromDatabase(record), 0);
        return record;
    }
    Record Previous() {
        Record record;
        EXPECT_EQ(db.GetPreviousRecordFromDatabase(record), 0);
        return record;
    }
};
