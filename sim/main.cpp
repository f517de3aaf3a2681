// tessera-sim: a Corvane processor on a pseudo-terminal, for trying the editor without hardware.

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "common/Version.h"
#include "device/Protocol.h"
#include "image/ConfigFile.h"
#include "platform/FileIo.h"
#include "platform/PortDiscovery.h"
#include "platform/RealClock.h"
#include "sim/Faults.h"
#include "sim/Processor.h"
#include "sim/PtyServer.h"
#include "sim/Trace.h"

namespace {

using namespace tessera;

// 0 is a normal run, 1 a failure to load the image, set up or keep a full trace, and 2 a bad
// command line.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A value in hexadecimal, zero-padded to `digits`, as the identity reply shows it.
std::string Hex(std::uint32_t value, int digits) {
    // 16 bytes hold the 8 hex digits of any 32-bit value plus the terminator; digits is only a
    // minimum width.
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
    return text;
}

struct Options {
    std::string portsDir = PortAliasFolder();
    int com = 1;
    int model = protocol::kExtendedModelCode;
    std::string image;
    // The defaults are shown by --help and go through ParseHex like any value the user gives.
    std::string revision = Hex(sim::ProcessorConfig{}.revision, 6);
    std::string serial = Hex(sim::ProcessorConfig{}.serial, 4);
    std::string storeUpload;
    std::vector<std::string> faults;
    std::string trace;
};

// Hexadecimal as the identity reply shows it, with or without 0x.
std::optional<std::uint32_t> ParseHex(std::string text) {
    // The prefix is removed only at the start of the text.
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        text.erase(0, 2);
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Empty text, a non-hex character such as the g in "1g", or a value too big for 32 bits is
    // rejected.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The image the unit holds: from a configuration file in the model's layout, marker cleared.
std::string LoadImage(const Options& options, std::vector<std::uint8_t>& image) {
    // At most kFileReadLimit bytes are read.
    const FileRead file = ReadFilePrefix(options.image, kFileReadLimit);
    if (!file.ok) {
        return options.image + ": " + file.error;
    }
    const JudgedFile judged = JudgeConfigurationFile(file.bytes);
    if (judged.outcome == LoadOutcome::Invalid) {
        return options.image + ": not a configuration file (shorter than " +
               std::to_string(kCompactSize) + " bytes)";
    }
    if (judged.outcome == LoadOutcome::ChecksumMismatch) {
        return options.image +
               ": the checksum does not match (use --fault corrupt to serve a damaged image)";
    }
    // The extended model code takes the extended layout; every other code gets the compact one.
    if (options.model == protocol::kExtendedModelCode) {
        image.assign(judged.extended.begin(), judged.extended.end());
    } else {
        image.assign(judged.compact.begin(), judged.compact.end());
    }
    return {};
}

void StoreUpload(const Options& options, const sim::Processor& processor) {
    if (options.storeUpload.empty()) {
        return;
    }
    // Without a complete upload, the file is not touched.
    if (!processor.LastUpload()) {
        std::cerr << "tessera-sim: no complete upload received; " << options.storeUpload
                  << " not written\n";
        return;
    }
    const FileWrite stored = WriteFileAtomically(options.storeUpload, *processor.LastUpload());
    if (!stored.ok) {
        std::cerr << "tessera-sim: " << options.storeUpload << ": " << stored.error << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{
        "tessera-sim: a simulated Corvane video processor on a pseudo-terminal.\n"
        "Creates the alias COMn in the ports folder, prints the pty's path and \"ready\", and\n"
        "answers the editor at the line rate in force (it starts at 9600 baud, 8N1) until it\n"
        "gets SIGTERM or SIGINT, when it writes what it was uploaded and removes the alias.\n"
        "An alias COMn already there is left as it is, and tessera-sim does not start: choose\n"
        "another --com or --ports-dir. Only a link left by a killed simulator, to a pty that is\n"
        "gone, is replaced.",
        "tessera-sim"};
    app.set_version_flag("--version", std::string("tessera-sim ") + kVersion + "\n" + kLicenceLine);
    app.add_option("--ports-dir", options.portsDir, "folder for the COMn alias")
        ->capture_default_str();
    app.add_option("--com", options.com, "n of the alias COMn")
        ->check(CLI::Range(1, 999))
        ->capture_default_str();
    app.add_option("--model", options.model,
                   "model code: 0 Alder, 1 Birch, 2 Cedar (compact image), 3 Damson (extended)")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    app.add_option("--image", options.image,
                   "configuration file (.cvx) it holds; default: a generated sample")
        ->check(CLI::ExistingFile);
    app.add_option("--revision", options.revision, "firmware revision, six hex digits")
        ->capture_default_str();
    app.add_option("--serial", options.serial, "serial number, hexadecimal")->capture_default_str();
    app.add_option("--store-upload", options.storeUpload,
                   "file to write the last complete upload to, on exit");
    app.add_option("--fault", options.faults,
                   "misbehave, NAME or NAME=k (repeatable):\n" + sim::FaultHelp());
    app.add_option("--trace", options.trace, "file to record every byte each way, with times");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, the version or the error; --help and --version end with 0, and
        // a parse error ends with the usage code.
        return app.exit(error) == 0 ? kExitOk : kExitUsage;
    }

    sim::ProcessorConfig config;
    config.modelCode = options.model;
    const auto revision = ParseHex(options.revision);
    const auto serial = ParseHex(options.serial);
    // ParseHex allows 32 bits, so the widths are checked here: 24 bits for the revision and 16 for
    // the serial.
    if (!revision || *revision > 0xFFFFFF || !serial || *serial > 0xFFFF) {
        std::cerr << "tessera-sim: --revision takes up to six and --serial up to four hex digits\n";
        return kExitUsage;
    }
    config.revision = *revision;
    config.serial = *serial;
    // The first fault that does not parse stops the program.
    for (const std::string& fault : options.faults) {
        if (const std::string error = sim::ApplyFault(fault, config.faults); !error.empty()) {
            std::cerr << "tessera-sim: " << error << '\n';
            return kExitUsage;
        }
    }
    // Without --image, the processor keeps its default image.
    if (!options.image.empty()) {
        if (const std::string error = LoadImage(options, config.image); !error.empty()) {
            std::cerr << "tessera-sim: " << error << '\n';
            return kExitFailure;
        }
    }

    RealClock clock;
    sim::Trace trace;
    sim::Processor processor(config);
    sim::PtyServer server(processor, clock, trace);
    // Each later step runs only while error is empty, so the first failure is the one reported and
    // nothing after it is set up.
    std::string error = server.WatchStopSignals();
    // The trace is written over whatever it names: never one of the files the unit reads or writes.
    for (const std::string* other : {&options.image, &options.storeUpload}) {
        if (error.empty() && !options.trace.empty() && !other->empty() &&
            SameFile(options.trace, *other)) {
            error =
                options.trace + ": the trace would replace " + *other + "; give it its own name";
        }
    }
    if (error.empty() && !options.trace.empty()) {
        // Trace times count from this moment.
        error = trace.Open(options.trace, clock.Now());
        if (!error.empty()) {
            error = options.trace + ": " + error;
        }
    }
    if (error.empty()) {
        error = server.Open();
    }
    if (error.empty()) {
        error = server.CreateAlias(options.portsDir, options.com);
    }
    if (!error.empty()) {
        std::cerr << "tessera-sim: " << error << '\n';
        return kExitFailure;
    }
    // The path and "ready" are printed only once the alias exists; endl flushes, so a process
    // reading stdout sees them at once.
    std::cout << server.DevicePath() << '\n' << "ready" << std::endl;
    const int result = server.Run();
    // The upload is stored after Run returns and before the alias is removed.
    StoreUpload(options, processor);
    if (const std::string warning = server.RemoveAlias(); !warning.empty()) {
        std::cerr << "tessera-sim: " << warning << '\n';
    }
    // A trace that lost lines makes the exit a failure, even after a good run.
    if (const std::string traceError = trace.WriteError(); !traceError.empty()) {
        std::cerr << "tessera-sim: " << FillMessage(msg::kLineLogIncompleteFormat, options.trace)
                  << traceError << '\n';
        return kExitFailure;
    }
    return result;
}
