// The simulated processor at the byte level, driven through an editor-side SerialPort on the
// in-process line in virtual time.

#include <gtest/gtest.h>

#include <algorithm>

#include "image/Checksum.h"
#include "image/SampleImage.h"
#include "tests/sim/LineFixture.h"

namespace tessera::testing {
namespace {

namespace proto = protocol;

// Builds the config for a model code and applies each named fault. ApplyFault returns an empty
// string on success, and any other reply fails the test with the fault's name. The config is
// returned either way.
sim::ProcessorConfig Config(int model, std::initializer_list<const char*> faults = {}) {
    sim::ProcessorConfig config;
    config.modelCode = model;
    for (const char* fault : faults) {
        EXPECT_EQ(sim::ApplyFault(fault, config.faults), "") << fault;
    }
    return config;
}

// A downloader written from the protocol: blocks of at most 256 bytes, "N" before the first, a
// request ends with the first read that brings anything, ten empty reads in a row give up.
Bytes Download(Line& line, std::size_t size) {
    Bytes image;
    bool first = true;
    while (image.size() < size) {
        // Each block asks for what is left, capped at kMaxBlock. For example, a 600-byte image is
        // fetched as 256, 256 and 88 bytes.
        const std::size_t n = std::min(size - image.size(), proto::kMaxBlock);
        SendCommand(line.port, proto::BlockLengthCommand(n));
        if (first) {
            SendCommand(line.port, "N");
            first = false;
        }
        SendCommand(line.port, "Q");
        line.clock.Sleep(proto::kBlockRequestPause);
        Bytes block(n);
        int got = 0;
        // A short read is taken as it is: the image grows by got, not by n, so the next request
        // asks only for what is still missing.
        for (int idle = 0; idle < proto::kMaxEmptyReads && got == 0; ++idle) {
            got = line.port.Read(block);
            if (got == 0) {
                line.clock.Sleep(proto::kEmptyReadPause);
            }
        }
        // Stops with the bytes gathered so far; callers detect an early end by comparing the size.
        if (got == 0) {
            return image;
        }
        image.insert(image.end(), block.begin(), block.begin() + got);
    }
    return image;
}

// An uploader written from the protocol; returns the reply after the last block.
std::string Upload(Line& line, const Bytes& image) {
    // Mirrors Download with lowercase letters: "n" before the first block only and "q" before
    // each. The last block may be shorter than kMaxBlock.
    for (std::size_t at = 0; at < image.size(); at += proto::kMaxBlock) {
        const std::size_t n = std::min(image.size() - at, proto::kMaxBlock);
        SendCommand(line.port, proto::BlockLengthCommand(n));
        if (at == 0) {
            SendCommand(line.port, "n");
        }
        SendCommand(line.port, "q");
        line.clock.Sleep(proto::kBlockRequestPause);
        line.port.Write(std::span(image.data() + at, n));
        // The pause gives the unit time to take in the block before the next length command
        // arrives.
        line.clock.Sleep(proto::kUploadBlockPause);
    }
    // An empty string here means the unit gave no reply after the last block.
    return ReadReply(line.port, proto::kUploadDoneReplyLength);
}

// Copies the span into owned Bytes so it can be stored in a config and compared with downloads.
Bytes AsBytes(std::span<const std::uint8_t> image) {
    return Bytes(image.begin(), image.end());
}

// A fresh Line for every config and speed keeps any state from one connection out of the next.
TEST(Processor, IdentifiesItselfAtEveryOfferedSpeed) {
    struct Case {
        sim::ProcessorConfig config;
        const char* identity;
    };
    sim::ProcessorConfig custom = Config(2);
    // A revision of 0x10105 and a serial of 0xBEEF appear as "010105" and "beef" in the identity,
    // and "02" is the model code from Config(2).
    custom.revision = 0x10105;
    custom.serial = 0xBEEF;
    const Case cases[] = {
        {Config(0), "122204.00.0010"},
        {Config(3), "122204.03.0010"},
        {custom, "010105.02.beef"},
        {Config(1, {"old-firmware"}), "122104.01.0010"},
        {Config(3, {"unknown-model"}), "122204.04.0010"},
    };
    // The fault cases show in the reply: old-firmware changes the leading field to 122104, and
    // unknown-model reports 04 for model 3.
    for (const Case& c : cases) {
        for (const int baud : proto::kOfferedBauds) {
            Line line(c.config);
            ASSERT_TRUE(line.Connect(baud)) << baud;
            EXPECT_EQ(line.processor.Baud(), baud);
            SendCommand(line.port, "I");
            EXPECT_EQ(ReadReply(line.port, proto::kIdentityReplyLength), c.identity);
        }
    }
}

TEST(Processor, ListensForTheAccessCodeOnlyUntilItIsGiven) {
    Line line;
    // The port is opened without the access code, so none of these commands gets an answer and
    // configuration mode stays off.
    ASSERT_EQ(line.port.Open("COM1", 9600, 0), kOpenOk);
    for (const char* command : {"e", "I", "M7304", "B057600", "e"}) {
        SendCommand(line.port, command);
    }
    EXPECT_EQ(ReadReply(line.port, 20), "");
    EXPECT_FALSE(line.processor.InConfigurationMode());
    SendCommand(line.port, proto::kAccessCode);
    line.port.WriteByte('e');
    // After the access code the handshake answers "Ok". The speed is still 9600, so the earlier
    // B057600 was ignored rather than held back until the unit was unlocked.
    EXPECT_EQ(ReadReply(line.port, 20), "Ok");
    EXPECT_EQ(line.processor.Baud(), 9600);
}

TEST(Processor, TwentyHandshakesAreTwentyOks) {
    Line line;
    line.OpenUnlocked();
    for (int i = 0; i < proto::kSpeedCheckBytes; ++i) {
        line.port.WriteByte('e');
    }
    // Each handshake answers with the two bytes "Ok", so twenty handshakes leave 40 bytes waiting.
    EXPECT_EQ(line.port.BytesWaiting(), 40);
}

TEST(Processor, AnswersWithGarbageOrNothingWhenTheEditorsLineSettingsDiffer) {
    Line stayed;
    stayed.OpenUnlocked();
    // The unit moves to 57600 while the port stays at 9600, so the handshake's reply cannot read
    // as "Ok".
    SendCommand(stayed.port, proto::SpeedChangeCommand(57600));
    stayed.port.WriteByte('e');  // the editor kept 9600
    EXPECT_NE(ReadReply(stayed.port, 20), "Ok");

    Line parity;
    // With odd parity the access code is not understood: nothing comes back and the unit never
    // enters configuration mode.
    ASSERT_EQ(parity.port.Open("COM1", 9600, proto::kParityOdd), kOpenOk);
    SendCommand(parity.port, proto::kAccessCode);
    parity.port.WriteByte('e');
    EXPECT_EQ(ReadReply(parity.port, 20), "");
    EXPECT_FALSE(parity.processor.InConfigurationMode());

    // An answer under way when the editor switches to another speed arrives as garbage.
    Line switched;
    switched.OpenUnlocked();
    SendCommand(switched.port, proto::BlockLengthCommand(256));
    SendCommand(switched.port, "N");
    switched.port.WriteByte('Q');
    // The port reopens at 19200 while the 256-byte answer is still on the line. Every byte read
    // back must be 0x80 or above.
    switched.port.Open("COM1", 19200, 0);
    Bytes block(256);
    const int got = switched.port.Read(block);
    ASSERT_GT(got, 0);
    for (int i = 0; i < got; ++i) {
        EXPECT_GE(block[static_cast<std::size_t>(i)], 0x80);
    }
}

TEST(Processor, DownloadsItsImageAsOneStreamWithTheMarkerCleared) {
    ExtendedImage marked = MakeSampleExtendedImage(7);
    marked[0] = 0x43;
    sim::ProcessorConfig extended = Config(3);
    extended.image = AsBytes(marked);
    Bytes expected = extended.image;
    expected[0] = 0x03;

    Line line(extended);
    ASSERT_TRUE(line.Connect(57600));
    // The image comes down in blocks yet equals the whole image, so the blocks are consecutive
    // pieces of one stream.
    EXPECT_EQ(Download(line, kExtendedSize), expected);

    Line compact(Config(1));
    // The compact model at 14400 must also yield its sample image with a matching checksum.
    ASSERT_TRUE(compact.Connect(14400));
    const Bytes image = Download(compact, kCompactSize);
    EXPECT_EQ(image, AsBytes(MakeSampleCompactImage()));
    EXPECT_TRUE(ChecksumMatches(image, Layout::Compact));
}

TEST(Processor, BlockBytesArriveAtTheLineRate) {
    Line line(Config(0));
    ASSERT_TRUE(line.Connect(9600));
    SendCommand(line.port, proto::BlockLengthCommand(256));
    SendCommand(line.port, "N");
    const auto requested = line.clock.Now();
    line.port.WriteByte('Q');
    Bytes block(256);
    EXPECT_EQ(line.port.Read(block), 256);
    // "Q" reaches the unit after one byte time; its answer takes 256 more.
    EXPECT_EQ(line.clock.Now(), requested + 257 * proto::ByteTime(9600));
}

TEST(Processor, StoresACompleteUploadAndKeepsItAfterX05) {
    const Bytes upload = AsBytes(MakeSampleCompactImage(42));
    Line line(Config(2));
    ASSERT_TRUE(line.Connect(28800));
    EXPECT_EQ(Upload(line, upload), "Ok");
    ASSERT_TRUE(line.processor.LastUpload().has_value());
    EXPECT_EQ(*line.processor.LastUpload(), upload);
    EXPECT_NE(line.processor.Image(), upload);  // stored only when the unit shuts down
    // The end-and-shutdown command, followed by the link-end pause and a close, counts one
    // shutdown and returns the unit to 9600.
    SendCommand(line.port, proto::kEndAndShutDown);
    line.clock.Sleep(proto::kLinkEndPause);
    line.port.Close();
    EXPECT_EQ(line.processor.ShutDowns(), 1);
    EXPECT_EQ(line.processor.Baud(), 9600);

    ASSERT_TRUE(line.Connect(57600));  // a new transaction starts at 9600 again
    // A later download returns the upload, so the shutdown is what stored it.
    EXPECT_EQ(Download(line, kCompactSize), upload);
}

TEST(Processor, AnUploadLongerThanItsImageIsNeitherStoredNorAcknowledged) {
    // Filled in place: growing a copy of the image trips GCC 12's -Warray-bounds at -O3.
    Bytes upload(kCompactSize + 10, 0xEE);
    std::ranges::copy(MakeSampleCompactImage(5), upload.begin());
    Line line(Config(0));
    ASSERT_TRUE(line.Connect(57600));
    // Ten bytes beyond the compact size bring no reply, and LastUpload stays empty.
    EXPECT_EQ(Upload(line, upload), "");
    EXPECT_FALSE(line.processor.LastUpload().has_value());
}

TEST(Processor, AfterXTheLinkEndsAndTheNextTransactionStartsAt9600) {
    Line line;
    ASSERT_TRUE(line.Connect(57600));
    // "X" ends the link without a shutdown: ShutDowns stays 0, and a new Connect at another speed
    // still works.
    line.port.WriteByte('X');
    line.clock.Sleep(proto::kLinkEndPause);
    line.port.Close();
    EXPECT_FALSE(line.processor.InConfigurationMode());
    EXPECT_EQ(line.processor.ShutDowns(), 0);
    EXPECT_TRUE(line.Connect(14400));
}

// True when any note contains text as a substring; an empty list gives false.
bool AnyNoteHas(const std::vector<std::string>& notes, const std::string& text) {
    return std::any_of(notes.begin(), notes.end(), [&text](const std::string& note) {
        return note.find(text) != std::string::npos;
    });
}

// Requests nobody reads must not pile up without end, nor spill into the next transaction.
TEST(Processor, RepliesBeyondItsTransmitBufferAreDroppedAndXEmptiesIt) {
    Line line(Config(3));
    line.OpenUnlocked();
    // A length of 0xFFFFFF with "NQ" asks for the whole image. The note names 11772 bytes, so the
    // request is measured at the image's length.
    SendCommand(line.port, proto::BlockLengthCommand(0xFFFFFF));
    SendCommand(line.port, "NQ");  // the whole image in one reply: more than the buffer holds
    line.port.BytesWaiting();      // the line runs up to now
    // Nothing is queued, so an oversized reply is dropped whole rather than sent in part.
    EXPECT_EQ(line.processor.Uart().Queued(), 0u);
    std::vector<std::string> notes = line.processor.TakeNotes();
    EXPECT_TRUE(AnyNoteHas(notes, "download request dropped: its 11772 bytes do not fit"));

    SendCommand(line.port, proto::BlockLengthCommand(256));
    std::size_t most = 0;
    // Three hundred pairs of 256-byte requests, one every millisecond, arrive faster than the line
    // drains them, which fills the transmit buffer.
    for (int pair = 0; pair < 300; ++pair) {
        line.port.Write(ToBytes("NQ"));
        line.clock.Sleep(1ms);
        line.port.BytesWaiting();
        most = std::max(most, line.processor.Uart().Queued());
    }
    // The peak never passes the buffer size yet comes within 256 of it, so a request is dropped
    // only when its whole block would not fit.
    EXPECT_LE(most, sim::kTransmitBufferBytes);
    EXPECT_GT(most, sim::kTransmitBufferBytes - 256) << "the buffer did fill";
    notes = line.processor.TakeNotes();
    EXPECT_TRUE(AnyNoteHas(notes, "download request dropped: its 256 bytes do not fit"));

    // "X" must empty whatever is still queued and leave a note saying so.
    line.port.WriteByte('X');
    line.clock.Sleep(proto::kLinkEndPause);
    line.port.Close();
    EXPECT_EQ(line.processor.Uart().Queued(), 0u);
    EXPECT_TRUE(AnyNoteHas(line.processor.TakeNotes(), "bytes not yet sent dropped"));

    // The next transaction hears only its own answers.
    ASSERT_TRUE(line.Connect(57600));
    Bytes expected = AsBytes(MakeSampleExtendedImage());
    // Only the marker nibble differs from the sample image. Any stale bytes from the dropped
    // requests would break the equality.
    expected[0] &= kLowNibbleMask;
    EXPECT_EQ(Download(line, kExtendedSize), expected);
}

TEST(Processor, GivesUpAnUploadBlockThatStopsComing) {
    Line line;
    line.OpenUnlocked();
    // A 16-byte upload block gets only five bytes, each 0x49. The five are not taken as identity
    // commands, and once kRawDataTimeout passes, "I" is a command again.
    SendCommand(line.port, proto::BlockLengthCommand(16));
    SendCommand(line.port, "nq");
    line.port.Write(Bytes(5, 0x49));  // five of sixteen bytes, each an "I" were it a command
    line.clock.Sleep(sim::kRawDataTimeout);
    SendCommand(line.port, "I");
    EXPECT_EQ(ReadReply(line.port, 14), "122204.03.0010");
}

// ---- Faults ----------------------------------------------------------------------------------

TEST(ProcessorFault, SilentAndOkWithLineEndFailTheHandshake) {
    // With the silent fault, Connect fails even though the unit did enter configuration mode.
    Line silent(Config(3, {"silent"}));
    EXPECT_FALSE(silent.Connect(57600));
    EXPECT_TRUE(silent.processor.InConfigurationMode());  // it listened all the same

    // The ok-crlf fault adds a carriage return and line feed, making the reply four bytes.
    Line crlf(Config(3, {"ok-crlf"}));
    crlf.OpenUnlocked();
    crlf.port.WriteByte('e');
    EXPECT_EQ(ReadReply(crlf.port, 20), "Ok\r\n");
}

TEST(ProcessorFault, DownloadsThatEndEarly) {
    struct Case {
        const char* fault;
        std::size_t received;
    };
    // no-config and stop-after=0 deliver nothing, while stop-after=3 delivers three 256-byte
    // blocks, 768 bytes.
    for (const Case c :
         {Case{"no-config", 0}, Case{"stop-after=0", 0}, Case{"stop-after=3", 768}}) {
        Line line(Config(0, {c.fault}));
        ASSERT_TRUE(line.Connect(57600)) << c.fault;
        const Bytes image = Download(line, kCompactSize);
        EXPECT_EQ(image.size(), c.received) << c.fault;
        // Whatever does arrive must be the start of the unit's image.
        EXPECT_TRUE(std::equal(image.begin(), image.end(), line.processor.Image().begin()));
    }
}

TEST(ProcessorFault, TrickledDataIsOneContinuousStream) {
    Line line(Config(3, {"trickle=16"}));
    ASSERT_TRUE(line.Connect(9600));
    SendCommand(line.port, proto::BlockLengthCommand(256));
    SendCommand(line.port, "N");
    SendCommand(line.port, "Q");
    Bytes block(256);
    const int first = line.port.Read(block);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 256);
    EXPECT_EQ(first % 16, 0);

