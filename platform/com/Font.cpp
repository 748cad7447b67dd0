/*
 * Implements the scriptable font object as a description record plus a table of properties whose
 * handlers read and write that record. A call by name is first turned into a dispatch id, and
 * Invoke then hands id and arguments to the table, which coerces the value and runs the matching
 * lambda. Native code bypasses the table and exchanges the whole record through Desc and SetDesc.
 * Bold and weight are two views of one fact, so the put handlers of both update the pair.
 */
#include "platform/com/Font.h"

#include "platform/com/MemberTable.h"

namespace mor::com {

namespace {

// Dispatch ids of the font object's members, as automation numbers them.
enum FontMember : DISPID {
    kFontName = 0,
    kFontSize = 2,
    kFontBold = 3,
    kFontItalic = 4,
    kFontUnderline = 5,
    kFontStrikethrough = 6,
    kFontWeight = 7,
    kFontCharset = 8,
};

class StdFont : public IFontDisp {
public:
    // The handlers capture this, so they stay valid just as long as the object keeps its address;
    // CreateStdFont builds it in place on the heap. They can use bstrVal, dblVal and the like
    // directly because the table converts a new value to the declared type before calling them.
    explicit StdFont(const FontDesc& desc) : m_desc(desc) {
        m_table = DispatchTable({
            Property(
                kFontName, "Name", VT_BSTR, [this] { return Variant::String(m_desc.name); },
                [this](const Variant& v) { return Set(m_desc.name, v.bstrVal()); }),
            Property(
                kFontSize, "Size", VT_R8, [this] { return Variant::Double(m_desc.size); },
                [this](const Variant& v) { return Set(m_desc.size, v.dblVal()); }),
            Property(
                kFontBold, "Bold", VT_BOOL, [this] { return Variant::Boolean(m_desc.bold); },
                [this](const Variant& v) {
                    // Setting Bold replaces a finer weight: a font of weight 900 set to True ends
                    // at 700, and set to False at 400.
                    m_desc.weight = v.boolVal() ? 700 : 400;
                    return Set(m_desc.bold, v.boolVal());
                }),
            Property(
                kFontItalic, "Italic", VT_BOOL, [this] { return Variant::Boolean(m_desc.italic); },
                [this](const Variant& v) { return Set(m_desc.italic, v.boolVal()); }),
            Property(
                kFontUnderline, "Underline", VT_BOOL,
                [this] { return Variant::Boolean(m_desc.underline); },
                [this](const Variant& v) { return Set(m_desc.underline, v.boolVal()); }),
            Property(
                kFontStrikethrough, "Strikethrough", VT_BOOL,
                [this] { return Variant::Boolean(m_desc.strikethrough); },
                [this](const Variant& v) { return Set(m_desc.strikethrough, v.boolVal()); }),
            Property(
                kFontWeight, "Weight", VT_I2, [this] { return Variant::Integer(m_desc.weight); },
                [this](const Variant& v) {
                    // The threshold of 600 matches the one in CreateStdFont and in the saved text
                    // form; weight 650 makes the font bold yet stays 650, while 500 clears bold.
                    m_desc.bold = v.iVal() >= 600;
                    return Set(m_desc.weight, v.iVal());
                }),
            Property(
                kFontCharset, "Charset", VT_I2, [this] { return Variant::Integer(m_desc.charset); },
                [this](const Variant& v) { return Set(m_desc.charset, v.iVal()); }),
        });
    }

    void* QueryInterface(const IID& iid) override {
        if (iid == IID_IFontDisp) {
            return static_cast<IFontDisp*>(this);
        }
        if (iid == IID_IDispatch) {
            return static_cast<IDispatch*>(this);
        }
        return iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    }
    DispResult<DISPID> GetIDOfName(std::string_view name) override {
        return m_table.GetIDOfName(name);
    }
    DispStatus Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                      Variant* result) override {
        return m_table.Invoke(id, kind, args, result);
    }
    FontDesc Desc() const override { return m_desc; }
    void SetDesc(const FontDesc& desc) override { m_desc = desc; }

private:
    template <class T>
    static DispStatus Set(T& field, T value) {
        field = std::move(value);
        return {};
    }

    FontDesc m_desc;
    DispatchTable m_table;
};

} // namespace

std::shared_ptr<IFontDisp> CreateStdFont(const FontDesc& desc) {
    FontDesc copy = desc;
    // A caller may set bold alone and leave the default weight of 400; raising it to 700 keeps the
    // two in step. A bold font of weight 800 keeps its 800.
    if (copy.bold && copy.weight < 600) {
        copy.weight = 700;
    }
    return std::make_shared<StdFont>(copy);
}

std::shared_ptr<IFontDisp> FontOf(const Variant& value) {
    if (value.ValueType() != VT_DISPATCH) {
        return nullptr;
    }
    return QueryInterface<IFontDisp>(value.pdispVal());
}

std::shared_ptr<IFontDisp> CloneFont(const std::shared_ptr<IFontDisp>& font) {
    // Works through Desc, so the source can be another implementation of the interface; a null
    // font gives null.
    return font ? CreateStdFont(font->Desc()) : nullptr;
}

} // namespace mor::com
