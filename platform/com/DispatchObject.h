#pragma once
// A plain automation object served from a member table (a text provider, a font): derive, and
// give the table in the constructor with SetMembers.

#include "platform/com/MemberTable.h"

#include <vector>

namespace mor::com {

class DispatchObject : public IDispatch {
public:
    void* QueryInterface(const IID& iid) override;
    DispResult<DISPID> GetIDOfName(std::string_view name) override;
    DispStatus Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                      Variant* result) override;

    const std::vector<MemberInfo>& Members() const { return m_table.members(); }

protected:
    void SetMembers(std::vector<MemberInfo> members) {
        m_table = DispatchTable(std::move(members));
    }

private:
    DispatchTable m_table;
};

} // namespace mor::com
