#pragma once

// An EtherNet/IP adapter for the tests: it answers ListIdentity (UDP and TCP), sessions,
// Get_Attributes_All of its Identity object, the size attribute of its assemblies, Forward_Open
// and Forward_Close, and runs class 1 connections on UDP: it produces T->O data that changes with
// every packet and watches the O->T packets it consumes. It refuses what a real device refuses,
// with the statuses such devices answer. It binds one address of the caller's choice (127.0.0.x
// in the tests) and, by default, ephemeral ports, so that tests run side by side.

#include "cip/CipTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qx::cip::sim
{

struct SimConfig
{
    std::string address = "127.0.0.1";
    uint16_t port = 0;   // TCP and UDP encapsulation port; 0: the same free port for both
    uint16_t ioPort = 0; // class 1 I/O; 0: a free port, announced in each Forward_Open reply
    // A directed broadcast address whose ListIdentity requests are answered as well (a socket
    // bound to one address of a host does not receive broadcasts); empty: none.
    std::string broadcastAddress;

    DeviceIdentity identity{0x0123, 0x000C, 0x0456, 2, 7, 0x0030, 0x1A2B3C4D, "QX Test Adapter", 3};

    // Assembly instances and their sizes in bytes: T->O (produced), O->T (consumed), configuration.
    uint16_t inputInstance = 100;
    uint16_t inputSize = 16;
    uint16_t outputInstance = 101;
    uint16_t outputSize = 8;
    uint16_t configInstance = 1;
    uint16_t configSize = 0; // the data segment a Forward_Open must carry (0: none)

    // The O->T packets carry the run/idle header; the T->O packets carry none.
    bool outputRunIdleHeader = true;
    // Get_Attribute_Single of class 4, attribute 4 is answered (else: attribute not supported).
    bool offersAssemblySize = true;
    // A wrong connection size is refused with 0x0127 / 0x0128 (O->T / T->O) or with the older
    // 0x0109 for both; the expected size follows as the second additional status word.
    uint16_t sizeRefusalCode = 0x0127;
    // Forward_Open requests are read but never answered (a device that hangs).
    bool silentForwardOpen = false;
    // A refused Forward_Open's reply carries, after its counted items, the T->O socket address item
    // of the request without counting it (as the OpENer adapter stack answers).
    bool uncountedSockaddrOnRefusal = false;
    // ListIdentity replies wait this long, at most the delay the request asks for.
    std::chrono::milliseconds listIdentityDelay{0};
    // UDP ListIdentity replies go out from another port than the one asked (a stray sender).
    bool listIdentityFromOtherPort = false;

    // Hostile and faulty devices:
    // accepted connections produce T->O packets (false: it opens and stays silent);
    bool produces = true;
    // a successful Forward_Open's reply names another connection serial than the request's;
    bool foreignReplySerial = false;
    // a successful Forward_Open's reply is cut short (the connection is open all the same);
    bool cutForwardOpenReply = false;
    // after each T->O packet the one before it is sent again (an old sequence number);
    bool repeatsOldPackets = false;
    // every SendRRData is answered with this encapsulation status (0: none).
    uint32_t sendRRDataStatus = 0;
    // the size of the T->O assembly that the size attribute reports (0: inputSize).
    uint16_t reportedInputSize = 0;
    // The consumed assembly has one owner at a time (a second is refused 0x0106); false: any
    // number of connections may share it.
    bool exclusiveOwner = true;
};

// What the simulator saw, for the tests.
struct SimStats
{
    size_t listIdentityUdp = 0;
    size_t listIdentityTcp = 0;
    size_t sessionsRegistered = 0;
    size_t sessionsUnregistered = 0;
    size_t forwardOpens = 0;
    size_t largeForwardOpens = 0;
    size_t forwardCloses = 0;
    size_t requests = 0; // every request received over TCP (RegisterSession, SendRRData, ...)
    size_t openConnections = 0;
    size_t mostOpenConnections = 0; // the most connections open at one time
    size_t mostTcpClients = 0;      // the most TCP connections at one time
    size_t connectionsTimedOut = 0;
    size_t ioPacketsProduced = 0;
    size_t ioPacketsRepeated = 0; // old packets sent again (repeatsOldPackets)
    size_t ioPacketsConsumed = 0;
    size_t runPacketsConsumed = 0; // O->T packets whose run/idle header said Run
    std::vector<uint8_t> lastConsumedPayload;
    std::vector<uint8_t> lastForwardOpenPath;
    uint16_t lastListIdentityDelayAsked = 0;
    uint16_t lastOtWireSize = 0;
    uint16_t lastToWireSize = 0;
    uint16_t lastOriginatorPort = 0; // where the T->O packets of the last connection go
};

class AdapterSimulator
{
public:
    // Binds and starts serving on a thread of its own; throws std::system_error when the
    // address or a port cannot be bound.
    explicit AdapterSimulator(SimConfig config);
    ~AdapterSimulator();
    AdapterSimulator(const AdapterSimulator&) = delete;
    AdapterSimulator& operator=(const AdapterSimulator&) = delete;

    const SimConfig& config() const;
    uint16_t port() const;
    uint16_t ioPort() const;
    SimStats stats() const;
    // What arrives without an answer (UnRegisterSession, I/O packets) is counted when the
    // simulator's thread gets to it: waits until the stats satisfy done, at most limit.
    bool waitFor(const std::function<bool(const SimStats&)>& done,
                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;
    void stop();
    // As a restart of the device's application: every connection is gone without a word (no
    // more T->O packets, a Forward_Close finds nothing); new requests are served as before.
    void restart();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qx::cip::sim
