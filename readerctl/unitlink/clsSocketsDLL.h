#pragma once
// The unit link's socket facade: it owns one holder window (frmWinsockFRM), connects, listens
// and sends through it, and tells its owner every event of the window, unchanged and in order,
// through clsSocketsDLLEvents (the events in the order of their dispatch numbers 1-16).

#include "readerctl/unitlink/frmWinsockFRM.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsSocketsDLLEvents {
public:
    virtual ~clsSocketsDLLEvents() = default;
    virtual void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                                     const std::vector<uint8_t>& data) = 0;
    virtual void CommandReceived(const std::vector<uint8_t>& byteArray) = 0;
    virtual void RemoteConnected(const std::string& remoteHost) = 0;
    virtual void WinsockError(int16_t errorCode, const std::string& errorText,
                              const std::string& errorProcedure) = 0;
    virtual void Timeout(const std::string& direction) = 0;
    virtual void SendCompleted() = 0;
    virtual void ReceiveBegin() = 0;
    virtual void ReceiveCompleted() = 0;
    virtual void GenericEvent(int16_t number, uint8_t value) = 0;
    virtual void GenericEventLong(int16_t number, int32_t value) = 0;
};

class clsSocketsDLL : private frmWinsockEvents {
public:
    explicit clsSocketsDLL(clsSocketsDLLEvents& events);
    ~clsSocketsDLL() override;
    clsSocketsDLL(const clsSocketsDLL&) = delete;
    clsSocketsDLL& operator=(const clsSocketsDLL&) = delete;

    // The connect time-out, in milliseconds.
    void SetSocketTimeout(int32_t valueMs);
    void FlushInputBuffers();
    void GenericWSKMessage(int32_t command, int32_t param1, int32_t param2);
    int16_t SendWavelet(std::span<const uint8_t> bytes, int32_t size);
    // A field reply as its header and the field's bytes where they lie, in one send.
    int16_t SendFieldReply(std::span<const uint8_t> header, std::span<const uint8_t> field);
    int16_t SendRequestedData(std::span<const uint8_t> bytes);
    int16_t SendBlock(std::span<const uint8_t> bytes);
    // The one way requests reach the unit.
    int16_t SendByteArray(std::span<const uint8_t> bytes);
    void Listen(int32_t localPort);
    // Connects wskSend, pumping messages until it is made, refused, or the connect time-out
    // passed (or a flush ended the wait): true when connected.
    bool Connect(const std::string& remoteHost, int32_t remotePort);
    // Kept for callers of the interface; they do nothing.
    void SendPic(const std::string&) {}
    void SendBinary() {}
    void SendText(const std::string&) {}
    void SendFile(const std::string&, const std::string&) {}
    void AlarmSocketEvent(int32_t, int32_t) {}

    int16_t Offset() const { return m_offset; }
    void SetOffset(int16_t offset);
    std::string DLPath() const { return HolderGlobals().DownloadFolder; }
    void SetDLPath(const std::string& path) { HolderGlobals().DownloadFolder = path; }

    frmWinsockFRM& Holder() { return *frmholder; }

private:
    // frmWinsockEvents: told on unchanged.
    void RemoteConnected(const std::string& remoteHost) override;
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override;
    void CommandReceived(const std::vector<uint8_t>& frame) override;
    void GenericEvent(int16_t number, uint8_t value) override;
    void GenericEventLong(int16_t number, int32_t value) override;
    void SendCompleted() override;
    void SockError(int16_t errorCode, const std::string& errorText,
                   const std::string& errorProcedure) override;
    void ReceiveBegin() override;
    void ReceiveCompleted() override;
    void Timeout(const std::string& direction) override;

    clsSocketsDLLEvents& m_events;
    std::shared_ptr<frmWinsockFRM> frmholder;
    int16_t m_offset = 0;
};

} // namespace mor::readerctl
