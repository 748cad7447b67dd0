#pragma once
// For the entry points that drive the reader control's forms: the offscreen Qt application,
// message boxes answered at once, warnings and the settings of a run of its own (its drive root
// and registry store in a scratch folder).

#include "afx/AfxTestSupport.h"
#include "fuzz/AnsweredPrompts.h"
#include "fuzz/ScratchFolder.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include <cstdlib>
#include <string>

namespace fuzzcheck {

class QtForms {
public:
    explicit QtForms(const std::string& name) : m_folder(name) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("MOR_DRIVE_ROOT", m_folder.path().c_str(), 1);
        mor::win::RegistryStore::SetInstancePath(m_folder.path() / "registry.txt");
        mor::win::SetWarningHandler([](std::string_view) {});
        mor::afx::SetPromptHandler(&m_prompts);
        mor::afx::test::EnsureQtApp();
    }
    const std::filesystem::path& root() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
    AnsweredPrompts m_prompts;
};

} // namespace fuzzcheck
