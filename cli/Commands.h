#pragma once
// Each group of tessera-cli subcommands registers itself on the application here.

#include <CLI/CLI.hpp>

namespace tessera::cli {

// Exit codes of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C, link ended
inline constexpr int kExitBySignal = 128;     // plus the signal's number: stopped by it, link ended

// A subcommand's work runs after parsing and stores its exit code here.
struct Outcome {
    int exitCode = kExitOk;
};

void AddFileCommands(CLI::App& app, Outcome& outcome);
void AddDiffCommand(CLI::App& app, Outcome& outcome);
void AddImportCommand(CLI::App& app, Outcome& outcome);
void AddPortCommands(CLI::App& app, Outcome& outcome);
void AddTransferCommands(CLI::App& app, Outcome& outcome);

}  // namespace tessera::cli
