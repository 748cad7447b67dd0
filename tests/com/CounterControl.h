#pragma once
// A small control for the automation layer's tests: a counter with a label, a folder that
// refuses puts as the reader control's read-only properties do, by-reference methods, an event
// whose sinks answer by reference, and a saved state.

#include "platform/com/ControlObject.h"

namespace mor::com::test {

inline constexpr CLSID CLSID_Counter{
    0x7D3A1F20, 0x4B6C, 0x4E11, {0x8A, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x01}};
inline constexpr const char* kCounterProgId = "ComTest.Counter";
// Served by the test library "comtestctl.dll".
inline constexpr CLSID CLSID_LibraryCounter{
    0x7D3A1F20, 0x4B6C, 0x4E11, {0x8A, 0x55, 0x10, 0x20, 0x30, 0x40, 0x50, 0x02}};
inline constexpr const char* kLibraryCounterProgId = "ComTest.LibraryCounter";

enum CounterId : DISPID {
    kCount = 0x68030001,
    kLabel = 0x68030002,
    kFolder = 0x68030003,
    kVersion = 0x68030004,
    kFont = 0x68030005,
    kSwap = 0x60030010,
    kAsk = 0x60030011,
    kAdd = 0x60030012,
    kReverse = 0x60030013,
};
enum CounterEvent : DISPID { kAsked = 1, kStarted = 2 };

class CounterControl : public ControlObject {
public:
    CounterControl();

    void Initialize() override;
    void InitProperties() override;
    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) override;
    void Terminate() override;

    // Raises Asked(answer) and gives what the sinks left in it.
    std::int16_t Ask(std::int16_t answer);

    // What the lifecycle saw, in order ("Initialize(run)", "InitProperties", ...).
    std::vector<std::string> m_calls;

private:
    std::int16_t m_count = 0;
    std::string m_label = "none";
    std::shared_ptr<IFontDisp> m_font;
};

} // namespace mor::com::test
