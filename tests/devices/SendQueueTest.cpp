// The send queue, macros and the macro command table, without a port.
#include "console/devices/SendQueue.h"
#include "console/devices/MacroCommandTable.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SerialProtocolLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace mor::devices;
using Commands = std::vector<std::string>;

// The return value is the number of commands stored or taken, so 0 stands for a refused command
// here and for an empty queue further down.
TEST(SendQueue, KeepsOrderAndNeverStoresAnEmptyCommand) {
    SendQueue queue;
    EXPECT_EQ(queue.QueueSerialCommand(""), 0);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(queue.QueueSerialCommand("012#03~"), 1);
    EXPECT_EQ(queue.QueueSerialCommand(TestReply), 1);
    EXPECT_EQ(queue.QueueInitialStateCommand(), 1);
    EXPECT_EQ(queue.Entries(), (Commands{"012#03~", "000>00~", "000+63~"}));

    // Filled beforehand to show that taking a command replaces the whole string.
    std::string command = "left over";
    EXPECT_EQ(queue.TakeNextQueuedCommand(command), 1);
    EXPECT_EQ(command, "012#03~");
    // A failed write puts its command back ahead of the rest.
    queue.ReturnToFront(command);
    EXPECT_EQ(queue.Entries(), (Commands{"012#03~", "000>00~", "000+63~"}));
    queue.Clear();
    // An empty queue also blanks the caller's string, which still held 012#03~; a caller that
    // overlooks the 0 cannot write the old command twice.
    EXPECT_EQ(queue.TakeNextQueuedCommand(command), 0);
    EXPECT_EQ(command, "");
}

TEST(SendQueue, TheLinkOpeningKeepsOnlyTheStateRequestOnce) {
    const struct {
        const char* name;
        Commands queued;
        Commands kept;
    } cases[] = {
        {"nothing asked", {"012#03~", "000>00~"}, {}},
        {"asked twice among stale commands",
         {"012#03~", "000+63~", "001+01~", "000+63~"},
         {"000+63~"}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueue queue;
        for (const std::string& command : c.queued) {
            queue.QueueSerialCommand(command);
        }
        // Whatever the number of state requests waiting, one is left, and none is added if none
        // was waiting: of four entries with 000+63~ in second and fourth place, a single 000+63~
        // stays.
        queue.ClearKeepingStateRequest();
        EXPECT_EQ(queue.Entries(), c.kept);
    }
}

// The builders' results go straight into the queue without a check by the caller. A failed result
// returns 0 and stores nothing, so an address above 1099 or a parameter above 99 never turns into
// a command for some other device.
TEST(SendQueue, RefusesCommandsBuiltFromOutOfRangeNumbers) {
    std::vector<std::string> logged;
    // The hook is shared by the whole process and this one refers to a local vector, so the
    // previous hook has to be put back before the test ends.
    auto previous =
        SetSerialLogHook([&logged](std::string_view line) { logged.emplace_back(line); });
    SendQueue queue;
    EXPECT_EQ(queue.QueueSerialCommand(SetCommandAddress(1100, CameraToMonitorTemplate)), 0);
    EXPECT_EQ(queue.QueueSerialCommand(SetCommandParameter(100, CameraToMonitorTemplate)), 0);
    EXPECT_EQ(queue.QueueSerialCommand(MakeSerialCommand(1023, '#', 7)), 1);
    SetSerialLogHook(std::move(previous));
    EXPECT_EQ(queue.Entries(), (Commands{"A23#07~"}));
    // One line for each refusal, written when the command is built; queueing the failed result
    // adds no second line.
    EXPECT_EQ(logged.size(), 2u);
}

TEST(SendQueue, CommandsFromSeveralThreadsArriveWholeAndInTheirOrder) {
    SendQueue queue;
    constexpr int kThreads = 4;
    // At 99 commands each, sender t uses addresses 100t to 100t + 98, so the senders' ranges do
    // not overlap and the highest address is 398.
    constexpr int kEach = 99;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the thread is starting; the queue is
        // shared by reference.
        senders.emplace_back([&queue, t] {
            for (int i = 0; i < kEach; ++i) {
                queue.QueueSerialCommand(MakeSerialCommand(100 * t + i, '#', t));
            }
        });
    }
    // The serial thread's side: take while they are still queueing.
    std::vector<std::string> taken;
    std::string command;
    while (taken.size() < kThreads * kEach) {
        // A 0 only means that nothing is waiting at this moment, so the loop asks again until all
        // 396 commands have come.
        if (queue.TakeNextQueuedCommand(command)) {
            taken.push_back(command);
        }
    }
    // A std::thread that is destroyed without being joined ends the program.
    for (auto& sender : senders) {
        sender.join();
    }
    // For each sender, the index of the command due next. Senders may interleave freely, but each
    // one's commands must keep their order: after 200#02~ to 202#02~, the next text ending in 02~
    // has to be 203#02~.
    std::vector<int> next(kThreads, 0);
    for (const std::string& text : taken) {
        ASSERT_EQ(text.size(), 7u);
        // Character 5 is the last parameter digit, which is the sender's number. The checks around
        // it keep both text[5] and next[t] within bounds.
        const int t = text[5] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        const std::string expected =
            MakeSerialCommand(100 * t + next[t], '#', t).value().ToString();
        EXPECT_EQ(text, expected);
        ++next[t];
    }
}

