#include "cip/Decoders.h"
#include "cip/Bytes.h"
#include "cip/Requests.h"

#include <gtest/gtest.h>

using namespace qx::cip;

namespace
{

// A ListIdentity reply as a device sends it: one identity item.
std::vector<uint8_t> listIdentityReply(const std::string& name, uint8_t state = 3)
{
    ByteWriter item;
    item.u16(1);                                          // protocol version
    item.be16(2).be16(44818).be32(0x7F000005).zeros(8);   // socket address
    item.u16(0x0123).u16(0x000C).u16(0x0456).u8(2).u8(7); // vendor, type, product, revision
    item.u16(0x0030).u32(0x1A2B3C4D);                     // status, serial
    item.u8(static_cast<uint8_t>(name.size()));
    item.append(std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    item.u8(state);
    ByteWriter data;
    data.u16(1).u16(kItemListIdentity).u16(static_cast<uint16_t>(item.size())).append(item.bytes());
    return encapsulation(EncapCommand::ListIdentity, 0, SenderContext{}, data.bytes());
}

} // namespace

TEST(Decoders, AListIdentityReplyGivesTheIdentity)
{
    const auto id = decodeListIdentityReply(listIdentityReply("Adapter 1"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->vendorId, 0x0123);
    EXPECT_EQ(id->deviceType, 0x000C);
    EXPECT_EQ(id->productCode, 0x0456);
    EXPECT_EQ(id->majorRevision, 2);
    EXPECT_EQ(id->minorRevision, 7);
    EXPECT_EQ(id->status, 0x0030);
    EXPECT_EQ(id->serialNumber, 0x1A2B3C4Du);
    EXPECT_EQ(id->productName, "Adapter 1");
    EXPECT_EQ(id->state, 3);
    EXPECT_EQ(serialText(*id), "1A2B3C4D");
    EXPECT_EQ(revisionText(*id), "2.7");
}

// Every cut of a reply, and every reply whose stated lengths run past its bytes, reads as nothing.
TEST(Decoders, EveryTruncationAndEveryLengthPastTheEndIsRefused)
{
    const auto good = listIdentityReply("Adapter 1");
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(decodeListIdentityReply(std::span(good.data(), n))) << n;
    // The encapsulation length, the item length and the name length each one too large.
    for (const size_t at : {size_t(2), size_t(kEncapsulationHeaderSize + 4), size_t(kEncapsulationHeaderSize + 38)}) {
        auto bad = good;
        ++bad[at];
        EXPECT_FALSE(decodeListIdentityReply(bad)) << at;
    }
    // More items than any reply has.
    ByteWriter many;
    many.u16(static_cast<uint16_t>(kMaxCpfItems + 1));
    for (size_t i = 0; i <= kMaxCpfItems; ++i)
        many.u16(0).u16(0);
    EXPECT_FALSE(decodeCpf(many.bytes()));
}

TEST(Decoders, NamesKeepOnlyPrintableCharacters)
{
    const auto id = decodeListIdentityReply(listIdentityReply(std::string("A\x1b[2J\xff") + "B"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->productName, "A?[2J?B");
}

TEST(Decoders, MessageRouterRepliesWithTheirStatuses)
{
    ByteWriter w;
    w.u8(0xD4).u8(0).u8(0x01).u8(2).u16(0x0127).u16(14); // refused Forward_Open, expected size 14
    w.u16(0x1234).u16(0xFFFE).u32(7).u8(0).u8(0);
    const auto fo = decodeForwardOpenReply(w.bytes());
    ASSERT_TRUE(fo);
    EXPECT_EQ(fo->status.general, 0x01);
    EXPECT_EQ(fo->status.extended(), std::optional<uint16_t>(0x0127));
    EXPECT_EQ(fo->status.additional, (std::vector<uint16_t>{0x0127, 14}));
    EXPECT_FALSE(fo->success);
    ASSERT_TRUE(fo->failure);
    EXPECT_EQ(fo->failure->connectionSerial, 0x1234);

    // An additional status word count past the end; a request instead of a reply; another service.
    EXPECT_FALSE(decodeMessageRouterReply(std::vector<uint8_t>{0xD4, 0, 1, 3, 0x27, 0x01}));
    EXPECT_FALSE(decodeMessageRouterReply(std::vector<uint8_t>{0x54, 0, 0, 0}));
    EXPECT_FALSE(decodeForwardOpenReply(std::vector<uint8_t>{0x8E, 0, 0, 0}));

    ByteWriter ok;
    ok.u8(0xDB).u8(0).u8(0).u8(0);
    ok.u32(0x11).u32(0x22).u16(5).u16(0xFFFE).u32(7).u32(10000).u32(20000).u8(1).u8(0).u16(0xBEEF);
    const auto large = decodeForwardOpenReply(ok.bytes());
    ASSERT_TRUE(large && large->success);
    EXPECT_EQ(large->success->otConnectionId, 0x11u);
    EXPECT_EQ(large->success->toConnectionId, 0x22u);
    EXPECT_EQ(large->success->toApiUs, 20000u);
    EXPECT_EQ(large->success->applicationReply, (std::vector<uint8_t>{0xEF, 0xBE}));
    // A success that claims more application reply words than it carries.
    auto cut = ok.bytes();
    cut.pop_back();
    EXPECT_FALSE(decodeForwardOpenReply(cut));
}

TEST(Decoders, SendRRDataRepliesAndTheirSocketAddresses)
{
    const std::vector<uint8_t> mr{0x81, 0, 0, 0};
    const auto message = sendRRDataRequest(1, SenderContext{}, mr, {sockaddrItem(kItemSockaddrOT, 0x7F000002, 2222)});
    const auto reply = decodeSendRRDataReply(std::span(message).subspan(kEncapsulationHeaderSize));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->unconnectedData, mr);
    ASSERT_TRUE(reply->sockaddrOT);
    EXPECT_EQ(reply->sockaddrOT->address, 0x7F000002u);
    EXPECT_EQ(reply->sockaddrOT->port, 2222);
    EXPECT_FALSE(reply->sockaddrTO);
    // A socket address of the wrong family or length.
    auto item = sockaddrItem(kItemSockaddrTO, 1, 2);
    item.data[1] = 10;
    EXPECT_FALSE(decodeSockaddr(item.data));
    EXPECT_FALSE(decodeSockaddr(std::span(item.data).first(15)));
}

TEST(Decoders, IoPacketsAndAssemblySizes)
{
    const std::vector<uint8_t> payload{1, 2, 3};
    const auto bytes = ioPacket(0xABCD, 9, 0x0102, payload);
    const auto p = decodeIoPacket(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->connectionId, 0xABCDu);
    EXPECT_EQ(p->encapSequence, 9u);
    EXPECT_EQ(p->sequenceCount, 0x0102);
    EXPECT_EQ(p->data, payload);
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(decodeIoPacket(std::span(bytes.data(), n))) << n;
    std::vector<uint8_t> huge(kMaxIoPacket + 1, 0);
    EXPECT_FALSE(decodeIoPacket(huge));

    EXPECT_EQ(decodeAssemblySize(std::vector<uint8_t>{0x58, 0x02}), std::optional<uint16_t>(600));
    EXPECT_FALSE(decodeAssemblySize(std::vector<uint8_t>{0x58}));
    EXPECT_FALSE(decodeAssemblySize(std::vector<uint8_t>{0x58, 0x02, 0x00}));
}

TEST(Requests, ListIdentityAsksForTheShortestReplyDelay)
{
    SenderContext c{};
    c[5] = 0x42;
    const auto m = listIdentityRequest(kListIdentityMaxDelayMs, c);
    const auto h = decodeEncapsulationHeader(m);
    ASSERT_TRUE(h);
    EXPECT_EQ(m.size(), kEncapsulationHeaderSize);
    EXPECT_EQ(h->command, 0x0063);
    EXPECT_EQ(h->length, 0);
    // 500 ms, little-endian, in the first two bytes of the sender context; the rest is the caller's.
    EXPECT_EQ(h->senderContext[0], 0xF4);
    EXPECT_EQ(h->senderContext[1], 0x01);
    EXPECT_EQ(h->senderContext[5], 0x42);
}

TEST(Requests, ForwardOpenChoosesItsFormBySize)
{
    ForwardOpenParams p;
    p.connectionPath = {0x20, 0x04, 0x24, 0x01, 0x2C, 0x65, 0x2C, 0x64};
    p.otRpiUs = p.toRpiUs = 10000;
    p.otWireSize = 14;
    p.toWireSize = 511;
    auto small = forwardOpenRequest(p);
    EXPECT_EQ(small[0], kServiceForwardOpen);
    // Service, path size, the Connection Manager's path, then the parameters: the O->T network
    // connection parameters point-to-point, scheduled, fixed, 14 bytes.
    const std::vector<uint8_t> cm{0x20, 0x06, 0x24, 0x01};
    EXPECT_EQ(std::vector<uint8_t>(small.begin() + 2, small.begin() + 6), cm);
    EXPECT_EQ(small[6 + 26], 0x0E);
    EXPECT_EQ(small[6 + 27], 0x48);
    p.toWireSize = 512;
    const auto large = forwardOpenRequest(p);
    EXPECT_EQ(large[0], kServiceLargeForwardOpen);
    EXPECT_EQ(large.size(), small.size() + 4);
    // The T->O parameters as 32 bits: 512 and the same flags in the upper half.
    const size_t to = 6 + 26 + 4 + 4;
    EXPECT_EQ(std::vector<uint8_t>(large.begin() + long(to), large.begin() + long(to) + 4),
              (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x48}));
}
