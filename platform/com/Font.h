#pragma once
// The standard font object: what a control's Font property and the container's ambient font
// hold. It is a dispatch object (Name, Size, Bold, Italic, Underline, Strikethrough, Weight,
// Charset) so that a script can read and set its parts.

#include "platform/com/Dispatch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mor::com {

struct FontDesc {
    std::string name = "MS Sans Serif";
    // Points.
    double size = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::int16_t weight = 400;
    std::int16_t charset = 0;
    bool operator==(const FontDesc&) const = default;
};

class IFontDisp : public IDispatch {
public:
    static constexpr const IID& kIid = IID_IFontDisp;
    virtual FontDesc Desc() const = 0;
    virtual void SetDesc(const FontDesc& desc) = 0;
};

// Bold and weight follow each other as the font object keeps them: Bold sets 700 or 400.
std::shared_ptr<IFontDisp> CreateStdFont(const FontDesc& desc = {});
// The font of a variant that holds a font object, or null.
std::shared_ptr<IFontDisp> FontOf(const Variant& value);
// A new font object with the same description (a copy the receiver may change).
std::shared_ptr<IFontDisp> CloneFont(const std::shared_ptr<IFontDisp>& font);

} // namespace mor::com