// The text after the TAB is cut into groups of seven, and a group that does not end in '~' is left
// out without stopping the ones behind it. Ten characters give one group and a remainder of three,
// which is not sent.
TEST(SendMacro, QueuesCommandsWithTheirFillers) {
    struct Case {
        const char* name;
        std::string text;
        // Delay 0 joins the commands into one entry; from 1 up, each command is its own entry
        // followed by delay - 1 fillers, so 3 gives two.
        int delay;
        Commands queued;
    };
    const Case cases[] = {
        {"no TAB sends nothing", "Door012U00~", 2, {}},
        {"fewer than 7 characters after the TAB", "Door\t012U00", 2, {}},
        {"delay 2: one filler after each",
         "Door\t012U00~013D00~",
         2,
         {"012U00~", "000 00~", "013D00~", "000 00~"}},
        {"delay 0: one entry", "Door\t012U00~013D00~", 0, {"012U00~013D00~"}},
        {"delay 3: two fillers after each",
         "Door\t012U00~013D00~",
         3,
         {"012U00~", "000 00~", "000 00~", "013D00~", "000 00~", "000 00~"}},
        {"delay 1: back to back", "Door\t012U00~013D00~", 1, {"012U00~", "013D00~"}},
        {"10 characters send the first 7 only", "Door\t012U00~013", 2, {"012U00~", "000 00~"}},
        // A leftover written as part of one entry would throw the unit's framing out of step.
        {"delay 0 leaves a remainder out", "Door\t012U00~013", 0, {"012U00~"}},
        {"a damaged group is not sent", "Door\t012U00X013D00~", 1, {"013D00~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueue queue;
        SendMacro(queue, c.text, c.delay);
        EXPECT_EQ(queue.Entries(), c.queued);
    }
}

// A reference is 512 plus the macro's index: 513 - 512 = 1 names "One". With three entries the
// last valid word is 514, since 515 would be index 3.
TEST(SendMacro, AReferenceNamesAMacroOnlyWithinTheList) {
    const std::vector<std::string> macros = {"", "One\t001U00~", "Two\t002U00~"};
    struct Case {
        int word;
        // Compared as a pointer, so the result must be the list's own element and not a copy of
        // it.
        const std::string* macro;
    };
    const Case cases[] = {
        {0, nullptr},      {512, nullptr},                    // macro 0 is not used
        {513, &macros[1]}, {514, &macros[2]}, {515, nullptr}, // beyond the list
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(MacroForReference(macros, c.word), c.macro);
    }
}

TEST(MacroCommandTable, EveryFunctionHasItsLetterAndEveryLetterItsFunction) {
    // The 160 functions, sixteen a row, a blank where a function has no command.
    const char* const rows[] = {
        " RQE M  UVDA^   ",  //   0-15: 1 R, 2 Q, 3 E, 5 M, 8 U, 9 V, 10 D, 11 A, 12 ^
        " L K       J*G) ",  //  16-31: 17 L, 19 K, 27 J, 28 *, 29 G, 30 )
        "OFCH    INPB    ",  //  32-47: 32 O, 33 F, 34 C, 35 H, 40 I, 41 N, 42 P, 43 B
        " WXST@YZ        ",  //  48-63: 49 W, 50 X, 51 S, 52 T, 53 @, 54 Y, 55 Z
        "#7$  ,- 8 =  <  ",  //  64-79: 64 #, 65 7, 66 $, 69 ,, 70 -, 72 8, 74 =, 77 <
        " /. [ \\     %   ", //  80-95: 81 /, 82 ., 84 [, 86 \, 92 %
        "                ",  //  96-111
        "                ",  // 112-127
        "        rudlkjof",  // 128-143: 136 r ... 143 f
        "chinpbwxst`yzv  ",  // 144-159: 144 c ... 157 v
    };
    std::string expected;
    for (const char* row : rows) {
        // A row one blank short would shift every later function by one, so the width is checked
        // before the rows are joined.
        ASSERT_EQ(std::string(row).size(), 16u) << row;
        expected += row;
    }
    ASSERT_EQ(expected.size(), size_t(MacroFunctionCount));
    EXPECT_EQ(std::string(MacroCommandTable().begin(), MacroCommandTable().end()), expected);
    EXPECT_EQ(65, std::count_if(expected.begin(), expected.end(), [](char c) { return c != ' '; }));

    for (int function = 0; function < MacroFunctionCount; ++function) {
        SCOPED_TRACE(function);
        const char letter = expected[size_t(function)];
        EXPECT_EQ(MacroCommandLetter(function), letter);
        if (letter != ' ') {
            // Each letter stands for one function only.
            EXPECT_EQ(MacroFunctionOf(letter), function);
        }
    }
    // Every other character, and the blank, gives function 0.
    for (int c = 0; c < 256; ++c) {
        // Runs through all 256 byte values, so characters above 127 are looked up as well.
        // Function 0 has no letter of its own, which leaves 0 free to mean "none".
        const char letter = char(c);
        if (letter == ' ' || expected.find(letter) == std::string::npos) {
            EXPECT_EQ(MacroFunctionOf(letter), 0) << c;
        }
    }
    // A number just outside either end of the table reads as a blank, the same as a function
    // without a command.
    EXPECT_EQ(MacroCommandLetter(-1), ' ');
    EXPECT_EQ(MacroCommandLetter(MacroFunctionCount), ' ');
}

} // namespace
