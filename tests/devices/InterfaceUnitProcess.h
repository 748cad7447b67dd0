#pragma once
// Runs the interface-unit program as a child process with a pipe on its standard input, for
// tests that talk to it over a pseudo-terminal like the console does.

#include <chrono>
#include <string>
#include <vector>

class InterfaceUnitProcess {
public:
    InterfaceUnitProcess() = default;
    ~InterfaceUnitProcess();
    InterfaceUnitProcess(const InterfaceUnitProcess&) = delete;
    InterfaceUnitProcess& operator=(const InterfaceUnitProcess&) = delete;

    // Starts the program with `args`; false (and a message) when it cannot be started. With
    // `outputPath` its standard output goes to that file.
    bool Start(const std::vector<std::string>& args, std::string& message,
               const std::string& outputPath = {});
    // One command line to the unit.
    bool Send(const std::string& line);
    // Ends the unit's input only, as a script that has nothing more to say.
    void EndInput();
    // Ends the unit's input and asks it to end (SIGTERM): it runs what it was sent, closes its
    // port and exits. The end of its input alone does not end it.
    void CloseInput();
    // Waits up to `timeout` for the exit; the exit code, or -1 after killing a hung unit.
    int Wait(std::chrono::milliseconds timeout);

private:
    int m_pid = -1;
    int m_input = -1;
};

// Waits (bounded) until `path` exists.
bool WaitForPath(const std::string& path, std::chrono::milliseconds timeout);
