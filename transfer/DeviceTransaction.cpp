#include "transfer/DeviceTransaction.h"

#include <string>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "device/CommandExchange.h"
#include "device/FailureWatch.h"
#include "device/Identity.h"
#include "device/Protocol.h"
#include "device/SerialPort.h"
#include "transfer/Download.h"
#include "transfer/Upload.h"

namespace tessera {
namespace {

class Transaction {
  public:
    Transaction(const TransactionContext& context, const std::string& portName, int baudRate)
        : c_(context),
          watch_(context.backend),
          port_(watch_, context.clock),
          name_(portName),
          baud_(baudRate) {}

    TransactionResult Run(TransferDirection direction);

  private:
    // Each phase returns false when the transaction ends in it, with result_ set.
    bool Connect();
    bool ChangeSpeed();
    bool Identify();
    TransactionResult Download();
    TransactionResult Upload();

    void SendByte(char byte) { port_.WriteByte(static_cast<std::uint8_t>(byte)); }
    bool ReplyIsOk(int length) { return ReadReply(port_, length) == protocol::kOk; }
    // An e on a quiet line, answered with Ok: the processor listens at the speed in force.
    bool HandshakeAnswered() {
        DrainInput(port_);
        SendByte(protocol::kHandshake);
        return ReplyIsOk(protocol::kHandshakeReplyLength);
    }
    // X, a pause, and the close: how most ways out end the link.
    void EndLink() {
        SendByte(protocol::kEndLink);
        c_.clock.Sleep(protocol::kLinkEndPause);
        port_.Close();
    }
    // True when the user asked to stop; then the link is ended at the speed in force.
    bool Stopping() {
        if (!c_.stop.Requested()) {
            return false;
        }
        EndLink();
        Stopped();
        return true;
    }
    void Stopped() {
        c_.host.SetStatus(msg::kStatusTransferStopped);
        result_ = TransactionResult::Stopped;
    }
    // A failure's message, with why the line failed beneath it when that is known.
    void ShowFailure(const std::string& text, MessageIcon icon) {
        c_.host.ShowMessage(watch_.WithCause(text), icon);
    }
    // The message of a way out, then its status text: a progress display beneath the message
    // shows that status at once, the status line only once the message is dismissed.
    void EndWith(const std::string& message, const char* status) {
        c_.host.ShowOutcome(status);
        c_.host.ShowMessage(message, MessageIcon::None);
        c_.host.SetStatus(status);
    }

