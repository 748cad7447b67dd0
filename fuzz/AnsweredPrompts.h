#pragma once
// Message boxes answered at once and forgotten, for the entry points whose code may ask the
// operator something.

#include "platform/afx/Prompts.h"

#include <optional>
#include <string>

namespace fuzzcheck {

class AnsweredPrompts : public mor::afx::PromptHandler {
public:
    int MessageBox(const std::string&, const std::string&, UINT) override { return IDOK; }
    void MessageBeep(UINT) override {}
    std::optional<int> RunModal(CDialog&) override { return IDCANCEL; }
    std::optional<UINT> TrackPopupMenu(CMenu&, CPoint) override { return 0u; }
};

} // namespace fuzzcheck
