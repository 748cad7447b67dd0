#pragma once
// A new document whose third data file lies in a temporary folder, the fake services that
// hand it to the schedule dialogs, and a fresh document read back from that file.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/document/CLocatorDoc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class ScheduleDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        services.document = &doc;
    }

    // The third data file read into a fresh document.
    std::unique_ptr<CLocatorDoc> Reload() const {
        auto fresh = std::make_unique<CLocatorDoc>();
        fresh->m_str3rdFile = doc.m_str3rdFile;
        EXPECT_TRUE(fresh->ReadNonIconicFile());
        return fresh;
    }
    std::string FileBytes() const {
        std::ifstream in(doc.m_str3rdFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
};