    Line whole(Config(3, {"trickle=7"}));
    ASSERT_TRUE(whole.Connect(57600));
    EXPECT_EQ(Download(whole, kExtendedSize), whole.processor.Image());
}

// The corrupt fault changes exactly one byte, and that is enough to fail the extended checksum.
TEST(ProcessorFault, ACorruptImageDiffersInOneByteAndFailsItsChecksum) {
    Line line(Config(3, {"corrupt"}));
    ASSERT_TRUE(line.Connect(57600));
    const Bytes image = Download(line, kExtendedSize);
    ASSERT_EQ(image.size(), kExtendedSize);
    std::size_t differences = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        differences += image[i] != line.processor.Image()[i] ? 1u : 0u;
    }
    EXPECT_EQ(differences, 1u);
    EXPECT_FALSE(ChecksumMatches(image, Layout::Extended));
}

TEST(ProcessorFault, NoFinalOkAfterACompleteUpload) {
    // With no-final-ok the upload is stored, yet Upload gets no reply.
    Line line(Config(3, {"no-final-ok"}));
    ASSERT_TRUE(line.Connect(57600));
    EXPECT_EQ(Upload(line, AsBytes(MakeSampleExtendedImage(3))), "");
    EXPECT_TRUE(line.processor.LastUpload().has_value());
}

