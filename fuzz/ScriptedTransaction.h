#pragma once
// One transaction run against a script (fuzz/ScriptedLine.h) in virtual time: what the fuzz
// target checks, the seed writer proves its seeds with, and the tests keep the seeds good by.

#include <cstdint>
#include <span>
#include <string>

#include "common/UserHost.h"
#include "image/Layout.h"
#include "transfer/DeviceTransaction.h"

namespace tessera::fuzz {

struct EditorImages {
    CompactImage compact;
    ExtendedImage extended;
};

// The images the editor holds in every scripted run: a sample compact image and its extended form.
EditorImages SampleEditorImages();

struct ScriptRun {
    TransactionResult result = TransactionResult::Failed;
    bool download = false;
    bool portLeftOpen = false;
    bool stopRequested = false;
    std::string model;  // as identified; empty when no model was
};

// Runs the download or upload the script's header asks for against its replies, on `images`.
// A script shorter than its header is a run that never started.
ScriptRun RunScript(std::span<const std::uint8_t> script, UserHost& host, EditorImages& images);

}  // namespace tessera::fuzz
