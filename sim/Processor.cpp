/*
 * Simulates the unit's processor one received byte at a time. Receive stamps the time, keeps an
 * unlocked session alive and hands each byte to Dispatch, which routes it by state_: Idle starts a
 * command, Argument collects a command's digits, AfterEnd watches for the shut-down text and
 * RawData collects an upload block. Until the access code arrives, every other command is ignored;
 * replies go through Room and Send into the UART transmitter, stamped with the baud in force. The
 * end, raw-data and session deadlines are fired only by Tick, so a driver must call Tick once the
 * time from NextTimer has come. A whole-image upload is kept in lastUpload_ and becomes image_
 * only when the shut-down text follows.
 */
#include "sim/Processor.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "common/Bytes.h"
#include "device/Identity.h"
#include "device/Protocol.h"
#include "image/Layout.h"
#include "image/SampleImage.h"

namespace tessera::sim {
namespace {

namespace proto = protocol;

// A day before the oldest revision the editor accepts (the day is the middle byte).
constexpr std::uint32_t kOldFirmwareRevision = proto::kOldestRevision - 0x100;
static_assert((proto::kOldestRevision & 0xFF00u) != 0,
              "the oldest revision's day has no day before it");
// The first code with no model name.
constexpr int kUnknownModelCode = static_cast<int>(proto::kModelNames.size());
// A speed-change argument must match one of these exactly; any other value is noted and the speed
// stays as it was.
constexpr std::array<int, 10> kSupportedBauds = {1200,  2400,  4800,  9600,  14400,
                                                 19200, 28800, 38400, 57600, 115200};
// The digits after the access code's letter.
constexpr std::size_t kAccessDigits = std::string_view(proto::kAccessCode).size() - 1;
// What the byte0-high fault adds to byte 0 (and so to the whole-byte sum).
constexpr std::uint8_t kHighNibbleFault = 0x10;

// Only the extended model code gets the extended sample; every other code, unknown ones included,
// gets the compact one.
std::vector<std::uint8_t> SampleFor(int modelCode) {
    if (modelCode == proto::kExtendedModelCode) {
        const ExtendedImage image = MakeSampleExtendedImage();
        return {image.begin(), image.end()};
    }
    const CompactImage image = MakeSampleCompactImage();
    return {image.begin(), image.end()};
}

std::string Printable(std::uint8_t byte) {
    char text[8];
    // A non-printing byte such as 0x07 becomes the four characters \x07, which with the terminator
    // fit the eight-byte buffer.
    std::snprintf(text, sizeof text, std::isprint(byte) != 0 ? "%c" : "\\x%02X", byte);
    return text;
}

}  // namespace

Processor::Processor(ProcessorConfig config)
    : config_(std::move(config)), baud_(proto::kConnectBaud) {
    image_ = config_.image.empty() ? SampleFor(config_.modelCode) : config_.image;
    // The guard keeps an empty image from being indexed.
    if (!image_.empty()) {
        image_[0] &= kLowNibbleMask;  // the unit never holds the editor's layout marker
    }
}

void Processor::Receive(std::uint8_t byte, Duration now) {
    now_ = now;
    // After a hang-up, all input is ignored, the access code included, so the processor never
    // serves again.
    if (hungUp_) {
        return;
    }
    // A locked unit has no session to keep alive, so its bytes set no deadline.
    if (configured_) {
        sessionDeadline_ = now + kSessionTimeout;
    }
    Dispatch(byte, now);
}

void Processor::Dispatch(std::uint8_t byte, Duration now) {
    switch (state_) {
        case State::RawData:
            // upload_ never grows past the image; the surplus is only counted, so
            // FinishUploadBlock can refuse the upload.
            if (upload_.size() < image_.size()) {
                upload_.push_back(byte);
            } else {
                ++uploadExcess_;  // never more than an image, whatever the editor sends
            }
            // Each byte restarts the raw deadline, so the timeout measures the silence between
            // bytes, not the whole block.
            if (--rawExpected_ == 0) {
                rawDeadline_.reset();
                state_ = State::Idle;
                FinishUploadBlock();
            } else {
                rawDeadline_ = now + kRawDataTimeout;
            }
            return;
        case State::AfterEnd: {
            const std::string_view shutDown = proto::kEndAndShutDown;
            // argument_ already holds the end letter, so its length is the index of the next
            // expected character of the shut-down text; matching bytes do not move endDeadline_,
            // so the whole text must arrive within kShutDownDigitsWait.
            if (argument_.size() < shutDown.size() &&
                byte == static_cast<std::uint8_t>(shutDown[argument_.size()])) {
                argument_.push_back(static_cast<char>(byte));
                if (argument_ == shutDown) {
                    if (lastUpload_) {
                        image_ = *lastUpload_;
                    }
                    ++shutDowns_;
                    EndLink(lastUpload_ ? "X05: shut down, the uploaded configuration is stored"
                                        : "X05: shut down");
                }
                return;
            }
            EndLink("X: link ended");
            // EndLink has left the unit Idle and locked, so this byte counts only if it begins the
            // access code.
            Dispatch(byte, now);  // the byte starts whatever comes next
            return;
        }
        case State::Argument:
            // The block-length argument is hexadecimal, every other argument decimal; the command
            // is complete once argumentLength_ digits follow its letter.
            if (argument_[0] == proto::kBlockLengthLetter ? std::isxdigit(byte) != 0
                                                          : std::isdigit(byte) != 0) {
                argument_.push_back(static_cast<char>(byte));
                if (argument_.size() == argumentLength_ + 1) {
                    state_ = State::Idle;
                    FinishArgument(now);
                }
                return;
            }
            // A byte that is not a digit abandons the partial command and is then handled from
            // Idle as a new command.
            Note("incomplete command " + argument_ + " dropped");
            state_ = State::Idle;
            Dispatch(byte, now);
            return;
        case State::Idle:
            StartCommand(byte, now);
            return;
    }
}

void Processor::StartCommand(std::uint8_t byte, Duration now) {
    const char letter = static_cast<char>(byte);
    // The access code is checked before the lock, so it is accepted whether or not the unit is
    // already configured.
    if (letter == proto::kAccessCode[0]) {
        argument_.assign(1, letter);
        argumentLength_ = kAccessDigits;
        state_ = State::Argument;
        return;
    }
    if (!configured_) {
        return;  // a locked unit listens for the access code only
    }
    switch (letter) {
        case proto::kHandshake:
            SendOk();
            return;
        case proto::kSpeedChangeLetter:
        case proto::kBlockLengthLetter:
            argument_.assign(1, letter);
            argumentLength_ = static_cast<std::size_t>(letter == proto::kSpeedChangeLetter
                                                           ? proto::kSpeedChangeDigits
                                                           : proto::kBlockLengthDigits);
            state_ = State::Argument;
            return;
        case proto::kIdentify: {
            const std::uint32_t revision =
                config_.faults.oldFirmware ? kOldFirmwareRevision : config_.revision;
            const int model = config_.faults.unknownModel ? kUnknownModelCode : config_.modelCode;
            SendText(IdentityReplyText({revision, model, static_cast<int>(config_.serial)}),
                     "identity reply");
            return;
        }
        case proto::kEndLink:
            EmptyUart();  // whatever was still waiting to go out belongs to the link now ending
            argument_.assign(1, letter);
            state_ = State::AfterEnd;
            endDeadline_ = now + kShutDownDigitsWait;
            return;
        case proto::kDownloadFirst:
            downloadPosition_ = 0;
            downloadBlocks_ = 0;
            return;
        case proto::kDownloadNext:
            AnswerDownloadRequest();
            return;
        case proto::kUploadFirst:
            upload_.clear();
            uploadExcess_ = 0;
            uploadBlocks_ = 0;
            return;
        case proto::kUploadNext:
            // With a length of zero, the countdown in Dispatch would wrap instead of reaching
            // zero, so the command is ignored.
            if (blockLength_ > 0) {
                rawExpected_ = blockLength_;
                state_ = State::RawData;
                rawDeadline_ = now + kRawDataTimeout;
            }
            return;
        default:
            Note("ignored " + Printable(byte));
            return;
    }
}

void Processor::FinishArgument(Duration now) {
    const char letter = argument_[0];
    const std::string digits = argument_.substr(1);
    if (letter == proto::kAccessCode[0]) {
        // A wrong code leaves an already configured unit configured.
        if (argument_ == proto::kAccessCode) {
            if (!configured_) {
                Note("access code accepted: configuration mode");
            }
            configured_ = true;
            // Set here because Receive refreshes this deadline only once the unit is configured.
            sessionDeadline_ = now + kSessionTimeout;
        } else {
            Note("wrong access code " + argument_);
        }
        return;
    }
    if (letter == proto::kSpeedChangeLetter) {
        const int baud = std::stoi(digits);
        for (const int supported : kSupportedBauds) {
            if (baud == supported) {
                // Only later Send calls take the new baud; bytes already queued keep the one they
                // were stamped with.
                baud_ = baud;
                Note("speed " + std::to_string(baud));
                return;
            }
        }
        Note("unsupported speed " + digits + " ignored");
        return;
    }
    // The digits are hexadecimal, so for example 40 gives a block of 64 bytes.
    blockLength_ = static_cast<std::size_t>(std::stoul(digits, nullptr, 16));
}

// Returns the unit to locked at the connect baud, but keeps the image, the last upload, the block
// length and the download position.
void Processor::EndLink(const char* why) {
    Note(why);
    EmptyUart();
    state_ = State::Idle;
    configured_ = false;
    baud_ = proto::kConnectBaud;
    argument_.clear();
    endDeadline_.reset();
    rawDeadline_.reset();
    sessionDeadline_.reset();
}

void Processor::Tick(Duration now) {
    now_ = now;
    // The end deadline comes first; EndLink also clears the other two deadlines, so the later
    // checks do not fire for the same link.
    if (endDeadline_ && *endDeadline_ <= now) {
        EndLink("X: link ended");
    }
    if (rawDeadline_ && *rawDeadline_ <= now) {
        rawDeadline_.reset();
        Note("upload block abandoned: " + std::to_string(rawExpected_) + " bytes never came");
        // An abandoned block discards the whole upload so far, not just the block.
        upload_.clear();
        uploadExcess_ = 0;
        state_ = State::Idle;
    }
    if (sessionDeadline_ && *sessionDeadline_ <= now) {
        EndLink("no input for a while: back to 9600 baud, locked");
    }
}

std::optional<Duration> Processor::NextTimer() const {
    std::optional<Duration> next;
    for (const auto& deadline : {endDeadline_, rawDeadline_, sessionDeadline_}) {
        if (deadline && (!next || *deadline < *next)) {
            next = deadline;
        }
    }
    return next;
}

void Processor::Send(Transmission transmission) {
    // The neverAnswer fault silences every reply but still lets a hang-up through.
    if (hungUp_ || (config_.faults.neverAnswer && !transmission.hangUp)) {
        return;
    }
    transmission.baud = baud_;
    uart_.Push(transmission, now_);
}

bool Processor::Room(std::size_t count, const char* what) {
    // Checked before sending, so a reply goes out whole or not at all.
    if (uart_.Fits(count)) {
        return true;
    }
    Note(std::string(what) + " dropped: its " + std::to_string(count) +
         " bytes do not fit in the transmit buffer (" + std::to_string(uart_.Queued()) + " of " +
         std::to_string(kTransmitBufferBytes) + " bytes still waiting)");
    return false;
}

void Processor::EmptyUart() {
    if (const std::size_t dropped = uart_.Clear(now_); dropped > 0) {
        Note(std::to_string(dropped) + " bytes not yet sent dropped");
    }
}

void Processor::SendText(const std::string& text, const char* what) {
    if (Room(text.size(), what)) {
        Send(Transmission{.bytes = {text.begin(), text.end()}});
    }
}

void Processor::SendOk() {
    SendText(config_.faults.okWithLineEnd ? std::string(proto::kOk) + "\r\n" : proto::kOk,
             "\"Ok\"");
}

// Byte 0 with bits 4-7 set and the stored word raised to match, as a sum over the whole byte.
void Processor::MarkByteZeroHigh(std::vector<std::uint8_t>& block, std::size_t start) const {
    // Byte 0's high nibble was cleared in the constructor, so OR-ing in 0x10 adds exactly 0x10,
    // matching the raised sum. For example, a stored sum of 0x1234 becomes 0x1244, written low
    // byte first as 0x44, 0x12; only the positions inside this block change, so the fault carries
    // across blocks.
    if (image_.size() < kChecksumFromEnd) {
        return;
    }
    const std::size_t sumAt = image_.size() - kChecksumFromEnd;
    const auto sum = static_cast<std::uint16_t>(readU16le(image_, sumAt) + kHighNibbleFault);
    const std::pair<std::size_t, std::uint8_t> changes[] = {
        {0, static_cast<std::uint8_t>(image_[0] | kHighNibbleFault)},
        {sumAt, static_cast<std::uint8_t>(sum & 0xFFu)},
        {sumAt + 1, static_cast<std::uint8_t>(sum >> 8)},
    };
    for (const auto& [at, value] : changes) {
        if (at >= start && at < start + block.size()) {
            block[at - start] = value;
        }
    }
}

void Processor::AnswerDownloadRequest() {
    const Faults& faults = config_.faults;
    if (faults.noSavedConfig) {
        return;
    }
    if (faults.stopAfterBlocks && downloadBlocks_ >= *faults.stopAfterBlocks) {
        return;
    }
    // After the whole image has gone out, further requests get empty blocks that still count
    // toward downloadBlocks_.
    const std::size_t start = std::min(downloadPosition_, image_.size());
    const std::size_t count = std::min(blockLength_, image_.size() - start);
    if (!Room(count, "download request")) {
        return;  // the unit's place in the image stays where it was
    }
    std::vector<std::uint8_t> block(image_.begin() + static_cast<std::ptrdiff_t>(start),
                                    image_.begin() + static_cast<std::ptrdiff_t>(start + count));
    const std::size_t corruptAt = image_.size() / 2;
    // Only the copy is altered, so image_ stays intact and the corruption appears only in the
    // block holding the middle byte.
    if (faults.corruptImage && corruptAt >= start && corruptAt < start + count) {
        block[corruptAt - start] ^= 0x5A;
    }
    if (faults.highNibble) {
        MarkByteZeroHigh(block, start);
    }
    // The position moves only after Room has accepted the block, so a refused request can be
    // retried from the same place.
    downloadPosition_ = start + count;
    ++downloadBlocks_;
    // With trickleBytes 3 and a count of 8, the block goes out as 3, 3 and 2 bytes, each after
    // kTrickleGap; without trickling it is one transmission, and max with 1 keeps the loop step
    // above zero.
    const std::size_t piece = faults.trickleBytes ? static_cast<std::size_t>(*faults.trickleBytes)
                                                  : std::max<std::size_t>(count, 1);
    for (std::size_t at = 0; at < count; at += piece) {
        const std::size_t end = std::min(count, at + piece);
        Send(Transmission{.bytes = {block.begin() + static_cast<std::ptrdiff_t>(at),
                                    block.begin() + static_cast<std::ptrdiff_t>(end)},
                          .gapBefore = faults.trickleBytes ? kTrickleGap : Duration::zero()});
    }
    if (faults.hangUpAfterBlocks && downloadBlocks_ >= *faults.hangUpAfterBlocks) {
        Transmission close;
        close.hangUp = true;
        Send(close);
        // From here on, Receive and Send both ignore everything.
        hungUp_ = true;
        Note("line closed after " + std::to_string(downloadBlocks_) + " download blocks");
    }
}

void Processor::FinishUploadBlock() {
    ++uploadBlocks_;
    // An upload is kept only when it exactly fills the image. With a 512-byte image and 256-byte
    // blocks, the second block stores it and sends Ok; the first sends nothing.
    if (uploadExcess_ > 0) {
        Note("upload longer than the image by " + std::to_string(uploadExcess_) +
             " bytes: not stored");
    } else if (upload_.size() == image_.size()) {
        lastUpload_ = upload_;
        Note("upload complete: " + std::to_string(upload_.size()) + " bytes");
        if (!config_.faults.noFinalOk) {
            SendOk();
        }
    }
    if (config_.faults.hangUpAfterBlocks && uploadBlocks_ >= *config_.faults.hangUpAfterBlocks) {
        Transmission close;
        close.hangUp = true;
        Send(close);
        hungUp_ = true;
        Note("line closed after " + std::to_string(uploadBlocks_) + " upload blocks");
    }
}

std::vector<std::string> Processor::TakeNotes() {
    std::vector<std::string> notes;
    // The swap leaves notes_ empty for the next batch.
    notes.swap(notes_);
    return notes;
}

}  // namespace tessera::sim