TEST(ProcessorFault, AnUnpluggedLineEndsReadsAndWritesAtOnce) {
    // unplug=2 ends the download after two 256-byte blocks, 512 bytes. After that the backend
    // reports the device gone, and reopening fails.
    Line line(Config(0, {"unplug=2"}));
    ASSERT_TRUE(line.Connect(57600));
    EXPECT_EQ(Download(line, kCompactSize).size(), 512u);
    EXPECT_TRUE(line.backend.DeviceGone());
    const auto before = line.clock.Now();
    Bytes block(256);
    EXPECT_EQ(line.port.Read(block), 0);
    EXPECT_EQ(line.port.Write(block), 0);
    EXPECT_EQ(line.clock.Now(), before + 125ms);  // the write's pacing, and no wait for the read
    line.port.Close();
    EXPECT_EQ(line.port.Open("COM1", 9600, 0), kOpenDeviceFailed);

    // unplug=1 on an upload: the first 256-byte block is written in full, and the next write
    // returns 0.
    Line upload(Config(0, {"unplug=1"}));
    ASSERT_TRUE(upload.Connect(57600));
    SendCommand(upload.port, proto::BlockLengthCommand(256));
    SendCommand(upload.port, "nq");
    EXPECT_EQ(upload.port.Write(Bytes(256, 1)), 256);
    upload.clock.Sleep(proto::kUploadBlockPause);
    SendCommand(upload.port, "L");
    EXPECT_EQ(upload.port.Write(Bytes(256, 1)), 0);  // the line is gone: a short write
}

}  // namespace
}  // namespace tessera::testing
