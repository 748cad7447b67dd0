#pragma once
// Where classes are found: by class identifier or by ProgID ("Library.Class"), first among
// the factories registered in this process, then in the registry store, which names the
// library that serves a class (section "CLSID\{...}" of key "Classes", value "InprocServer32")
// and the class of a ProgID (section "<ProgID>", value "CLSID"). A library is loaded by its
// Windows name ("Controls.dll" -> "libcontrols.so") from the folder named by
// MOR_CONTROL_LIBRARY_DIR when set, else next to the executable, then the build's library
// folder, and stays loaded for the life of the process. Every failure is a clear error: an
// unknown class, a missing library, a library without DllGetClassObject or one that does not
// serve the class.

#include "platform/base/Result.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"

#include <memory>
#include <string>
#include <string_view>

namespace mor::com {

inline constexpr const char* kClassesKey = "Classes";

class ClassRegistry {
public:
    static ClassRegistry& Instance();

    // A class served in this process; its ProgID may be empty.
    void RegisterClassObject(const CLSID& clsid, std::string_view progId,
                             std::shared_ptr<IClassFactory> factory);
    void RevokeClassObject(const CLSID& clsid);

    // What a library's setup writes to the registry store: the library that serves `clsid`
    // and, when given, the ProgID that names it.
    static Result<void> RegisterServer(const CLSID& clsid, std::string_view progId,
                                       std::string_view libraryName);

    Result<CLSID> CLSIDFromProgID(std::string_view progId) const;
    // A class identifier in braces, or a ProgID.
    Result<CLSID> CLSIDFromString(std::string_view text) const;

    Result<std::shared_ptr<IUnknown>> CreateInstance(const CLSID& clsid);
    // By "{class identifier}" or ProgID.
    Result<std::shared_ptr<IUnknown>> CreateInstance(std::string_view classIdOrProgId);

private:
    ClassRegistry();
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// CreateObject(ProgID) as Basic has it: the object's dispatch interface, or error 429 with the
// reason in its text.
DispResult<std::shared_ptr<IDispatch>> CreateObject(std::string_view progId);

} // namespace mor::com