    const TransactionContext& c_;
    FailureWatch watch_;  // beneath the port, so every open, read and write passes it
    SerialPort port_;
    std::string name_;
    int baud_;
    Identity identity_;
    std::string model_;
    TransactionResult result_ = TransactionResult::Failed;
};

bool Transaction::Connect() {
    c_.host.ShowStep(TransferStep::Connecting);
    port_.Open(name_, protocol::kConnectBaud, protocol::kParityNone);
    DrainInput(port_);
    SendCommand(port_, protocol::kAccessCode);
    c_.host.SetStatus(msg::kStatusConnecting);
    c_.clock.Sleep(protocol::kAccessCodePause);
    if (Stopping()) {
        return false;
    }
    if (!HandshakeAnswered()) {
        ShowFailure(msg::kConnectFailed, MessageIcon::Stop);
        port_.Close();
        return false;
    }
    return true;
}

bool Transaction::ChangeSpeed() {
    if (Stopping()) {
        return false;
    }
    c_.host.ShowStep(TransferStep::SettingSpeed);
    SendCommand(port_, protocol::SpeedChangeCommand(baud_));
    c_.host.SetStatus(msg::kStatusSettingSpeed);
    port_.Close();
    c_.clock.Sleep(protocol::kReopenPause);
    port_.Open(name_, baud_, protocol::kParityNone);
    // From here on the processor listens at the new speed, so a stop's X goes out at it.
    if (Stopping()) {
        return false;
    }
    for (int i = 0; i < protocol::kSpeedCheckBytes; ++i) {
        SendByte(protocol::kHandshake);
    }
    // Takes the answers to the twenty e bytes off the line; the outcome decides nothing.
    for (int reads = 1; !ReplyIsOk(protocol::kSpeedCheckReplyLength) &&
                        reads < protocol::kSpeedCheckReads && !c_.stop.Requested();
         ++reads) {
    }
    if (Stopping()) {
        return false;
    }
    if (!HandshakeAnswered()) {
        c_.host.ShowOutcome(msg::kStatusConnectFailed);
        ShowFailure(msg::kSpeedFailed, MessageIcon::Stop);
        c_.host.SetStatus(msg::kStatusConnectFailed);
        EndLink();
        return false;
    }
    return true;
}

bool Transaction::Identify() {
    if (Stopping()) {
        return false;
    }
    c_.host.ShowStep(TransferStep::Identifying);
    c_.host.SetStatus(msg::kStatusCheckingFirmware);
    SendCommand(port_, std::string(1, protocol::kIdentify));
    const IdentityReply reply =
        ParseIdentityReply(ReadReply(port_, protocol::kIdentityReplyLength));
    identity_ = reply.identity;
    const auto name = ModelName(identity_.modelCode);
    if (!reply.complete || !name) {
        c_.host.SetStatus(UnknownDeviceStatus(identity_));
        SendByte(protocol::kEndLink);
        port_.Close();
        ShowFailure(msg::kUnknownDevice, MessageIcon::Stop);
        return false;
    }
    model_ = std::string(*name);
    if (c_.identifiedModel != nullptr) {
        *c_.identifiedModel = model_;
    }
    c_.host.SetStatus(IdentityStatus(model_, identity_));
    if (CompareRevision(identity_.revision, protocol::kOldestRevision) < 0) {
        ShowFailure(msg::kFirmwareTooOld, MessageIcon::Stop);
        EndLink();
        return false;
    }
    return true;
}

TransactionResult Transaction::Download() {
    c_.host.ShowStep(TransferStep::Blocks);
    c_.host.SetStatus(msg::kStatusDownloadStart);
    const TransferResult result =
        ModelLayout(identity_.modelCode) == Layout::Extended
            ? DownloadExtendedImage(port_, c_.compact, c_.extended, c_.host, c_.stop)
            : DownloadCompactImage(port_, c_.compact, c_.extended, c_.host, c_.stop);
    EndLink();
    if (result == TransferResult::Stopped) {
        Stopped();
        return result_;
    }
    if (result != TransferResult::Ok) {
        EndWith(watch_.WithCause(FillMessage(msg::kDownloadFailedFormat, model_)),
                msg::kStatusDownloadFailed);
        return TransactionResult::Failed;
    }
    c_.host.ShowStep(TransferStep::Done);
    if (c_.backup) {
        c_.host.SetStatus(msg::kStatusDownloadDone);  // the backup's own message follows its save
    } else {
        EndWith(FillMessage(msg::kDownloadDoneFormat, model_), msg::kStatusDownloadDone);
    }
    return TransactionResult::Ok;
}

TransactionResult Transaction::Upload() {
    c_.host.ShowStep(TransferStep::Blocks);
    c_.host.SetStatus(msg::kStatusUploadStart);
    const TransferResult result =
        ModelLayout(identity_.modelCode) == Layout::Extended
            ? UploadExtendedImage(port_, c_.extended, c_.host, c_.stop)
            : PrepareCompactUpload(port_, c_.compact, identity_.modelCode, c_.host, c_.stop);
    if (result == TransferResult::Stopped) {
        EndLink();
        Stopped();
        return result_;
    }
    if (result != TransferResult::Ok) {
        EndLink();
        EndWith(watch_.WithCause(FillMessage(msg::kUploadFailedFormat, model_)),
                msg::kStatusUploadFailed);
        return TransactionResult::Failed;
    }
    SendCommand(port_, protocol::kEndAndShutDown);
    c_.clock.Sleep(protocol::kLinkEndPause);
    port_.Close();
    c_.host.ShowStep(TransferStep::Done);
    EndWith(FillMessage(msg::kUploadDoneFormat, model_), msg::kStatusUploadDone);
    return TransactionResult::Ok;
}

TransactionResult Transaction::Run(TransferDirection direction) {
    if (c_.stop.Requested()) {
        Stopped();  // asked before anything went out: there is no link to end
        return result_;
    }
    if (!Connect() || !ChangeSpeed() || !Identify()) {
        return result_;
    }
    return direction == TransferDirection::Download ? Download() : Upload();
}

}  // namespace

TransactionResult DeviceTransaction(const TransactionContext& context, const std::string& portName,
                                    int baudRate, TransferDirection direction) {
    Transaction transaction(context, portName, baudRate);
    return transaction.Run(direction);
}

}  // namespace tessera
