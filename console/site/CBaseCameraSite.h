#pragma once
// The common part of fixed cameras and domes: the link to a recorder input. From schema 2 on
// the record holds a link marker, the recorder number and the input; the link itself is
// restored by the document from number and input once cameras and recorders are read.

#include "console/site/CSite.h"

#include <cstdint>

class CVorn;

class CBaseCameraSite : public CSite {
    DECLARE_SERIAL(CBaseCameraSite)
public:
    static constexpr unsigned kSchema = 2;

    CBaseCameraSite() = default;
    using CSite::CSite;

    void Serialize(CArchive& ar) override;
    std::span<const SiteField> DescribeFields() const override;
    CSite* GetRecorder() const override;

    // Set by the document only for an input the reader control shows (1 to 256); the number
    // and input below keep what the file holds either way. Never index with the input without
    // checking it: only a linked camera's input is in range.
    CVorn* m_pRecorder = nullptr; // not owned
    int32_t m_nRecorder = -1;     // -1 when unlinked
    int32_t m_nRecorderInput = 0; // 1 and up; 0 when unlinked

protected:
    void SerializeCameraPart(CArchive& ar, unsigned schema);
};
