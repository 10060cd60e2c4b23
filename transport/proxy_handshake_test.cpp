#include "transport/proxy_handshake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "transport/memory_stream.h"

namespace orra {
namespace {

ConnectionProfile ProxyProfile(uint32_t kind, std::string_view user = {}, std::string_view password = {}) {
  ConnectionProfile profile;
  profile.SetServer("10.1.2.3", 9911);
  profile.SetProxy(kind, "127.0.0.1", 3128, user, password);
  return profile;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
constexpr Ipv4Address kServer = 0x0A010203;

TEST(HttpConnect, SendsTheConnectTextWithCredentialsOnlyWhenAUserIsSet) {
  EXPECT_EQ(*HttpConnectRequest(ProxyProfile(1)), "CONNECT 10.1.2.3:9911 HTTP/1.0\r\nUser-Agent:rmtcmd/0.1\r\n\r\n");
  EXPECT_EQ(*HttpConnectRequest(ProxyProfile(1, "", "secret")),
            "CONNECT 10.1.2.3:9911 HTTP/1.0\r\nUser-Agent:rmtcmd/0.1\r\n\r\n");
  EXPECT_EQ(*HttpConnectRequest(ProxyProfile(1, "Aladdin", "open sesame")),
            "CONNECT 10.1.2.3:9911 HTTP/1.0\r\nProxy-Authorization:Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
            "User-Agent:rmtcmd/0.1\r\n\r\n");
  // 94 bytes of credentials encode to 128 characters, which leave no room for the zero.
  EXPECT_FALSE(HttpConnectRequest(ProxyProfile(1, std::string(47, 'u'), std::string(46, 'p'))));
  EXPECT_TRUE(HttpConnectRequest(ProxyProfile(1, std::string(47, 'u'), std::string(45, 'p'))));
}

TEST(HttpConnect, NeedsTheEstablishedPhraseWithinTheBytesReceived) {
  EXPECT_TRUE(HttpConnectAccepted(Bytes("HTTP/1.0 200 Connection established\r\n\r\n")));
  EXPECT_TRUE(HttpConnectAccepted(Bytes("xx Connection established")));  // no terminator needed
  EXPECT_FALSE(HttpConnectAccepted(Bytes("HTTP/1.1 200 OK\r\n\r\n")));
  EXPECT_FALSE(HttpConnectAccepted(Bytes("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n")));
  EXPECT_FALSE(HttpConnectAccepted(Bytes("Connection establishe")));
  EXPECT_FALSE(HttpConnectAccepted({}));

  MemoryStream good(Bytes("HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n"));
  EXPECT_TRUE(HttpConnectHandshake(good, ProxyProfile(1)));
  EXPECT_EQ(std::string(good.sent().begin(), good.sent().end()), *HttpConnectRequest(ProxyProfile(1)));
  MemoryStream closed(Bytes("HTTP/1.0 200 Conn"));
  EXPECT_FALSE(HttpConnectHandshake(closed, ProxyProfile(1)));
  // A reply that never ends is read up to the limit and no further.
  MemoryStream endless(std::vector<uint8_t>(3 * kHttpConnectReplyLimit, 'x'));
  EXPECT_FALSE(HttpConnectHandshake(endless, ProxyProfile(1)));
  EXPECT_EQ(endless.Remaining(), 2 * kHttpConnectReplyLimit);
}

TEST(Socks5, NegotiatesWithoutAndWithUserNameAndPassword) {
  MemoryStream plain{0x05, 0x00, 0x05, 0x00, 0x00, 0x01, 1, 2, 3, 4, 0x10, 0x20};
  ASSERT_TRUE(Socks5Handshake(plain, ProxyProfile(4), kServer));
  EXPECT_EQ(plain.sent(), (std::vector<uint8_t>{0x05, 0x02, 0x00, 0x02, 0x05, 0x01, 0x00, 0x01, 10, 1, 2, 3, 0x26, 0xB7}));
  EXPECT_EQ(plain.Remaining(), 0u);

  MemoryStream with_user{0x05, 0x02, 0x01, 0x00, 0x05, 0x00, 0x00, 0x03, 3, 'a', 'b', 'c', 0, 80};
  ASSERT_TRUE(Socks5Handshake(with_user, ProxyProfile(4, "bob", "pw"), kServer));
  const std::vector<uint8_t> auth = {0x01, 3, 'b', 'o', 'b', 2, 'p', 'w'};
  EXPECT_TRUE(std::search(with_user.sent().begin(), with_user.sent().end(), auth.begin(), auth.end()) !=
              with_user.sent().end());
  EXPECT_EQ(with_user.Remaining(), 0u);

  std::vector<uint8_t> ipv6 = {0x05, 0x00, 0x05, 0x00, 0x00, 0x04};
  ipv6.resize(ipv6.size() + 18, 0);
  MemoryStream v6(ipv6);
  EXPECT_TRUE(Socks5Handshake(v6, ProxyProfile(4), kServer));
}

TEST(Socks5, FailsOnRefusalsAndShortReplies) {
  const std::vector<std::vector<uint8_t>> bad = {
      {0x05, 0xFF},                                                    // no acceptable method
      {0x04, 0x00},                                                    // wrong version
      {0x05, 0x02, 0x01, 0x01},                                        // credentials refused
      {0x05, 0x00, 0x05, 0x05, 0x00, 0x01, 0, 0, 0, 0, 0, 0},          // connection refused
      {0x05, 0x00, 0x05, 0x00, 0x00, 0x07, 0, 0, 0, 0, 0, 0},          // unknown address kind
      {0x05, 0x00, 0x05, 0x00, 0x00, 0x01, 0, 0, 0},                   // cut short
      {0x05, 0x00, 0x05, 0x00, 0x00, 0x03, 200, 'a'},                  // name longer than the bytes
  };
  for (const auto& reply : bad) {
    MemoryStream stream(reply);
    EXPECT_FALSE(Socks5Handshake(stream, ProxyProfile(4, "u", "p"), kServer)) << reply.size();
  }
}

TEST(Socks4, SendsNineBytesAndNeedsAGrant) {
  MemoryStream granted{0x00, 0x5A, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(Socks4Handshake(granted, ProxyProfile(2), kServer));
  EXPECT_EQ(granted.sent(), (std::vector<uint8_t>{0x04, 0x01, 0x26, 0xB7, 10, 1, 2, 3, 0x00}));
  MemoryStream rejected{0x00, 0x5B, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(Socks4Handshake(rejected, ProxyProfile(2), kServer));
  MemoryStream short_reply{0x00, 0x5A, 0};
  EXPECT_FALSE(Socks4Handshake(short_reply, ProxyProfile(2), kServer));
}

TEST(ProxyHandshake, TheFirstKindBitChoosesTheHandshake) {
  MemoryStream none(std::vector<uint8_t>{});
  EXPECT_TRUE(RunProxyHandshake(none, ProxyProfile(0), kServer));
  MemoryStream only_eight(std::vector<uint8_t>{});
  EXPECT_TRUE(RunProxyHandshake(only_eight, ProxyProfile(8), kServer));
  EXPECT_TRUE(only_eight.sent().empty());
  MemoryStream http_and_socks(Bytes("HTTP/1.0 200 Connection established\r\n\r\n"));
  EXPECT_TRUE(RunProxyHandshake(http_and_socks, ProxyProfile(1 | 2 | 4), kServer));
  EXPECT_EQ(http_and_socks.sent()[0], 'C');
  MemoryStream socks5_over_4{0x05, 0x00, 0x05, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(RunProxyHandshake(socks5_over_4, ProxyProfile(2 | 4), kServer));
  EXPECT_EQ(socks5_over_4.sent()[0], 0x05);
}

}  // namespace
}  // namespace orra
