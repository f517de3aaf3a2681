// A save stopped by a signal at each of its steps leaves the old file as it was and nothing
// beside it, with the unnamed temporary file and with the named one that file systems without
// unnamed files get. Each save runs in a child process, which the signal ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "platform/FileIo.h"
#include "tests/platform/Scratch.h"

namespace tessera::test {
namespace {

const Bytes kOld(3000, 0x11);
const Bytes kNew(200000, 0x22);  // several pages, so the writing is a step of its own

const char* StepName(SaveStep step) {
    switch (step) {
        case SaveStep::TemporaryMade:
            return "TemporaryMade";
        case SaveStep::BytesWritten:
            return "BytesWritten";
        case SaveStep::NamedBesideTarget:
            return "NamedBesideTarget";
    }
    return "?";
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "Sigint";
        case SIGTERM:
            return "Sigterm";
        case SIGHUP:
            return "Sighup";
        case SIGKILL:
            return "Sigkill";
    }
    return "Signal";
}

// Where the child's hook sends which signal; set in the child before it saves.
SaveStep g_step = SaveStep::TemporaryMade;
int g_signal = 0;

void SignalAtStep(SaveStep step) {
    if (step == g_step) {
        ::raise(g_signal);
    }
}

// Saves `kNew` to `target` in a child process that the signal meets at the step; returns how
// the child ended: 128 + signal when it was killed, else its exit code.
int SaveInChild(const std::string& target, bool named, SaveStep step, int signal) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        g_step = step;
        g_signal = signal;
        const FileWrite result = WriteFileAtomically(target, kNew, {named, SignalAtStep});
        ::_exit(result.ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

struct Interruption {
    bool named;  // the named temporary of file systems without unnamed files
    SaveStep step;
    int signal;
    bool replacing;  // an old file stands at the target
};

std::string Describe(const Interruption& c) {
    return std::string(c.named ? "Named" : "Unnamed") + "TemporaryAt" + StepName(c.step) + "By" +
           SignalName(c.signal) + (c.replacing ? "Replacing" : "Creating");
}

void PrintTo(const Interruption& c, std::ostream* out) {
    *out << Describe(c);
}

class SaveInterruption : public ::testing::TestWithParam<Interruption> {};

TEST_P(SaveInterruption, LeavesTheOldFileAndNothingElse) {
    const Interruption c = GetParam();
    Folder folder;
    const std::string target = folder.File("out.cvx");
    if (c.replacing) {
        Write(target, kOld);
    }

    EXPECT_EQ(SaveInChild(target, c.named, c.step, c.signal), 128 + c.signal)
        << "the signal ends the program as it would have without the save";

    if (c.replacing) {
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.cvx"});
        EXPECT_EQ(Read(target), kOld);
    } else {
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
    }
}

std::vector<Interruption> Interruptions() {
    std::vector<Interruption> cases;
    for (const bool replacing : {true, false}) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            for (const SaveStep step : {SaveStep::TemporaryMade, SaveStep::BytesWritten}) {
                cases.push_back({true, step, signal, replacing});
                cases.push_back({false, step, signal, replacing});
            }
            // Only an unnamed file that replaces another takes a name of its own for a moment.
            if (replacing) {
                cases.push_back({false, SaveStep::NamedBesideTarget, signal, true});
            }
        }
        // An unnamed file has no name to leave behind, whatever ends the program.
        for (const SaveStep step : {SaveStep::TemporaryMade, SaveStep::BytesWritten}) {
            cases.push_back({false, step, SIGKILL, replacing});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySignalAtEveryStep, SaveInterruption,
                         ::testing::ValuesIn(Interruptions()),
                         [](const auto& param) { return Describe(param.param); });

volatile std::sig_atomic_t g_caught = 0;
void Catch(int) {
    g_caught = 1;
}

// A program with a handler of its own (to stop a transfer, say) keeps it: the save removes its
// file, stops and says so, the handler still gets the signal, and it is in place afterwards.
TEST(SaveInterruption, AProgramsOwnHandlerStillGetsTheSignalAndTheSaveStops) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        Folder folder;
        const std::string target = folder.File("out.cvx");
        Write(target, kOld);
        const pid_t pid = ::fork();
        if (pid == 0) {
            struct sigaction own {};
            own.sa_handler = Catch;
            ::sigaction(SIGINT, &own, nullptr);
            g_step = SaveStep::BytesWritten;
            g_signal = SIGINT;
            const FileWrite stopped = WriteFileAtomically(target, kNew, {named, SignalAtStep});
            struct sigaction after {};
            ::sigaction(SIGINT, nullptr, &after);
            const bool handlerKept = after.sa_handler == Catch;
            // A later save, without a signal, goes through.
            const FileWrite later = WriteFileAtomically(target, kNew);
            ::_exit(!stopped.ok && stopped.error == msg::kSaveInterrupted && stopped.oldFileKept &&
                            g_caught == 1 && handlerKept && later.ok
                        ? 0
                        : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.cvx"});
        EXPECT_EQ(Read(target), kNew) << "the later save replaced it";
    }
}

// An ignored signal stays ignored and cannot stop a save.
TEST(SaveInterruption, AnIgnoredSignalLetsTheSaveFinish) {
    Folder folder;
    const std::string target = folder.File("out.cvx");
    Write(target, kOld);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGTERM, SIG_IGN);
        g_step = SaveStep::BytesWritten;
        g_signal = SIGTERM;
        const FileWrite result = WriteFileAtomically(target, kNew, {true, SignalAtStep});
        ::_exit(result.ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.cvx"});
    EXPECT_EQ(Read(target), kNew);
}

}  // namespace
}  // namespace tessera::test
