#include "console/site/CBaseCameraSite.h"

#include "console/site/CVorn.h"
#include "console/site/SiteFields.h"

IMPLEMENT_SERIAL(CBaseCameraSite, CSite, VERSIONABLE_SCHEMA | CBaseCameraSite::kSchema)

void CBaseCameraSite::Serialize(CArchive& ar) {
    const unsigned schema = ar.IsLoading() ? LoadSchema(ar, 1, kSchema) : kSchema;
    SerializeCameraPart(ar, schema);
}

CSite* CBaseCameraSite::GetRecorder() const {
    return m_pRecorder;
}

void CBaseCameraSite::SerializeCameraPart(CArchive& ar, unsigned schema) {
    if (ar.IsStoring()) {
        SerializeSitePart(ar);
        // A link the document could not make (an input the reader control cannot show) is
        // written as it was read, so a save loses nothing of it.
        const bool linked = m_pRecorder != nullptr || (m_nRecorder != -1 && m_nRecorderInput != 0);
        const int32_t marker = linked ? 1 : 0;
        const int32_t number = linked ? m_nRecorder : -1;
        const int32_t input = linked && m_nRecorder != -1 ? m_nRecorderInput : 0;
        ar << marker << number << input;
        return;
    }
    m_nSchema = static_cast<int>(schema);
    SerializeSitePart(ar);
    // The link itself is restored by the document, by recorder number and input.
    m_pRecorder = nullptr;
    m_nRecorder = -1;
    m_nRecorderInput = 0;
    if (schema < 2) {
        return;
    }
    int32_t marker = 0;
    int32_t number = 0;
    int32_t input = 0;
    ar >> marker >> number >> input;
    if (marker == 0) {
        number = -1;
        input = 0;
    }
    if (number == -1) {
        input = 0;
    }
    // Inputs count from 1. One out of range (negative, or more than the reader control
    // shows) is kept as stored: the document never indexes with it.
    if (input == 0) {
        number = -1;
    }
    m_nRecorder = number;
    m_nRecorderInput = input;
}

std::span<const SiteField> CBaseCameraSite::DescribeFields() const {
    static constexpr SiteField own[] = {
        Field<CBaseCameraSite, &CBaseCameraSite::m_nRecorder>("m_nRecorder"),
        Field<CBaseCameraSite, &CBaseCameraSite::m_nRecorderInput>("m_nRecorderInput"),
    };
    static const std::vector<SiteField> fields = JoinFields(CSite::DescribeFields(), own);
    return fields;
}
